// The text screen: 80 columns of cells (code page 437 byte + attribute) and the text cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/attribute.h"

namespace platform {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = MakeAttribute(kLightGrey, kBlack);
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Cursor position, shape and visibility as the console keeps them (1-based row and column).
struct TextCursor {
  int row = 1;
  int column = 1;
  bool visible = false;
  int start = 0;
  int stop = 0;
};

// The cell grid that both writers (direct screen writes and the console) use; rows 25, 43 or 50.
// Positions are 1-based; cells outside the grid are ignored on write and read as blank.
class TextScreen {
 public:
  static constexpr int kColumns = 80;

  explicit TextScreen(int rows = 25);

  int Rows() const { return rows_; }
  int Columns() const { return kColumns; }

  // Changes the row count; every cell becomes a blank in light grey on black.
  void SetRows(int rows);

  bool Contains(int row, int column) const;
  Cell Get(int row, int column) const;
  void Set(int row, int column, Cell cell);
  // Every cell the same.
  void Fill(Cell cell);
  void SetCharacter(int row, int column, std::uint8_t ch);
  void SetAttribute(int row, int column, std::uint8_t attr);

  // Moves rows 2..Rows up by one and fills the last row with blanks in the attribute.
  void ScrollUp(std::uint8_t fillAttr);

  // The bytes of `length` cells of a row from `column` on (for tests and diagnostics).
  std::string RowText(int row, int column = 1, int length = kColumns) const;

  TextCursor& Cursor() { return cursor_; }
  const TextCursor& Cursor() const { return cursor_; }

  const std::vector<Cell>& Cells() const { return cells_; }

 private:
  int rows_;
  std::vector<Cell> cells_;
  TextCursor cursor_;
};

}  // namespace platform
