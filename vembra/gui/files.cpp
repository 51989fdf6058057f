// files.cpp -- the file chooser's view of the server's files: one tree,
// never left through "..", an absolute name or a symbolic link.
#include "vembra/gui/live_impl.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace vembra::gui {

namespace {

// Turns names relative to one root folder into real paths and lists folders as JSON. The deciding
// is done by path_inside: it refuses absolute names and "..", joins the rest to root, has realpath
// follow the links and checks that the result still lies under root. list_folder starts there and
// tests each link it meets the same way. The checks compare text, so root must already be a real
// path.
constexpr std::size_t entry_limit = 10000; // a listing past this is cut

// The character after the prefix must be a slash: with root /srv/a, /srv/a/b passes and /srv/ab
// does not. Root / already ends in that slash, so it is handled apart.
bool inside(const std::string &root, const std::string &real) {
    if (root == "/")
        return !real.empty() && real[0] == '/';
    return real == root || (real.size() > root.size() && real.compare(0, root.size(), root) == 0 &&
                            real[root.size()] == '/');
}

std::optional<std::string> real_path(const std::string &path) {
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        return std::nullopt;
    return std::string(buf);
}

// Relative names only, without "..": the tree's names are all a page needs.
bool plain_relative(const std::string &rel) {
    // The C calls below would stop at a NUL and open another name than the one checked.
    if (rel.find('\0') != std::string::npos || (!rel.empty() && rel[0] == '/'))
        return false;
    std::size_t start = 0;
    while (start <= rel.size()) {
        std::size_t end = rel.find('/', start);
        if (end == std::string::npos)
            end = rel.size();
        if (rel.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::string relative_to(const std::string &root, const std::string &real) {
    if (real == root)
        return "";
    // One more character goes for the slash: /srv/a/b/c under /srv/a gives b/c.
    return real.substr(root == "/" ? 1 : root.size() + 1);
}

// With must_exist the whole name is resolved. Without it the last name may be new and realpath
// would fail on it, so the parent alone is resolved and checked and the name put back on.
std::optional<std::string> path_inside(const std::string &root, const std::string &relative,
                                       bool must_exist) {
    if (!plain_relative(relative))
        return std::nullopt;
    std::string full = relative.empty() ? root : (root == "/" ? "" : root) + "/" + relative;
    if (must_exist) {
        auto real = real_path(full);
        if (!real || !inside(root, *real))
            return std::nullopt;
        return real;
    }
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    std::size_t slash = full.rfind('/');
    std::string name = full.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    auto parent = real_path(slash == 0 ? "/" : full.substr(0, slash));
    if (!parent || !inside(root, *parent))
        return std::nullopt;
    std::string path = (*parent == "/" ? "" : *parent) + "/" + name;
    struct stat st;
    // lstat sees the link itself, so one with a missing target is noticed too and refused, as
    // real_path fails on it. A name not there yet passes.
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // a link may be chosen only when it leads to something inside
        auto target = real_path(path);
        if (!target || !inside(root, *target))
            return std::nullopt;
    }
    return path;
}

std::string chooser_start(const std::string &root, const std::string &directory) {
    if (directory.empty() || directory.find('\0') != std::string::npos)
        return "";
    auto real = real_path(directory);
    struct stat st;
    if (!real || !inside(root, *real) || stat(real->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "";
    return relative_to(root, *real);
}

std::optional<std::string> list_folder(const std::string &root, const std::string &relative) {
    auto real = path_inside(root, relative, true);
    if (!real)
        return std::nullopt;
    DIR *dir = opendir(real->c_str());
    if (!dir)
        return std::nullopt;
    struct Entry {
        std::string name;
        bool folder;
    };
    std::vector<Entry> entries;
    while (dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // The cut comes before the sort, so in a huge folder readdir's order decides which entries
        // remain.
        if (entries.size() >= entry_limit)
            break;
        std::string path = (*real == "/" ? "" : *real) + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        // st is filled again from the target, so a link to a folder is listed as a folder.
        if (S_ISLNK(st.st_mode)) {
            auto target = real_path(path);
            if (!target || !inside(root, *target) || stat(target->c_str(), &st) != 0)
                continue;
        }
        if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))
            entries.push_back({name, S_ISDIR(st.st_mode)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    nlohmann::json list = nlohmann::json::array();
    for (const Entry &e : entries)
        list.push_back({{"name", e.name}, {"dir", e.folder}});
    nlohmann::json out = {{"dir", relative_to(root, *real)}, {"entries", list}};
    // File names may be any bytes, and dump's default handler throws on invalid UTF-8.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace vembra::gui
