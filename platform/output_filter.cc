// Lean updates from curses' output: the pen (colours, video attributes, character set) and the
// cursor are sent only when a character needs them, and then in the fewest bytes.
#include "platform/output_filter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

constexpr char kEscape = '\x1b';
// An escape sequence longer than this is not one curses writes: it goes through as it is.
constexpr std::size_t kLongestSequence = 64;

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// The final bytes of the cursor motions the filter follows.
constexpr std::string_view kMotionFinals = "HfABCDGd";
bool IsMotion(char final) { return kMotionFinals.find(final) != std::string_view::npos; }

// The SGR parameter of a colour: 30 to 37, 90 to 97, 38;5;n, or 39 for the default (the
// background 10 more).
std::string ColourParameter(int colour, int base) {
  if (colour < 0) return std::to_string(base + 9);
  if (colour < 8) return std::to_string(base + colour);
  if (colour < 16) return std::to_string(base + 60 + colour - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(colour);
}

// Attributes that show on a blank: underline, reverse video (the foreground becomes the
// background) and crossing out.
constexpr unsigned kShownOnBlanks = 1u << 4 | 1u << 7 | 1u << 9;

std::string Count(int n) { return n == 1 ? "" : std::to_string(n); }

// The shortest way along one axis from `from` to `to`: a step of `forward` or `back` by the
// count, or the absolute `absolute`; "" where nothing moves.
std::string Along(int from, int to, char forward, char back, char absolute) {
  if (from == to) return "";
  const std::string step = "\x1b[" + Count(std::abs(to - from)) + (to > from ? forward : back);
  const std::string jump = "\x1b[" + Count(to) + absolute;
  return step.size() <= jump.size() ? step : jump;
}

// The cursor position as CUP sets it, shorter for column 1 and for the home position.
std::string Position(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on a literal + std::string temporary.
  std::string position = "\x1b[";
  position += std::to_string(row);
  if (column != 1) {
    position += ';';
    position += std::to_string(column);
  }
  position += 'H';
  return position;
}

// The fewest bytes that take the cursor from one place to another: the position, or a vertical
// and a horizontal part (carriage return, backspaces and, where the terminal does not turn it
// into a new line, line feed among them).
std::string Motion(int row, int column, int toRow, int toColumn, bool lineFeeds) {
  std::string across = Along(column, toColumn, 'C', 'D', 'G');
  if (toColumn == 1 && column != 1) across = std::string(1, '\r');
  if (toColumn < column && column - toColumn < static_cast<int>(across.size())) {
    across.assign(static_cast<std::size_t>(column - toColumn), '\b');
  }
  if (toColumn > 1 && toColumn < column) {
    const std::string fromStart = std::string(1, '\r').append(Along(1, toColumn, 'C', 'D', 'G'));
    if (fromStart.size() < across.size()) across = fromStart;
  }
  std::string down = Along(row, toRow, 'B', 'A', 'd');
  if (lineFeeds && toRow > row && toRow - row < static_cast<int>(down.size())) {
    down.assign(static_cast<std::size_t>(toRow - row), '\n');
  }
  const std::string parts = down + across;
  const std::string position = Position(toRow, toColumn);
  return parts.size() < position.size() ? parts : position;
}

// One numeric parameter ("" is 0); false for anything else.
bool Number(std::string_view text, int& value) {
  value = 0;
  if (text.empty()) return true;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && rest == text.data() + text.size();
}

// Up to two numeric parameters ("" and missing ones are 0); false for anything else.
bool Numbers(std::string_view parameters, int (&values)[2]) {
  values[0] = values[1] = 0;
  for (int n = 0; n < 2 && !parameters.empty(); ++n) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    if (!Number(parameters.substr(0, end), values[n])) return false;
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
    if (n == 1 && !parameters.empty()) return false;
  }
  return true;
}

}  // namespace

void OutputFilter::SetSize(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  wantedCursor_.known = sentCursor_.known = false;
}

void OutputFilter::Forget() {
  sent_ = Pen{};
  sentCursor_ = Cursor{};
}

void OutputFilter::Filter(std::string_view bytes, std::string& out) {
  if (passThrough_) {
    out.append(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (pending_.empty() && c != kEscape) {
      Byte(c, out);
      continue;
    }
    pending_.push_back(c);
    if (pending_.size() == 1) continue;
    bool complete = false;
    if (pending_[1] == '[') {
      complete = pending_.size() > 2 && IsFinal(c);
    } else if (pending_[1] == '(' || pending_[1] == ')' || pending_[1] == '*' || pending_[1] == '+') {
      complete = pending_.size() == 3;
    } else {
      complete = true;
    }
    if (!complete && pending_.size() < kLongestSequence) continue;
    Sequence(out);
    pending_.clear();
    if (passThrough_) {
      out.append(bytes.substr(i + 1));
      return;
    }
  }
}

void OutputFilter::FlushMotion(std::string& out) {
  if (passThrough_ || !wantedCursor_.known || wantedCursor_ == sentCursor_) return;
  out.append(sentCursor_.known ? Motion(sentCursor_.row, sentCursor_.column, wantedCursor_.row,
                                        wantedCursor_.column, lineFeeds_ && fullScrollRegion_)
                               : Position(wantedCursor_.row, wantedCursor_.column));
  sentCursor_ = wantedCursor_;
}

void OutputFilter::Finish(std::string& out) {
  FlushMotion(out);
  SendPen(out, false);
}

void OutputFilter::PassThrough(std::string& out) {
  SendState(out, false);
  out.append(pending_);
  pending_.clear();
  passThrough_ = true;
}

void OutputFilter::Byte(char c, std::string& out) {
  if (c == '\a') {
    out.push_back(c);
    return;
  }
  if (c == '\r' || c == '\b') {
    if (ApplyMotion({}, c)) return;
    // A motion it cannot follow goes as it is, without the pen (motion does not use it).
    FlushMotion(out);
    out.push_back(c);
    wantedCursor_.known = sentCursor_.known = false;
    return;
  }
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20 || byte == 0x7F) {
    SendState(out, false);
    out.push_back(c);
    wantedCursor_.known = sentCursor_.known = false;
    return;
  }
  SendState(out, c == ' ');
  out.push_back(c);
  // A character takes one column (the program draws none wider); UTF-8 continuation bytes none.
  if ((byte & 0xC0u) == 0x80u || !sentCursor_.known) return;
  if (++sentCursor_.column > columns_) sentCursor_.known = false;  // waiting to wrap
  wantedCursor_ = sentCursor_;
}

void OutputFilter::Sequence(std::string& out) {
  if (pending_.size() == 3 && pending_[1] == '(') {
    wanted_.charset = pending_[2];
    return;
  }
  if (pending_[1] == '[' && IsFinal(pending_.back())) {
    const std::string_view parameters = std::string_view(pending_).substr(2, pending_.size() - 3);
    const char final = pending_.back();
    const bool isPrivate = !parameters.empty() && parameters.front() >= '<' && parameters.front() <= '?';
    if (!isPrivate && final == 'm') {
      if (ApplySgr(parameters)) return;
      // Colours it cannot follow: the terminal gets them as they are, and everything after.
      PassSequence(out, true);
      passThrough_ = true;
      return;
    }
    if (!isPrivate && IsMotion(final)) {
      if (ApplyMotion(parameters, final)) return;
      FlushMotion(out);
      out.append(pending_);
      wantedCursor_.known = sentCursor_.known = false;
      return;
    }
    if (parameters == "?25" && final == 'l') {
      out.append(pending_);
      return;
    }
    // A line feed scrolls at the bottom of the scroll region: it moves the cursor only while the
    // region is the whole screen (the rows never go past its bottom).
    if (!isPrivate && final == 'r') {
      int values[2];
      fullScrollRegion_ =
          Numbers(parameters, values) && values[0] <= 1 && (values[1] == 0 || values[1] >= rows_);
    }
    // Showing the cursor shows it where curses put it; erasing keeps the cursor in its place.
    const bool cursorStays = (parameters == "?25" && final == 'h') ||
                             (!isPrivate && (final == 'K' || final == 'J' || final == 'X'));
    PassSequence(out, cursorStays);
    return;
  }
  PassSequence(out, false);
}

void OutputFilter::PassSequence(std::string& out, bool cursorStays) {
  SendState(out, false);
  out.append(pending_);
  if (!cursorStays) wantedCursor_.known = sentCursor_.known = false;
}

bool OutputFilter::ApplyMotion(std::string_view parameters, char final) {
  if (rows_ <= 0 || columns_ <= 0) return false;
  Cursor& cursor = wantedCursor_;
  if (final == '\r' || final == '\b') {
    if (!cursor.known) return false;
    cursor.column = final == '\r' ? 1 : std::max(1, cursor.column - 1);
    return true;
  }
  if (!IsMotion(final)) return false;
  int values[2];
  if (!Numbers(parameters, values)) return false;
  const auto orOne = [](int value) { return value == 0 ? 1 : value; };
  const bool absolute = final == 'H' || final == 'f';
  if (!absolute && !cursor.known) return false;
  switch (final) {
    case 'H':
    case 'f':
      cursor = {true, orOne(values[0]), orOne(values[1])};
      break;
    case 'A':
      cursor.row -= orOne(values[0]);
      break;
    case 'B':
      cursor.row += orOne(values[0]);
      break;
    case 'C':
      cursor.column += orOne(values[0]);
      break;
    case 'D':
      cursor.column -= orOne(values[0]);
      break;
    case 'G':
      cursor.column = orOne(values[0]);
      break;
    case 'd':
      cursor.row = orOne(values[0]);
      break;
  }
  cursor.row = std::clamp(cursor.row, 1, rows_);
  cursor.column = std::clamp(cursor.column, 1, columns_);
  return true;
}

void OutputFilter::SendState(std::string& out, bool blank) {
  FlushMotion(out);
  SendPen(out, blank);
}

bool OutputFilter::ApplySgr(std::string_view parameters) {
  std::vector<int>& codes = codes_;
  codes.clear();
  while (true) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    int code = 0;
    if (!Number(parameters.substr(0, end), code)) return false;
    codes.push_back(code);
    if (end == parameters.size()) break;
    parameters.remove_prefix(end + 1);
  }
  Pen pen = wanted_;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      pen = Pen{true, kDefault, kDefault, 0, pen.charset};
    } else if (code >= 1 && code <= 9) {
      pen.attributes = static_cast<std::uint16_t>(pen.attributes | 1u << code);
    } else if (code == 22) {
      pen.attributes &= static_cast<std::uint16_t>(~(1u << 1 | 1u << 2));
    } else if (code == 25) {
      pen.attributes &= static_cast<std::uint16_t>(~(1u << 5 | 1u << 6));
    } else if (code >= 23 && code <= 29 && code != 26) {
      pen.attributes &= static_cast<std::uint16_t>(~(1u << (code - 20)));
    } else if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47)) {
      (code < 40 ? pen.foreground : pen.background) = code % 10;
    } else if ((code >= 90 && code <= 97) || (code >= 100 && code <= 107)) {
      (code < 100 ? pen.foreground : pen.background) = code % 10 + 8;
    } else if (code == 39 || code == 49) {
      (code == 39 ? pen.foreground : pen.background) = kDefault;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5 &&
               codes[i + 2] < 256) {
      (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
      i += 2;
    } else {
      return false;
    }
  }
  wanted_ = pen;
  return true;
}

void OutputFilter::SendPen(std::string& out, bool blank) {
  if (passThrough_) return;
  if (wanted_.charset != 0 && wanted_.charset != sent_.charset) {
    out.push_back(kEscape);
    out.push_back('(');
    out.push_back(wanted_.charset);
    sent_.charset = wanted_.charset;
  }
  // A blank shows only the background and the attributes that show on blanks: the rest of the
  // terminal's pen may stay as it is.
  Pen target = wanted_;
  if (blank && sent_.known && (wanted_.attributes & kShownOnBlanks) == 0) {
    target.foreground = sent_.foreground;
    target.attributes = static_cast<std::uint16_t>((sent_.attributes & ~kShownOnBlanks) |
                                                   (wanted_.attributes & kShownOnBlanks));
  }
  if (sent_.known && sent_.foreground == target.foreground && sent_.background == target.background &&
      sent_.attributes == target.attributes) {
    return;
  }
  // An attribute that goes off takes a reset (not every terminal knows the codes that turn off
  // one attribute), after which only what is not the default is sent.
  const bool reset = !sent_.known || (sent_.attributes & ~target.attributes) != 0;
  const Pen from = reset ? Pen{true, kDefault, kDefault, 0, sent_.charset} : sent_;
  std::string parameters = reset ? "0" : "";
  const auto add = [&](std::string_view parameter) {
    if (!parameters.empty()) parameters.push_back(';');
    parameters.append(parameter);
  };
  for (int code = 1; code <= 9; ++code) {
    const unsigned bit = 1u << code;
    if ((target.attributes & bit) != 0 && (from.attributes & bit) == 0) add(std::to_string(code));
  }
  if (target.foreground != from.foreground) add(ColourParameter(target.foreground, 30));
  if (target.background != from.background) add(ColourParameter(target.background, 40));
  out.push_back(kEscape);
  out.push_back('[');
  if (parameters != "0") out.append(parameters);
  out.push_back('m');
  const char charset = sent_.charset;
  sent_ = target;
  sent_.charset = charset;
}

}  // namespace platform
