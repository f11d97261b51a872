// The text screen: 80 columns of cells (code page 437 byte + attribute) and the text cursor.
#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

// Keeps the grid in one vector, row after row, so row 2, column 3 is index 1 * 80 + 2 = 82.
// Single-cell access checks Contains first, while Fill and ScrollUp work on the whole vector. The
// constructor sizes the grid through SetRows, which blanks it.
TextScreen::TextScreen(int rows) : rows_(0) { SetRows(rows); }

void TextScreen::SetRows(int rows) {
  rows_ = rows;
  cells_.assign(static_cast<std::size_t>(rows_) * kColumns, Cell{});
  // Going from 50 rows to 25 brings a cursor on row 40 up to row 25; its column and shape stay.
  cursor_.row = std::min(cursor_.row, rows_);
}

bool TextScreen::Contains(int row, int column) const {
  return row >= 1 && row <= rows_ && column >= 1 && column <= kColumns;
}

Cell TextScreen::Get(int row, int column) const {
  if (!Contains(row, column)) return Cell{};
  return cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)];
}

void TextScreen::Set(int row, int column, Cell cell) {
  if (!Contains(row, column)) return;
  cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)] = cell;
}

void TextScreen::Fill(Cell cell) { std::fill(cells_.begin(), cells_.end(), cell); }

void TextScreen::SetCharacter(int row, int column, std::uint8_t ch) {
  if (!Contains(row, column)) return;
  cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)].ch = ch;
}

void TextScreen::SetAttribute(int row, int column, std::uint8_t attr) {
  if (!Contains(row, column)) return;
  cells_[static_cast<std::size_t>(row - 1) * kColumns + (column - 1)].attr = attr;
}

void TextScreen::ScrollUp(std::uint8_t fillAttr) {
  // The ranges overlap, but moving front to back reads each cell before it is overwritten.
  std::move(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', fillAttr});
}

std::string TextScreen::RowText(int row, int column, int length) const {
  std::string text;
  // A negative length cast to size_t would be huge, hence the clamp.
  text.reserve(static_cast<std::size_t>(std::max(length, 0)));
  // Get pads past the edge: column 79, length 4 ends in two blanks.
  for (int c = column; c < column + length; ++c) text.push_back(static_cast<char>(Get(row, c).ch));
  return text;
}

}  // namespace platform
