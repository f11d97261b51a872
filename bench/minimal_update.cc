// The floor for the renderer's updates: the fewest bytes an xterm needs to turn one text screen
// into the next.
#include "bench/minimal_update.h"

#include <algorithm>

#include "platform/attribute.h"
#include "platform/cp437.h"

namespace bench {
namespace {

constexpr int kColumns = platform::TextScreen::kColumns;
// ESC [ and the final letter of a control sequence.
constexpr std::size_t kSequenceFrame = 3;

std::size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

std::size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The glyph a UTF-8 terminal gets for a byte, whatever the locale of this process; a control
// character would go as its one-byte ASCII stand-in.
char32_t Glyph(std::uint8_t b) {
  const char32_t glyph = platform::Cp437ToUnicode(b);
  return glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0) ? U'?' : glyph;
}

// A cursor motion by n columns: ESC [ C moves one, ESC [ n C more.
std::size_t StepCost(int n) { return kSequenceFrame + (n == 1 ? 0 : Digits(n)); }

}  // namespace

// What a cell shows: its glyph and its whole pen, a blank's foreground included (the terminal is
// to hold exactly the text screen).
struct MinimalUpdate::Look {
  char32_t glyph;
  int foreground;
  int background;
  int blink;

  explicit Look(platform::Cell cell)
      : glyph(Glyph(cell.ch)),
        foreground(platform::Foreground(cell.attr)),
        background(platform::Background(cell.attr)),
        blink(platform::Blinks(cell.attr) ? 1 : 0) {}
  friend bool operator==(const Look&, const Look&) = default;
};

std::size_t MinimalUpdate::Bytes(const std::vector<platform::Cell>& before,
                                 const std::vector<platform::Cell>& after) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Look look(after[i]);
    if (before.size() == after.size() && Look(before[i]) == look) continue;
    const int row = static_cast<int>(i / kColumns) + 1;
    const int column = static_cast<int>(i % kColumns) + 1;
    bytes += MoveCost(row, column, after) + PenCost(look) + Utf8Length(look.glyph);
    TakePen(look);
    // Past the last column the cursor waits to wrap; where it then stands is not relied on.
    cursorKnown_ = column < kColumns;
    cursorRow_ = row;
    cursorColumn_ = column + 1;
  }
  return bytes;
}

std::size_t MinimalUpdate::MoveCost(int row, int column, const std::vector<platform::Cell>& screen) const {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return 0;
  // ESC [ row ; column H, shorter for column 1 and for the home position.
  std::size_t best = column == 1 ? (row == 1 ? kSequenceFrame : kSequenceFrame + Digits(row))
                                 : kSequenceFrame + Digits(row) + 1 + Digits(column);
  if (!cursorKnown_ || row < cursorRow_) return best;
  // Along the row from the cursor's column: CR to column 1, or steps right or left.
  const auto along = [&](int from) {
    if (column == 1) return from == 1 ? std::size_t{0} : std::size_t{1};
    if (column > from) return StepCost(column - from);
    return std::min(StepCost(from - column), 1 + StepCost(column - 1));
  };
  // LF goes down one row and keeps the column.
  best = std::min(best, static_cast<std::size_t>(row - cursorRow_) + along(cursorColumn_));
  if (row == cursorRow_ && column > cursorColumn_) {
    // The cells in between, unchanged, written again with the pen as it is.
    std::size_t rewrite = 0;
    for (int c = cursorColumn_; c < column && rewrite < best; ++c) {
      const Look gap(screen[static_cast<std::size_t>((row - 1) * kColumns + c - 1)]);
      if (PenCost(gap) != 0) return best;
      rewrite += Utf8Length(gap.glyph);
    }
    best = std::min(best, rewrite);
  }
  return best;
}

std::size_t MinimalUpdate::PenCost(const Look& look) const {
  // SGR parameters: 3n or 9n for the foreground, 4n for the background, 5 or 25 for blink.
  std::size_t length = 0;
  int parameters = 0;
  if (look.foreground != pen_.foreground) {
    length += 2;
    ++parameters;
  }
  if (look.background != pen_.background) {
    length += 2;
    ++parameters;
  }
  if (look.blink != pen_.blink) {
    length += look.blink == 1 ? 1 : 2;
    ++parameters;
  }
  return parameters == 0 ? 0 : kSequenceFrame + length + static_cast<std::size_t>(parameters - 1);
}

void MinimalUpdate::TakePen(const Look& look) {
  pen_.foreground = look.foreground;
  pen_.background = look.background;
  pen_.blink = look.blink;
}

}  // namespace bench
