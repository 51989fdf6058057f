// maxplusc_: the gateway through which the host reaches the algorithm
// functions of tavolib.  The host sets function_number to a row of the
// table below and calls it without arguments.
#include "host/libvembra.h"
#include "host/table_functions.h"
#include "tavolib/stop.h"

#include <cstring>

namespace {

struct maxplusc_row {
    int number;            // the value of function_number
    const char *host_name; // the name the host knows it by
    vembra_row_function function;
};

// One line per row; rows are found by number, so their order is free.
// The host names must match those of the plug-in description (plugin.cpp).
const maxplusc_row rows[] = {
    {1, "Howard", iHoward},
    {2, "Semi_Howard", iSemi_Howard},
    {3, "Karp", iKarp},
    {4, "Max_Full", isparse2full},
    {5, "in_span", iin_span},
    {6, "weakbasis", iweakbasis},
    {7, "include_span", iinclude_span},
    {8, "product", iproduct},
    {9, "rowbasis", irowbasis},
    {10, "solve2", isolve2},
    {11, "solve3", isolve3},
    {12, "weakbasis2", iweakbasis2},
    {13, "star", istar},
    {14, "plus", iplus},
    {15, "hFordBellman", iFordBellman},
};

const maxplusc_row *find_row(int number)
{
    for (const maxplusc_row &row : rows)
        if (row.number == number)
            return &row;
    return nullptr;
}

} // namespace

extern "C" int maxplusc_(void)
{
    if (com_.rhs_count < 0)
        com_.rhs_count = 0;
    // The algorithms' long loops stop when the host's interrupt flag rises.
    tavolib_set_stop_flag(vembra_interrupt_flag());
    const maxplusc_row *row = find_row(com_.function_number);
    if (row == nullptr) {
        // Not a row of this build: say so rather than run anything.
        intervem_.output_variable[1] = 0;
        vemprint("maxplusc: no algorithm function number %d in this tavolib\n",
                 com_.function_number);
        int code = 999;
        error_(&code);
        return 0;
    }
    // The row functions take a writable name, as the host's checks do.
    char name[64];
    std::strncpy(name, row->host_name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    row->function(name, std::strlen(name));
    return 0;
}
