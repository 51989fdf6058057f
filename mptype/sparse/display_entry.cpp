// inttalg_p__: the display entry of max-plus matrices.  Reads the host's
// display words and prints the top variable with talg_p__ on the
// console; a sparse one is printed as its full form.
#include "host/libvembra.h"
#include "host/vembra_numerics.h"
#include "include/tavolib/mptype.h"
#include "include/tavolib/sparse.h"
#include "mptype/dense/gateway.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// The display words as the formatter needs them; unset or absurd values
// fall back to the host's defaults rather than printing nonsense.
struct DisplayWords {
    int maxc, mode, ll;
};

DisplayWords read_display_words() {
    DisplayWords w{iop_.display_maxc, iop_.display_mode, iop_.line_length};
    if (w.maxc <= 0)
        w.maxc = 10;
    if (w.maxc < 8)
        w.maxc = 8;
    if (w.maxc > 25)
        w.maxc = 25;
    if (w.ll <= 0)
        w.ll = 80;
    if (w.ll < 20)
        w.ll = 20;
    if (w.ll > 100000)
        w.ll = 100000;
    return w;
}

void print_line(const char *text) {
    int io = 0;
    std::vector<char> buf(text, text + std::strlen(text));
    basout_(&io, &iop_.terminal_unit, buf.data(), buf.size());
}

} // namespace

extern "C" int inttalg_p__(void) {
    DisplayWords words = read_display_words();
    // Nothing to show without a variable on the stack.
    if (iop_.display_lines < 0 || vstk_.stack_top < 1)
        return 0;
    int io = 0;
    char blank[] = " ";
    basout_(&io, &iop_.terminal_unit, blank, 1);
    if (io == -1)
        return 0;

    const int top = vstk_.stack_top;
    int il = iadr(variable_start(top));
    if (istk(il) < 0) // a reference: display the value it designates
        il = iadr(istk(il + 1));
    int m = istk(il + 1), n = istk(il + 2);
    const int complex = istk(il + 3);
    int l = sadr(il + 4);
    int type = istk(il);
    const bool sparse = typecode_(&type) == 5;
    // A compact loop range shows its three values as a row.
    if (m == -3) {
        m = 1;
        n = 3;
    }
    int rows = m < 0 ? -m : m, cols = n < 0 ? -n : n;
    const long long iw_words = (long long)rows * cols + 2LL * cols;
    int one = 1, work = iw_words > INT_MAX ? INT_MAX : int(iw_words), position = top + 1, lw = 0;
    char name[] = "talg_p";
    if (!crewimat_(name, &position, &one, &work, &lw, 6))
        return 0;
    if (long(rows) * cols == 0) {
        print_line("     []");
        return 0;
    }
    // A sparse matrix is shown as its full form, made in the free space
    // after the work array.
    if (sparse) {
        const int full = variable_start(top + 2);
        if (!tavo::has_room(full + (long long)rows * cols * (complex + 1)))
            return 0;
        int nel = istk(il + 4);
        const int values = sadr(il + 5 + m + nel);
        if (complex)
            mpwspful_(&m, &n, &stk(values), &stk(values + nel), &nel, &istk(il + 5), &stk(full),
                      &stk(full + rows * cols));
        else
            mpdspful_(&m, &n, &stk(values), &nel, &istk(il + 5), &stk(full));
        l = full;
    }

    std::vector<char> cw(size_t(words.ll + 2 * words.maxc + 64), ' ');
    int cwlen = int(cw.size());
    int nx = rows;
    if (!complex) {
        talg_p__(&stk(l), &nx, &m, &n, &words.maxc, &words.mode, &words.ll,
                 &iop_.terminal_unit, cw.data(), &istk(lw), &cwlen);
        return 0;
    }
    // A max-plus complex matrix: its first parts, then its second parts.
    const int mn = rows * cols;
    print_line(" first parts:");
    talg_p__(&stk(l), &nx, &m, &n, &words.maxc, &words.mode, &words.ll, &iop_.terminal_unit,
             cw.data(), &istk(lw), &cwlen);
    basout_(&io, &iop_.terminal_unit, blank, 1);
    if (io == -1)
        return 0;
    print_line(" second parts:");
    talg_p__(&stk(l + mn), &nx, &m, &n, &words.maxc, &words.mode, &words.ll,
             &iop_.terminal_unit, cw.data(), &istk(lw), &cwlen);
    return 0;
}
