// The one allocation path of libvemgraph, with its out-of-memory report
// and the failure hook the tests use to fail the N-th allocation.
#include "graph/vemgraph.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
long allocations_left = -1; // negative: no injected failures
}

extern "C" void vemgraph_fail_after(long count) { allocations_left = count; }

extern "C" void *vemgraph_malloc(size_t size) {
    void *block = nullptr;
    if (allocations_left != 0) {
        block = std::malloc(size == 0 ? 1 : size);
        if (block && allocations_left > 0)
            --allocations_left;
    }
    if (!block)
        std::fputs("Running out of memory\n", stderr);
    return block;
}

extern "C" char *vemgraph_strdup(const char *text) {
    if (!text)
        return nullptr;
    size_t size = std::strlen(text) + 1;
    char *copy = static_cast<char *>(vemgraph_malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}

extern "C" size_t vemgraph_copy_utf8(char *dst, size_t dst_size, const char *text) {
    size_t length = std::strlen(text);
    if (length >= dst_size) {
        length = dst_size - 1;
        // Back off over continuation bytes so no character is cut in two.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(dst, text, length);
    dst[length] = '\0';
    return length;
}
