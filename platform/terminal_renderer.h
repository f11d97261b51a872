// The text screen drawn into curses: only the cells that changed, the mouse pointer and the cursor.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curses_output.h"
#include "platform/curses_style.h"
#include "platform/mouse_driver.h"
#include "platform/terminal_session.h"
#include "platform/text_screen.h"

namespace platform {

// Keeps its own copy of what it sent (pointer overlay included), so that an update costs only
// the cells that changed. The curses screen must be set up (TerminalSession).
class TerminalRenderer {
 public:
  // The cursor's shape goes straight to `terminalFd`, after what curses wrote.
  TerminalRenderer(ColourMode mode, bool utf8, CursesOutput& output, int terminalFd,
                   const CursorShapes& shapes);

  // Draws the screen at the terminal's top-left corner, rings the bells and sends one update.
  void Render(const TextScreen& screen, const MouseDriverEmulation& mouse, int bells);

  // The terminal's content is unknown (resize, a stop): the next Render repaints everything.
  void Invalidate() {
    sentRows_ = 0;
    sentShape_ = -1;
  }

  // Replaces the display with a plain text, wrapped at blanks to the terminal's width.
  void ShowNotice(std::string_view text);

 private:
  // The cell as curses holds it.
  cchar_t CursesCell(Cell cell);
  // Defines a colour pair with curses the first time a cell or the background uses it: a
  // screen uses a few of the 128 pairs, and defining them all took a twentieth of the start.
  void DefinePair(short pair);
  void ShowCursor(const TextCursor& cursor, int rows, int columns);
  void SetCursorVisibility(int visibility);

  // Sends what curses wrote for an update on to the terminal, then the cursor's shape.
  void SendUpdate(int bells);
  void SendCursorShape();

  ColourMode mode_;
  bool utf8_;
  CursesOutput& output_;
  // The glyph of a byte, worked out the first time it is drawn: a full screen asked the locale
  // for thousands of glyph widths, and all 256 of them at start read more of its tables.
  wchar_t Glyph(std::uint8_t ch);
  static constexpr wchar_t kNotLookedUp = -1;
  std::array<wchar_t, 256> glyphs_;
  // The style of every attribute, worked out once.
  std::array<CellStyle, 256> styles_;
  std::bitset<256> pairsDefined_;
  // What each cell of the visible screen shows, as character | attribute << 8.
  std::vector<std::uint32_t> sent_;
  std::vector<cchar_t> run_;  // the changed cells of a row being drawn
  int lastAttribute_ = -1;    // the attribute CursesCell made lastCell_ for; -1 none
  cchar_t lastCell_{};
  int sentRows_ = 0;  // 0: nothing known
  int sentColumns_ = 0;
  int cursorVisibility_ = -1;  // as curs_set takes it; -1 not known
  int terminalFd_;
  std::string blockCursor_;  // empty: the terminal keeps its own shape
  std::string lineCursor_;
  int wantedShape_ = -1;  // DECSCUSR numbers; -1 none or not known
  int sentShape_ = -1;
};

}  // namespace platform
