// Direct writes into the text screen for the menu engine: they never move the text cursor.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/devices.h"
#include "platform/text_screen.h"

namespace menu {

enum class Adapter { kColour, kMonochrome };

// A terminal without colours counts as the monochrome adapter.
Adapter DetectAdapter(const platform::Terminal& terminal);

// Writes the text into consecutive cells from (row, column) in the attribute; a text longer than
// the rest of the row runs on into the next row. Cells off the screen are not written.
void WriteAt(platform::TextScreen& screen, std::string_view text, int row, int column,
             std::uint8_t attribute);

// Changes the attribute of one cell and keeps its character.
void SetCellAttribute(platform::TextScreen& screen, int row, int column, std::uint8_t attribute);

}  // namespace menu
