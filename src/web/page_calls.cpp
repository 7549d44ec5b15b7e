#include "web/page_calls.h"

#include <emscripten.h>

// Each call hands its arguments to the page script's object of the same purpose.

// Newer emscripten leaves out of the runtime the helpers no one declares using; older ones have
// no such declaration and always include these.
#ifdef EM_JS_DEPS
EM_JS_DEPS(caldovan_page, "$UTF8ToString,$stringToUTF8");
#endif

EM_JS(void, page_set_client,
      (int width, int height, int fontPixels, int32_t face, const char* title, const char* name), {
        CaldovanPage.setClient(width, height, fontPixels, face, UTF8ToString(title),
                               UTF8ToString(name));
      });

EM_JS(void, page_add_control,
      (int row, const char* kind, int container, int left, int top, int width, int height,
       const char* caption, const char* name, const char* toolTip, int shown, int fontPixels,
       int32_t back, int32_t fore),
      {
        CaldovanPage.addControl(row, UTF8ToString(kind), container, left, top, width, height,
                                UTF8ToString(caption), UTF8ToString(name), UTF8ToString(toolTip),
                                shown != 0, fontPixels, back, fore);
      });

EM_JS(void, page_add_live_region, (int row, int interval),
      { CaldovanPage.addLiveRegion(row, interval); });

EM_JS(void, page_add_surface, (int id, int row, int width, int height, int32_t background),
      { CaldovanPage.addSurface(id, row, width, height, background); });

EM_JS(double, page_take_ratio, (int ratioEvent), { return CaldovanPage.takeRatio(ratioEvent); });

EM_JS(int, page_canvas_width, (int id), { return CaldovanPage.canvasWidth(id); });

EM_JS(int, page_canvas_height, (int id), { return CaldovanPage.canvasHeight(id); });

EM_JS(void, page_decimal_separator, (char* text, int capacity),
      { stringToUTF8(CaldovanPage.decimalSeparator(), text, capacity); });

EM_JS(int, page_draws_plainly, (), { return CaldovanPage.drawsPlainly() ? 1 : 0; });

EM_JS(void, page_fill_background, (int id, int left, int top, int right, int bottom),
      { CaldovanPage.fillBackground(id, left, top, right, bottom); });

EM_JS(void, page_clip, (int id, int left, int top, int right, int bottom),
      { CaldovanPage.clip(id, left, top, right, bottom); });

EM_JS(void, page_unclip, (int id), { CaldovanPage.unclip(id); });

EM_JS(void, page_line, (int id, int x1, int y1, int x2, int y2, int32_t colour),
      { CaldovanPage.line(id, x1, y1, x2, y2, colour); });

EM_JS(void, page_box, (int id, int left, int top, int right, int bottom, int32_t colour),
      { CaldovanPage.box(id, left, top, right, bottom, colour); });

EM_JS(void, page_fill, (int id, int left, int top, int right, int bottom, int32_t colour),
      { CaldovanPage.fill(id, left, top, right, bottom, colour); });

EM_JS(void, page_arc, (int id, int x, int y, int r, int32_t colour, double from, double sweep),
      { CaldovanPage.arc(id, x, y, r, colour, from, sweep); });

EM_JS(void, page_set_caption, (int row, const char* text, int length),
      { CaldovanPage.setCaption(row, UTF8ToString(text, length)); });

EM_JS(void, page_set_fore, (int row, int32_t colour), { CaldovanPage.setFore(row, colour); });

EM_JS(void, page_set_visible, (int row, int visible),
      { CaldovanPage.setVisible(row, visible != 0); });

EM_JS(void, page_set_left, (int row, int left), { CaldovanPage.setLeft(row, left); });

EM_JS(void, page_set_top, (int row, int top), { CaldovanPage.setTop(row, top); });

EM_JS(void, page_set_bounds, (int row, int left, int top, int width, int height),
      { CaldovanPage.setBounds(row, left, top, width, height); });

EM_JS(void, page_mark_option, (int row), { CaldovanPage.markOption(row); });

EM_JS(void, page_set_running_flag, (const bool* running),
      { CaldovanPage.setRunningFlag(running); });

EM_JS(void, page_set_one_step_flag, (const bool* oneStep),
      { CaldovanPage.setOneStepFlag(oneStep); });

EM_JS(void, page_set_waiting_flag, (const bool* waiting),
      { CaldovanPage.setWaitingFlag(waiting); });

EM_JS(void, page_start, (int interval, int tickEvent, int noEvent),
      { CaldovanPage.start(interval, tickEvent, noEvent); });

EM_JS(int, page_next_event, (), { return CaldovanPage.nextEvent(); });

EM_JS(int, page_pending, (), { return CaldovanPage.pending() ? 1 : 0; });

// Under its own name: the import of an asynchronous call is named apart from its declaration.
EM_ASYNC_JS(void, page_wait_async, (), { await CaldovanPage.waitForEvent(); });

void page_wait_for_event() {
  page_wait_async();
}

EM_JS(void, page_end, (), { CaldovanPage.end(); });
