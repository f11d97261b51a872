// Lean colour changes for curses' output: the pen (colours, video attributes, character set) is
// sent only when a character needs it, and then only what differs from the pen the terminal has.
#include "platform/pen_filter.h"

#include <charconv>
#include <vector>

namespace platform {
namespace {

constexpr char kEscape = '\x1b';
// An escape sequence longer than this is not one curses writes: it goes through as it is.
constexpr std::size_t kLongestSequence = 64;

bool IsFinal(char c) { return c >= 0x40 && c <= 0x7E; }

// The SGR parameter of a colour: 30 to 37, 90 to 97, 38;5;n, or 39 for the default (the
// background 10 more).
std::string ColourParameter(int colour, int base) {
  if (colour < 0) return std::to_string(base + 9);
  if (colour < 8) return std::to_string(base + colour);
  if (colour < 16) return std::to_string(base + 60 + colour - 8);
  return std::to_string(base + 8) + ";5;" + std::to_string(colour);
}

}  // namespace

void PenFilter::Filter(std::string_view bytes, std::string& out) {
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

void PenFilter::Finish(std::string& out) { SendPen(out); }

void PenFilter::PassThrough(std::string& out) {
  SendPen(out);
  out.append(pending_);
  pending_.clear();
  passThrough_ = true;
}

void PenFilter::Byte(char c, std::string& out) {
  // Carriage return, backspace and the bell neither draw nor erase.
  if (c != '\r' && c != '\b' && c != '\a') SendPen(out);
  out.push_back(c);
}

void PenFilter::Sequence(std::string& out) {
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
      SendPen(out);
      out.append(pending_);
      passThrough_ = true;
      return;
    }
    // Cursor motion, and showing or hiding the cursor, do not use the pen.
    const bool motion = !isPrivate && std::string_view("HfABCDEFGd").find(final) != std::string_view::npos &&
                        parameters.find_first_not_of("0123456789;") == std::string_view::npos;
    const bool cursorShown = parameters == "?25" && (final == 'h' || final == 'l');
    if (motion || cursorShown) {
      out.append(pending_);
      return;
    }
  }
  SendPen(out);
  out.append(pending_);
}

bool PenFilter::ApplySgr(std::string_view parameters) {
  std::vector<int> codes;
  while (true) {
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    const std::string_view text = parameters.substr(0, end);
    int code = 0;
    if (!text.empty()) {
      const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), code);
      if (error != std::errc() || rest != text.data() + text.size()) return false;
    }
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
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5 && codes[i + 2] < 256) {
      (code == 38 ? pen.foreground : pen.background) = codes[i + 2];
      i += 2;
    } else {
      return false;
    }
  }
  wanted_ = pen;
  return true;
}

void PenFilter::SendPen(std::string& out) {
  if (passThrough_) return;
  if (wanted_.charset != 0 && wanted_.charset != sent_.charset) {
    out.push_back(kEscape);
    out.push_back('(');
    out.push_back(wanted_.charset);
    sent_.charset = wanted_.charset;
  }
  if (sent_.known && sent_.foreground == wanted_.foreground && sent_.background == wanted_.background &&
      sent_.attributes == wanted_.attributes) {
    return;
  }
  // An attribute that goes off takes a reset (not every terminal knows the codes that turn off
  // one attribute), after which only what is not the default is sent.
  const bool reset = !sent_.known || (sent_.attributes & ~wanted_.attributes) != 0;
  const Pen from = reset ? Pen{true, kDefault, kDefault, 0, sent_.charset} : sent_;
  std::string parameters = reset ? "0" : "";
  const auto add = [&](std::string_view parameter) {
    if (!parameters.empty()) parameters.push_back(';');
    parameters.append(parameter);
  };
  for (int code = 1; code <= 9; ++code) {
    const unsigned bit = 1u << code;
    if ((wanted_.attributes & bit) != 0 && (from.attributes & bit) == 0) add(std::to_string(code));
  }
  if (wanted_.foreground != from.foreground) add(ColourParameter(wanted_.foreground, 30));
  if (wanted_.background != from.background) add(ColourParameter(wanted_.background, 40));
  out.push_back(kEscape);
  out.push_back('[');
  if (parameters != "0") out.append(parameters);
  out.push_back('m');
  const char charset = sent_.charset;
  sent_ = wanted_;
  sent_.charset = charset;
}

}  // namespace platform
