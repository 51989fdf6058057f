// display_list.cpp -- the retained drawings of a window and XOR cancelling.
#include "vembra/graphics/display_list.h"

#include <cstring>
#include <new>

namespace vembra::graphics {

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

} // namespace

bool Drawing::operator==(const Drawing &o) const {
    return shape == o.shape && op == o.op && closed == o.closed && colour == o.colour &&
           thickness == o.thickness && font == o.font && scale == o.scale && angle1 == o.angle1 &&
           angle2 == o.angle2 && same_bits(x, o.x) && same_bits(y, o.y) && text == o.text;
}

std::uint64_t drawing_hash(const Drawing &d) {
    std::uint64_t h = mix(0, std::uint64_t(d.shape) | std::uint64_t(d.closed) << 8);
    h = mix(h, std::uint64_t(std::uint32_t(d.colour)) << 32 | std::uint32_t(d.thickness));
    h = mix(h, std::uint64_t(std::uint32_t(d.font)) << 32 | std::uint32_t(d.scale));
    h = mix(h, std::uint64_t(std::uint32_t(d.angle1)) << 32 | std::uint32_t(d.angle2));
    for (double v : d.x) h = mix(h, bits(v));
    for (double v : d.y) h = mix(h, bits(v));
    h = mix(h, std::hash<std::string>{}(d.text));
    return h;
}

DisplayList::DisplayList() { scales_.push_back(Scale{}); }

std::uint64_t DisplayList::draw(Drawing d, bool &removed) {
    removed = false;
    d.scale = scale_index();
    const std::uint64_t h = d.op == RasterOp::Xor ? drawing_hash(d) : 0;
    if (d.op == RasterOp::Xor) {
        auto [lo, hi] = xor_index_.equal_range(h);
        // the latest equal one, as a screen would undo the last XOR first
        auto best = hi;
        for (auto it = lo; it != hi; ++it)
            if (entries_[it->second].drawing == d && (best == hi || it->second > best->second))
                best = it;
        if (best != hi) {
            Entry &e = entries_[best->second];
            e.live = false;
            e.drawing = Drawing{};
            --live_;
            xor_index_.erase(best);
            removed = true;
            std::uint64_t id = e.id;
            if (entries_.size() > 64 && live_ < entries_.size() / 2) {
                try {
                    compact();
                } catch (const std::bad_alloc &) {
                    // the holes stay until the next removal: the drawing
                    // is gone all the same
                }
            }
            return id;
        }
    }
    // Room first: running out of memory leaves the list as it was.
    if (entries_.size() == entries_.capacity())
        entries_.reserve(entries_.empty() ? 16 : 2 * entries_.size());
    if (d.op == RasterOp::Xor)
        xor_index_.emplace(h, entries_.size());
    last_scale_used_ = true;
    std::uint64_t id = next_id_++;
    entries_.push_back(Entry{std::move(d), id, true}); // cannot throw now
    ++live_;
    return id;
}

// The new index is built before anything moves, so running out of memory
// leaves the list as it was (uncompacted, still whole).
void DisplayList::compact() {
    std::unordered_multimap<std::uint64_t, std::size_t> index;
    std::size_t out = 0;
    for (const Entry &e : entries_)
        if (e.live) {
            if (e.drawing.op == RasterOp::Xor)
                index.emplace(drawing_hash(e.drawing), out);
            ++out;
        }
    out = 0;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        if (!entries_[k].live)
            continue;
        if (out != k)
            entries_[out] = std::move(entries_[k]);
        ++out;
    }
    entries_.resize(out);
    xor_index_.swap(index);
}

void DisplayList::clear() {
    entries_.clear();
    xor_index_.clear();
    live_ = 0;
    Scale keep = scales_.back();
    scales_.assign(1, keep);
    last_scale_used_ = false;
}

void DisplayList::set_scale(const Scale &s) {
    if (s == scales_.back())
        return;
    // A scale no drawing was made with is replaced, not kept in the history.
    if (last_scale_used_)
        scales_.push_back(s);
    else
        scales_.back() = s;
    last_scale_used_ = false;
}

} // namespace vembra::graphics
