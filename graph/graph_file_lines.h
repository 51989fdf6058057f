// The lines of a .graph file and the fields of one line, for the reader.
// A field that is missing or does not parse shows one alert naming the
// line and ends the read (graph_file::BadFile).
#pragma once

#include "graph/vemgraph.h"

#include <cstdio>
#include <string>
#include <vector>

namespace graph_file {

using Lines = std::vector<std::string>;

struct BadFile {};

// Reads every line of file (without its newline).  Returns 0, or the
// number of the first line longer than GRAPH_LINE_MAX characters (the
// lines are then not all read).
int read_lines(std::FILE *file, Lines &lines);

class Fields {
  public:
    Fields(const char *line, int line_number) : rest_(line), line_(line_number) {}
    bool more();           // another field follows
    std::string name();    // at most GRAPH_NAME_MAX bytes
    int integer();         // a whole decimal int
    double real();         // a number as "%e" writes it (inf and nan too)

  private:
    std::string next(const char *what);
    [[noreturn]] void fail(const char *what, const std::string &field);
    const char *rest_;
    int line_;
};

// 8, 10, 12, 14, 18 and 24: the font sizes a window can draw.
bool font_known(int size);

// Creates arcs 1..arcs and nodes 1..nodes (newest first, as every list of
// the model) and the arrays that index them; std::bad_alloc when memory
// runs out (what was made stays in the graph, which its owner releases).
void create_numbered(Graph *graph, int arcs, int nodes);

} // namespace graph_file

// AddListElement that says whether the element was added.
inline bool push_front_checked(List *list, void *element) {
    if (!list)
        return false;
    Mylink *before = list->head;
    AddListElement(element, list);
    return list->head != before;
}
