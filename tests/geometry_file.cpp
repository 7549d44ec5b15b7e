// Writes, as JSON, what the end-to-end scripts probe and compute with, from the program's own
// tables: every control's rectangle in window twips, by name(index), its containers' places
// added; the client area; the drawing origins and the model's constants as activation sets them;
// both option tables and the palette. The build runs it, so that no script keeps a copy.
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/layout.h"
#include "json_text.h"
#include "model/colour.h"
#include "model/engine_state.h"
#include "null_host.h"
#include "render/pixels.h"

namespace caldovan {
namespace {

using testing::Quoted;

std::string NameOf(const ControlSpec& c) {
  std::string name(c.name);
  if (c.index >= 0) name += "(" + std::to_string(c.index) + ")";
  return name;
}

struct Place {
  int32_t left = 0;
  int32_t top = 0;
};

// Where the control's container stands in the window.
Place ContainerPlace(const ControlSpec& c) {
  Place place;
  std::string_view container = c.container;
  while (!container.empty()) {
    const ControlSpec* holder = nullptr;
    for (const ControlSpec& other : LayoutTable())
      if (other.name == container && other.index < 0) holder = &other;
    if (holder == nullptr) break;
    place.left += holder->left;
    place.top += holder->top;
    container = holder->container;
  }
  return place;
}

// Writes each of `items` as `write` puts it, `separator` between two.
template <typename Items, typename Write>
void WriteEach(std::FILE* out, const Items& items, const char* separator, Write write) {
  const char* before = "";
  for (const auto& item : items) {
    std::fputs(before, out);
    write(item);
    before = separator;
  }
}

void WriteControls(std::FILE* out) {
  std::fprintf(out, "  \"controls\": {\n");
  WriteEach(out, LayoutTable(), ",\n", [out](const ControlSpec& c) {
    const Place at = ContainerPlace(c);
    std::fprintf(out, "    %s: [%d, %d, %d, %d]", Quoted(NameOf(c)).c_str(), at.left + c.left,
                 at.top + c.top, c.width, c.height);
  });
  std::fprintf(out, "\n  },\n");
}

void WriteOptions(std::FILE* out) {
  std::fprintf(out, "  \"hotWallOptions\": [");
  WriteEach(out, kHotWallOptions, ", ", [out](const HotWallOption& o) {
    std::fprintf(out, "{\"caption\": %s, \"Tc\": %.17g}", Quoted(o.caption).c_str(), o.Tc);
  });
  std::fprintf(out, "],\n  \"membraneOptions\": [");
  WriteEach(out, kMembraneOptions, ", ", [out](const MembraneOption& o) {
    std::fprintf(out, "{\"caption\": %s, \"Vmm\": %d, \"Amem\": %d}", Quoted(o.caption).c_str(),
                 o.Vmm, o.Amem);
  });
  std::fprintf(out, "],\n");
}

// Each role's colour as red, green and blue.
void WritePalette(std::FILE* out) {
  std::fprintf(out, "  \"palette\": {\n");
  WriteEach(out, kPalette, ",\n", [out](const ColourRole& role) {
    std::fprintf(out, "    %s: [%d, %d, %d]", Quoted(role.name).c_str(), RedOf(role.colour),
                 GreenOf(role.colour), BlueOf(role.colour));
  });
  std::fprintf(out, "\n  }\n");
}

}  // namespace
}  // namespace caldovan

int main(int argc, char** argv) {
  using namespace caldovan;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
    return 2;
  }
  bench::NullHost host;
  Form_Activate(host.e);
  const EngineState& s = host.e.s;
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "{\n  \"twipsPerPixel\": %.17g,\n", kTwipsPerPixel);
  std::fprintf(out, "  \"client\": [%d, %d],\n", kClientWidth, kClientHeight);
  WriteControls(out);
  std::fprintf(out, "  \"origins\": {\"Frm\": [%.17g, %d], \"Pct\": [%.17g, %d]},\n", s.FrmX0,
               s.FrmY0, s.PctX0, s.PctY0);
  std::fprintf(out,
               "  \"model\": {\"kg\": %d, \"Tf\": %.17g, \"Vmd\": %d, \"CrankX\": %.17g, "
               "\"CrankY\": %d},\n",
               s.kg, s.Tf, s.Vmd, s.CrankX, s.CrankY);
  // The operating point that activation chooses.
  std::fprintf(out, "  \"start\": {\"Tc\": %.17g, \"Vmm\": %d},\n", s.Tc, s.Vmm);
  WriteOptions(out);
  WritePalette(out);
  std::fprintf(out, "}\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
