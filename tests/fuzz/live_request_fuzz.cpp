// Fuzz target: what the live window's page sends back, as the server
// decodes it.  The first byte picks the route (even: an event, odd: a
// dialog answer), the rest is the request body.  Whatever is accepted must
// lie within the limits the decoder promises, and a file answer must name
// a path inside the served folder, which holds a link leading out of it.
#include "host/vembra_graphics.h"
#include "vembra/gui/live_impl.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string root;

void remove_root() {
    unlink((root + "/out").c_str());
    unlink((root + "/sub/file").c_str());
    rmdir((root + "/sub").c_str());
    rmdir(root.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    char name[] = "/tmp/live_request_fuzz_XXXXXX";
    char *made = mkdtemp(name);
    char *real = made ? realpath(made, nullptr) : nullptr;
    if (real == nullptr) {
        std::perror("live_request_fuzz: scratch folder");
        std::exit(1);
    }
    root = real;
    std::free(real);
    mkdir((root + "/sub").c_str(), 0700);
    if (FILE *f = std::fopen((root + "/sub/file").c_str(), "w")) std::fclose(f);
    if (symlink("/", (root + "/out").c_str()) != 0) std::perror("live_request_fuzz: link");
    std::atexit(remove_root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
    namespace g = vembra::graphics;
    if (data[0] % 2 == 0) {
        auto e = vembra::gui::decode_event(body);
        if (!e) return 0;
        if (e->window < 0 || e->window >= VEMBRA_MAX_WINDOWS) std::abort();
        if (e->kind == g::Event::Click &&
            (e->code < -5 || e->code > 2 || std::labs(e->x) > (1 << 20) ||
             std::labs(e->y) > (1 << 20)))
            std::abort();
        if (e->kind == g::Event::Menu && (e->item < 0 || e->item > (1 << 20))) std::abort();
        return 0;
    }
    std::uint64_t id = 0;
    std::string why;
    auto a = vembra::gui::decode_answer(body, root, id, why);
    if (!a) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (id < 1) std::abort();
    if (a->kind == g::AnswerKind::File &&
        a->path != root && a->path.compare(0, root.size() + 1, root + "/") != 0)
        std::abort();
    return 0;
}
