// The small name functions of .graph files: the suffix test, the name
// without ".graph", the base name and the directory of a path.
#include "window/modes.h"

#include <cstring>

namespace {
constexpr char suffix[] = ".graph";
constexpr std::size_t suffix_length = sizeof suffix - 1;
} // namespace

extern "C" int check_graph_sufix(const char *name) {
    return name && std::strstr(name, suffix) ? 1 : 0;
}

extern "C" char *MStripGraph(const char *name) {
    if (!name)
        return nullptr;
    std::size_t n = std::strlen(name);
    if (n >= suffix_length && std::strcmp(name + n - suffix_length, suffix) == 0)
        n -= suffix_length;
    char *copy = static_cast<char *>(vemgraph_malloc(n + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, name, n);
    copy[n] = '\0';
    return copy;
}

extern "C" const char *mybasename(const char *path) {
    if (!path)
        return "";
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

extern "C" char *plexordirname(const char *path) {
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash)
        return vemgraph_strdup(".");
    std::size_t n = static_cast<std::size_t>(slash - path);
    while (n > 1 && path[n - 1] == '/')
        --n;
    if (n == 0)
        n = 1; // "/x": the root itself
    char *dir = static_cast<char *>(vemgraph_malloc(n + 1));
    if (!dir)
        return nullptr;
    std::memcpy(dir, path, n);
    dir[n] = '\0';
    return dir;
}
