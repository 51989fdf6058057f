// testplugin.cpp -- a plug-in built only for the tests.  Its rows call
// every routine of the interpreter interface the way the real gateways
// do, and some misbehave on purpose (malformed results, exceptions), so
// that the host's checks can be tested.  Its small operator gateways
// (tp_matops, tp_elm, tp_spops, tp_spelm, in testgateways.cpp) stand in
// for the real ones in the routing tests; they carry other names so they
// never clash with tavolib's.  Every host name starts with "tp_".
#include "tests/plugin/testplugin.h"

#include <cstring>

namespace {

struct Row {
    const char *name;
    vembra_row_function function;
};

const Row rows[] = {
    {"tp_sum", tp_sum},       {"tp_ints", tp_ints},         {"tp_upper", tp_upper},
    {"tp_join", tp_join},     {"tp_not", tp_not},           {"tp_options", tp_options},
    {"tp_list", tp_list},     {"tp_tlist", tp_tlist},       {"tp_fail_print", tp_fail_print},
    {"tp_cerro", tp_cerro},   {"tp_vemerror", tp_vemerror}, {"tp_print", tp_print},
    {"tp_buffer", tp_buffer}, {"tp_code", tp_code},         {"tp_three", tp_three},
    {"tp_one", tp_one},       {"tp_big", tp_big},           {"tp_bad", tp_bad},
    {"tp_throw", tp_throw},   {"tp_counts", tp_counts},     {"tp_twice", tp_twice},
    {"tp_create", tp_create}, {"tp_read", tp_read},
};
constexpr int row_count = int(sizeof rows / sizeof rows[0]);

} // namespace

extern "C" int testplugin_(void) {
    if (com_.rhs_count < 0)
        com_.rhs_count = 0;
    const int k = com_.function_number;
    if (k < 1 || k > row_count) {
        cerro("testplugin: no such row");
        return 0;
    }
    char name[64];
    std::strncpy(name, rows[k - 1].name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    vem_gateway(name, rows[k - 1].function);
    return 0;
}

namespace {

vembra_table_row table_rows[row_count + 1];

const vembra_table_row *make_rows() {
    for (int k = 0; k < row_count; ++k)
        table_rows[k] = {rows[k].name, k + 1};
    table_rows[row_count] = {nullptr, 0};
    return table_rows;
}

const vembra_table tables[] = {
    {"testplugin_", testplugin_, make_rows()},
    {nullptr, nullptr, nullptr},
};

} // namespace

extern "C" const vembra_plugin_desc vembra_plugin = {"testplugin", tables};
