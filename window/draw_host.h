// The drawing calls of the graph window, one per host command, so that
// the rest of the drawing code reads in terms of what it draws.  All act
// on the host's current window in user coordinates.
#pragma once

namespace draw_host {

int current_window();
void select_window(int window);
void clear();
void pattern(int colour);
void thickness(int width);
void alufunction(int operation);
void font(int index);                 // family 2, size index 0..5
void scale(double xmin, double ymin, double xmax, double ymax);
void clip();
void window_sizes(const int wdim[2], const int wpdim[2]);
void lines(int count, const double *x, const double *y, bool closed);
void area(int count, const double *x, const double *y);
void circle(double x, double upper_y, double diameter, bool filled);
void filled_rect(double x, double upper_y, double width, double height);
// box: x, upper y, width, height of the text drawn at (x, y), as
// filled_rect takes them
void text_box(const char *text, double x, double y, double box[4]);
void text(const char *text, double x, double y);

// Runs the drawing with the "X11" driver when the current one begins
// with "R", restoring it afterwards.
class DriverSwitch {
  public:
    DriverSwitch();
    ~DriverSwitch();
    DriverSwitch(const DriverSwitch &) = delete;
    DriverSwitch &operator=(const DriverSwitch &) = delete;

  private:
    char saved_[64];
    int switched_;
};

} // namespace draw_host
