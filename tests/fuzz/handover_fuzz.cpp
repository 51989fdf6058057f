// Fuzz target: the decoder of the handover file on arbitrary bytes.  A
// refusal is a reason text; columns it accepts must pass the writer's own
// check, and what they encode to must decode to the same columns (a flag
// byte other than 0 or 1 reads as 1, so the bytes themselves may differ).
#include "graph/handover.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    handover::Columns c;
    const std::string why = handover::decode(bytes, c);
    if (!why.empty()) return 0;
    if (!handover::check(c).empty()) std::abort();
    const std::string again = handover::encode(c);
    handover::Columns back;
    if (!handover::decode(again, back).empty() || handover::encode(back) != again) std::abort();
    return 0;
}
