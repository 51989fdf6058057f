// idle.cpp -- the registry of idle handlers.
#include "idle.h"

#include <utility>
#include <vector>

namespace vembra::lang {

namespace {
struct Entry {
    int id;
    IdleHandler fn;
};
std::vector<Entry> &handlers() {
    static std::vector<Entry> h;
    return h;
}
int next_id = 1;
bool running = false; // a handler never re-enters the loop
} // namespace

int add_idle_handler(IdleHandler h) {
    handlers().push_back({next_id, std::move(h)});
    return next_id++;
}

void remove_idle_handler(int id) {
    auto &h = handlers();
    for (size_t k = 0; k < h.size(); ++k)
        if (h[k].id == id) {
            h.erase(h.begin() + long(k));
            return;
        }
}

void run_idle_handlers() {
    if (running || handlers().empty()) return;
    running = true;
    struct Reset {
        ~Reset() { running = false; }
    } reset;
    // A copy, so a handler may remove itself.
    std::vector<Entry> now = handlers();
    for (Entry &e : now) e.fn();
}

bool have_idle_handlers() { return !handlers().empty(); }

} // namespace vembra::lang
