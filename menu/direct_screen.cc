// Direct writes into the text screen for the menu engine: they never move the text cursor.
#include "menu/direct_screen.h"

namespace menu {

Adapter DetectAdapter(const platform::Terminal& terminal) {
  return terminal.IsMonochrome() ? Adapter::kMonochrome : Adapter::kColour;
}

void WriteAt(platform::TextScreen& screen, std::string_view text, int row, int column,
             std::uint8_t attribute) {
  // Cells follow each other row by row, as in the PC's text memory.
  int offset = (row - 1) * platform::TextScreen::kColumns + (column - 1);
  for (char c : text) {
    if (offset >= 0) {
      screen.Set(offset / platform::TextScreen::kColumns + 1, offset % platform::TextScreen::kColumns + 1,
                 {static_cast<std::uint8_t>(c), attribute});
    }
    ++offset;
  }
}

void SetCellAttribute(platform::TextScreen& screen, int row, int column, std::uint8_t attribute) {
  screen.SetAttribute(row, column, attribute);
}

}  // namespace menu
