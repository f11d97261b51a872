// The text screen drawn into curses: only the cells that changed, the mouse pointer and the cursor.
#include "platform/terminal_renderer.h"

#include <curses.h>

#include <algorithm>
#include <string>

#include "platform/terminal_session.h"
#include "platform/unique_fd.h"

namespace platform {
namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
// DECSCUSR shapes; the PC cursor blinks.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingLine = 3;

std::uint32_t Word(Cell cell) { return static_cast<std::uint32_t>(cell.attr << 8 | cell.ch); }

void SetBackground(const CellStyle& style) {
  cchar_t blank;
  const wchar_t text[] = {L' ', L'\0'};
  ::setcchar(&blank, text, style.attributes, style.pair, nullptr);
  ::wbkgrndset(stdscr, &blank);
}

// The text cut into lines of at most `width` characters, at blanks where it can be.
std::vector<std::string> WrapText(std::string_view text, int width) {
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t cut = std::min(text.size(), limit);
    if (cut < text.size()) {
      const std::size_t blank = text.rfind(' ', cut);
      if (blank != std::string_view::npos && blank > 0) cut = blank;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace

TerminalRenderer::TerminalRenderer(ColourMode mode, bool utf8, int outputFd)
    : mode_(mode),
      utf8_(utf8),
      outputFd_(outputFd),
      blockCursor_(CursorShapeBytes(kBlinkingBlock)),
      lineCursor_(CursorShapeBytes(kBlinkingLine)) {}

void TerminalRenderer::Render(const TextScreen& screen, const MouseDriverEmulation& mouse, int bells) {
  const int rows = std::min(screen.Rows(), LINES);
  const int columns = std::min(screen.Columns(), COLS);
  if (rows != sentRows_ || columns != sentColumns_) {
    // Everything outside the text screen shows black.
    SetBackground(BlackStyle(mode_));
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
    sent_.assign(static_cast<std::size_t>(rows * columns), kUnknown);
    sentRows_ = rows;
    sentColumns_ = columns;
  }
  const bool pointer = mouse.PointerVisible();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      Cell cell = screen.Get(row, column);
      if (pointer && row == mouse.PointerRow() && column == mouse.PointerColumn()) {
        cell = PointerCell(cell, mouse.ScreenMask(), mouse.PointerMask());
      }
      std::uint32_t& sent = sent_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
      if (sent == Word(cell)) continue;
      DrawCell(row, column, cell);
      sent = Word(cell);
    }
  }
  DeferSignals defer;
  ShowCursor(screen.Cursor(), rows, columns);
  ::wnoutrefresh(stdscr);
  ::doupdate();
  for (int i = 0; i < bells; ++i) ::beep();
}

void TerminalRenderer::DrawCell(int row, int column, Cell cell) {
  const CellStyle style = StyleFor(cell.attr, mode_);
  const wchar_t text[] = {style.blank ? L' ' : GlyphFor(cell.ch, utf8_), L'\0'};
  cchar_t shown;
  ::setcchar(&shown, text, style.attributes, style.pair, nullptr);
  // The bottom-right cell reports ERR (the cursor cannot move past it), yet the glyph is drawn.
  mvadd_wch(row - 1, column - 1, &shown);
}

void TerminalRenderer::ShowCursor(const TextCursor& cursor, int rows, int columns) {
  const bool shown = cursor.visible && cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 &&
                     cursor.column <= columns;
  if (!shown) {
    SetCursorVisibility(0);
    return;
  }
  SetCursorVisibility(2);
  SetCursorShape(cursor);
  move(cursor.row - 1, cursor.column - 1);
}

void TerminalRenderer::SetCursorShape(const TextCursor& cursor) {
  // Scan lines over half the cell or more make a block, fewer a line.
  const int shape = cursor.stop - cursor.start >= 4 ? kBlinkingBlock : kBlinkingLine;
  if (blockCursor_.empty() || shape == cursorShape_) return;
  // Between updates curses holds no output, so these bytes cannot split one of its sequences.
  WriteAll(outputFd_, shape == kBlinkingBlock ? blockCursor_ : lineCursor_);
  cursorShape_ = shape;
}

void TerminalRenderer::SetCursorVisibility(int visibility) {
  if (visibility == cursorVisibility_) return;
  // A terminal without a block cursor shows its normal one.
  if (::curs_set(visibility) == ERR && visibility == 2) ::curs_set(1);
  cursorVisibility_ = visibility;
}

void TerminalRenderer::ShowNotice(std::string_view text) {
  SetBackground(CellStyle{});
  ::werase(stdscr);
  int row = 0;
  for (const std::string& line : WrapText(text, COLS)) mvaddnstr(row++, 0, line.c_str(), COLS);
  SetCursorVisibility(0);
  {
    DeferSignals defer;
    ::wnoutrefresh(stdscr);
    ::doupdate();
  }
  Invalidate();
}

}  // namespace platform
