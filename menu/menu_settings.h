// The menu engine's settings: what every PullDown call is handed besides the table, and the values
// this program hands it.
#pragma once

#include <cstdint>
#include <string>

#include "menu/menu_table.h"
#include "platform/attribute.h"

namespace menu {

// Attributes are PC text attributes; only the low four bits of hotKeyColour are used, as the
// foreground of hot-key letters.
struct MenuSettings {
  std::string barText;
  std::int16_t barRow = 1;
  std::int16_t barColumn = 1;
  std::int16_t normalAttribute = 0;
  std::int16_t hotKeyColour = 0;
  std::int16_t highlightAttribute = 0;
  std::int16_t inactiveAttribute = 0;
  std::int16_t mouseEnabled = 0;      // any value but 1 makes the mouse read as absent
  std::int16_t closeBoxOnReturn = 0;  // 1: the open box is removed before the engine returns
  std::int16_t windowStyle = 0;       // shadow direction (|style| 2 to 5); negative zooms open
  std::int16_t sound = 0;             // non-zero: refusals sound the two-tone signal
};

// The settings the program's set-up hands to every call: the menu bar on row 5, blue on cyan with
// yellow hot keys, light cyan on blue for the highlight, bright white on cyan for what cannot be
// chosen, boxes that zoom open with a shadow down and to the left. mouseEnabled is the IM switch's.
inline MenuSettings MainMenuSettings(std::int16_t mouseEnabled = 1) {
  using enum platform::Colour;
  using platform::MakeAttribute;
  MenuSettings settings;
  settings.barText = std::string(kMenuBarText);
  settings.barRow = 5;
  settings.barColumn = 1;
  settings.normalAttribute = MakeAttribute(kBlue, kCyan);
  // Only its yellow foreground counts; the light grey background is never seen.
  settings.hotKeyColour = MakeAttribute(kYellow, kLightGrey);
  settings.highlightAttribute = MakeAttribute(kLightCyan, kBlue);
  settings.inactiveAttribute = MakeAttribute(kBrightWhite, kCyan);
  settings.mouseEnabled = mouseEnabled;
  settings.closeBoxOnReturn = 1;
  settings.windowStyle = -5;
  settings.sound = 1;
  return settings;
}

}  // namespace menu
