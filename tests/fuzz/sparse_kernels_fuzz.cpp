// Fuzz target: the sparse insertion kernels and the triplet builds on
// small matrices made from arbitrary bytes (lists with repeats, zeros and
// growth, 1 x 1 and block-shaped B, epsilon, NaN and infinite values,
// capacities from none to ample; triplets with bad positions, repeats and
// sizes given or settled).  A crash or sanitizer report is a fault, and so
// is a result that is not a well-formed sparse matrix: row counts adding
// up, columns strictly increasing within 1..n.
#include "host/vembra_numerics.h"
#include "include/tavolib.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

class Reader {
  public:
    Reader(const std::uint8_t *data, std::size_t size) : p_(data), end_(data + size) {}
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    int below(int n) { return byte() % n; }
    double value() {
        switch (byte() % 8) {
        case 0:
            return -std::numeric_limits<double>::infinity();
        case 1:
            return std::numeric_limits<double>::infinity();
        case 2:
            return std::numeric_limits<double>::quiet_NaN();
        default:
            return double(int(std::int8_t(byte())));
        }
    }

  private:
    const std::uint8_t *p_, *end_;
};

// Traps unless (ind, m, nel) is a well-formed kernel form of n columns.
void check_form(const int *ind, int m, int n, int nel) {
    long k = 0;
    for (int i = 0; i < m; ++i) {
        if (ind[i] < 0)
            __builtin_trap();
        int last = 0;
        for (int e = 0; e < ind[i]; ++e, ++k) {
            const int j = ind[m + k];
            if (j <= last || j > n)
                __builtin_trap();
            last = j;
        }
    }
    if (k != nel)
        __builtin_trap();
}

void fuzz_insert(Reader &in) {
    int ma = in.below(6), na = in.below(6);
    std::vector<double> ar, as;
    std::vector<int> ind(ma, 0);
    for (int i = 0; i < ma; ++i)
        for (int j = 1; j <= na; ++j)
            if (in.byte() & 1) {
                ++ind[i];
                ind.push_back(j);
                ar.push_back(in.value());
                as.push_back(in.value());
            }
    std::vector<int> cols(ind.begin() + ma, ind.end());
    int nela = int(ar.size());
    // Lists: all (count -1) or up to 6 numbers in -1..9.
    auto list = [&](int &count) {
        std::vector<int> v;
        count = in.below(8) - 1;
        for (int k = 0; k < count; ++k)
            v.push_back(in.below(11) - 1);
        v.push_back(0); // never an empty array
        return v;
    };
    int ni, nj;
    std::vector<int> rows = list(ni), colsl = list(nj);
    // The gateway gives B the block's shape or 1 x 1; the lists hold no
    // number below 1.
    for (int &r : rows)
        r = r < 1 ? 1 : r;
    for (int &c : colsl)
        c = c < 1 ? 1 : c;
    const bool scalar = in.byte() & 1;
    int mb = scalar ? 1 : (ni < 0 ? ma : ni), nb = scalar ? 1 : (nj < 0 ? na : nj);
    std::vector<double> br(size_t(mb) * nb + 1), bs(br.size());
    for (size_t k = 0; k < br.size(); ++k)
        br[k] = in.value(), bs[k] = in.value();
    int cap = in.below(64);
    std::vector<double> rr(cap + 1), rs(cap + 1);
    std::vector<int> indr(cap + 16);
    int mr = -1, nr = -1, nelr = cap, ierr = -1;
    ind.resize(ma + nela + 1);
    ar.push_back(0), as.push_back(0);
    if (in.byte() & 1) {
        mpdspis_(&ma, &na, ar.data(), &nela, ind.data(), rows.data(), &ni, colsl.data(), &nj, &mb,
                 &nb, br.data(), &mr, &nr, rr.data(), &nelr, indr.data(), &ierr);
    } else {
        int ita = in.byte() & 1, itb = in.byte() & 1;
        mpwspis_(&ma, &na, ar.data(), as.data(), &nela, ind.data(), rows.data(), &ni, colsl.data(),
                 &nj, &mb, &nb, br.data(), bs.data(), &mr, &nr, rr.data(), rs.data(), &nelr,
                 indr.data(), &ierr, &ita, &itb);
    }
    if (ierr == 0) {
        if (mr < ma || nr < na || mr > 16 || nelr > cap)
            __builtin_trap();
        check_form(indr.data(), mr, nr, nelr);
    } else if (ierr != 1) {
        __builtin_trap();
    }
}

void fuzz_triplets(Reader &in) {
    int nel = in.below(12);
    std::vector<double> ij(2 * size_t(nel) + 1);
    for (int k = 0; k < 2 * nel; ++k)
        ij[k] = (in.byte() & 7) == 0 ? in.value() : double(in.below(8) - 1);
    std::vector<double> v(nel + 1), vi(nel + 1);
    for (int k = 0; k < nel; ++k)
        v[k] = in.value(), vi[k] = in.value();
    int m = -1, n = -1;
    if (in.byte() & 1)
        m = in.below(8), n = in.below(8);
    int count = 2 * nel;
    int *pos = reinterpret_cast<int *>(ij.data());
    entier_(&count, ij.data(), pos);
    int lw = in.below(24), ierr = -1, given_m = m;
    std::vector<int> ind(64 + nel, -1), work(lw + 1);
    switch (in.byte() % 3) {
    case 0:
        dij2sp_(&m, &n, &nel, pos, v.data(), ind.data(), &lw, work.data(), &ierr);
        break;
    case 1:
        wij2sp_(&m, &n, &nel, pos, v.data(), vi.data(), ind.data(), &lw, work.data(), &ierr);
        break;
    default: {
        std::vector<int> flags(nel + 1);
        for (int k = 0; k < nel; ++k)
            flags[k] = in.byte() & 1;
        lij2sp_(&m, &n, &nel, pos, flags.data(), ind.data(), &lw, work.data(), &ierr);
    }
    }
    if (ierr == 0) {
        if (given_m >= 0 && m != given_m)
            __builtin_trap();
        check_form(ind.data(), m, n, nel);
    } else if (ierr < 1 || ierr > 3 || m != given_m) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in(data, size);
    if (in.byte() & 1)
        fuzz_insert(in);
    else
        fuzz_triplets(in);
    return 0;
}
