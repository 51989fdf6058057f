// The menu bar of a graph window, what each mode enables, the decoding of
// the host's menu commands, the "Files" and "Graph" items, the buttons,
// and the window's name and information line.
#include "host/vembra_graphics.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/modes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Builds the menu bar of a graph window and routes its commands. CreateMenus installs the buttons,
// the Display functions store the mode in the window's record and enable the items that fit it,
// and command_handler passes the host's text to DecodeMenus, which picks the handler for the
// button. The host counts items from 1 while the handlers count from 0, so DecodeMenus subtracts
// one. The item arrays, the numbers given to enable and disable, and the handlers' switches must
// therefore be changed together. The prefix below is shared by the information line and the window
// name.
char title_prefix[64] = "VemGraph 1.0";

// The position is the case number in handle_files; the mode menus use position plus one, so "Save"
// is case 2 but item 3.
const char *files_items[] = {"New", "Load", "Save", "Save As", "Quit", "Copy to clipboard (EnhMetafile)",
                             "Copy to clipboard (Metafile + DIB)", "Print (Windows)", "Print (Vembra)",
                             "Export (Vembra)"};
// The position is the case number in GraphSelect. Items 5 and 6 form a pair of which one is
// enabled at a time.
const char *graph_items[] = {"Characteristics", "Find Arc", "Find Node", "Modify Graph",
                             "Use internal numbers as names", "Do not use internal numbers as names",
                             "Display arc names", "Display node names", "Critical"};
const char *modify_items[] = {"Attributes", "Delete", "Name", "Color", "Create Loop", "Create Sink",
                              "Create Source", "Remove Sink/Source", "Automatic Name", "Default Values",
                              "Quit Modify Mode"};
const char *plain_buttons[] = {"Redraw", "Gzoom", "UnGzoom", "Help"};

// Choice k stores arc_values[k], so the two arrays run in parallel; choose_display makes the
// compiler check that their lengths agree.
const char *arc_choices[] = {"internal number", "name", "time", "t0", "ca", "length", "ma", "ba", "flow", "None"};
const int arc_values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, DISPLAY_NOTHING};
const char *node_choices[] = {"name", "label", "demand", "internal number", "None"};
// Here position and stored value differ: picking "name", choice 0, stores 1, and "internal
// number", choice 3, stores 0.
const int node_values[] = {1, 3, 2, 0, DISPLAY_NOTHING};

// N comes from the array itself, so the item count follows when an entry is added or removed.
template <std::size_t N> void add_button(int window, const char *label, const char *(&items)[N]) {
    int error = 0;
    AddMenu(&window, label, const_cast<char **>(items), static_cast<int>(N), 0, label, &error);
}

void add_plain(int window, const char *label) {
    int error = 0;
    AddMenu(&window, label, nullptr, 0, 0, label, &error);
}

// Items count from 1; the mode menus pass 0 to address the button as a whole.
void enable(int window, const char *label, int item) {
    setmen_(&window, label, nullptr, nullptr, &item, nullptr, 0);
}
void disable(int window, const char *label, int item) {
    unsmen_(&window, label, nullptr, nullptr, &item, nullptr, 0);
}

// A window without a record has no mode to store, yet its menus are still changed by the callers.
void set_mode(int window, int mode) {
    if (PlexorGraph *pg = get_graph_win(window))
        pg->mode = mode;
}

void redraw(int window) { vemg_replay(window); }

// The display chooser: the stored value changes (and the window is
// redrawn) only when the user picks another one.
template <std::size_t N>
void choose_display(int window, const char *title, const char *(&items)[N], const int (&values)[N], int &stored) {
    char cancel[] = "cancel";
    char *buttons[] = {cancel};
    // Starts out of range, so a chooser that returns 1 without setting it changes nothing.
    int chosen = -1;
    if (ExposeChooseWindow(title, const_cast<char **>(items), static_cast<int>(N), buttons, 1, &chosen) != 1 ||
        chosen < 0 || chosen >= static_cast<int>(N))
        return;
    if (values[chosen] != stored) {
        stored = values[chosen];
        redraw(window);
    }
}

} // namespace

extern "C" void SetTitlePrefix(void) { std::snprintf(title_prefix, sizeof title_prefix, "VemGraph %s", "1.0"); }

// The mode argument is ignored. The window is made current first because wininfo is given no
// window of its own.
extern "C" void SetTitle(int window, int, const char *text) {
    char line[VEMBRA_MAX_TEXT];
    std::snprintf(line, sizeof line, "%s : %s", title_prefix, text ? text : "");
    SetPlexorWin(window);
    wininfo(line);
}

extern "C" void SetGraphWinName(int window, const char *name) {
    char line[VEMBRA_MAX_TEXT];
    std::snprintf(line, sizeof line, "%s (%s)", name ? name : "", title_prefix);
    SetPlexorWin(window);
    Setpopupname(line);
}

extern "C" void AddMessage(const char *) {}

extern "C" void CreateMenus(int window) {
    SetPlexorWin(window);
    // Removes the host's own buttons and also those added below, so calling this again does not
    // double them.
    for (const char *label : {"&File", "2D &Zoom", "3D &Rot.", "&UnZoom", "Files", "Graph", "Modify", "Redraw",
                              "Gzoom", "UnGzoom", "Help"})
        delbtn_(&window, label, 0);
    add_button(window, "Files", files_items);
    add_button(window, "Graph", graph_items);
    // Matches use_numbers being 0; GraphSelect swaps the pair whenever that flag changes.
    enable(window, "Graph", 5);
    disable(window, "Graph", 6);
    add_button(window, "Modify", modify_items);
    for (const char *label : plain_buttons)
        add_plain(window, label);
}

extern "C" void DisplayBeginMenu(int window) {
    set_mode(window, MODE_BEGIN);
    enable(window, "Files", 1);
    enable(window, "Files", 2);
    disable(window, "Files", 3);
    disable(window, "Files", 4);
    for (const char *label : {"Graph", "Modify", "Redraw"})
        disable(window, label, 0);
    SetTitle(window, MODE_BEGIN, "begin menu");
}

// "Modify" is enabled with the others and then disabled again, so the last lines must stay after
// the loop. "Graph" item 4 is enabled explicitly because modify mode turns it off.
extern "C" void DisplayStudyMenu(int window) {
    set_mode(window, MODE_STUDY);
    for (const char *label : {"Graph", "Modify", "Redraw"})
        enable(window, label, 0);
    for (int item : {1, 2, 4})
        enable(window, "Files", item);
    enable(window, "Graph", 4);
    disable(window, "Files", 3);
    disable(window, "Modify", 0);
    SetTitle(window, MODE_STUDY, "study menu");
}

extern "C" void DisplayModifyMenu(int window) {
    set_mode(window, MODE_MODIFY);
    enable(window, "Files", 4);
    enable(window, "Files", 3);
    for (const char *label : {"Graph", "Modify", "Redraw"})
        enable(window, label, 0);
    // "Modify Graph" is pointless while modifying. It comes after the loop that enables the whole
    // "Graph" button.
    disable(window, "Graph", 4);
    disable(window, "Files", 1);
    disable(window, "Files", 2);
    SetTitle(window, MODE_MODIFY, "modify menu");
}

extern "C" void DisplayMenu(int window, int mode) {
    switch (mode) {
    case MODE_BEGIN: DisplayBeginMenu(window); break;
    case MODE_STUDY: DisplayStudyMenu(window); break;
    case MODE_MODIFY: DisplayModifyMenu(window); break;
    default: break;
    }
}

// Returns 1 for a command of this menu bar, even if its item number selects nothing, and 0 for any
// other text. For example "execstr(Graph_2(5)" gives button "Graph", window 2 and item 5, and so
// calls GraphSelect(2, 4). Plain buttons need both numbers too, although their item is not used.
extern "C" int DecodeMenus(const char *command, int) {
    char button[64];
    int window = 0, item = 0;
    if (!command || std::sscanf(command, "execstr(%63[^_]_%d(%d)", button, &window, &item) != 3)
        return 0;
    if (window < 0 || window >= VEMBRA_MAX_WINDOWS)
        return 0;
    const char *b = button;
    auto is = [b](const char *name) { return std::strcmp(b, name) == 0; };
    // Checked before SetPlexorWin, so a command for another button does not change the current
    // window.
    if (!(is("Files") || is("Graph") || is("Modify") || is("Redraw") || is("Gzoom") || is("UnGzoom") ||
          is("Help")))
        return 0;
    SetPlexorWin(window);
    if (is("Files"))
        handle_files(window, item - 1);
    else if (is("Graph"))
        GraphSelect(window, item - 1);
    else if (is("Modify"))
        ModifySelect(window, item - 1);
    else if (is("Redraw"))
        MenuRedraw(window);
    else if (is("Gzoom"))
        MenuGraphZoom(window);
    else if (is("UnGzoom"))
        MenuGraphUnzoom(window);
    else
        MenuHelp(window);
    return 1;
}

// Memory running out in the host's services ends the command here: an
// exception never leaves the library.
extern "C" int command_handler(char *command) {
    try {
        return DecodeMenus(command, command ? static_cast<int>(std::strlen(command)) : 0);
    } catch (const std::bad_alloc &) {
        std::fputs("Running out of memory\n", stderr);
        // Reported as handled, since the command was recognised before memory ran out.
        return 1;
    }
}

extern "C" void handle_files(int window, int item) {
    // May be null: New and Load work without a record, whereas the two save items need one and are
    // skipped.
    PlexorGraph *pg = get_graph_win(window);
    switch (item) {
    case 0: NewGraph(window); break;
    case 1: LoadGraph(window); break;
    case 2:
        if (pg)
            SaveGraph(pg);
        break;
    case 3:
        if (pg)
            RenameSaveGraph(pg);
        break;
    case 4:
        // In modify mode Quit goes to ModifyQuit, unforced; in the other modes, or without a
        // record, it goes to PlexorQuit.
        if (pg && pg->mode == MODE_MODIFY)
            ModifyQuit(pg, 0);
        else
            PlexorQuit(window);
        break;
    case 5: vemg_h_copyclip(window); break;
    case 6: vemg_h_copyclip1(window); break;
    case 7: vemg_h_winmeth_print(window); break;
    case 8: vemg_print(window); break;
    case 9: vemg_export(window); break;
    default: break;
    }
}

extern "C" void GraphSelect(int window, int item) {
    PlexorGraph *pg = get_graph_win(window);
    if (!pg || !pg->graph)
        return;
    switch (item) {
    case 0: ObjectCharacteristics(pg); break;
    case 1: FindArc(pg); break;
    case 2: FindNode(pg); break;
    case 3: ModifyGraph(pg); break;
    case 4:
        // Case 4 is the host's item 5. The item just chosen is disabled and its opposite enabled,
        // keeping the pair in step with use_numbers.
        disable(window, "Graph", 5);
        enable(window, "Graph", 6);
        pg->use_numbers = 1;
        ComputeBox(pg);
        redraw(window);
        break;
    case 5:
        enable(window, "Graph", 5);
        disable(window, "Graph", 6);
        pg->use_numbers = 0;
        redraw(window);
        break;
    case 6: choose_display(window, "Arc Display", arc_choices, arc_values, pg->arc_display); break;
    case 7: choose_display(window, "Node Display", node_choices, node_values, pg->node_display); break;
    case 8: ShowCritical(pg); break;
    default: break;
    }
}

extern "C" void MenuRedraw(int window) { redraw(window); }

extern "C" void MenuGraphZoom(int window) {
    PlexorGraph *pg = get_graph_win(window);
    if (!pg)
        return;
    redraw(window);
    SetMGScales(pg);
    double rect[4];
    graph_zoom_get_rectangle(rect);
    NewScales(pg, std::trunc(rect[0]), std::trunc(rect[1]), std::trunc(rect[2]), std::trunc(rect[3]));
    redraw(window);
}

extern "C" void MenuGraphUnzoom(int window) {
    PlexorGraph *pg = get_graph_win(window);
    if (!pg)
        return;
    // The box is recomputed before the scales are set, undoing the rectangle chosen by a zoom.
    ComputeBox(pg);
    SetMGScales(pg);
    redraw(window);
}

extern "C" void MenuHelp(int window) {
    PlexorGraph *pg = get_graph_win(window);
    // A window without a record gets the begin help, as does a mode not listed.
    switch (pg ? pg->mode : MODE_BEGIN) {
    case MODE_STUDY: DisplayStudyHelp(); break;
    case MODE_MODIFY: DisplayModifyHelp(); break;
    default: DisplayBeginHelp(); break;
    }
}
