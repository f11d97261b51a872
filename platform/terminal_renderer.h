// The text screen drawn into curses: only the cells that changed, the mouse pointer and the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/curses_style.h"
#include "platform/mouse_driver.h"
#include "platform/text_screen.h"

namespace platform {

// Keeps its own copy of what it sent (pointer overlay included), so that an update costs only
// the cells that changed. The curses screen must be set up (TerminalSession).
class TerminalRenderer {
 public:
  // The cursor's shape goes straight to `outputFd`, the terminal curses writes to.
  TerminalRenderer(ColourMode mode, bool utf8, int outputFd);

  // Draws the screen at the terminal's top-left corner, rings the bells and sends one update.
  void Render(const TextScreen& screen, const MouseDriverEmulation& mouse, int bells);

  // The terminal's content is unknown (resize, a stop): the next Render repaints everything.
  void Invalidate() {
    sentRows_ = 0;
    cursorShape_ = -1;
  }

  // Replaces the display with a plain text, wrapped at blanks to the terminal's width.
  void ShowNotice(std::string_view text);

 private:
  void DrawCell(int row, int column, Cell cell);
  void ShowCursor(const TextCursor& cursor, int rows, int columns);
  void SetCursorVisibility(int visibility);
  void SetCursorShape(const TextCursor& cursor);

  ColourMode mode_;
  bool utf8_;
  // What each cell of the visible screen shows, as character | attribute << 8.
  std::vector<std::uint32_t> sent_;
  int sentRows_ = 0;  // 0: nothing known
  int sentColumns_ = 0;
  int cursorVisibility_ = -1;  // as curs_set takes it; -1 not known
  int outputFd_;
  std::string blockCursor_;  // empty: the terminal keeps its own shape
  std::string lineCursor_;
  int cursorShape_ = -1;  // the DECSCUSR number sent; -1 none or not known
};

}  // namespace platform
