// Sparse times sparse (mpdspmsp_): row-by-row accumulation.
//
// Each row of C gathers the products of its A entries with the matching
// rows of B.  Two accumulators share the caller's work arrays x and mark:
//   - dense: x and mark indexed by column, as wide as B; best when B is
//     narrow enough to stay in cache or the row touches much of it;
//   - hashed: a small open-addressing table in the first slots of x and
//     mark, sized for the row; a wide B then costs cache misses only for
//     its rows, not for every product.
// Both leave mark all zero between rows.  The row's columns are sorted
// and its values gathered from the accumulator in that order, which gives
// the same result as recording them unsorted and permuting afterwards.
// A large product shares its rows among the kernels' threads, each with
// an x and mark of its own (the first thread the caller's); see "rows on
// several threads" below.
#include "include/tavolib/sparse.h"
#include "mptype/sparse/kernels_internal.h"

#include "linalg/fast/threads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

namespace tavo::sparse {
void *(*allocate_zeroed)(std::size_t, std::size_t) = std::calloc;
// A few milliseconds of work (3 MB, touched only as far as it is used):
// workers the system holds up for a time slice then rarely stop the
// others.  With room for 8 chunks, 15 threads beside other jobs (load 10)
// took 335 ms for the order-10^5 product, with 64, 38 ms.
ProductBuffer product_buffer{1L << 18, 1 << 15};
} // namespace tavo::sparse

using tavo::sparse::keep_max;
using tavo::sparse::times;

namespace {

// Widths up to this many columns use the dense accumulator for every row
// (x and mark together stay within a core's second-level cache).
constexpr int kDenseColumns = 1 << 16;
// Workers of one product at most (the pool's own limit).
constexpr int kMostWorkers = 256;
// Bytes of the workers' accumulators of one product at most.
constexpr long kMostAccumulators = 1L << 30;

struct Operands {
    const double *a, *b;
    const int *acol, *bcount, *bcol;
    const int *rb; // 1-based row starts of B
    long nela;
    double zero;
};

// The rows of B that A's entries meet lie anywhere in memory: while entry
// k is worked on, the row starts of entry k + 2d and the rows of entry
// k + d are fetched ahead (across A's row boundaries).
// (Inlined early: as a call of its own it only reads memory, and the
// compiler drops calls whose only effect is fetching.)
constexpr long kAhead = 8;

[[gnu::always_inline]] inline void fetch_ahead(const Operands &o, long k) {
    if (k + 2 * kAhead < o.nela) {
        const int l = o.acol[k + 2 * kAhead] - 1;
        __builtin_prefetch(o.rb + l);
        __builtin_prefetch(o.bcount + l);
    }
    if (k + kAhead < o.nela) {
        const int l = o.acol[k + kAhead] - 1;
        const long first = o.rb[l] - 1, last = first + o.bcount[l] - 1;
        __builtin_prefetch(o.bcol + first);
        __builtin_prefetch(o.bcol + last);
        __builtin_prefetch(o.b + first);
        __builtin_prefetch(o.b + last);
    }
}

// Distinct columns of one row into increasing order.  Short rows are
// sorted by rank (each column's place is the number of smaller ones): no
// data-dependent branches, which a comparison sort of random columns
// mispredicts about every other step.
constexpr long kRankSortMax = 256;

[[gnu::target_clones("avx2", "default")]] void rank_sort(int *col, long count) {
    int held[kRankSortMax];
    std::copy(col, col + count, held);
    for (long p = 0; p < count; ++p) {
        const int v = held[p];
        int rank = 0;
        for (long q = 0; q < count; ++q)
            rank += held[q] < v;
        col[rank] = v;
    }
}

void sort_columns(int *col, long count) {
    if (count <= kRankSortMax)
        rank_sort(col, count);
    else
        std::sort(col, col + count);
}

inline uint32_t slot_of(int column, int shift) {
    return uint32_t(uint32_t(column) * 2654435769u) >> shift;
}

// Accumulates row entries [ka, enda) of A into the hashed table of size
// 2^bits (keys in mark, values in x); returns the distinct columns found,
// listed unsorted at col.
long accumulate_hashed(const Operands &o, long ka, long enda, int bits, double *x, int *mark,
                       int *col) {
    const int shift = 32 - bits;
    const uint32_t mask = (1u << bits) - 1;
    long found = 0;
    for (; ka < enda; ++ka) {
        fetch_ahead(o, ka);
        const double va = o.a[ka];
        const int l = o.acol[ka] - 1;
        const long kb0 = o.rb[l] - 1, kb1 = kb0 + o.bcount[l];
        for (long kb = kb0; kb < kb1; ++kb) {
            const int j = o.bcol[kb];
            const double t = times(va, o.b[kb], o.zero);
            uint32_t s = slot_of(j, shift);
            while (mark[s] != 0 && mark[s] != j)
                s = (s + 1) & mask;
            if (mark[s] == j) {
                x[s] = keep_max(x[s], t);
            } else {
                mark[s] = j;
                x[s] = t;
                col[found++] = j;
            }
        }
    }
    return found;
}

double take_hashed(int j, int bits, double *x, int *mark) {
    const uint32_t mask = (1u << bits) - 1;
    uint32_t s = slot_of(j, 32 - bits);
    while (mark[s] != j)
        s = (s + 1) & mask;
    return x[s];
}

// Dense accumulator: x(j), mark(j) by column.
long accumulate_dense(const Operands &o, long ka, long enda, double *x, int *mark, int *col) {
    long found = 0;
    for (; ka < enda; ++ka) {
        const double va = o.a[ka];
        const int l = o.acol[ka] - 1;
        const long kb0 = o.rb[l] - 1, kb1 = kb0 + o.bcount[l];
        fetch_ahead(o, ka);
        for (long kb = kb0; kb < kb1; ++kb) {
            const int j = o.bcol[kb] - 1;
            const double t = times(va, o.b[kb], o.zero);
            if (mark[j]) {
                x[j] = keep_max(x[j], t);
            } else {
                mark[j] = 1;
                x[j] = t;
                col[found++] = j + 1;
            }
        }
    }
    return found;
}

// ---- one row ----------------------------------------------------------------

// At most this many products in row [ka, enda) of A: sizes the hashed
// table and tells whether the row surely fits.
long row_bound(const Operands &o, long ka, long enda) {
    long bound = 0;
    for (long k = ka; k < enda; ++k)
        bound += o.bcount[o.acol[k] - 1];
    return bound;
}

// Whether the row's distinct columns number at most `room`, found by
// marking them; they go to col as far as room reaches, and when they do
// not fit the row's marks stay set.
bool row_fits(const Operands &o, long ka, long enda, long room, int *mark, int *col) {
    long found = 0;
    for (long k = ka; k < enda; ++k) {
        const int l = o.acol[k] - 1;
        for (long kb = o.rb[l] - 1; kb < o.rb[l] - 1 + o.bcount[l]; ++kb) {
            const int j = o.bcol[kb] - 1;
            if (!mark[j]) {
                mark[j] = 1;
                if (found >= room)
                    return false;
                col[found++] = j + 1;
            }
        }
    }
    for (long p = 0; p < found; ++p)
        mark[col[p] - 1] = 0;
    return true;
}

// The row's sorted columns and their values into col and val (room for
// min(bound, width) assumed); returns how many.  x and mark: as wide as
// B, mark all zero before and after.
long row_product(const Operands &o, int width, long ka, long enda, long bound, double *x,
                 int *mark, int *col, double *val) {
    int bits = 4;
    while (bits < 40 && (1L << bits) < 2 * bound) // 2^40: dense for any int width
        ++bits;
    long found;
    if (width <= kDenseColumns || (1L << bits) > width / 4) {
        found = accumulate_dense(o, ka, enda, x, mark, col);
        sort_columns(col, found);
        for (long p = 0; p < found; ++p) {
            const int j = col[p] - 1;
            val[p] = x[j];
            mark[j] = 0;
        }
    } else {
        found = accumulate_hashed(o, ka, enda, bits, x, mark, col);
        sort_columns(col, found);
        for (long p = 0; p < found; ++p)
            val[p] = take_hashed(col[p], bits, x, mark);
        std::fill(mark, mark + (1L << bits), 0);
    }
    return found;
}

// The result C as the kernel fills it: rows placed in order from slot q.
struct Result {
    double *c;
    int *ccount, *ccol, *rc;
    long cap;
};

// Rows [i, end) of A, starting at entry ka, straight into C from slot q,
// as one thread does them; returns false (C holding what one thread
// leaves) when a row does not fit.
bool place_rows(const Operands &o, int width, const int *acount, const Result &r, int i, int end,
                long &ka, long &q, double *x, int *mark) {
    for (; i < end; ++i) {
        r.rc[i] = int(q + 1);
        const long enda = ka + acount[i];
        const long bound = row_bound(o, ka, enda);
        if (q + std::min<long>(bound, width) > r.cap &&
            !row_fits(o, ka, enda, r.cap - q, mark, r.ccol + q))
            return false;
        const long found =
            row_product(o, width, ka, enda, bound, x, mark, r.ccol + q, r.c + q);
        r.ccount[i] = int(found);
        q += found;
        ka = enda;
    }
    return true;
}

// ---- rows on several threads ---------------------------------------------
//
// A's rows are cut into chunks of about the same number of products,
// taken in order from a shared counter.  A worker computes a chunk's rows
// into a buffer of its own and publishes how many entries they make; the
// chunks whose predecessors have all published get their places in C
// (in order, by one worker at a time), and each worker copies its chunks
// there once their places are known.  Meanwhile it goes on with further
// chunks while its buffer has room, so a worker that the system holds up
// delays the others only when their buffers are full.  When a chunk's
// rows do not fit in an empty buffer, its worker waits for the chunk's
// place and writes the rest of its rows straight into C.  Every row is
// computed as one thread computes it and placed where one thread places
// it, so C, its counts and row starts, and a capacity that runs out (at
// the same row, leaving the same partial columns) are those of one thread.

// Products below which the product stays on one thread (about 8 ms of
// work).  Threads cost about 1.5 ms whatever the size: the pool returns
// when its last worker has woken, and the workers' fresh scratch is
// faulted in page by page.  Measured on 15 threads, 10 entries a row:
// order 700 (66 000 products) 3.5 ms against 0.5 on one thread, order
// 2000 4.1 against 2.5, order 7000 4.8 against 12.3.
constexpr long kThreadProducts = 1L << 19;
// A worker's buffer (tavo::sparse::product_buffer) holds up to 64
// chunks: a chunk has about a 64th of its entries and rows.
constexpr int kMostPending = 64;

// A chunk in a worker's buffer, not yet copied: where its rows begin.
struct Pending {
    long chunk, entries;
    int rows;
};

struct Worker {
    double *x;
    int *mark;
    double *val;
    int *col;
    int *count;
    long entries = 0; // size of the buffer
    int room = 0;     // row counts it holds
    long used = 0;    // entries of the buffer taken
    int rows = 0;     // row counts taken
    int pending = 0;
    Pending wait[kMostPending];
};

struct Chunks {
    const int *row; // first row of each chunk, then m
    const long *ka; // its first entry of A
    long count;
    long *total; // entries of each chunk's result, -1 until published
    long *start; // its first slot of C, once known; then C's entry count
};

class Threaded {
public:
    Threaded(const Operands &o, int width, const int *acount, const Result &r, const Chunks &ch)
        : o_(o), width_(width), acount_(acount), r_(r), ch_(ch) {}

    void work(Worker &w) {
        // After a row that did not fit, the chunks before it that have
        // their places are still copied: C then holds what one thread
        // leaves.
        for (long c = next_.fetch_add(1); c < ch_.count; c = next_.fetch_add(1)) {
            if (failed_.load(std::memory_order_relaxed) ||
                (w.pending == kMostPending && !flush(w, true)))
                break;
            chunk(c, w);
            flush(w, false);
            // The chunks still waiting to the front once the copied ones
            // leave a sixteenth of the buffer: the buffer's pages then
            // stay few unless the others fall behind.
            if (w.pending == 0 || w.wait[0].entries >= w.entries / 16) {
                long base = w.used;
                int row_base = w.rows;
                compact(w, base, row_base);
            }
        }
        flush(w, true);
    }

    // C's entry count, or -1 when a row did not fit.
    long placed() const {
        return ready_.load() == ch_.count + 1 ? ch_.start[ch_.count] : -1;
    }

private:
    void chunk(long c, Worker &w) {
        const int first = ch_.row[c], end = ch_.row[c + 1];
        // Nothing waiting: nothing in the buffer is needed any more (after
        // chunks of no entries, counts could be left with no entries).
        if (w.pending == 0)
            w.used = w.rows = 0;
        long ka = ch_.ka[c], base = w.used;
        int row_base = w.rows, i = first;
        while (i < end) {
            const long enda = ka + acount_[i];
            const long bound = row_bound(o_, ka, enda);
            const auto full = [&] {
                return w.rows == w.room || w.used + std::min<long>(bound, width_) > w.entries;
            };
            if (full()) {
                if (w.pending == 0 && base == 0)
                    break;
                // Copy the chunks before that have their places, then, if
                // that is not room enough, the others once they have them;
                // move what is left to the front.
                if (!flush(w, false))
                    return;
                compact(w, base, row_base);
                if (full() && w.pending > 0) {
                    if (!flush(w, true))
                        return;
                    compact(w, base, row_base);
                }
                continue;
            }
            const long found = row_product(o_, width_, ka, enda, bound, w.x, w.mark,
                                           w.col + w.used, w.val + w.used);
            w.count[w.rows++] = int(found);
            w.used += found;
            ka = enda;
            ++i;
        }
        if (i == end) {
            w.wait[w.pending++] = Pending{c, base, row_base};
            publish(c, w.used - base);
            return;
        }
        // The buffer holds this chunk alone and is full: the rest goes
        // straight into C once the chunk's place is known.
        if (!await_place(c))
            return;
        long q = ch_.start[c];
        const bool fits = copy_rows(first, i, ch_.ka[c], q, w, base, row_base) &&
                          place_rows(o_, width_, acount_, r_, i, end, ka, q, w.x, w.mark);
        w.used = w.rows = 0;
        if (!fits) {
            failed_.store(true);
            return;
        }
        publish(c, q - ch_.start[c]);
    }

    // Moves the buffer's rows still needed (the waiting chunks', then
    // those of the chunk being computed, from base and row_base) to its
    // front.
    static void compact(Worker &w, long &base, int &row_base) {
        const long from = w.pending > 0 ? w.wait[0].entries : base;
        const int rows_from = w.pending > 0 ? w.wait[0].rows : row_base;
        if (from > 0) {
            std::copy(w.col + from, w.col + w.used, w.col);
            std::copy(w.val + from, w.val + w.used, w.val);
        }
        if (rows_from > 0)
            std::copy(w.count + rows_from, w.count + w.rows, w.count);
        w.used -= from;
        w.rows -= rows_from;
        for (int p = 0; p < w.pending; ++p) {
            w.wait[p].entries -= from;
            w.wait[p].rows -= rows_from;
        }
        base -= from;
        row_base -= rows_from;
    }

    // Copies the worker's chunks whose places are known, oldest first
    // (all of them when `wait`); false when a row did not fit.
    bool flush(Worker &w, bool wait) {
        int done = 0;
        bool fits = true;
        for (; done < w.pending && fits; ++done) {
            const Pending &p = w.wait[done];
            if (!(wait ? await_place(p.chunk) : ready_.load(std::memory_order_acquire) > p.chunk))
                break;
            long q = ch_.start[p.chunk];
            fits = copy_rows(ch_.row[p.chunk], ch_.row[p.chunk + 1], ch_.ka[p.chunk], q, w,
                             p.entries, p.rows);
        }
        if (!fits || (wait && done < w.pending)) { // a row did not fit, here or before
            w.pending = 0;
            return false;
        }
        std::copy(w.wait + done, w.wait + w.pending, w.wait);
        w.pending -= done;
        return true;
    }

    // The buffered rows [first, end) into C from slot q, their entries
    // and counts from the given places of the buffer.  A row that does not
    // fit is marked again as one thread marks it.
    bool copy_rows(int first, int end, long ka, long &q, Worker &w, long from, int counts) {
        for (int i = first; i < end; ++i) {
            const long found = w.count[counts + i - first];
            r_.rc[i] = int(q + 1);
            if (q + found > r_.cap) {
                row_fits(o_, ka, ka + acount_[i], r_.cap - q, w.mark, r_.ccol + q);
                failed_.store(true);
                return false;
            }
            std::copy(w.col + from, w.col + from + found, r_.ccol + q);
            std::copy(w.val + from, w.val + from + found, r_.c + q);
            r_.ccount[i] = int(found);
            from += found;
            q += found;
            ka += acount_[i];
        }
        return true;
    }

    // Records chunk c's entry count and gives places to the chunks that
    // now have them.  A chunk whose rows do not all fit gets its place
    // but no successor does: its worker finds the row when copying.
    // One worker at a time gives places; one that finds another doing it
    // leaves, and that one looks again after it is done (sequentially
    // consistent, so the count published meanwhile is seen).  No lock: a
    // worker put to sleep on one waits for the system to wake it, which
    // took hundreds of microseconds here.
    void publish(long c, long total) {
        std::atomic_ref<long>(ch_.total[c]).store(total);
        while (!placing_.exchange(true)) {
            long k = ready_.load(std::memory_order_relaxed) - 1;
            for (long end; k < ch_.count && (end = place_after(k)) >= 0; ++k) {
                ch_.start[k + 1] = end;
                ready_.store(k + 2, std::memory_order_release);
            }
            placing_.store(false);
            if (k == ch_.count || place_after(k) < 0)
                return;
        }
    }

    // Where chunk k + 1 starts, -1 while chunk k's count is unknown or
    // when its rows do not fit.
    long place_after(long k) {
        const long total = std::atomic_ref<long>(ch_.total[k]).load();
        return total >= 0 && ch_.start[k] + total <= r_.cap ? ch_.start[k] + total : -1;
    }

    // Waits until chunk c has its place; false when it never will (a row
    // before it did not fit).  The chunks before c were taken earlier and
    // their workers wait only for chunks before theirs, so the wait ends.
    bool await_place(long c) {
        for (int polls = 0;; ++polls) {
            if (ready_.load(std::memory_order_acquire) > c)
                return true;
            if (failed_.load())
                return ready_.load(std::memory_order_acquire) > c;
            if (polls < 1024) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
            } else {
                std::this_thread::yield();
            }
        }
    }

    const Operands &o_;
    const int width_;
    const int *acount_;
    const Result &r_;
    const Chunks &ch_;
    std::atomic<long> next_{0};
    std::atomic<long> ready_{1}; // chunks [0, ready_) have their start
    std::atomic<bool> failed_{false};
    std::atomic<bool> placing_{false};
};

// Workers' scratch in one zeroed block (pages untouched stay unbacked):
// the accumulators of workers 1.. (worker 0 has the caller's x and mark),
// every worker's buffer, the chunk table.
struct Scratch {
    void *block = nullptr;
    ~Scratch() { std::free(block); }
};

// Cuts A's rows into at most `most` chunks of about `target` products
// (rows weigh one more), `most_rows` rows each but for a last one that
// takes what rounding left; returns the count.
long cut_chunks(const int *acount, int m, double per_entry, double target, int most_rows,
                long most, int *row, long *ka) {
    long count = 0, k = 0;
    double weight = 0;
    int first = 0;
    row[0] = 0;
    ka[0] = 0;
    for (int i = 0; i < m; ++i) {
        weight += acount[i] * per_entry + 1;
        k += acount[i];
        if ((weight >= target || i + 1 - first == most_rows) && count + 1 < most) {
            ++count;
            row[count] = i + 1;
            ka[count] = k;
            first = i + 1;
            weight = 0;
        }
    }
    if (first < m) {
        ++count;
        row[count] = m;
        ka[count] = k;
    }
    return count;
}

// Runs the product on `threads` workers; false, having written nothing,
// when their scratch cannot be had.
bool product_on_threads(const Operands &o, int m, int width, const int *acount, const Result &r,
                        double products, int threads, double *x, int *mark, int *ierr,
                        int *nelc) {
    const long entries = std::max(tavo::sparse::product_buffer.entries, 64L);
    const int room = std::max(tavo::sparse::product_buffer.rows, 64);
    const int chunk_rows = room / kMostPending;
    const double chunk = double(entries / kMostPending);
    const double target = std::clamp(products / (8.0 * threads), std::min(256.0, chunk), chunk);
    const double per_entry = o.nela > 0 ? products / double(o.nela) : 0;
    // Chunks close at `target` weight or chunk_rows rows.
    const long most_chunks = long((products + m) / target) + m / chunk_rows + 2;
    const size_t accumulator = size_t(width) * (sizeof(double) + sizeof(int));
    const size_t buffer =
        size_t(entries) * (sizeof(double) + sizeof(int)) + size_t(room) * sizeof(int);
    const size_t table = size_t(most_chunks + 1) * (3 * sizeof(long) + sizeof(int));
    const size_t own = size_t(threads) * sizeof(Worker);
    Scratch s;
    s.block = tavo::sparse::allocate_zeroed(
        own + size_t(threads - 1) * accumulator + size_t(threads) * buffer + table, 1);
    if (!s.block)
        return false;
    // The workers, doubles, longs, then ints: each part stays aligned.
    static_assert(sizeof(Worker) % sizeof(double) == 0);
    Worker *workers = static_cast<Worker *>(s.block);
    double *dbl = reinterpret_cast<double *>(static_cast<char *>(s.block) + own);
    long *chunk_ka = reinterpret_cast<long *>(dbl + size_t(threads - 1) * width +
                                              size_t(threads) * size_t(entries));
    long *total = chunk_ka + most_chunks + 1, *start = total + most_chunks + 1;
    int *ints = reinterpret_cast<int *>(start + most_chunks + 1);
    int *chunk_row = ints;
    ints += most_chunks + 1;
    for (int t = 0; t < threads; ++t) {
        Worker &w = *new (workers + t) Worker;
        w.entries = entries;
        w.room = room;
        w.val = dbl;
        dbl += entries;
        w.col = ints;
        ints += entries;
        w.count = ints;
        ints += room;
        if (t == 0) {
            w.x = x;
            w.mark = mark;
        } else {
            w.x = dbl;
            dbl += width;
            w.mark = ints;
            ints += width;
        }
    }
    const long count =
        cut_chunks(acount, m, per_entry, target, chunk_rows, most_chunks, chunk_row, chunk_ka);
    std::fill(total, total + count, -1);
    const Chunks chunks{chunk_row, chunk_ka, count, total, start};
    Threaded run(o, width, acount, r, chunks);
    tavo::fast::parallel_for(threads, [&](std::ptrdiff_t t) { run.work(workers[t]); });
    const long q = run.placed();
    if (q < 0) {
        *ierr = 1;
        return true;
    }
    r.rc[m] = int(q + 1);
    *nelc = int(q);
    return true;
}

} // namespace

extern "C" void mpdspmsp_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
                          int *nelb, int *indb, double *c, int *nelc, int *indc, int *rb, int *rc,
                          double *x, int *mark, int *ierr) {
    (void)nelb;
    const int m = *ma, inner = *na, width = *nb;
    *ierr = 0;
    rb[0] = 1;
    for (int l = 0; l < inner; ++l)
        rb[l + 1] = rb[l] + indb[l];
    std::fill(mark, mark + width, 0);

    const Operands o{a, b, inda + m, indb, indb + inner, rb, long(*nela), mpconst_.pczero};
    const Result r{c, indc, indc + m, rc, long(*nelc)};
    // Products expected: A's entries times the mean row of B.
    const double products =
        inner > 0 ? double(*nela) * (double(rb[inner] - 1) / double(inner)) : 0;
    // Each worker but the caller takes an accumulator as wide as B: no
    // more workers than kMostAccumulators bytes of them allow (a B of 10^8
    // columns would ask 1.2 GB a worker).
    const long accumulator = long(width) * long(sizeof(double) + sizeof(int));
    const long most_workers = 1 + kMostAccumulators / std::max(accumulator, 1L);
    const int threads = int(std::min<long>({tavo::fast::thread_count(), kMostWorkers, most_workers}));
    if (threads > 1 && products >= double(kThreadProducts) &&
        product_on_threads(o, m, width, inda, r, products, threads, x, mark, ierr, nelc))
        return;
    long ka = 0, q = 0; // next entry of A, next free slot of C
    if (!place_rows(o, width, inda, r, 0, m, ka, q, x, mark)) {
        *ierr = 1;
        return;
    }
    rc[m] = int(q + 1);
    *nelc = int(q);
}
