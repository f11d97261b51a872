// A terminal emulator in memory (libvterm): bytes in, the cells, modes and cursor it shows out.
#include "testing/terminal_emulator.h"

#include <vterm.h>

#include <algorithm>

#include "platform/cp437.h"

namespace pty {

struct EmulatorCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* emulator = static_cast<TerminalEmulator*>(user);
    switch (prop) {
      case VTERM_PROP_ALTSCREEN:
        emulator->altScreen_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORVISIBLE:
        emulator->cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        emulator->cursorShape_ = value->number;
        break;
      case VTERM_PROP_CURSORBLINK:
        emulator->cursorBlink_ = value->boolean != 0;
        break;
      case VTERM_PROP_MOUSE:
        emulator->mouseMode_ = value->number;
        break;
      case VTERM_PROP_TITLE:
      case VTERM_PROP_ICONNAME:
        emulator->title_ = value->string != nullptr ? value->string : "";
        break;
      default:
        break;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<TerminalEmulator*>(user)->bells_;
    return 1;
  }
};

namespace {

const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, &EmulatorCallbacks::SetTermProp, &EmulatorCallbacks::Bell,
    nullptr, nullptr, nullptr,
};

// ANSI colour index (0-7) to PC colour.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// ESC [ ?: the start of a private mode sequence.
constexpr std::string_view kPrivateMode = "\x1b[?";

}  // namespace

TerminalEmulator::TerminalEmulator(int rows, int columns) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalEmulator::~TerminalEmulator() { vterm_free(vt_); }

void TerminalEmulator::Feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

void TerminalEmulator::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (privateMode_.empty()) {
      // Up to the next escape, as it is.
      const std::size_t escape = bytes.find('\x1b');
      Feed(bytes.substr(0, escape));
      if (escape == std::string_view::npos) return;
      bytes.remove_prefix(escape);
    }
    // A possible private mode sequence: gathered until it is complete or is none.
    privateMode_ += bytes.front();
    bytes.remove_prefix(1);
    const std::size_t length = privateMode_.size();
    if (length <= kPrivateMode.size()) {
      if (privateMode_ != kPrivateMode.substr(0, length)) {
        Feed(privateMode_);
        privateMode_.clear();
      }
      continue;
    }
    const char last = privateMode_.back();
    if ((last >= '0' && last <= '9') || last == ';') continue;
    if ((last == 'h' || last == 'l') && privateMode_.find(';') != std::string::npos) {
      std::string_view modes = std::string_view(privateMode_).substr(kPrivateMode.size(), length - 4);
      while (!modes.empty()) {
        const std::size_t end = std::min(modes.find(';'), modes.size());
        Feed(std::string(kPrivateMode).append(modes.substr(0, end)).append(1, last));
        modes.remove_prefix(std::min(end + 1, modes.size()));
      }
    } else {
      Feed(privateMode_);
    }
    privateMode_.clear();
  }
}

std::string TerminalEmulator::TakeReplies() {
  std::string replies;
  char reply[256];
  std::size_t length;
  while ((length = vterm_output_read(vt_, reply, sizeof reply)) > 0) replies.append(reply, length);
  return replies;
}

void TerminalEmulator::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
}

ShownCell TerminalEmulator::Cell(int row, int column) const {
  VTermScreenCell cell{};
  VTermPos pos{row - 1, column - 1};
  ShownCell shown;
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return shown;
  shown.ch = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  shown.bold = cell.attrs.bold;
  shown.blink = cell.attrs.blink;
  shown.reverse = cell.attrs.reverse;
  shown.underline = cell.attrs.underline != 0;
  shown.defaultColours = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    shown.foregroundIndex = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -2;
  }
  if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    shown.backgroundIndex = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -2;
  }
  if (shown.foregroundIndex >= 0) {
    int idx = shown.foregroundIndex;
    shown.foreground = kAnsiToPc[idx & 7] + ((idx >= 8 && idx < 16) || shown.bold ? 8 : 0);
  }
  if (shown.backgroundIndex >= 0) shown.background = kAnsiToPc[shown.backgroundIndex & 7];
  return shown;
}

std::string TerminalEmulator::Row(int row, int column, int length) const {
  std::string text;
  int last = length < 0 ? columns_ : std::min(columns_, column + length - 1);
  for (int c = column; c <= last; ++c) platform::AppendUtf8(text, Cell(row, c).ch);
  return text;
}

std::string TerminalEmulator::Dump() const {
  std::string all;
  for (int r = 1; r <= rows_; ++r) all += Row(r) + "\n";
  return all;
}

int TerminalEmulator::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int TerminalEmulator::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

}  // namespace pty
