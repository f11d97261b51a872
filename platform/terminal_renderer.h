// The text screen drawn on the terminal from the program's own cells: only the cells that
// changed, the mouse pointer and the cursor, in the bytes terminfo gives for TERM.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_look.h"
#include "platform/mouse_driver.h"
#include "platform/terminal_capabilities.h"
#include "platform/text_screen.h"

namespace platform {

// Keeps what every cell of the terminal shows (glyph and pen, the mouse pointer included), the
// terminal's pen and where its cursor stands, so that an update sends only the cells whose look
// changed, each pen change as one set of attributes and the cheapest cursor motion the terminal
// offers. After an update the terminal holds exactly the text screen, blanks included, and the
// cursor; cells of a larger terminal outside the text screen show black blanks.
//
// It only makes bytes: the caller writes each update in one piece.
class TerminalRenderer {
 public:
  struct Options {
    ColourMode mode = ColourMode::kMonochrome;
    bool utf8 = false;
    // Whether a line feed only moves the cursor down (the output does not turn it into a
    // carriage return and a line feed), so that motion may use it.
    bool lineFeedMoves = false;
  };

  TerminalRenderer(const TerminalCapabilities& capabilities, const Options& options);

  // The update that draws the screen at the top-left corner of a terminal of that size, shows
  // the cursor (and the pointer) and rings the bells; valid until the next call.
  const std::string& Render(const TextScreen& screen, const MouseDriverEmulation& mouse, int bells,
                            int terminalRows, int terminalColumns);

  // Bytes that go out in front of the next update (the session's set-up), in the same write.
  void SendBeforeNextUpdate(std::string_view bytes) { front_.append(bytes); }

  // The terminal's content, pen and cursor are not known any more (a resize, a stop): the next
  // Render repaints everything.
  void Invalidate();

  // The display replaced by a plain text, wrapped at blanks to the terminal's width, with the
  // cursor hidden; what the terminal showed is then unknown.
  const std::string& Notice(std::string_view text, int terminalRows, int terminalColumns);

 private:
  // The terminal's pen: kNoColour colours are the terminal's defaults.
  struct Pen {
    std::int8_t foreground = CellPen::kNoColour;
    std::int8_t background = CellPen::kNoColour;
    std::uint8_t video = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t length = 0;  // 0: not worked out yet
    char16_t code = 0;
  };

  // What a cell shows, as one word: the glyph and the terminal pen it takes. Both are asked for
  // every cell of every update, so the glyph is worked out apart, the first time only.
  std::uint32_t LookOf(Cell cell) {
    return (blanks_[cell.attr] ? std::uint32_t{u' '} : GlyphOf(cell.ch).code) | penWords_[cell.attr];
  }
  const Glyph& GlyphOf(std::uint8_t ch) {
    const Glyph& glyph = glyphs_[ch];
    if (glyph.length == 0) WorkOutGlyph(ch);
    return glyph;
  }
  void WorkOutGlyph(std::uint8_t ch);
  const Pen& PenOf(std::uint8_t attribute) const { return pens_[attribute]; }
  // The cell the terminal is to show at the position (1-based) in the update being made.
  Cell Wanted(int row, int column) const;

  void Repaint(int terminalRows, int terminalColumns);
  // Writes one cell whose look is `look` at the position.
  void Put(int row, int column, Cell cell, std::uint32_t look);
  void MoveTo(int row, int column);
  // The bytes that move the cursor along its row or its column; false when the terminal has no
  // such motion (the absolute position always serves).
  bool Across(int from, int to, bool sameRow, std::string& bytes);
  bool Down(int from, int to, std::string& bytes) const;
  // The cells from the cursor's column up to `to` written again as they are, when the pen suits
  // them all and that takes fewer than `limit` bytes.
  bool Rewrite(int from, int to, std::size_t limit, std::string& bytes);
  void SetPen(const Pen& wanted);
  void ResetPen();
  // Appends one pen capability; ECMA-48 SGR sequences that follow each other become one.
  void AppendPen(const std::string& piece);
  void ShowCursor(const TextCursor& cursor);
  void SetVisible(bool visible);

  TerminalCapabilities capabilities_;
  Options options_;
  // Capabilities without parameters, worked out once.
  std::string sgr0_, clear_, civis_, showCursor_, bel_, cr_, home_, cuf1_, cub1_, cuu1_, cud1_, rmam_, smam_;
  std::array<std::string, kVideoAttributeCount> video_;  // in the order of VideoAttribute's bits
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 8> backgrounds_;
  std::string blockShape_, lineShape_;  // empty: the terminal keeps its own shape
  bool bottomRightScrolls_ = false;     // writing the last cell scrolls (am without xenl)

  std::array<Pen, 256> pens_;                  // each attribute's pen, as far as the terminal can show it
  std::array<bool, 256> blanks_{};             // the attribute's glyphs do not show
  std::array<std::uint32_t, 256> penWords_{};  // the pen's part of a look
  std::array<Glyph, 256> glyphs_;

  // The terminal as the last update left it.
  std::vector<std::uint32_t> sent_;  // each cell's look, row by row
  int sentRows_ = 0;                 // 0: nothing known
  int sentColumns_ = 0;
  int sentTextRows_ = 0;  // the text screen's rows on it
  Pen pen_;
  bool penKnown_ = false;
  bool cursorKnown_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int cursorShown_ = -1;  // 0 hidden, 1 shown, -1 not known
  const std::string* shapeSent_ = nullptr;

  // The update being made: the text screen's rows and columns on this terminal, its cells and
  // the pointer.
  int rows_ = 0;
  int columns_ = 0;
  const std::vector<Cell>* cells_ = nullptr;
  bool pointerShown_ = false;
  int pointerRow_ = 0;
  int pointerColumn_ = 0;
  Cell pointerCell_{};

  std::string front_;
  std::string out_;
  std::size_t sgrFinal_ = std::string::npos;  // the 'm' of an SGR that ends out_ and may grow
};

}  // namespace platform
