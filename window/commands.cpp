// The host commands of the graph window: the gateway table, opening a
// window (vemgraph), highlighting nodes and arcs, choosing the texts
// drawn, and closing.
#include "host/libvembra.h"
#include "host/vembra_graphics.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/draw_host.h"
#include "window/modes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <type_traits>
#include <vector>

namespace {

// Windows opened by vemgraph or a handover and not yet closed.  The
// handlers stay registered while any is open, also one that shows no
// graph yet (the registry only knows windows with a graph).
std::set<int> open_windows;

// Upper limit for each window side, used by sizes_ok both in its test and in its message.
constexpr int largest_window_side = 100000;

// Ends a command that returns nothing: the first output slot must be cleared before putlhsvar_
// runs, because that call works from it.
int no_output() {
    intervem_.output_variable[1] = 0;
    putlhsvar_();
    return 0;
}

// Called at the end of each Myplexor run that got a valid window number; plexor_quit_handler
// undoes it when the last window goes.
void register_handlers() {
    set_vemg_command_handler(command_handler);
    set_vemg_click_handler(click_handler);
    set_vemg_deletegwin_handler(plexor_quit_handler);
    set_vemg_handler(draw_graph);
}

int current_window() {
    int window = 0;
    dr_("xget", "window", nullptr, &window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        0, 0);
    return window;
}

// Both entries must lie in 1..largest_window_side. {600, 0} passes the first round and fails at k
// = 1, with the option named in the error.
bool sizes_ok(char *name, const char *option, const int *values) {
    for (int k = 0; k < 2; ++k) {
        if (values[k] < 1 || values[k] > largest_window_side) {
            Vemerror(36, "%s: option \"%s\" must hold sizes from 1 to %d pixels", name, option, largest_window_side);
            return false;
        }
    }
    return true;
}

// Highlights the objects numbered in numbers, in order; the first number
// that names none stops with an alert.
template <typename T>
void show_set(const int *numbers, int count, int add, bool nodes) {
    PlexorGraph *pg = get_graph_win(current_window());
    // With no window or no graph there is nothing to highlight, and the call ends without an
    // alert.
    if (!pg || !pg->graph)
        return;
    draw_host::DriverSwitch driver;
    SetPlexorWin(pg->window);
    if (pg->mode == MODE_BEGIN) {
        PlexorMessage("There is no loaded graph");
        PlexorAlert();
        return;
    }
    // The old highlights go before any number is looked up, so a bad number later on does not
    // bring them back.
    if (!add)
        UnhiliteAll(pg);
    Graph *g = pg->graph;
    int total = nodes ? g->node_number : g->arc_number;
    // Table from number to object, filled in one pass over the list so that each requested number
    // is a direct lookup. Slot 0 stays null because numbers start at 1, and max keeps a negative
    // total from becoming a huge size.
    std::vector<T *> by_number(static_cast<std::size_t>(std::max(total, 0)) + 1, nullptr);
    for (Mylink *cell = (nodes ? g->nodes : g->arcs)->head; cell; cell = cell->next) {
        T *object = static_cast<T *>(cell->element);
        // Numbers outside 1..total are skipped, which keeps the write inside the table; if two
        // objects share a number, the later one in the list is kept.
        if (object->number >= 1 && object->number <= total)
            by_number[static_cast<std::size_t>(object->number)] = object;
    }
    for (int k = 0; k < count; ++k) {
        int number = numbers[k];
        T *object = number >= 1 && number <= total ? by_number[static_cast<std::size_t>(number)] : nullptr;
        // Objects highlighted earlier in the loop stay so: with {1, 99, 2} in a graph of ten
        // nodes, node 1 is highlighted and 2 is never reached.
        if (!object) {
            PlexorMessage(nodes ? "%d is not an internal node number" : "%d is not an internal arc number", number);
            PlexorAlert();
            return;
        }
        // A number given twice, or an object still highlighted from before when adding, is not
        // highlighted again.
        if (!object->hilited) {
            // Chosen at compile time, so each instantiation only contains the call that accepts
            // its own object type.
            if constexpr (std::is_same_v<T, Node>)
                HiliteNode(pg, object);
            else
                HiliteArc(pg, object);
        }
    }
}

// Shared body of the node and arc commands. The first argument is an integer matrix taken as a
// flat list of m * n numbers; the optional second is a string.
int show_command(char *name, bool nodes) {
    int one = 1, two = 2;
    if (!checkrhs_(name, &one, &two, 0) || !checklhs_(name, &one, &one, 0))
        return 0;
    int m = 0, n = 0, lr = 0;
    if (!getrhsvar_(&one, const_cast<char *>("i"), &m, &n, &lr, 1))
        return 0;
    const int *numbers = &istk(lr);
    int add = 0;
    if (com_.rhs_count == 2) {
        int m2 = 0, n2 = 0, lr2 = 0;
        if (!getrhsvar_(&two, const_cast<char *>("c"), &m2, &n2, &lr2, 1))
            return 0;
        // Only the exact word "sup" adds to the present highlights; any other string replaces
        // them, as does leaving it out.
        add = std::strcmp(&cstk(lr2), "sup") == 0;
    }
    if (nodes)
        ShowNodeSetCurrentGraph(numbers, m * n, add);
    else
        ShowPathCurrentGraph(numbers, m * n, add);
    return no_output();
}

// Keywords and values are paired by position, so a new entry must go into both arrays at the same
// place; keyword_value requires equal lengths.
const char *arc_keywords[] = {"internal number", "name", "time", "t0", "ca", "length", "ma", "ba", "flow", "None"};
const int arc_values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, DISPLAY_NOTHING};
// The node values do not follow the keyword order: "label" gives 3 and "demand" gives 2.
const char *node_keywords[] = {"name", "label", "demand", "internal number", "None"};
const int node_values[] = {1, 3, 2, 0, DISPLAY_NOTHING};

// Returns the value paired with an exact match, or -1 when there is none, which
// ShowNamesCurrentGraph takes as failure.
template <std::size_t N> int keyword_value(const char *keyword, const char *(&words)[N], const int (&values)[N]) {
    for (std::size_t k = 0; k < N; ++k)
        if (std::strcmp(keyword, words[k]) == 0)
            return values[k];
    return -1;
}

// A .graph file given to vemgraph, read before the window changes.
PlexorGraph *read_given_graph(const char *path, int window) {
    // A null path and a wrong suffix both give null without reading anything; Myplexor tests the
    // suffix again to tell a wrong name from a failed read.
    if (!path || !check_graph_sufix(mybasename(path)))
        return nullptr;
    return ReadComputeGraph(window, path);
}

// Does nothing for a null graph or for modes other than study and modify. Myplexor calls it before
// the window's content is replaced, while the old graph is still there.
void leave_mode(int window, PlexorGraph *pg) {
    if (pg && pg->mode == MODE_STUDY)
        StudyQuit(window);
    else if (pg && pg->mode == MODE_MODIFY)
        ModifyQuit(pg, 1);
}

} // namespace

// The template type and the node flag must agree, since the flag picks the list whose untyped
// elements show_set casts to that type.
extern "C" void ShowNodeSetCurrentGraph(const int *numbers, int count, int add) {
    show_set<Node>(numbers, count, add, true);
}

extern "C" void ShowPathCurrentGraph(const int *numbers, int count, int add) {
    show_set<Arc>(numbers, count, add, false);
}

// Returns 0 when the window has no graph or the keyword is unknown, otherwise 1, even if nothing
// changed. Any kind other than "arc" is read as node.
extern "C" int ShowNamesCurrentGraph(const char *kind, const char *keyword) {
    PlexorGraph *pg = get_graph_win(current_window());
    if (!pg)
        return 0;
    bool arcs = std::strcmp(kind, "arc") == 0;
    int value = arcs ? keyword_value(keyword, arc_keywords, arc_values)
                     : keyword_value(keyword, node_keywords, node_values);
    if (value < 0)
        return 0;
    // Bound by reference so that the one comparison and store serve both fields; the window is
    // redrawn only when the value differs.
    int &stored = arcs ? pg->arc_display : pg->node_display;
    if (value != stored) {
        stored = value;
        vemg_replay(pg->window);
    }
    return 1;
}

extern "C" int intsshowvemgns(char *name, unsigned long) { return show_command(name, true); }
extern "C" int intsshowvemgnp(char *name, unsigned long) { return show_command(name, false); }

extern "C" int intsshowvemgnames(char *name, unsigned long) {
    int one = 1, two = 2;
    if (!checkrhs_(name, &two, &two, 0) || !checklhs_(name, &one, &one, 0))
        return 0;
    int m = 0, n = 0, kind = 0, keyword = 0;
    if (!getrhsvar_(&one, const_cast<char *>("c"), &m, &n, &kind, 1) ||
        !getrhsvar_(&two, const_cast<char *>("c"), &m, &n, &keyword, 1))
        return 0;
    const char *k = &cstk(kind);
    // Checked here because ShowNamesCurrentGraph would treat a misspelt kind as "node".
    if (std::strcmp(k, "arc") != 0 && std::strcmp(k, "node") != 0) {
        Vemerror(999, "%s: first argument \"%s\" should be \"arc\" or \"node\"\r\n", name, k);
        return 0;
    }
    ShowNamesCurrentGraph(k, &cstk(keyword));
    return no_output();
}

extern "C" int intvemgraph(char *name, unsigned long) {
    int options = numopt_(), least = -1, zero = 0, one = 1;
    if (!checkrhs_(name, &least, &options, 0) || !checklhs_(name, &zero, &one, 0))
        return 0;
    // Position -1 marks an option that was not given, which the tests for >= 0 below rely on. The
    // rows are read by index, 0 for gmode to 4 for wpdim, so their order must match that code; the
    // null name closes the table.
    vembra_rhs_opts table[] = {{-1, "gmode", "c", 0, 0, 0}, {-1, "graph", "c", 0, 0, 0}, {-1, "wdim", "i", 0, 0, 0},
                               {-1, "window", "i", 0, 0, 0}, {-1, "wpdim", "i", 0, 0, 0}, {-1, nullptr, nullptr, 0, 0, 0}};
    if (!get_optionals(name, table))
        return 0;
    const char *gmode = table[0].position >= 0 ? &cstk(table[0].lr) : "rep";
    const char *path = table[1].position >= 0 ? &cstk(table[1].lr) : nullptr;
    int wdim[2] = {1000, 1000}, wpdim[2] = {600, 600}, window = 0;
    if (table[2].position >= 0) {
        // Two integers are read from the stack next, so the length has to be settled first.
        if (!check_length(table[2].position, table[2].m * table[2].n, 2))
            return 0;
        wdim[0] = istk(table[2].lr);
        wdim[1] = istk(table[2].lr + 1);
    }
    if (table[3].position >= 0) {
        if (!check_scalar(table[3].position, table[3].m, table[3].n))
            return 0;
        window = istk(table[3].lr);
    }
    if (table[4].position >= 0) {
        if (!check_length(table[4].position, table[4].m * table[4].n, 2))
            return 0;
        wpdim[0] = istk(table[4].lr);
        wpdim[1] = istk(table[4].lr + 1);
    }
    if (!sizes_ok(name, "wdim", wdim) || !sizes_ok(name, "wpdim", wpdim))
        return 0;
    // "new" overrides a window option: if check_graph_win returns 3, window 4 is used, and -1
    // gives window 0.
    if (std::strcmp(gmode, "new") == 0)
        window = check_graph_win() + 1;
    // Placed after the "new" case so that a computed number beyond the last window is refused too.
    if (window < 0 || window >= VEMBRA_MAX_WINDOWS) {
        Vemerror(36, "%s: window %d is not a window number (0 to %d)", name, window, VEMBRA_MAX_WINDOWS - 1);
        return 0;
    }
    // The mode passed is "rep" because "new" has already been turned into a number above.
    Myplexor(path, wdim, wpdim, window, "rep", 0);
    return no_output();
}

// Opens or reuses a window and returns its number, or -1 if that is out of range. With flag 1 the
// graph comes through LoadCommGraph; otherwise a null path gives an empty window and a path is
// read as a graph file. A failed load still returns the window number.
extern "C" int Myplexor(const char *path, int wdim[2], int wpdim[2], int window, const char *gmode, int flag) {
    if (gmode && std::strcmp(gmode, "new") == 0)
        window = check_graph_win() + 1;
    if (window < 0 || window >= VEMBRA_MAX_WINDOWS)
        return -1;
    draw_host::DriverSwitch driver;
    SetPlexorWin(window);
    SetTitlePrefix();
    SetTitle(window, MODE_BEGIN, "begin menu");
    CreateMenus(window);
    InitPlexorHelp();
    // Recorded before any loading, so the window counts as open even if it ends up without a
    // graph.
    open_windows.insert(window);
    PlexorGraph *pg = get_graph_win(window);
    if (flag == 1) {
        // The drawing area is made square as for vemgraph, so the graph
        // is not drawn stretched into the host's default area.
        InitScale(nullptr, window, wdim, wpdim);
        // The graph is looked up afresh after the failure, and its mode decides which menus
        // return.
        if (!LoadCommGraph(window, path, 1)) {
            PlexorGraph *kept = get_graph_win(window);
            DisplayMenu(window, kept ? kept->mode : MODE_BEGIN);
        }
    } else if (!path) {
        leave_mode(window, pg);
        InitScale(nullptr, window, wdim, wpdim);
        // With a null path this only brings up the begin menu.
        InitPlexor(nullptr, window);
    } else if (PlexorGraph *loaded = read_given_graph(path, window)) {
        // The old mode is left only once the new file has been read, so a failed read does not
        // disturb a study or an edit in progress.
        leave_mode(window, pg);
        InitScale(nullptr, window, wdim, wpdim);
        ShowComputedGraph(window, loaded);
        // A graph the registry does not take has no other owner and is freed here.
        if (!set_graph_win(window, loaded))
            DestroyPlexorGraph(loaded);
    } else {
        // Not a graph file, or one that could not be read (the reader has
        // said why): the window keeps what it showed, with its own menus.
        if (!check_graph_sufix(mybasename(path))) {
            // Only the wrong suffix is reported at this point, to avoid a second message after a
            // failed read.
            PlexorMessage("%s is not a graph file", path);
            PlexorAlert();
        }
        PlexorGraph *kept = get_graph_win(window);
        DisplayMenu(window, kept ? kept->mode : MODE_BEGIN);
    }
    register_handlers();
    return window;
}

// Returns the graph now registered for the window, or null. The registry keeps ownership, so the
// caller must not free the result.
extern "C" PlexorGraph *InitPlexor(const char *path, int window) {
    if (path && check_graph_sufix(mybasename(path))) {
        if (PlexorGraph *pg = LoadComputeGraph(window, path)) {
            if (set_graph_win(window, pg))
                return pg;
            DestroyPlexorGraph(pg);
        }
        // Whatever the window showed before stays, with its own menus.
        PlexorGraph *kept = get_graph_win(window);
        DisplayMenu(window, kept ? kept->mode : MODE_BEGIN);
        return nullptr;
    }
    if (path) {
        PlexorMessage("%s is not a graph file", path);
        PlexorAlert();
    }
    // Reached with no path or with an unsuitable one; both end at the begin menu.
    DisplayMenu(window, MODE_BEGIN);
    return nullptr;
}

extern "C" int StudyQuit(int window) {
    ClearDraw(window);
    DisplayMenu(window, MODE_BEGIN);
    return 1;
}

// The clean-up is in plexor_quit_handler, which register_handlers installs for window deletion.
extern "C" void PlexorQuit(int window) { deletewin_(&window); }

extern "C" int plexor_quit_handler(int window) {
    delete_graph_win(window); // frees, never allocates
    // erase comes first so that the emptiness test sees the set without this window, and it yields
    // 0 for a window not in the set, which leaves the handlers alone. The last test keeps them
    // while the registry still has a window with a graph.
    if (open_windows.erase(window) && open_windows.empty() && check_graph_win() < 0) {
        reset_vemg_handler();
        reset_vemg_click_handler();
        reset_vemg_deletegwin_handler();
        reset_vemg_command_handler();
    }
    return 0;
}

namespace {

struct Row {
    const char *name;
    vembra_row_function function;
};

// The position in this table is the number the host calls by, so rows must not be reordered: 1 is
// vemgraph, 3 and 4 are two names for the same node command.
const Row rows[] = {
    {"vemgraph", intvemgraph},
    {"m6show_vemg", intsshowvemg},
    {"show_vemg_nodes", intsshowvemgns},
    {"show_nodes", intsshowvemgns},
    {"show_vemg_arcs", intsshowvemgnp},
    {"show_arcs", intsshowvemgnp},
    {"show_vemg_names", intsshowvemgnames},
    {"show_names", intsshowvemgnames},
};

} // namespace

extern "C" int libvemgraph_(void) {
    if (com_.rhs_count < 0)
        com_.rhs_count = 0;
    int row = com_.function_number;
    // function_number counts from 1, hence the row - 1 below; a number outside the table does
    // nothing.
    if (row < 1 || row > static_cast<int>(sizeof rows / sizeof rows[0]))
        return 0;
    // The table in show_set and the set of open windows can throw bad_alloc; it is turned into a
    // host message here so that it does not pass through the C interface.
    try {
        return vem_gateway(const_cast<char *>(rows[row - 1].name), rows[row - 1].function);
    } catch (const std::bad_alloc &) {
        return cerro("Running out of memory");
    }
}
