// What the module asks of the page script (page/page.js): building the controls, drawing on the
// canvases, changing the controls and taking the queued events. Coordinates in pixels: logical
// ones for controls, device ones for drawing.
#pragma once

#include <cstdint>

extern "C" {

void page_set_client(int width, int height, int fontPixels, int32_t face, const char* title,
                     const char* name);
// `container` is the row of the control's container in the layout table, -1 for the client area.
// Called in reading order, which the page keeps as its document order and so as its Tab order.
void page_add_control(int row, const char* kind, int container, int left, int top, int width,
                      int height, const char* caption, const char* name, const char* toolTip,
                      int shown, int fontPixels, int32_t back, int32_t fore);
// The label of `row` changes its text while the program runs; assistive tools are told of its
// changes at most once in `interval` ms.
void page_add_live_region(int row, int interval);
// A canvas of `width` by `height` pixels over the control of `row` (-1: the client area).
void page_add_surface(int id, int row, int width, int height, int32_t background);
// Gives each canvas the size in device pixels that it shows at, filled with its background, and
// returns the device pixels per pixel to draw at. From then on the page queues `ratioEvent`
// whenever either changes.
double page_take_ratio(int ratioEvent);
// The size of a canvas in device pixels.
int page_canvas_width(int id);
int page_canvas_height(int id);
// Whether the page is asked to draw plainly (every call at once, every clear erasing the whole
// canvas), as tests compare it with.
int page_draws_plainly();
// The user's decimal separator, as UTF-8 with a terminating zero.
void page_decimal_separator(char* text, int capacity);

// The corners of rectangles are both included.
void page_fill_background(int id, int left, int top, int right, int bottom);
// The calls until page_unclip change no pixel outside the rectangle.
void page_clip(int id, int left, int top, int right, int bottom);
void page_unclip(int id);
void page_line(int id, int x1, int y1, int x2, int y2, int32_t colour);
void page_box(int id, int left, int top, int right, int bottom, int32_t colour);
void page_fill(int id, int left, int top, int right, int bottom, int32_t colour);
// Counter-clockwise on the screen from `from` over `sweep` radians.
void page_arc(int id, int x, int y, int r, int32_t colour, double from, double sweep);

void page_set_caption(int row, const char* text, int length);
void page_set_fore(int row, int32_t colour);
void page_set_visible(int row, int visible);
void page_set_left(int row, int left);
void page_set_top(int row, int top);
void page_set_bounds(int row, int left, int top, int width, int height);
void page_mark_option(int row);

// Lets the page read whether the engine turns, to ask before the tab is closed.
void page_set_running_flag(const bool* running);
// Lets the page tell a run from a single frame (an option's, Clear's), whose changes are not
// announced.
void page_set_one_step_flag(const bool* oneStep);
// Lets the page read whether a frame waits for the timer: only then does it queue ticks.
void page_set_waiting_flag(const bool* waiting);
// Starts the timer, whose ticks fall every `interval` milliseconds from now on; while a frame
// waits, each queues `tickEvent`. page_next_event gives `noEvent` when nothing is queued.
void page_start(int interval, int tickEvent, int noEvent);
// The oldest queued event (a row of the layout table for a click, kTickEvent for a tick), or
// kNoEvent.
int page_next_event();
int page_pending();
// Suspends the module until an event is queued; the page keeps running meanwhile.
void page_wait_for_event();
// The window has closed: the page says so and offers to start again.
void page_end();
}

namespace caldovan {

inline constexpr int kNoEvent = -1;
inline constexpr int kTickEvent = -2;
// The canvases show at a new size or pixel ratio: everything must be drawn again.
inline constexpr int kRatioEvent = -3;

}  // namespace caldovan
