#include "web/web_page.h"

int main() {
  // Lives for the whole visit: after the close the page's script still holds the canvases.
  static caldovan::WebPage page;
  page.Run();
  return 0;
}
