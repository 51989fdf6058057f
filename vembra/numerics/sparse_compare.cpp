// The host's element-wise equality and inequality of sparse matrices with
// sparse or full ones, giving a boolean sparse matrix of the true
// positions.  An unstored position holds the zero of the caller's algebra
// (minus infinity for the exported routines); two values are equal when
// both parts are equal, so NaN equals nothing.
#include "host/vembra_numerics.h"
#include "vembra/numerics/sparse_routines.h"

#include <limits>

namespace vembra::sparse {
namespace {

constexpr int kEqualityOp = 50;
constexpr int kInequalityOp = 119;

struct Pair {
    double r, s;
};

// One operand read row by row, columns increasing: full, sparse, or one
// element standing for every position.
struct Operand {
    int m, n;
    Parts v;
    const int *ind; // null for full
    double zero;
    bool one;
    int k = 0, row_end = 0; // sparse: current entry, end of the row

    Pair fill() const { return one ? at_one() : Pair{zero, zero}; }
    Pair at_one() const {
        if (!ind)
            return {v.r[0], v.s ? v.s[0] : zero};
        return ind[0] > 0 ? Pair{v.r[0], v.s ? v.s[0] : zero} : Pair{zero, zero};
    }
    void begin_row(int i) {
        if (ind && !one)
            row_end = k + ind[i];
    }
    // Column of the next stored entry of the row, 0 when none (full and
    // one-element operands store nothing: they are read with `get`).
    int next_col() const { return ind && !one && k < row_end ? ind[m + k] : 0; }
    Pair take() {
        const Pair p{v.r[k], v.s ? v.s[k] : zero};
        ++k;
        return p;
    }
    // Value at (i, c) when the walk passes every column in order.
    Pair get(int i, int c) {
        if (one)
            return at_one();
        if (!ind) {
            const long long e = (long long)c * m + i;
            return {v.r[e], v.s ? v.s[e] : zero};
        }
        if (next_col() == c + 1)
            return take();
        return {zero, zero};
    }
};

bool same(Pair a, Pair b) { return a.r == b.r && a.s == b.s; }

} // namespace

int compare(bool equal, int ma, int na, Parts a, const int *a_ind, int mb, int nb, Parts b,
            const int *b_ind, int *out_ind, int cap, int *count, double zero) {
    *count = 0;
    const bool a_one = (long long)ma * na == 1, b_one = (long long)mb * nb == 1;
    if (!a_one && !b_one && (ma != mb || na != nb))
        return 2;
    const int m = a_one ? mb : ma, n = a_one ? nb : na;
    Operand x{ma, na, a, a_ind, zero, a_one}, y{mb, nb, b, b_ind, zero, b_one};
    int *col = out_ind + m, q = 0;
    // Where both operands are sparse (or one element) and their unstored
    // positions compare false, only the stored entries need a look.
    const bool stored_only = (x.ind || x.one) && (y.ind || y.one) && !(x.one && y.one) &&
                             same(x.fill(), y.fill()) != equal;
    for (int i = 0; i < m; ++i) {
        x.begin_row(i);
        y.begin_row(i);
        const int first = q;
        auto put = [&](int c) {
            if (q >= cap)
                return false;
            col[q++] = c;
            return true;
        };
        if (stored_only) {
            while (x.next_col() || y.next_col()) {
                const int cx = x.next_col(), cy = y.next_col();
                const int c = cx && (!cy || cx <= cy) ? cx : cy;
                const Pair px = cx == c ? x.take() : x.fill(), py = cy == c ? y.take() : y.fill();
                if (same(px, py) == equal && !put(c))
                    return 1;
            }
        } else {
            for (int c = 0; c < n; ++c)
                if (same(x.get(i, c), y.get(i, c)) == equal && !put(c + 1))
                    return 1;
        }
        out_ind[i] = q - first;
    }
    *count = q;
    return 0;
}

} // namespace vembra::sparse

namespace {

constexpr double kZero = -std::numeric_limits<double>::infinity();

using vembra::sparse::Parts;

// The operation word: 50 equality, 119 inequality; anything else is 2.
void run(int *op, int ma, int na, Parts a, const int *ai, int mb, int nb, Parts b, const int *bi,
         int *nelc, int *indc, int *ierr) {
    if (*op != vembra::sparse::kEqualityOp && *op != vembra::sparse::kInequalityOp) {
        *ierr = 2;
        return;
    }
    int count = 0;
    *ierr = vembra::sparse::compare(*op == vembra::sparse::kEqualityOp, ma, na, a, ai, mb, nb, b,
                                    bi, indc, *nelc, &count, kZero);
    if (*ierr == 0)
        *nelc = count;
}

Parts parts(double *r, double *s, const int *flag) { return Parts{r, *flag ? s : nullptr}; }

} // namespace

extern "C" void dsosp_(int *op, int *ma, int *na, double *a, int *mb, int *nb, double *b,
                       int * /*nelb*/, int *indb, int *nelc, int *indc, int *ierr) {
    run(op, *ma, *na, Parts{a, nullptr}, nullptr, *mb, *nb, Parts{b, nullptr}, indb, nelc, indc,
        ierr);
}

extern "C" void wsosp_(int *op, int *ma, int *na, double *ar, double *ai, int *mb, int *nb,
                       double *br, double *bi, int * /*nelb*/, int *indb, int *nelc, int *indc,
                       int *ierr, int *ita, int *itb) {
    run(op, *ma, *na, parts(ar, ai, ita), nullptr, *mb, *nb, parts(br, bi, itb), indb, nelc, indc,
        ierr);
}

extern "C" void dspos_(int *op, int *ma, int *na, double *a, int * /*nela*/, int *inda, int *mb,
                       int *nb, double *b, int *nelc, int *indc, int *ierr) {
    run(op, *ma, *na, Parts{a, nullptr}, inda, *mb, *nb, Parts{b, nullptr}, nullptr, nelc, indc,
        ierr);
}

extern "C" void wspos_(int *op, int *ma, int *na, double *ar, double *ai, int * /*nela*/,
                       int *inda, int *mb, int *nb, double *br, double *bi, int *nelc, int *indc,
                       int *ierr, int *ita, int *itb) {
    run(op, *ma, *na, parts(ar, ai, ita), inda, *mb, *nb, parts(br, bi, itb), nullptr, nelc, indc,
        ierr);
}

extern "C" void dsposp_(int *op, int *ma, int *na, double *a, int * /*nela*/, int *inda, int *mb,
                        int *nb, double *b, int * /*nelb*/, int *indb, int *nelc, int *indc,
                        int *ierr) {
    run(op, *ma, *na, Parts{a, nullptr}, inda, *mb, *nb, Parts{b, nullptr}, indb, nelc, indc,
        ierr);
}

extern "C" void wsposp_(int *op, int *ma, int *na, double *ar, double *ai, int * /*nela*/,
                        int *inda, int *mb, int *nb, double *br, double *bi, int * /*nelb*/,
                        int *indb, int *nelc, int *indc, int *ierr, int *ita, int *itb) {
    run(op, *ma, *na, parts(ar, ai, ita), inda, *mb, *nb, parts(br, bi, itb), indb, nelc, indc,
        ierr);
}
