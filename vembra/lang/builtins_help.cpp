// builtins_help.cpp -- help(): the builtins, the functions of the session
// and the plug-ins' table functions, listed by group.
#include "builtins.h"

#include "host/libvembra.h"

#include <algorithm>
#include <map>

namespace vembra::lang {

namespace {

// The group of a plug-in's table functions; a plug-in not named here gets
// a group of its own.
std::string plugin_group(const std::string &plugin) {
    static const std::map<std::string, std::string> groups = {{"tavolib", "algorithms"},
                                                             {"libvemgraph", "graphs"}};
    auto it = groups.find(plugin);
    return it != groups.end() ? it->second : "plug-in " + plugin;
}

const char kSessionGroup[] = "functions of the session";

std::string signature(const FunctionDef &f) {
    std::string sig = "function";
    if (!f.outputs.empty()) {
        sig += " [";
        for (size_t k = 0; k < f.outputs.size(); ++k) sig += (k ? ", " : "") + f.outputs[k];
        sig += "] =";
    }
    sig += " " + f.name + "(";
    for (size_t k = 0; k < f.inputs.size(); ++k) sig += (k ? ", " : "") + f.inputs[k];
    return sig + ")" + (f.file.empty() ? std::string() : "  (" + f.file + ")");
}

std::string list_line(const std::string &name, const std::string &text) {
    std::string pad(name.size() < 14 ? 14 - name.size() : 1, ' ');
    return "  " + name + pad + text + "\n";
}

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

struct Item {
    std::string name, group, line, entry; // entry: what help("name") shows
};

std::vector<Item> every_item(Interpreter &in) {
    std::vector<Item> items;
    for (const Builtin *b : all_builtins()) items.push_back({b->name, builtin_group(b), b->help, b->help});
    for (auto &kv : in.functions())
        items.push_back({kv.first, kSessionGroup, signature(*kv.second), signature(*kv.second)});
    for (const TableFunction &t : table_functions()) {
        const std::string text = t.help.empty() ? "row " + std::to_string(t.row) + " of " + t.gateway_name : t.help;
        const std::string from = "(" + t.plugin + ")";
        const bool one_line = text.find('\n') == std::string::npos;
        items.push_back({t.host_name, plugin_group(t.plugin), first_line(text) + " " + from,
                         text + (one_line ? " " : "\n  ") + from});
    }
    return items;
}

} // namespace

// help(): every group with one line per entry; help("group") that group;
// help("name") the whole entry of one function.
std::vector<Value> bi_help(Interpreter &in, CallContext &c) {
    want_args(c, 0, 1);
    const std::string only = c.args.empty() ? "" : arg_string(c.args[0], c.name, 1);
    const std::vector<Item> items = every_item(in);
    for (const Item &item : items)
        if (item.name == only) {
            console_write(item.entry + "\n");
            return {};
        }
    // The groups in their order, then any other group (plug-ins, session).
    std::vector<std::string> groups = help_groups();
    for (const Item &item : items)
        if (std::find(groups.begin(), groups.end(), item.group) == groups.end()) groups.push_back(item.group);
    if (!only.empty() && std::find(groups.begin(), groups.end(), only) == groups.end())
        throw VemError(kErrUndefined, "help: no function or group named " + only);
    std::string out;
    if (only.empty()) {
        out += "help(\"name\") shows one entry; help(\"group\") one group:";
        for (size_t k = 0; k < groups.size(); ++k) out += (k ? ", " : " ") + groups[k];
        out += ".\n";
    }
    for (const std::string &group : groups) {
        if (!only.empty() && group != only) continue;
        out += "\n" + group + ":\n";
        for (const Item &item : items)
            if (item.group == group) out += list_line(item.name, item.line);
    }
    console_write(out);
    return {};
}

} // namespace vembra::lang
