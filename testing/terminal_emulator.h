// A terminal emulator in memory (libvterm): bytes in, the cells, modes and cursor it shows out.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace pty {

// One screen cell as the terminal emulator shows it, with the colours turned back into PC colours.
struct ShownCell {
  char32_t ch = U' ';
  int foreground = 7;  // 0-15; bright through a bright colour index or bold
  int background = 0;  // 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool defaultColours = true;  // the terminal's default colours, no colour set
  // The emulator's own colour indexes, for checks of the escapes sent: -1 its default colour,
  // -2 a direct (RGB) colour. Eight-colour terminals show bright as bold over index 0-7.
  int foregroundIndex = -1;
  int backgroundIndex = -1;
};

// libvterm acts on only the first mode of a private mode sequence (ESC [ ? 12 ; 25 h shows no
// cursor there): Write hands it each mode in a sequence of its own, as xterm acts on them all.
class TerminalEmulator {
 public:
  TerminalEmulator(int rows, int columns);
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  // Bytes from the program; a sequence cut at the end waits for the rest.
  void Write(std::string_view bytes);
  // What the terminal answers the program (cursor position reports and the like).
  std::string TakeReplies();
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // 1-based.
  ShownCell Cell(int row, int column) const;
  // The row as UTF-8 text (1-based), from a column for a length.
  std::string Row(int row, int column = 1, int length = -1) const;
  // Every row, one a line, for failure messages.
  std::string Dump() const;
  // Where the cursor stands (1-based).
  int CursorRow() const;
  int CursorColumn() const;

  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  // The cursor's shape as the emulator took it (VTERM_PROP_CURSORSHAPE_*) and whether it blinks.
  int CursorShape() const { return cursorShape_; }
  bool CursorBlinks() const { return cursorBlink_; }
  int MouseMode() const { return mouseMode_; }
  int Bells() const { return bells_; }
  // The window title (or icon name) the program last set; empty when it never set one.
  const std::string& Title() const { return title_; }

 private:
  friend struct EmulatorCallbacks;
  void Feed(std::string_view bytes);

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  std::string privateMode_;  // a private mode sequence not yet complete
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool cursorBlink_ = false;
  int mouseMode_ = 0;
  int bells_ = 0;
  std::string title_;
};

}  // namespace pty
