/*
 * Builds the window's control table at compile time and derives from it the orders in which the
 * controls take the focus and are read. The hand-written rows go through an expansion that turns
 * each option-group row into its buttons, and the result, kLayout, is the constant that the later
 * functions read. A series of static_asserts then checks kLayout, so a row that breaks a rule
 * stops the build instead of misplacing a widget. The run-time functions lean on those checks:
 * following containers outwards ends only because a container is listed before what it holds.
 * FocusOrder sorts by place in the window, and ReadingOrder takes that result to decide where each
 * container belongs among its siblings.
 */
#include "engine/layout.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "engine/commands.h"
#include "engine/controls.h"
#include "engine/operating_point.h"
#include "model/engine_state.h"

namespace caldovan {
namespace {

using enum Kind;
using enum Font;
using enum Back;

// A row with this index stands for every button of its option group, highest index first: each
// is captioned from the group's table and lies kOptionPitch further right than the one before.
constexpr int8_t kAll = -2;

// Neighbouring option buttons share an edge.
constexpr int32_t kOptionPitch = 720;
// 15 twips more than the pitch, so each button overlaps the next by that much; this is the shared
// edge.
constexpr int32_t kOptionWidth = 735;

// The last button counts with its full width, the others with the pitch: four buttons take 3 * 720
// + 735 = 2895 twips. Needs at least one button, since `buttons - 1` is unsigned and wraps at
// zero.
constexpr int32_t OptionRowWidth(std::size_t buttons) {
  return static_cast<int32_t>(buttons - 1) * kOptionPitch + kOptionWidth;
}

// The two frames of options on the chart, side by side; Frm2 holds Lb1 after its buttons.
constexpr int32_t kGroupGap = 105;  // between the frames, and between Frm2's buttons and Lb1
// The one fixed position of the two frames; the rest follows from the number of options. With four
// hot-wall choices Frm1 is 2895 wide and Frm2 starts at 2640 + 2895 + 105 = 5640. Another choice
// pushes Frm2 and Lb1 to the right by 720, and ControlsLieInTheirContainers stops the build once
// Frm2 passes the right edge of Pct.
constexpr int32_t kFrm1Left = 2640;
constexpr int32_t kFrm1Width = OptionRowWidth(kHotWallOptionCount);
constexpr int32_t kFrm2Left = kFrm1Left + kFrm1Width + kGroupGap;
constexpr int32_t kLb1Left = OptionRowWidth(kMembraneOptionCount) + kGroupGap;
constexpr int32_t kLb1Width = 735;
// The last 120 twips are the margin between Lb1 and the frame's right edge.
constexpr int32_t kFrm2Width = kLb1Left + kLb1Width + 120;

// Label4(0) captions the ambient isotherm, Label4(i + 1) the isotherm of hot-wall choice i, each
// at its curve's right-hand end.
constexpr ControlSpec IsothermCaption(int8_t index, int32_t left, int32_t top) {
  // clang-format off
  ControlSpec label{"Label4", index, Label, "Pct", left, top, 615, 255, true, Caption, White,
                    kAmbientCaption, {}, "25°C", ""};
  // clang-format on
  if (index > 0) {
    // One less than the label's index, because Label4(0) is the ambient isotherm and has no row in
    // the options table. An index beyond the table fails to compile, as the rows are constants.
    const OptionIsotherm& choice = kHotWallOptions[static_cast<std::size_t>(index - 1)].isotherm;
    // Colour and text come from the option's own row, so a hot-wall choice and the caption of its
    // curve cannot drift apart; only the position is given by hand.
    label.fore = choice.colour;
    label.caption = choice.caption;
  }
  return label;
}

// Listed as the window was laid out; where controls of one container overlap, the one listed
// first lies above (LabM(2) covers LabM(1), Frame1 the top edge of Pct).
// clang-format off
constexpr ControlSpec kRows[] = {
  // name         idx kind           container       left   top         width height shown  font     back    fore            click          caption                        accessible name                                 tool tip
    {"Frame1",    -1, Frame,         "",            9600, -240,         2775,  615, true,  Window,  Face,   kDefaultFore,   {},            "",                            "Tipo di trasmissione"},
    {"OptR",      -1, Toggle,        "Frame1",         0,  240,         1455,  375, true,  Window,  Face,   kDefaultFore,   OptR_Click,    "Rotativo",                    ""},
    {"OptL",      -1, Toggle,        "Frame1",      1560,  240,         1215,  375, true,  Window,  Face,   kDefaultFore,   OptL_Click,    "Lineare",                     ""},
    {"BtRel",     -1, Button,        "",            8400,    0,          975,  375, false, Window,  Face,   kDefaultFore,   BtRel_Click,   "Relazione",                   ""},
    {"PcC",       -1, DrawingArea,   "",            7800,  360,          255, 6855, false, Window,  System, kDefaultFore,   {},            "",                            "Indicatore della coppia"},
    {"Sp1",       -1, RectShape,     "PcC",            0,  480,          255,   40, true,  Window,  Face,   kCursor,        {},            "",                            "Indice della coppia"},
    {"BtStepb",   -1, Button,        "",           14520,    0,          615,  375, false, Window,  Face,   kDefaultFore,   BtStepb_Click, "<Step",                       ""},
    {"BtStep",    -1, Button,        "",           13800,    0,          615,  375, false, Window,  Face,   kDefaultFore,   BtStep_Click,  "Step>",                       ""},
    {"Pct",       -1, DrawingArea,   "",            8400,  360,         9735, 7335, true,  Window,  System, kDefaultFore,   {},            "",                            "Grafico pressione-volume"},
    {"BtPp",      -1, PictureButton, "Pct",         1200,    0,          375,  375, true,  Window,  Face,   kDefaultFore,   BtPp_Click,    ":/arrow_up.png",              "Alza la linea della pressione atmosferica",    "Alza la linea della pressione"},
    {"BtPm",      -1, PictureButton, "Pct",         1200,  360,          375,  375, true,  Window,  Face,   kDefaultFore,   BtPm_Click,    ":/arrow_down.png",            "Abbassa la linea della pressione atmosferica", "Abbassa la linea della pressione"},
    {"Frm2",      -1, Frame,         "Pct",    kFrm2Left,  120,   kFrm2Width,  615, true,  Window,  System, kDefaultFore,   {},            "Volume camera membrana",      ""},
    {"OpV",     kAll, Toggle,        "Frm2",           0,  240, kOptionWidth,  375, true,  Window,  Face,   kDefaultFore,   OpV_Click,     "",                            ""},
    {"Lb1",       -1, BorderedLabel, "Frm2",    kLb1Left,  240,    kLb1Width,  375, true,  Caption, Face,   kDefaultFore,   {},            "Label1",                      "Volume della camera membrana"},
    {"Frm1",      -1, Frame,         "Pct",    kFrm1Left,  120,   kFrm1Width,  615, true,  Window,  System, kDefaultFore,   {},            "Temperatura parete calda",    ""},
    {"OpT",     kAll, Toggle,        "Frm1",           0,  240, kOptionWidth,  375, true,  Window,  Face,   kDefaultFore,   OpT_Click,     "",                            ""},
    {"BtClear",   -1, Button,        "Pct",         1800,  360,          615,  375, true,  Window,  Face,   kDefaultFore,   BtClear_Click, "Clear",                       "",                                             "Cancella il grafico"},
    {"Label21",   -1, Label,         "Pct",         8280, 6480,          855,  375, true,  Caption, White,  kDefaultFore,   {},            "[dm3]",                       ""},
    {"Label20",   -1, Label,         "Pct",          480,  840,          855,  375, true,  Caption, White,  kDefaultFore,   {},            "[N/cm2]",                     ""},
    {"Label2",    -1, Label,         "Pct",          240,  120,          255,  375, true,  Axis,    White,  kDefaultFore,   {},            "P",                           "Pressione"},
    IsothermCaption(4, 8880, 3600),
    IsothermCaption(3, 8880, 3960),
    {"Label1",    -1, Label,         "Pct",          840, 6600,          435,  255, true,  Caption, White,  kSquareCaption, {},            "10 J",                        ""},
    IsothermCaption(2, 8880, 4320),
    IsothermCaption(1, 9000, 4680),
    IsothermCaption(0, 9000, 4920),
    {"Label3",    -1, Label,         "Pct",         9360, 6840,          375,  375, true,  Axis,    White,  kDefaultFore,   {},            "V",                           "Volume"},
    {"Lb2",       -1, Label,         "Pct",         4680,  960,          735,  255, false, Window,  Face,   kDefaultFore,   {},            "Label1",                      "Etichetta di riserva"},
    {"Spy",       -1, CircleShape,   "Pct",         2880, 2760,          135,   75, true,  Window,  Face,   kCursor,        {},            "",                            "Cursore sull'asse delle pressioni"},
    {"Spx",       -1, CircleShape,   "Pct",         2040, 1800,          135,   75, true,  Window,  Face,   kCursor,        {},            "",                            "Cursore sull'asse dei volumi"},
    {"Sp0",       -1, CircleShape,   "Pct",         1920, 2640,          135,   70, true,  Window,  Face,   kCursor,        {},            "",                            "Cursore del punto di stato"},
    {"btexit",    -1, Button,        "",           15960,    0,          615,  375, true,  Window,  Face,   kDefaultFore,   btexit_Click,  "X",                           "Chiudi"},
    {"BtStop",    -1, Button,        "",           15240,    0,          615,  375, true,  Window,  Face,   kDefaultFore,   BtStop_Click,  "Stop",                        ""},
    {"BtGo",      -1, Button,        "",           13080,    0,          615,  375, true,  Window,  Face,   kDefaultFore,   BtGo_Click,    "Go",                          ""},
    {"LabM",       0, BorderedLabel, "",            2760,  720,         4095,  255, true,  Caption, System, kDefaultFore,   {},            "",                            "Fase del ciclo"},
    {"Label22",   -1, Label,         "",               0,    0,         2775,  375, true,  Heading, Face,   kDefaultFore,   {},            "Caldovan Engine RM",          ""},
    {"LabVf",     -1, BorderedLabel, "",            6360, 4800,         1095,  255, false, Caption, System, kDefaultFore,   {},            "",                            "Volume del lato freddo"},
    {"Label19",   -1, Label,         "",            4920, 5880,         1335,  255, false, Caption, Face,   kDefaultFore,   {},            "dE: [J]",                     ""},
    {"LabS",      -1, BorderedLabel, "",            6360, 6240,         1095,  255, false, Caption, System, kDefaultFore,   {},            "",                            "Spostamento della membrana"},
    {"Label18",   -1, Label,         "",            4920, 6240,         1335,  255, false, Caption, Face,   kDefaultFore,   {},            "ds: [cm]",                    ""},
    {"Label17",   -1, Label,         "",            4920, 5520,         1335,  255, false, Caption, Face,   kDefaultFore,   {},            "E :  [J/giro]",               ""},
    {"Label16",   -1, Label,         "",            4920, 6600,         1335,  255, false, Caption, Face,   kDefaultFore,   {},            "f:    [N]",                   ""},
    {"Label15",   -1, Label,         "",            4920, 6960,         1335,  255, false, Caption, Face,   kDefaultFore,   {},            "p:   [N / cm2]",              ""},
    {"LabF",      -1, BorderedLabel, "",            6360, 6600,         1095,  255, false, Caption, System, kDefaultFore,   {},            "",                            "Forza sulla membrana"},
    {"LabP",      -1, BorderedLabel, "",            6360, 6960,         1095,  255, false, Caption, System, kDefaultFore,   {},            "",                            "Pressione relativa"},
    {"LabEI",     -1, BorderedLabel, "",            6360, 5880,         1095,  255, false, Caption, System, kDefaultFore,   {},            "",                            "Incremento di energia"},
    {"LabE",      -1, BorderedLabel, "",            6360, 5520,         1095,  255, false, Caption, System, kDefaultFore,   {},            "",                            "Energia per giro"},
    {"Label14",   -1, Label,         "",             720, 7560,         4815,  255, true,  Caption, Face,   kDefaultFore,   {},            "www.caldovan-forum.example",  ""},
    {"Image1",    -1, Image,         "",             120, 7440,          450,  450, true,  Window,  Face,   kDefaultFore,   {},            ":/sun.png",                   "Sole"},
    {"Label13",   -1, Label,         "",            7560, 5115,          135,  255, false, Window,  Face,   kDefaultFore,   {},            "0",                           "Zero dell'indicatore della coppia"},
    {"Label6",    -1, Label,         "",            7080, 7440,         1335,  255, false, Caption, Face,   kDefaultFore,   {},            "Coppia [Nm]",                 ""},
    {"Label5",    -1, Label,         "",            3240,    0,         1335,  375, true,  Heading, Face,   kDefaultFore,   {},            "Ver. 1.1",                    ""},
    {"LabM",       2, BorderedLabel, "",            2400, 1200,         4815,  255, true,  Caption, System, kDefaultFore,   {},            "cambia temperatura a volume quasi costante", ""},
    {"LabM",       1, BorderedLabel, "",            2400, 1200,         4815,  255, true,  Caption, System, kDefaultFore,   {},            "cambia volume a temperatura quasi costante", ""},
    {"Tx1",       -1, TextBox,       "",             240, 2400,         2055, 4695, false, Report,  Face,   kDefaultFore,   {},            ":/report.txt",                "Relazione"},
};
// clang-format on

constexpr OptionGroup GroupNamed(std::string_view name) {
  // The position of the name becomes the enum value, so kOptionGroupNames has to stand in the
  // order of OptionGroup. Count doubles as the answer for a name that is no group.
  for (std::size_t g = 0; g < kOptionGroupCount; ++g)
    if (kOptionGroupNames[g] == name) return static_cast<OptionGroup>(g);
  return OptionGroup::Count;
}

// The macro writes one case per entry of CALDOVAN_OPTION_GROUPS, so a group added to that list
// gets its case here without an edit. `index` must be below the group's button count.
constexpr std::string_view OptionCaption(OptionGroup group, std::size_t index) {
  switch (group) {
#define CALDOVAN_OPTION_CAPTION(id, options) \
  case OptionGroup::id:                      \
    return (options)[index].caption;
    CALDOVAN_OPTION_GROUPS(CALDOVAN_OPTION_CAPTION)
#undef CALDOVAN_OPTION_CAPTION
    case OptionGroup::Count:
      break;
  }
  return {};
}

// Looks at kRows and not at kLayout, because the expansion itself needs the answer: LayoutSize and
// ExpandOptionRows pass the result of GroupNamed straight on, and Count has no buttons to expand
// to.
constexpr bool EveryRowForAllNamesAGroup() {
  for (const ControlSpec& row : kRows)
    if (row.index == kAll && GroupNamed(row.name) == OptionGroup::Count) return false;
  return true;
}
static_assert(EveryRowForAllNamesAGroup(), "a row for all the buttons of a group names no group");

// A pass of its own, since the length of the array must be known before ExpandOptionRows can name
// its return type. It has to count just as that function fills: one for an ordinary row, the
// group's button count for a kAll row.
constexpr std::size_t LayoutSize() {
  std::size_t size = 0;
  for (const ControlSpec& row : kRows)
    size += row.index == kAll ? OptionButtonCount(GroupNamed(row.name)) : 1;
  return size;
}

// kRows with each row for all the buttons of a group replaced by the buttons.
constexpr std::array<ControlSpec, LayoutSize()> ExpandOptionRows() {
  std::array<ControlSpec, LayoutSize()> layout{};
  std::size_t n = 0;
  for (const ControlSpec& row : kRows) {
    if (row.index != kAll) {
      layout[n++] = row;
      continue;
    }
    const OptionGroup group = GroupNamed(row.name);
    // The test comes before the decrement, so the unsigned `i` runs from the count less one down
    // to 0 and the body never sees it wrap. Going down puts the higher index first in the table
    // and so on top: each button covers the shared edge of its left neighbour.
    for (std::size_t i = OptionButtonCount(group); i-- > 0;) {
      ControlSpec button = row;
      button.index = static_cast<int8_t>(i);
      // For OpT, whose row starts at 0, the four buttons land at 2160, 1440, 720 and 0; the first
      // one's right edge, 2160 + 735 = 2895, is exactly the width of Frm1.
      button.left = row.left + static_cast<int32_t>(i) * kOptionPitch;
      // The row's own caption is empty and gets replaced here; kind, container, size and click
      // handler are kept from the row for each button.
      button.caption = OptionCaption(group, i);
      layout[n++] = button;
    }
  }
  return layout;
}

// Lives as long as the program, so the spans and pointers that the functions below hand out stay
// valid and need no owner.
constexpr std::array kLayout = ExpandOptionRows();

// Gives the first match as a pointer into kLayout itself, not to a copy; several checks compare
// such addresses to learn which row is listed earlier. An empty name, the window itself, matches
// no row and gives null, which is what ends the walks through the containers.
constexpr const ControlSpec* Find(std::string_view name, int index) {
  for (const ControlSpec& c : kLayout)
    if (c.name == name && c.index == index) return &c;
  return nullptr;
}

// Handlers reach controls through Ctl, so each name and index that Ctl refers to needs a row here,
// even for a control that starts hidden.
constexpr bool EveryCtlIsListed() {
  for (const ControlRef& ref : kCtlRefs)
    if (Find(ref.name, ref.index) == nullptr) return false;
  return true;
}

// Each group has a button for each row of its table and no other, and each runs the group's
// handler with its index.
constexpr bool EveryOptionGroupIsComplete() {
  for (std::size_t g = 0; g < kOptionGroupCount; ++g) {
    const std::string_view group = kOptionGroupNames[g];
    const int count = static_cast<int>(kOptionButtonCounts[g]);
    const ControlSpec* first = Find(group, 0);
    // A button with index `count` would have no row in the option table to take its caption and
    // value from.
    if (first == nullptr || Find(group, count) != nullptr) return false;
    for (int i = 0; i < count; ++i) {
      const ControlSpec* c = Find(group, i);
      // TakesIndex matters because Click::Run drops the index for a plain handler, which could not
      // tell the buttons apart. The buttons must share one container because a frame's toggles
      // form one exclusive group: a button placed elsewhere would not release the others.
      if (c == nullptr || c->kind != Toggle || !c->click.TakesIndex() ||
          c->container != first->container)
        return false;
    }
  }
  return true;
}

// A container is a frame or a picture box listed before the controls it holds.
constexpr bool ContainersComeFirst() {
  for (const ControlSpec& c : kLayout) {
    if (c.container.empty()) continue;
    // Containers are looked up with index -1, so a control of an indexed group cannot hold others.
    const ControlSpec* holder = Find(c.container, -1);
    // Addresses in one array follow the listing order. With each holder strictly earlier than what
    // it holds, containers cannot form a cycle, and a front end that builds in table order finds
    // the parent already made.
    if (holder == nullptr || holder >= &c) return false;
    if (holder->kind != Frame && holder->kind != DrawingArea) return false;
  }
  return true;
}

// A front end may paint the shapes as part of their picture box: they stand in a picture box,
// under every other control in it.
constexpr bool ShapesLieUnderTheirPicturesControls() {
  for (const ControlSpec& c : kLayout) {
    if (!IsShape(c.kind)) continue;
    const ControlSpec* holder = Find(c.container, -1);
    if (holder == nullptr || holder->kind != DrawingArea) return false;
    // Rows after `c` lie below it, so a control other than a shape found there in the same picture
    // box would be covered. The check ignores whether the two really overlap: a new control in Pct
    // has to be listed before Spy, the first of its shapes, wherever it stands.
    for (const ControlSpec* below = &c + 1; below != kLayout.data() + kLayout.size(); ++below)
      if (below->container == c.container && !IsShape(below->kind)) return false;
  }
  return true;
}

// Label4(0) for the ambient isotherm, then one for each hot-wall choice.
constexpr bool EveryIsothermHasItsCaption() {
  // With four choices the labels must be Label4(0) to Label4(4), and Label4(5) must not exist; a
  // choice added or removed without its row fails either way.
  const int count = static_cast<int>(kHotWallOptionCount) + 1;
  for (int i = 0; i < count; ++i)
    if (Find("Label4", i) == nullptr) return false;
  return Find("Label4", count) == nullptr;
}

// Frames and picture boxes show all that they hold; the window itself may cut a control off.
constexpr bool ControlsLieInTheirContainers() {
  for (const ControlSpec& c : kLayout) {
    const ControlSpec* holder = Find(c.container, -1);
    // Controls of the window itself have no holder and are skipped, which lets Frame1 start at
    // -240.
    if (holder == nullptr) continue;
    // Touching the edge is allowed: Label3 ends at 9360 + 375 = 9735, the width of Pct, and the
    // toggles of a frame at 240 + 375 = 615, its height.
    if (c.left < 0 || c.top < 0 || c.left + c.width > holder->width ||
        c.top + c.height > holder->height)
      return false;
  }
  return true;
}

// Find returns the first match, so the second of two equal rows gets the address of the first and
// fails. Name and index count together: the LabM rows share a name and differ by index.
constexpr bool NamesAreUnique() {
  for (const ControlSpec& c : kLayout)
    if (Find(c.name, c.index) != &c) return false;
  return true;
}

static_assert(EveryCtlIsListed(), "a control of Ctl is missing from the layout");
static_assert(EveryOptionGroupIsComplete(), "an option group lacks a button or its handler");
static_assert(ContainersComeFirst(), "a container is unknown or listed after its controls");
static_assert(NamesAreUnique(), "two rows of the layout share a name");
static_assert(EveryIsothermHasItsCaption(),
              "each hot-wall choice needs its isotherm's caption: a row IsothermCaption(i + 1)");
static_assert(ControlsLieInTheirContainers(),
              "a control reaches out of its frame or picture box: make room for it there");
static_assert(ShapesLieUnderTheirPicturesControls(),
              "a shape is not in a picture box, or lies above a control of its picture box");

// A control's left and top edges in the window's client area: its own plus its containers'.
constexpr std::pair<int32_t, int32_t> PlaceInWindow(const ControlSpec& c) {
  // For OpT(1) the sum runs through Frm1 and Pct: left 720 + 2640 + 8400 = 11760, top 240 + 120 +
  // 360 = 720.
  int32_t left = c.left;
  int32_t top = c.top;
  for (const ControlSpec* holder = Find(c.container, -1); holder != nullptr;
       holder = Find(holder->container, -1)) {
    left += holder->left;
    top += holder->top;
  }
  return {left, top};
}

// By top edge, then left edge; rows of the same place keep the table's order.
template <typename Place>
void SortByPlace(std::vector<const ControlSpec*>& controls, Place place) {
  // Not std::ranges: the browser build's C++ library lacks its sorts.
  std::stable_sort(controls.begin(), controls.end(),
                   [&place](const ControlSpec* a, const ControlSpec* b) {
                     const auto [aLeft, aTop] = place(*a);
                     const auto [bLeft, bTop] = place(*b);
                     // Tops are compared exactly, so controls form one line only if their edges
                     // agree to the twip. BtPm, BtClear and the buttons of both option groups all
                     // come to 720 in the window and are therefore ordered by their left edges.
                     return aTop != bTop ? aTop < bTop : aLeft < bLeft;
                   });
}

// The report's text box is read-only but belongs here, so that the keyboard can reach and scroll
// it.
constexpr bool TakesFocus(Kind kind) {
  return kind == Toggle || kind == Button || kind == PictureButton || kind == TextBox;
}

}  // namespace

std::span<const ControlSpec> LayoutTable() {
  return kLayout;
}

// Hidden controls are included, since `shown` is only the state at the start; whoever uses the
// order has to pass over those not visible at the time. Sorting also turns the option buttons
// round, from highest index first in the table to left to right.
std::vector<const ControlSpec*> FocusOrder() {
  std::vector<const ControlSpec*> order;
  for (const ControlSpec& c : kLayout)
    if (TakesFocus(c.kind)) order.push_back(&c);
  SortByPlace(order, PlaceInWindow);
  return order;
}

namespace {

// `c` is `control` or one of the containers it lies in.
bool IsOrHolds(const ControlSpec& c, const ControlSpec& control) {
  // Compares addresses, so both arguments must be rows of kLayout; a copy of a row would match
  // nothing.
  for (const ControlSpec* holder = &control; holder != nullptr;
       holder = Find(holder->container, -1))
    if (holder == &c) return true;
  return false;
}

// Where a reader meets a control: a container where the first of its focus stops stands.
std::pair<int32_t, int32_t> ReadingPlace(const ControlSpec& c,
                                         const std::vector<const ControlSpec*>& focus) {
  // `focus` must already be in FocusOrder, as the first hit is taken for the earliest stop. Frm1
  // has its own top at 480 in the window, above BtPm at 720, and would be read before it; its
  // first stop OpT(0) stands at 720, further right than BtPm, which puts the frame after that
  // button. A container without a stop, such as PcC, keeps its own place.
  for (const ControlSpec* stop : focus)
    if (IsOrHolds(c, *stop)) return PlaceInWindow(*stop);
  return PlaceInWindow(c);
}

// Appends the controls that `container` holds, each followed by its own.
void AppendHeld(std::string_view container, const std::vector<const ControlSpec*>& focus,
                std::vector<const ControlSpec*>& order) {
  std::vector<const ControlSpec*> held;
  for (const ControlSpec& c : kLayout)
    if (c.container == container) held.push_back(&c);
  // Only siblings are sorted against each other; what a container holds is sorted in its own call
  // and cannot mix with controls outside it.
  SortByPlace(held, [&focus](const ControlSpec& c) { return ReadingPlace(c, focus); });
  for (const ControlSpec* c : held) {
    order.push_back(c);
    // These two kinds are the only ones ContainersComeFirst accepts as holders, so nothing is
    // missed by not descending into others. The recursion ends because a container never holds
    // itself, directly or through others.
    if (c->kind == Frame || c->kind == DrawingArea) AppendHeld(c->name, focus, order);
  }
}

}  // namespace

std::vector<const ControlSpec*> ReadingOrder() {
  std::vector<const ControlSpec*> order;
  // The empty name stands for the window, from which each chain of containers starts, so each row
  // of kLayout, hidden or not, comes out exactly once.
  AppendHeld("", FocusOrder(), order);
  return order;
}

}  // namespace caldovan
