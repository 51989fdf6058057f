// display_list.h -- what a window shows: the drawings made since its last
// clear, in order.
//
// A drawing in exclusive-or mode that equals a live exclusive-or drawing
// removes that one instead of being added (two XORs restore the screen).
// Finding the partner goes through a hash of the drawing, so one drag
// step costs the size of what it draws, not the size of the list.
// Removed drawings leave a hole that compaction fills once holes are
// the majority, which keeps every operation amortised O(size of drawing).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace vembra::graphics {

enum class Shape : std::uint8_t {
    Lines,     // polyline, closed when `closed`
    Area,      // filled polygon
    Arc,       // ellipse arc in the box x, upper y, width, height
    FilledArc, // filled pie of the same
    FilledRect,
    Text,
};

enum class RasterOp : std::uint8_t { Clear = 0, Copy = 3, Xor = 6 };

// The user-to-pixel mapping a drawing was made with.  Pixel x is
// px0 + (x - xmin) * sx; pixel y is py0 - (y - ymin) * sy (y upward).
struct Scale {
    double xmin = 0, ymin = 0, xmax = 600, ymax = 400; // the frame
    double px0 = 0, py0 = 400, sx = 1, sy = 1;
    bool clip = false; // clip to the frame
    bool operator==(const Scale &) const = default;
};

struct Drawing {
    Shape shape = Shape::Lines;
    RasterOp op = RasterOp::Copy;
    bool closed = false;
    int colour = 1;
    int thickness = 1;
    int font = 1;    // size index 0..5
    int scale = 0;   // index into DisplayList::scales(), set by draw()
    int angle1 = 0;  // arcs: start and extent in 1/64 degree
    int angle2 = 0;
    std::vector<double> x, y; // points; boxes and texts use x[0..1], y[0..1]
    std::string text;
    bool operator==(const Drawing &) const; // bit-exact on coordinates
};

std::uint64_t drawing_hash(const Drawing &d);

class DisplayList {
  public:
    DisplayList();
    // Adds d (or cancels its XOR partner); returns the id of the drawing
    // added, or of the partner removed.  `removed` tells which.
    std::uint64_t draw(Drawing d, bool &removed);
    void clear();

    // The scale new drawings are made with.
    const Scale &scale() const { return scales_.back(); }
    void set_scale(const Scale &s);
    int scale_index() const { return int(scales_.size()) - 1; }
    const std::vector<Scale> &scales() const { return scales_; }

    // Live drawings in order.
    template <class Fn> void each(Fn fn) const {
        for (const Entry &e : entries_)
            if (e.live) fn(e.drawing);
    }
    // The same with each drawing's id, as the change notifications name
    // them (a live view starts from this and follows the notifications).
    template <class Fn> void each_with_id(Fn fn) const {
        for (const Entry &e : entries_)
            if (e.live) fn(e.id, e.drawing);
    }
    std::size_t size() const { return live_; }

  private:
    struct Entry {
        Drawing drawing;
        std::uint64_t id;
        bool live;
    };
    void compact();

    std::vector<Entry> entries_;
    std::vector<Scale> scales_;
    // live XOR drawings by hash: positions in entries_
    std::unordered_multimap<std::uint64_t, std::size_t> xor_index_;
    std::size_t live_ = 0;
    bool last_scale_used_ = false;
    std::uint64_t next_id_ = 1;
};

} // namespace vembra::graphics
