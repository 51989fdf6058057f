// The graph handed from the interpreter to a window: the columns of the
// handover file, its private directory, its encoding and decoding.  The
// writer and the reader share one check of the columns, so a file that a
// writer would refuse is refused when read as well.
#pragma once

#include <string>
#include <vector>

namespace handover {

struct Columns {
    int directed = 1;
    double unused_real = 0; // the command's sixth argument; travels, unread
    int nodes = 0, arcs = 0;
    std::vector<int> tail, head; // node numbers from 1
    std::vector<std::string> node_names;
    std::vector<int> node_type, node_x, node_y, node_color, node_diameter, node_border, node_font;
    std::vector<double> node_demand;
    std::vector<std::string> arc_names;
    std::vector<int> arc_color, arc_width, arc_hiwidth, arc_font;
    // length, cost, min cap, max cap, q weight, q origin, weight
    std::vector<double> arc_reals[7];
    int defaults[5] = {20, 2, 1, 3, 12}; // node diameter, border, arc width, hiwidth, font
    bool node_labels = false, arc_labels = false;
    std::vector<std::string> node_label, arc_label;
};

// "" when the columns can be handed over, else why not.  Names and labels
// hold at most GRAPH_NAME_MAX bytes; names no white space, node names
// no duplicate ("Bad graph file. Node \"%s\" is duplicated").
std::string check(const Columns &c);

std::string encode(const Columns &c);
// "" on success, else what is wrong with the bytes.
std::string decode(const std::string &bytes, Columns &c);

// The directory of the handover files: made 0700 when missing, refused
// unless it is a directory (not a link) owned by this user that no one
// else may write into.  "" and the reason in why when it is not safe.
std::string directory(std::string &why);
std::string file_path(const std::string &dir, int window);

// Writes bytes to a new file path (exclusive create, no link followed,
// mode 0600); a file left there earlier is removed first.
bool write_file(const std::string &path, const std::string &bytes, std::string &why);
// Reads the file path (no link followed, a regular file of this user) and
// removes it.
bool read_file(const std::string &path, std::string &bytes, std::string &why);

} // namespace handover
