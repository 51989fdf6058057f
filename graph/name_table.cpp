// The name table used while a .graph file is read: open addressing with
// double hashing over an odd prime number of slots (or one), indexed from
// 1.  One table at a time for the whole library.
#include "graph/vemgraph.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Slot {
    unsigned used; // the key's hash, 0 for an empty slot
    MyEntry entry;
};

Slot *table = nullptr; // table[1..size]; table[0] never used
unsigned size = 0;
unsigned filled = 0;

// First value from n | 1 upward by 2 that no odd d >= 3 with d*d < m
// divides, where the last d tried must not divide m either (so 1 passes
// and 3 does not).
unsigned long long table_size(unsigned long long n) {
    for (unsigned long long m = n | 1;; m += 2) {
        unsigned long long d = 3;
        while (d * d < m && m % d != 0)
            d += 2;
        if (m % d != 0)
            return m;
    }
}

unsigned hash_of(const char *key) {
    size_t length = std::strlen(key);
    unsigned h = static_cast<unsigned>(length);
    for (size_t k = length; k > 0; --k)
        h = h * 16u + static_cast<unsigned>(static_cast<signed char>(key[k - 1]));
    h %= size;
    return h == 0 ? 1 : h;
}

} // namespace

extern "C" int myhcreate(int expected) {
    if (table)
        return 0;
    unsigned long long m = table_size(expected < 0 ? 0 : static_cast<unsigned long long>(expected));
    // Slot indexes and the filled count are 32-bit, as the probe is.
    if (m >= UINT_MAX / 2 || m + 1 > SIZE_MAX / sizeof(Slot)) {
        vemgraph_malloc(SIZE_MAX); // reports the failure the usual way
        return 0;
    }
    Slot *slots = static_cast<Slot *>(vemgraph_malloc((m + 1) * sizeof(Slot)));
    if (!slots)
        return 0;
    std::memset(slots, 0, (m + 1) * sizeof(Slot));
    table = slots;
    size = static_cast<unsigned>(m);
    filled = 0;
    return 1;
}

extern "C" MyEntry *myhsearch(char *key, void *data, int action) {
    if (!table || !key)
        return nullptr;
    bool enter = action == MYH_ENTER;
    if (enter && filled == size)
        return nullptr;
    unsigned h = hash_of(key);
    unsigned i = h;
    if (table[i].used) {
        auto matches = [&](unsigned at) {
            return table[at].used == h && std::strcmp(table[at].entry.key, key) == 0;
        };
        if (!matches(i)) {
            unsigned step = 1 + h % (size - 2); // size 1: divisor 2^32 - 1
            unsigned start = i;
            do {
                i = i > step ? i - step : i + size - step;
                // Only a one-slot table can step to index 0, and only when
                // its slot is taken: nothing more to find.
                if (i == 0 || i > size || i == start)
                    return nullptr;
            } while (table[i].used && !matches(i));
        }
    }
    if (table[i].used) {
        if (enter)
            table[i].entry.data = data;
        return &table[i].entry;
    }
    if (!enter)
        return nullptr;
    table[i].used = h;
    table[i].entry.key = key;
    table[i].entry.data = data;
    filled += 1;
    return &table[i].entry;
}

extern "C" void myhdestroy(void) {
    std::free(table);
    table = nullptr;
    size = filled = 0;
}
