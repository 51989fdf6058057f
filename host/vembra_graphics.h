/*
 * vembra_graphics.h -- the host's graphics windows, drawing commands,
 * menus, dialogs, file chooser, printing and export, and the registration
 * of a plug-in's window handlers.  Implemented in libvembra
 * (vembra/graphics/); the graph plug-in includes this header beside
 * libvembra.h.
 *
 * Model.  Windows are numbered from 0 (at most VEMBRA_MAX_WINDOWS).  One
 * window is current; selecting a window that does not exist creates it
 * with the host's own buttons "&File", "2D &Zoom", "3D &Rot." and
 * "&UnZoom".  Each window keeps a drawing area (wdim, default 600 x 400
 * pixels), a window size (wpdim), a user-to-pixel scale, the drawing state
 * (pattern = colour index, thickness, font, raster operation), a menu bar,
 * a name, an information line, and the list of what has been drawn since
 * the last clear.  Drawing with raster operation 0 (clear) paints the
 * background colour; drawing with 6 (exclusive or) exactly what an earlier
 * exclusive-or drawing drew removes both, so the list always shows what a
 * screen would.
 *
 * Strings: every text argument is NUL-terminated.  The trailing length
 * arguments of the routines ending in '_' are accepted for the calling
 * convention; a length of 0 means "up to the NUL", a positive length
 * limits the text further.  A NULL text is treated as "".
 *
 * Nothing here throws, aborts or writes outside the buffers the caller
 * passes with the sizes stated below.  Memory running out inside a
 * service ends it with the failure stated for it (said on stderr).  Bad numbers (NaN, infinities, huge
 * values) are kept in the list and skipped or clamped when drawn.
 */
#ifndef VEMBRA_GRAPHICS_H
#define VEMBRA_GRAPHICS_H

#ifdef __cplusplus
extern "C" {
#endif

/* Window numbers 0 .. VEMBRA_MAX_WINDOWS - 1. */
#define VEMBRA_MAX_WINDOWS 1024
/* Room a caller gives GetDriver1 (the names are "Rec" and "X11"). */
#define VEMBRA_DRIVER_NAME_SIZE 64
/* Colour indexes of the colour map: 1 .. VEMBRA_COLOURS (1 black, 2 blue,
 * 3 green, 4 cyan, 5 red, 6 magenta, 7 yellow, 8 white, ...); index 8 is
 * the background.  Other indexes draw black. */
#define VEMBRA_COLOURS 32
#define VEMBRA_BACKGROUND 8
/* Points of one polyline or polygon; a longer one is refused (-1). */
#define VEMBRA_MAX_POLY_POINTS 100000
/* Bytes kept of one drawn text, an information line or a window name
 * (cut at a whole UTF-8 character). */
#define VEMBRA_MAX_TEXT 4096

/* ------------------------------------------------------------------ */
/* Drawing commands                                                     */
/* ------------------------------------------------------------------ */

/*
 * dr_ and dr1_ take the same arguments: a command, a key, six integer
 * pointers i1..i6, four real pointers d1..d4 and the two lengths.  Unused
 * pointers may be NULL.  Both act on the current window.  The result is 0,
 * or -1 for an unknown command or key, a missing argument or a bad window
 * number (nothing is changed then).
 *
 * dr_:
 *   "xget"  "window"      *i2 = number of the current window
 *   "xset"  "window"      *i1 = window to make current (created if new)
 *   "xclear" "v"          empties the current window's list
 *   "xset"  "font"        *i1 = family (2), *i2 = size index 0..5
 *                         (8, 10, 12, 14, 18, 24 points)
 * dr1_ (reals are user coordinates):
 *   "xset" "pattern"      *i1 = colour index
 *   "xset" "thickness"    *i1 = line width in pixels (0 is 1)
 *   "xset" "alufunction"  *i1 = 0 clear, 3 copy, 6 exclusive or
 *   "xset" "clipgrf"      clips drawing to the scale's frame
 *   "xset" "wdim"         *i1, *i2 = drawing area width, height (pixels)
 *   "xset" "wpdim"        *i1, *i2 = window width, height (pixels)
 *   "xset" "wresize"      *i1 = 0: the drawing area keeps its size
 *   "xset" "font"         as dr_
 *   "xlines" "xv"         *i1 = point count, *i2 = 1 to close;
 *                         d1, d2 = x and y arrays
 *   "xarea"  "xv"         filled polygon, arguments as "xlines"
 *   "xarc"   "xv"         *i1, *i2 = start angle and extent in 1/64
 *   "xfarc"  "xv"         degree (0, 23040 is a full circle);
 *                         *d1, *d2, *d3, *d4 = x, upper y, width, height
 *                         of the bounding box; "xfarc" fills
 *   "xfrect" "v"          filled rectangle: *d1..*d4 as "xarc"
 *   "xstringl" text       *d1, *d2 = x, y of the text's base line start;
 *                         d3 = double[4] out: x, upper y, width, height
 *                         of the text's box in user coordinates
 *   "xstring"  text       *i1 = 0 (flag), *d1, *d2 = x, y, *d3 = angle
 *                         (0; d3 may be NULL)
 * The key of "xstringl" and "xstring" is the text itself.
 */
int dr_(const char *command, const char *key, int *i1, int *i2, int *i3, int *i4, int *i5,
        int *i6, double *d1, double *d2, double *d3, double *d4, long command_length,
        long key_length);
int dr1_(const char *command, const char *key, int *i1, int *i2, int *i3, int *i4, int *i5,
         int *i6, double *d1, double *d2, double *d3, double *d4, long command_length,
         long key_length);

/* Maps the rectangle frame = {xmin, ymin, xmax, ymax} of user coordinates
 * onto the current window's drawing area, y upward.  window_rect may be
 * NULL (the whole area); margins (four reals) are fractions of the area
 * left free on the left, right, top and bottom; 0 for none.  log_flags
 * "nn" (linear; anything else is read as linear too).  An empty or
 * non-finite frame leaves the scale unchanged. */
void Nsetscale2d_(double *window_rect, double *margins, double *frame, const char *log_flags,
                  long log_length);
/* Converts n1 * n2 points between user (x, y) and pixel (px, py)
 * coordinates of the current window: direction "i2f" pixel to user, "f2i"
 * user to pixel (rounded, clamped to the int range). */
void echelle2d_(double *x, double *y, int *px, int *py, int *n1, int *n2, const char *direction,
                long direction_length);
/* A rectangle the user drags in the current window: rect = {xmin, ymin,
 * xmax, ymax} in user coordinates.  When the user gives none, rect is the
 * current frame (so zooming to it changes nothing). */
void zoom_get_rectangle(double rect[4]);

/* The current driver's name ("Rec" at start; room VEMBRA_DRIVER_NAME_SIZE).
 * SetDriver_ selects "Rec" or "X11"; both draw into the window's list, any
 * other name is ignored. */
void GetDriver1(char *name);
void SetDriver_(const char *name, long name_length);

/* Empties the window's list and calls the redraw handler with it (when
 * one is registered); 0, or -1 when the window does not exist. */
int vemg_replay(int window);

/* ------------------------------------------------------------------ */
/* Menus, window name and information line                              */
/* ------------------------------------------------------------------ */

/* Removes the button label of *window (no such button: nothing). */
void delbtn_(int *window, const char *label, long label_length);
/* Adds the button label with count items (items may be NULL-terminated
 * earlier; no items: a plain button), every item enabled.  The command
 * sent when the user picks item k (from 1; 0 for a plain button) of
 * window w is "execstr(<label>_<w>(<k>))".  *error is 0, or 1 when the
 * window number is bad, the label empty or the bar full (64 buttons of
 * 64 items each at most). */
void AddMenu(int *window, const char *label, char **items, int count, int type,
             const char *command_name, int *error);
/* Enable (setmen_) or disable (unsmen_) item *item (from 1) of the button
 * label, or the whole button when *item is 0.  The other arguments are
 * unused and may be NULL. */
void setmen_(int *window, const char *label, int *unused1, int *unused2, int *item, int *unused3,
             long label_length);
void unsmen_(int *window, const char *label, int *unused1, int *unused2, int *item, int *unused3,
             long label_length);

/* Information line and name of the current window. */
void wininfo(const char *text);
void Setpopupname(const char *text);
/* Closes the window: the window-closed handler is called with its number,
 * then the window and its list are gone. */
void deletewin_(int *window);

/* ------------------------------------------------------------------ */
/* Dialogs                                                               */
/* ------------------------------------------------------------------ */

/* One-line text dialog: fill the record, call DialogWindow().  1 on the
 * first button (OK), the answer then in dialog_str (owned by the host,
 * valid until the next DialogWindow); 0 on any other button or cancel. */
typedef struct {
    const char *prompt;
    const char *default_text;
    char **buttons;
    int button_count;
} VembraDialogRecord;
extern VembraDialogRecord VembraDialog;
extern char *dialog_str;
int DialogWindow(void);

/* Multi-field dialog: values[k] are count strings allocated with malloc.
 * On OK the host frees each values[k] and stores a new malloc'd answer
 * there; the caller frees values[k] afterwards in every case.  Nonzero on
 * OK; 0 and cancelled = 1 on cancel. */
typedef struct {
    const char *title;
    char **labels;
    char **values;
    int count;
    int cancelled;
} VemMDialogRecord;
extern VemMDialogRecord VemMDialog;
int mDialogWindow(void);

/* Message with buttons: the number of the button chosen, from 1; 0 when
 * the message was closed without a choice. */
typedef struct {
    const char *text;
    char **buttons;
    int button_count;
} VembraMessageRecord;
extern VembraMessageRecord VembraMessage;
int ExposeMessageWindow(void);

/* Chooser over count items with button_count buttons: 1 and *chosen =
 * index of the item (from 0) when an item was chosen; 0 when a button
 * was pressed or the chooser cancelled (*chosen untouched). */
int ExposeChooseWindow(const char *title, char **items, int count, char **buttons,
                       int button_count, int *chosen);
/* Choice of one item per row: rows holds row_count NULL-terminated groups,
 * each a row label followed by the row's items.  choices[r] gives the
 * preselected item of row r (from 1) and receives the chosen one.  0 when
 * chosen, negative when cancelled (choices untouched). */
int VemChoice(const char *title, char **rows, int *choices, int row_count);

/* File chooser: mask such as "*.graph", start directory, flag 0, title.
 * Nonzero when a file was chosen and *error is below 1: *path is then a
 * malloc'd path the caller frees.  Otherwise 0, *path NULL. */
int GetFileWindow(const char *mask, char **path, const char *directory, int flag, int *error,
                  const char *title);

/* ------------------------------------------------------------------ */
/* System                                                               */
/* ------------------------------------------------------------------ */

/* Runs nothing through a shell.  The one action allowed is the help
 * viewer: "<dir>/bin/xless <file>" or "xless <file>" shows the regular
 * file <file> in a text window of the front end.  Anything else is
 * refused.  0 on success, nonzero on failure. */
int winsystem(const char *command, int wait);
/* The host's temporary directory (a private directory made once per run,
 * mode 0700); never NULL. */
const char *get_vem_tmp_dir(void);

/* ------------------------------------------------------------------ */
/* Handlers                                                             */
/* ------------------------------------------------------------------ */

typedef int (*vemg_redraw_handler)(int window);
typedef int (*vemg_click_handler)(int window, int x, int y, int code);
typedef int (*vemg_command_handler)(char *command);
typedef int (*vemg_deletegwin_handler)(int window);

/* One handler of each kind at a time; setting replaces, reset withdraws.
 * Click codes: 0 button 1 pressed, 2 button 3 pressed, -3 button 3
 * released, -1 pointer moved (pixel coordinates of the drawing area). */
void set_vemg_handler(vemg_redraw_handler handler);
void set_vemg_click_handler(vemg_click_handler handler);
void set_vemg_command_handler(vemg_command_handler handler);
void set_vemg_deletegwin_handler(vemg_deletegwin_handler handler);
void reset_vemg_handler(void);
void reset_vemg_click_handler(void);
void reset_vemg_command_handler(void);
void reset_vemg_deletegwin_handler(void);

/* ------------------------------------------------------------------ */
/* Copy, print, export                                                  */
/* ------------------------------------------------------------------ */

/* Copy the window's picture to the host clipboard: as SVG and PNG
 * (vemg_h_copyclip) or PNG only (vemg_h_copyclip1).  Print the window to
 * a PDF file in the temporary directory and say where (both print
 * forms).  Export: ask for a file name and write SVG, PNG or PDF by its
 * suffix.  0 on success, -1 on failure or cancel (said in a message). */
int vemg_h_copyclip(int window);
int vemg_h_copyclip1(int window);
int vemg_h_winmeth_print(int window);
int vemg_print(int window);
int vemg_export(int window);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMBRA_GRAPHICS_H */
