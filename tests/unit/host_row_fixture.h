// Shared by the tests that call tavolib's host functions the way the
// interpreter does: the table function of a host name, with the plug-in
// built beside the tests loaded on first use.
#pragma once

#include "vembra/core/host_call.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace hostrow {

// The row of `name`; throws when the loaded plug-ins have none.
inline const vembra::TableFunction &row(const std::string &name)
{
    static bool loaded = false;
    if (!loaded) {
        vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
        loaded = true;
    }
    const vembra::TableFunction *fn = vembra::find_table_function(name);
    if (fn == nullptr)
        throw std::runtime_error("no table function " + name);
    return *fn;
}

// A real rows x cols matrix of the column-major numbers x.
inline vembra::Value matrix(int rows, int cols, const std::vector<double> &x)
{
    vembra::Value v = vembra::Value::matrix(rows, cols);
    v.re.assign(x.begin(), x.end());
    return v;
}

} // namespace hostrow
