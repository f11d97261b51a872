// The text screen drawn into curses: only the cells that changed, the mouse pointer and the cursor.
#include "platform/terminal_renderer.h"

#include <curses.h>

#include <algorithm>
#include <string>

#include "platform/attribute.h"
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

TerminalRenderer::TerminalRenderer(ColourMode mode, bool utf8, CursesOutput& output, int terminalFd,
                                   const CursorShapes& shapes)
    : mode_(mode),
      utf8_(utf8),
      output_(output),
      terminalFd_(terminalFd),
      blockCursor_(shapes.block),
      lineCursor_(shapes.line) {
  glyphs_.fill(kNotLookedUp);
  for (int n = 0; n < 256; ++n) {
    styles_[static_cast<std::size_t>(n)] = StyleFor(static_cast<std::uint8_t>(n), mode);
  }
}

void TerminalRenderer::DefinePair(short pair) {
  const auto index = static_cast<std::size_t>(pair);
  if (pair <= 0 || pair > PairCount(mode_) || pairsDefined_[index]) return;
  const PairColours colours = PairAt(mode_, pair - 1);
  ::init_pair(colours.pair, colours.foreground, colours.background);
  pairsDefined_[index] = true;
}

void TerminalRenderer::Render(const TextScreen& screen, const MouseDriverEmulation& mouse, int bells) {
  const int rows = std::min(screen.Rows(), LINES);
  const int columns = std::min(screen.Columns(), COLS);
  if (rows != sentRows_ || columns != sentColumns_) {
    // Everything outside the text screen shows black.
    const CellStyle& black = styles_[MakeAttribute(kLightGrey, kBlack)];
    DefinePair(black.pair);
    SetBackground(black);
    ::werase(stdscr);
    ::clearok(curscr, TRUE);
    sent_.assign(static_cast<std::size_t>(rows * columns), kUnknown);
    sentRows_ = rows;
    sentColumns_ = columns;
  }
  const bool pointer = mouse.PointerVisible();
  const std::vector<Cell>& cells = screen.Cells();
  for (int row = 1; row <= rows; ++row) {
    // Each run of changed cells of a row goes into curses in one call.
    int runStart = 0;
    for (int column = 1; column <= columns + 1; ++column) {
      bool changed = false;
      if (column <= columns) {
        Cell cell = cells[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + column - 1)];
        if (pointer && row == mouse.PointerRow() && column == mouse.PointerColumn()) {
          cell = PointerCell(cell, mouse.ScreenMask(), mouse.PointerMask());
        }
        std::uint32_t& sent = sent_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
        changed = sent != Word(cell);
        if (changed) {
          if (run_.empty()) runStart = column;
          run_.push_back(CursesCell(cell));
          sent = Word(cell);
        }
      }
      if (!changed && !run_.empty()) {
        mvadd_wchnstr(row - 1, runStart - 1, run_.data(), static_cast<int>(run_.size()));
        run_.clear();
      }
    }
  }
  ShowCursor(screen.Cursor(), rows, columns);
  SendUpdate(bells);
}

void TerminalRenderer::SendUpdate(int bells) {
  DeferSignals defer;
  ::wnoutrefresh(stdscr);
  ::doupdate();
  for (int i = 0; i < bells; ++i) ::beep();
  output_.Send();
  SendCursorShape();
}

void TerminalRenderer::SendCursorShape() {
  if (blockCursor_.empty() || wantedShape_ == sentShape_) return;
  // After Send curses has nothing pending, so these bytes cannot split one of its sequences.
  WriteAll(terminalFd_, wantedShape_ == kBlinkingBlock ? blockCursor_ : lineCursor_);
  sentShape_ = wantedShape_;
}

cchar_t TerminalRenderer::CursesCell(Cell cell) {
  const CellStyle& style = styles_[cell.attr];
  // Neighbouring cells mostly share an attribute: its cell is made once and only the glyph
  // changes (setcchar was a fifth of drawing a full screen).
  if (cell.attr != lastAttribute_) {
    DefinePair(style.pair);
    const wchar_t blank[] = {L' ', L'\0'};
    ::setcchar(&lastCell_, blank, style.attributes, style.pair, nullptr);
    lastAttribute_ = cell.attr;
  }
  cchar_t shown = lastCell_;
  if (!style.blank) shown.chars[0] = Glyph(cell.ch);
  return shown;
}

wchar_t TerminalRenderer::Glyph(std::uint8_t ch) {
  wchar_t& glyph = glyphs_[ch];
  if (glyph == kNotLookedUp) glyph = GlyphFor(ch, utf8_);
  return glyph;
}

void TerminalRenderer::ShowCursor(const TextCursor& cursor, int rows, int columns) {
  const bool shown = cursor.visible && cursor.row >= 1 && cursor.row <= rows && cursor.column >= 1 &&
                     cursor.column <= columns;
  // A hidden cursor is left wherever the update ends, rather than moved back to the window's
  // cursor at the end of every update.
  ::leaveok(stdscr, shown ? FALSE : TRUE);
  if (!shown) {
    SetCursorVisibility(0);
    return;
  }
  SetCursorVisibility(2);
  // Scan lines over half the cell or more make a block, fewer a line.
  wantedShape_ = cursor.stop - cursor.start >= 4 ? kBlinkingBlock : kBlinkingLine;
  move(cursor.row - 1, cursor.column - 1);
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
  SendUpdate(0);
  Invalidate();
}

}  // namespace platform
