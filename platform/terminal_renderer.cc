// The text screen drawn on the terminal from the program's own cells: only the cells that
// changed, the mouse pointer and the cursor, in the bytes terminfo gives for TERM.
#include "platform/terminal_renderer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/attribute.h"
#include "platform/cp437.h"

namespace platform {
namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
// Outside the text screen: black blanks.
constexpr Cell kOutside = {' ', 0x00};
// DECSCUSR shapes through Ss; the PC cursor blinks.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingLine = 3;

// PC colour (blue 1, red 4, brown 6 ...) to the ANSI colour setaf takes (red 1, blue 4, yellow 3);
// the table is its own inverse. setf takes the PC's own order.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The video attributes in the order of VideoAttribute's bits, with terminfo's ncv bit of each.
constexpr int kNcvBits[kVideoAttributeCount] = {kNcvBold, kNcvDim, kNcvUnderline, kNcvReverse, kNcvBlink};

// "ESC [ parameters m": an SGR another one may join.
bool IsPlainSgr(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != '\x1b' || bytes[1] != '[' || bytes.back() != 'm') return false;
  return std::all_of(bytes.begin() + 2, bytes.end() - 1,
                     [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

// The text cut into lines of at most `width` characters, at blanks where it can be.
std::vector<std::string_view> WrapText(std::string_view text, int width) {
  const auto limit = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t cut = std::min(text.size(), limit);
    if (cut < text.size()) {
      const std::size_t blank = text.rfind(' ', cut);
      if (blank != std::string_view::npos && blank > 0) cut = blank;
    }
    lines.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace

TerminalRenderer::TerminalRenderer(const TerminalCapabilities& capabilities, const Options& options)
    : capabilities_(capabilities), options_(options) {
  const TerminalCapabilities& c = capabilities_;
  sgr0_ = Bytes(c.sgr0);
  clear_ = Bytes(c.clear);
  civis_ = Bytes(c.civis);
  // The normal cursor first: on screen and tmux the very visible one only changes its look.
  showCursor_ = Bytes(c.cnorm) + Bytes(c.cvvis);
  bel_ = Bytes(c.bel);
  cr_ = Bytes(c.cr);
  home_ = Bytes(c.home);
  cuf1_ = Bytes(c.cuf1);
  cub1_ = Bytes(c.cub1);
  cuu1_ = Bytes(c.cuu1);
  cud1_ = Bytes(c.cud1);
  // A line feed that the output turns into a new line would move to the first column too.
  if (cud1_ == "\n" && !options_.lineFeedMoves) cud1_.clear();
  rmam_ = Bytes(c.rmam);
  smam_ = Bytes(c.smam);
  bottomRightScrolls_ = c.am && !c.xenl;
  const std::string* video[kVideoAttributeCount] = {&c.bold, &c.dim, &c.smul, &c.rev, &c.blink};
  // The attributes the terminal has; with colours only those it can show beside them.
  std::uint8_t usable = 0;
  for (int n = 0; n < kVideoAttributeCount; ++n) {
    video_[static_cast<std::size_t>(n)] = Bytes(*video[n]);
    const bool withColours = options_.mode == ColourMode::kMonochrome || (c.ncv & kNcvBits[n]) == 0;
    if (!video_[static_cast<std::size_t>(n)].empty() && withColours)
      usable |= static_cast<std::uint8_t>(1 << n);
  }
  if (options_.mode != ColourMode::kMonochrome) {
    const bool ansi = !c.setaf.empty() && !c.setab.empty();
    for (int colour = 0; colour < 16; ++colour) {
      const int ansiColour = kPcToAnsi[colour & 7] + (colour & 8);
      foregrounds_[static_cast<std::size_t>(colour)] =
          ansi ? Parameters(c.setaf, ansiColour) : Parameters(c.setf, colour);
      if (colour < 8) {
        backgrounds_[static_cast<std::size_t>(colour)] =
            ansi ? Parameters(c.setab, ansiColour) : Parameters(c.setb, colour);
      }
    }
  }
  if (!c.ss.empty() && !c.se.empty()) {
    blockShape_ = Parameters(c.ss, kBlinkingBlock);
    lineShape_ = Parameters(c.ss, kBlinkingLine);
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellPen look = PenFor(static_cast<std::uint8_t>(attribute), options_.mode);
    Pen& pen = pens_[static_cast<std::size_t>(attribute)];
    pen = {look.foreground, look.background, static_cast<std::uint8_t>(look.video & usable)};
    blanks_[static_cast<std::size_t>(attribute)] = look.blank;
    // Above the glyph's 16 bits; kNoColour stays apart from every colour.
    penWords_[static_cast<std::size_t>(attribute)] = static_cast<std::uint32_t>(pen.video) << 16 |
                                                     static_cast<std::uint32_t>(pen.foreground & 0x1F) << 21 |
                                                     static_cast<std::uint32_t>(pen.background & 0x0F) << 26;
  }
}

void TerminalRenderer::Invalidate() {
  sentRows_ = 0;
  penKnown_ = false;
  cursorKnown_ = false;
  cursorShown_ = -1;
  shapeSent_ = nullptr;
}

void TerminalRenderer::WorkOutGlyph(std::uint8_t ch) {
  // The first time a byte is drawn: all 256 at start asked the locale for the widths of glyphs
  // that most screens never show.
  Glyph& glyph = glyphs_[ch];
  const wchar_t shown = GlyphFor(ch, options_.utf8);
  glyph.code = static_cast<char16_t>(shown);
  std::string bytes;
  AppendUtf8(bytes, static_cast<char32_t>(shown));
  glyph.length = static_cast<std::uint8_t>(std::min(bytes.size(), glyph.bytes.size()));
  std::copy_n(bytes.begin(), glyph.length, glyph.bytes.begin());
}

Cell TerminalRenderer::Wanted(int row, int column) const {
  if (row > rows_ || column > columns_) return kOutside;
  if (pointerShown_ && row == pointerRow_ && column == pointerColumn_) return pointerCell_;
  return (*cells_)[static_cast<std::size_t>((row - 1) * TextScreen::kColumns + column - 1)];
}

const std::string& TerminalRenderer::Render(const TextScreen& screen, const MouseDriverEmulation& mouse,
                                            int bells, int terminalRows, int terminalColumns) {
  out_.swap(front_);
  front_.clear();
  sgrFinal_ = std::string::npos;
  rows_ = std::min(screen.Rows(), terminalRows);
  columns_ = std::min(screen.Columns(), terminalColumns);
  cells_ = &screen.Cells();
  pointerShown_ = mouse.PointerVisible();
  if (pointerShown_) {
    pointerRow_ = mouse.PointerRow();
    pointerColumn_ = mouse.PointerColumn();
    if (pointerRow_ >= 1 && pointerRow_ <= rows_ && pointerColumn_ >= 1 && pointerColumn_ <= columns_) {
      const Cell under = screen.Cells()[static_cast<std::size_t>((pointerRow_ - 1) * TextScreen::kColumns +
                                                                 pointerColumn_ - 1)];
      pointerCell_ = PointerCell(under, mouse.ScreenMask(), mouse.PointerMask());
    }
  }
  const TextCursor& cursor = screen.Cursor();
  const bool cursorShown = cursor.visible && cursor.row >= 1 && cursor.row <= rows_ && cursor.column >= 1 &&
                           cursor.column <= columns_;
  // Hidden before the cells are drawn, so that it does not run along with them.
  if (!cursorShown) SetVisible(false);
  // A new size of the terminal or of the text screen: the cells outside it are drawn again too.
  const bool repaint = terminalRows != sentRows_ || terminalColumns != sentColumns_ || rows_ != sentTextRows_;
  if (repaint) Repaint(terminalRows, terminalColumns);
  // A repaint draws the cells outside the text screen once; they never change.
  const int lastRow = repaint ? terminalRows : rows_;
  for (int row = 1; row <= lastRow; ++row) {
    const int lastColumn = repaint || row > rows_ ? terminalColumns : columns_;
    std::uint32_t* sent = &sent_[static_cast<std::size_t>((row - 1) * terminalColumns)];
    for (int column = 1; column <= lastColumn; ++column) {
      const Cell cell = Wanted(row, column);
      const std::uint32_t look = LookOf(cell);
      if (sent[column - 1] == look) continue;
      Put(row, column, cell, look);
    }
  }
  if (cursorShown) ShowCursor(cursor);
  for (int n = 0; n < bells; ++n) out_ += bel_;
  return out_;
}

void TerminalRenderer::Repaint(int terminalRows, int terminalColumns) {
  sentRows_ = terminalRows;
  sentColumns_ = terminalColumns;
  sentTextRows_ = rows_;
  ResetPen();
  out_ += clear_;
  // A cleared cell is a blank in the terminal's default colours, without attributes: in the
  // monochrome scheme what every blank without attributes shows.
  std::uint32_t cleared = kUnknown;
  if (!clear_.empty()) {
    cursorKnown_ = true;
    cursorRow_ = cursorColumn_ = 1;
    if (options_.mode == ColourMode::kMonochrome) cleared = LookOf(kOutside);
  } else {
    cursorKnown_ = false;
  }
  sent_.assign(static_cast<std::size_t>(terminalRows * terminalColumns), cleared);
}

void TerminalRenderer::Put(int row, int column, Cell cell, std::uint32_t look) {
  const bool lastCell = row == sentRows_ && column == sentColumns_;
  if (lastCell && bottomRightScrolls_ && (rmam_.empty() || smam_.empty())) {
    // Writing it would scroll the screen, and the terminal cannot stop that: it stays as it is.
    sent_[static_cast<std::size_t>((row - 1) * sentColumns_ + column - 1)] = look;
    return;
  }
  if (!cursorKnown_ || cursorRow_ != row || cursorColumn_ != column) MoveTo(row, column);
  SetPen(PenOf(cell.attr));
  const bool stopWrap = lastCell && bottomRightScrolls_;
  if (stopWrap) out_ += rmam_;
  if (blanks_[cell.attr]) {
    out_ += ' ';
  } else {
    const Glyph& glyph = GlyphOf(cell.ch);
    out_.append(glyph.bytes.data(), glyph.length);
  }
  if (stopWrap) out_ += smam_;
  sent_[static_cast<std::size_t>((row - 1) * sentColumns_ + column - 1)] = look;
  // Past the last column the cursor waits to wrap, and terminals differ in what moves it then.
  cursorKnown_ = column < sentColumns_;
  cursorRow_ = row;
  cursorColumn_ = column + 1;
}

void TerminalRenderer::MoveTo(int row, int column) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
  // A terminal without msgr may not move the cursor with attributes on.
  if (!capabilities_.msgr && penKnown_ && pen_.video != 0) ResetPen();
  std::string best = Parameters(capabilities_.cup, row - 1, column - 1);
  if (cursorKnown_) {
    std::string candidate;
    std::string across;
    const auto consider = [&](const std::string& start, int fromRow, int fromColumn) {
      candidate = start;
      if (!Down(fromRow, row, candidate)) return;
      across.clear();
      if (!Across(fromColumn, column, fromRow == row && start.empty(), across)) return;
      candidate += across;
      if (candidate.size() < best.size()) best = candidate;
    };
    consider("", cursorRow_, cursorColumn_);
    if (!cr_.empty() && column < cursorColumn_) consider(cr_, cursorRow_, 1);
    if (!home_.empty()) consider(home_, 1, 1);
  }
  out_ += best;
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

namespace {

// The shortest of the candidates that exist (a terminal without a capability gives none).
struct Shortest {
  std::string bytes;
  bool found = false;
  void Consider(std::string candidate) {
    if (candidate.empty() || (found && candidate.size() >= bytes.size())) return;
    bytes = std::move(candidate);
    found = true;
  }
  bool AppendTo(std::string& out) const {
    if (found) out += bytes;
    return found;
  }
};

// The motions along one axis from `from` to `to`: the absolute place, steps by a count, or single
// steps (a few at most).
Shortest Along(const std::string& absolute, const std::string& forward, const std::string& back,
               const std::string& forwardStep, const std::string& backStep, int from, int to) {
  constexpr int kMostSteps = 8;
  const int count = std::abs(to - from);
  Shortest shortest;
  shortest.Consider(Parameters(absolute, to - 1));
  shortest.Consider(Parameters(to > from ? forward : back, count));
  const std::string& step = to > from ? forwardStep : backStep;
  if (!step.empty() && count <= kMostSteps) {
    std::string steps;
    for (int n = 0; n < count; ++n) steps += step;
    shortest.Consider(std::move(steps));
  }
  return shortest;
}

}  // namespace

bool TerminalRenderer::Across(int from, int to, bool sameRow, std::string& bytes) {
  if (from == to) return true;
  const TerminalCapabilities& c = capabilities_;
  Shortest shortest = Along(c.hpa, c.cuf, c.cub, cuf1_, cub1_, from, to);
  std::string rewrite;
  if (sameRow && to > from && Rewrite(from, to, shortest.found ? shortest.bytes.size() : 64, rewrite)) {
    shortest.Consider(std::move(rewrite));
  }
  return shortest.AppendTo(bytes);
}

bool TerminalRenderer::Down(int from, int to, std::string& bytes) const {
  if (from == to) return true;
  const TerminalCapabilities& c = capabilities_;
  return Along(c.vpa, c.cud, c.cuu, cud1_, cuu1_, from, to).AppendTo(bytes);
}

bool TerminalRenderer::Rewrite(int from, int to, std::size_t limit, std::string& bytes) {
  // The cells between are unchanged (the cells of a row are drawn from left to right), so
  // writing them again with a pen that is theirs changes nothing.
  if (!penKnown_) return false;
  for (int column = from; column < to; ++column) {
    const Cell cell = Wanted(cursorRow_, column);
    if (!(PenOf(cell.attr) == pen_)) return false;
    if (blanks_[cell.attr]) {
      bytes += ' ';
    } else {
      const Glyph& glyph = GlyphOf(cell.ch);
      bytes.append(glyph.bytes.data(), glyph.length);
    }
    if (bytes.size() >= limit) return false;
  }
  return true;
}

void TerminalRenderer::SetPen(const Pen& wanted) {
  if (penKnown_ && pen_ == wanted) return;
  // Attributes go off only all at once (sgr0), and the colours with them; and only sgr0 gives
  // back the terminal's default colours.
  const bool reset = !penKnown_ || (pen_.video & ~wanted.video) != 0 ||
                     (wanted.foreground == CellPen::kNoColour && pen_.foreground != CellPen::kNoColour) ||
                     (wanted.background == CellPen::kNoColour && pen_.background != CellPen::kNoColour);
  if (reset) ResetPen();
  for (int n = 0; n < kVideoAttributeCount; ++n) {
    const int bit = 1 << n;
    if ((wanted.video & bit) != 0 && (pen_.video & bit) == 0) AppendPen(video_[static_cast<std::size_t>(n)]);
  }
  if (wanted.foreground != pen_.foreground)
    AppendPen(foregrounds_[static_cast<std::size_t>(wanted.foreground)]);
  if (wanted.background != pen_.background)
    AppendPen(backgrounds_[static_cast<std::size_t>(wanted.background)]);
  pen_ = wanted;
}

void TerminalRenderer::ResetPen() {
  AppendPen(sgr0_);
  pen_ = Pen{};
  penKnown_ = true;
}

void TerminalRenderer::AppendPen(const std::string& piece) {
  if (piece.empty()) return;
  if (sgrFinal_ != std::string::npos && sgrFinal_ + 1 == out_.size() && IsPlainSgr(piece)) {
    // ESC [ a m and ESC [ b m make ESC [ a ; b m (an empty list is 0).
    out_.pop_back();
    if (out_.back() == '[') out_ += '0';
    out_ += ';';
    const std::string_view parameters = std::string_view(piece).substr(2, piece.size() - 3);
    out_ += parameters.empty() ? "0" : parameters;
    out_ += 'm';
  } else {
    out_ += piece;
  }
  // A piece that ends in an SGR (sgr0 is often a character set choice and then one) may take
  // the next piece into it.
  const std::size_t start = out_.rfind('\x1b');
  sgrFinal_ = start != std::string::npos && IsPlainSgr(std::string_view(out_).substr(start))
                  ? out_.size() - 1
                  : std::string::npos;
}

void TerminalRenderer::ShowCursor(const TextCursor& cursor) {
  MoveTo(cursor.row, cursor.column);
  SetVisible(true);
  // Scan lines over half the cell or more make a block, fewer a line.
  const std::string& shape = cursor.stop - cursor.start >= 4 ? blockShape_ : lineShape_;
  if (!shape.empty() && shapeSent_ != &shape) {
    out_ += shape;
    shapeSent_ = &shape;
  }
}

void TerminalRenderer::SetVisible(bool visible) {
  const int state = visible ? 1 : 0;
  if (cursorShown_ == state) return;
  out_ += visible ? showCursor_ : civis_;
  cursorShown_ = state;
}

const std::string& TerminalRenderer::Notice(std::string_view text, int terminalRows, int terminalColumns) {
  out_.swap(front_);
  front_.clear();
  sgrFinal_ = std::string::npos;
  SetVisible(false);
  ResetPen();
  out_ += clear_;
  int row = 1;
  for (std::string_view line : WrapText(text, terminalColumns)) {
    if (row > terminalRows) break;
    out_ += Parameters(capabilities_.cup, row - 1, 0);
    for (char c : line) out_ += c >= ' ' && c <= '~' ? c : '?';
    ++row;
  }
  Invalidate();
  cursorShown_ = 0;
  return out_;
}

}  // namespace platform
