// plugins.cpp -- finding and loading plug-ins, and the registry of their
// table functions by host name.
#include "vembra/core/host_call.h"

#include "host/libvembra.h"
#include "vembra/core/routing.h"

#include <dlfcn.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#ifndef VEMBRA_BUILD_PLUGIN_DIR
#define VEMBRA_BUILD_PLUGIN_DIR ""
#endif
#ifndef VEMBRA_INSTALL_PLUGIN_DIR
#define VEMBRA_INSTALL_PLUGIN_DIR ""
#endif

namespace vembra {

namespace {

// One open library. The path is the one it was first loaded by; opening the same library again
// yields the same handle, and load_file then adds no second entry.
struct LoadedPlugin {
    std::string name;
    std::string path;
    void *handle = nullptr;
};

// Handles stay open for the life of the process: the registry and the
// gateways point into them.
std::vector<LoadedPlugin> &plugins() {
    static std::vector<LoadedPlugin> list;
    return list;
}

// Keyed by host name, one row per name across all plug-ins. Entries are added by load_file and
// never erased, and a map does not move its nodes, so pointers handed out by find_table_function
// stay good while more plug-ins load.
std::map<std::string, TableFunction> &registry() {
    static std::map<std::string, TableFunction> table;
    return table;
}

bool is_directory(const std::string &path) {
    // stat follows symbolic links, so a link to a folder counts as one; a path that cannot be
    // examined counts as no folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool has_suffix(const std::string &s, const std::string &suffix) {
    // The name must be longer than the suffix, so a file called just ".so" does not match, nor
    // does a versioned name such as "libx.so.1".
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> shared_objects(const std::string &dir) {
    std::vector<std::string> files;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr)
        throw VemError(999, "cannot read the plug-in folder \"" + dir + "\"");
    while (dirent *entry = readdir(d)) {
        std::string name = entry->d_name;
        if (has_suffix(name, ".so"))
            files.push_back(dir + "/" + name);
    }
    closedir(d);
    // readdir gives entries in no fixed order. Sorting fixes the load order, and with it which
    // plug-in is reported in a name clash and which one find_plugin_symbol asks first.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> split_folders(const std::string &list) {
    std::vector<std::string> folders;
    std::size_t from = 0;
    // Empty pieces are skipped: "a::b" gives "a" from 0 to 1, nothing at 2, then "b" from 3 to 4.
    // When no colon is left, to becomes the size and from ends one past it, which stops the loop.
    while (from <= list.size()) {
        std::size_t to = list.find(':', from);
        if (to == std::string::npos)
            to = list.size();
        if (to > from)
            folders.push_back(list.substr(from, to - from));
        from = to + 1;
    }
    return folders;
}

// Checks a description and returns its rows; nothing is registered yet.
std::vector<TableFunction> rows_of(const vembra_plugin_desc *desc, const std::string &path) {
    if (desc == nullptr || desc->plugin_name == nullptr || desc->tables == nullptr)
        throw VemError(999, "plug-in \"" + path + "\" has an empty description");
    std::vector<TableFunction> rows;
    std::set<std::string> seen;
    // Both arrays carry no count: the tables end at the first null gateway_name, and the rows of
    // each table at the first null host_name.
    for (const vembra_table *t = desc->tables; t->gateway_name != nullptr; ++t) {
        if (t->gateway == nullptr || t->rows == nullptr)
            throw VemError(999, "plug-in \"" + std::string(desc->plugin_name) + "\": table \"" +
                                    t->gateway_name + "\" has no gateway or no rows");
        for (const vembra_table_row *r = t->rows; r->host_name != nullptr; ++r) {
            const std::string name = r->host_name;
            // A repeat within this plug-in shows only here, since none of its rows are in the
            // registry yet; the lookup below finds names given by plug-ins loaded earlier.
            if (!seen.insert(name).second)
                throw VemError(999, "plug-in \"" + std::string(desc->plugin_name) + "\" gives the name \"" +
                                        name + "\" twice");
            auto clash = registry().find(name);
            if (clash != registry().end())
                throw VemError(999, "plug-in \"" + std::string(desc->plugin_name) + "\" gives the name \"" +
                                        name + "\", already given by \"" + clash->second.plugin + "\"");
            rows.push_back({name, desc->plugin_name, t->gateway_name, t->gateway, r->row, {}});
        }
    }
    return rows;
}

// Loads one file; returns false (and closes it) when it is no plug-in.
bool load_file(const std::string &path, std::string *loaded_name) {
    // RTLD_NOW resolves function references at once, so a missing one fails here and not in the
    // middle of a call. RTLD_LOCAL keeps each plug-in's symbols out of the global scope, so all of
    // them can export the same name vembra_plugin; lookups must therefore go through a handle.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char *why = dlerror();
        throw VemError(999, "cannot load plug-in \"" + path + "\": " + (why ? why : "unknown reason"));
    }
    // dlopen counts references and returns the same handle for a library already open, so the
    // extra reference is given back. This has to come before rows_of, which would report every
    // name of the library as a clash with itself.
    for (const LoadedPlugin &p : plugins()) {
        if (p.handle == handle) {
            dlclose(handle); // the same library again: nothing new
            *loaded_name = p.name;
            return true;
        }
    }
    auto *desc = static_cast<const vembra_plugin_desc *>(dlsym(handle, "vembra_plugin"));
    if (desc == nullptr) {
        dlclose(handle);
        return false;
    }
    std::vector<TableFunction> rows;
    try {
        // The registry is still untouched here, so closing the library after a failed check leaves
        // no gateway pointer behind that leads into it.
        rows = rows_of(desc, path);
    } catch (...) {
        dlclose(handle);
        throw;
    }
    // The lines of help are optional; a row keeps the first line given.
    if (auto *help = static_cast<const vembra_help_line *>(dlsym(handle, "vembra_plugin_help")))
        for (; help->host_name != nullptr; ++help)
            for (TableFunction &row : rows)
                if (row.help.empty() && help->text != nullptr && row.host_name == help->host_name)
                    row.help = help->text;
    // Reached only when every row has passed, so a refused plug-in adds none of its names. As
    // rows_of has ruled out clashes, each assignment makes a new entry and replaces nothing.
    for (TableFunction &row : rows)
        registry()[row.host_name] = row;
    plugins().push_back({desc->plugin_name, path, handle});
    *loaded_name = desc->plugin_name;
    return true;
}

} // namespace

// Stricter than load_plugins: a library without the description symbol is an error when named
// directly, but is passed over in a folder scan. Loading the same plug-in twice succeeds and
// changes nothing.
void load_plugin_file(const std::string &path) {
    std::string name;
    if (!load_file(path, &name))
        throw VemError(999, "\"" + path + "\" is not a plug-in: it exports no vembra_plugin");
}

std::vector<std::string> load_plugins(const std::string &dir) {
    if (!is_directory(dir))
        throw VemError(999, "plug-in folder \"" + dir + "\" does not exist");
    std::vector<std::string> names;
    // A file that cannot be loaded ends the scan with an exception; plug-ins loaded before it stay
    // registered.
    for (const std::string &file : shared_objects(dir)) {
        std::string name;
        if (load_file(file, &name))
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> load_default_plugins(const std::string &plugins_option) {
    std::string folders = plugins_option;
    if (folders.empty()) {
        const char *env = std::getenv("VEMBRA_PLUGINS");
        if (env != nullptr)
            folders = env;
    }
    std::vector<std::string> names;
    // Folders named by the option, or else by the environment, replace the defaults entirely:
    // there is no falling back even when they hold no plug-in, and one that does not exist is an
    // error. The default folders below are skipped quietly when absent.
    if (!folders.empty()) {
        for (const std::string &dir : split_folders(folders)) {
            std::vector<std::string> more = load_plugins(dir);
            names.insert(names.end(), more.begin(), more.end());
        }
        return names;
    }
    // The build tree first, so a developer runs what was just built.
    const std::string build = VEMBRA_BUILD_PLUGIN_DIR;
    if (!build.empty() && is_directory(build)) {
        names = load_plugins(build);
        // A build folder that exists but yields no plug-in does not count, and the install folder
        // is tried next.
        if (!names.empty())
            return names;
    }
    const std::string install = VEMBRA_INSTALL_PLUGIN_DIR;
    if (!install.empty() && is_directory(install))
        return load_plugins(install);
    return names;
}

std::size_t detail::loaded_plugin_count() { return plugins().size(); }

std::vector<std::string> loaded_plugins() {
    std::vector<std::string> names;
    for (const LoadedPlugin &p : plugins())
        names.push_back(p.name);
    return names;
}

const TableFunction *find_table_function(const std::string &host_name) {
    auto it = registry().find(host_name);
    return it == registry().end() ? nullptr : &it->second;
}

std::vector<TableFunction> table_functions() {
    std::vector<TableFunction> all;
    // Copies of the rows, in order of host name because the map is sorted by it.
    for (const auto &entry : registry())
        all.push_back(entry.second);
    return all;
}

void *find_plugin_symbol(const std::string &name) {
    // The first plug-in in load order that has the symbol wins. dlsym on a handle also looks
    // through the libraries that plug-in depends on.
    for (const LoadedPlugin &p : plugins())
        if (void *symbol = dlsym(p.handle, name.c_str()))
            return symbol;
    return nullptr;
}

// True for any symbol of that name, data as well as functions; the type is not checked.
bool have_gateway(const std::string &name) { return find_plugin_symbol(name) != nullptr; }

} // namespace vembra
