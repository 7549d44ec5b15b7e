// Prints, as JSON, what the page's keyboard test expects from the layout table: each control's
// row, name, container, whether it is shown, whether it is an option, its accessible name and
// its tool tip; the rows that take the focus, in their order; and how often a label may be
// announced.
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/layout.h"
#include "json_text.h"

int main() {
  using namespace caldovan;
  using testing::Quoted;
  const auto table = LayoutTable();
  std::printf("{\"controls\": [");
  for (const ControlSpec& c : table) {
    const std::string_view name = c.accessibleName.empty() ? c.caption : c.accessibleName;
    std::printf(
        "%s\n {\"name\": %s, \"index\": %d, \"container\": %s, \"shown\": %s, \"option\": %s, "
        "\"accessibleName\": %s, \"toolTip\": %s}",
        &c == table.data() ? "" : ",", Quoted(c.name).c_str(), c.index, Quoted(c.container).c_str(),
        c.shown ? "true" : "false", c.kind == Kind::Toggle ? "true" : "false", Quoted(name).c_str(),
        Quoted(c.toolTip).c_str());
  }
  std::printf("],\n\"focus\": [");
  const char* separator = "";
  for (const ControlSpec* c : FocusOrder()) {
    std::printf("%s%d", separator, static_cast<int>(c - table.data()));
    separator = ", ";
  }
  std::printf("],\n\"announceInterval\": %lld}\n",
              static_cast<long long>(kAnnounceInterval.count()));
  return 0;
}
