// Lines and fields of a .graph file.
#include "graph/graph_file_lines.h"
#include "window/dialog.h"
#include "window/modes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace graph_file {

// A line of exactly GRAPH_LINE_MAX characters still fits with its newline. One character more
// fills the buffer before the newline is reached, which is how a long line is recognised. If two
// lines are stored and the next is too long, the result is 3.
int read_lines(std::FILE *file, Lines &lines) {
    char buffer[GRAPH_LINE_MAX + 2]; // the line, its newline and the NUL
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::size_t n = std::strlen(buffer);
        bool ended = n > 0 && buffer[n - 1] == '\n';
        if (ended)
            buffer[--n] = '\0';
        if (!ended && n > GRAPH_LINE_MAX)
            return static_cast<int>(lines.size()) + 1;
        // The carriage return is removed after the length test, so it counts towards the limit.
        if (ended && n > 0 && buffer[n - 1] == '\r')
            buffer[--n] = '\0'; // a file that went through another system
        lines.emplace_back(buffer, n);
    }
    return 0;
}

// Moves past blanks and tabs but takes no field, so asking twice gives the same answer.
bool Fields::more() {
    while (*rest_ == ' ' || *rest_ == '\t')
        ++rest_;
    return *rest_ != '\0';
}

// Leaves the cursor on the separator after the field; the next call to more() skips it.
std::string Fields::next(const char *what) {
    if (!more()) {
        PlexorMessage("Bad graph file. Line %d: %s is missing", line_, what);
        PlexorAlert();
        throw BadFile{};
    }
    const char *start = rest_;
    while (*rest_ && *rest_ != ' ' && *rest_ != '\t')
        ++rest_;
    return std::string(start, static_cast<std::size_t>(rest_ - start));
}

void Fields::fail(const char *what, const std::string &field) {
    // Cut to 40 characters so that a huge field does not flood the alert.
    std::string shown = field.substr(0, 40);
    PlexorMessage("Bad graph file. Line %d: \"%s\" is not %s", line_, shown.c_str(), what);
    PlexorAlert();
    throw BadFile{};
}

std::string Fields::name() {
    std::string field = next("a name");
    if (field.size() > GRAPH_NAME_MAX) {
        PlexorMessage("Bad graph file. Line %d: a name is longer than %d characters", line_, GRAPH_NAME_MAX);
        PlexorAlert();
        throw BadFile{};
    }
    return field;
}

int Fields::integer() {
    std::string field = next("a whole number");
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would spoil
    // the test below.
    errno = 0;
    long value = std::strtol(field.c_str(), &end, 10);
    // The whole field must be used: "12x" stops at the x and fails. The int limits matter where
    // long is wider than int.
    if (end == field.c_str() || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        fail("a whole number", field);
    return static_cast<int>(value);
}

double Fields::real() {
    std::string field = next("a number");
    char *end = nullptr;
    double value = std::strtod(field.c_str(), &end);
    if (end == field.c_str() || *end != '\0')
        fail("a number", field);
    return value;
}

bool font_known(int size) {
    return size == 8 || size == 10 || size == 12 || size == 14 || size == 18 || size == 24;
}

// Insertion at the front leaves each list running from its highest number down to 1.
void create_numbered(Graph *g, int arcs, int nodes) {
    for (int k = 1; k <= arcs; ++k) {
        Arc *arc = ArcAlloc(k);
        if (!arc || !push_front_checked(g->arcs, arc)) {
            // This arc never reached the list, so the graph's owner could not release it.
            std::free(arc);
            throw std::bad_alloc();
        }
        g->arc_number = k;
    }
    for (int k = 1; k <= nodes; ++k) {
        Node *node = NodeAlloc(k);
        if (!node || !push_front_checked(g->nodes, node)) {
            if (node) {
                // A node brings two lists of its own, which must go before the node itself.
                DestroyList(node->connected_arcs);
                DestroyList(node->loop_arcs);
                std::free(node);
            }
            throw std::bad_alloc();
        }
        g->node_number = k;
    }
    MakeArraysGraph(g);
    // The array sizes show whether the arrays were built; a count of zero needs no array.
    if ((arcs > 0 && g->arc_array_size != arcs) || (nodes > 0 && g->node_array_size != nodes))
        throw std::bad_alloc();
}

} // namespace graph_file
