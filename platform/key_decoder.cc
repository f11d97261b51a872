// Key decoder: turns the terminal's bytes into PC keystrokes and mouse reports.
#include "platform/key_decoder.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"
#include "platform/pc_keys.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';

// Mouse reports naming a cell outside this range are garbled and are dropped.
constexpr int kMaxCell = 1000;

// An extended key as the terminals send it, modifiers taken out, and its PC scan code.
struct KeySequence {
  std::string_view sequence;
  Scan scan;
};

// Every sequence is stored as it arrives without modifiers: "ESC [ 1 ; 5 A" is looked up as
// "ESC [ A" and "ESC [ 3 ; 5 ~" as "ESC [ 3 ~".
constexpr std::array<KeySequence, 50> kKeySequences = {{
    // xterm and most others, normal cursor mode.
    {"\x1b[A", Scan::kUp},
    {"\x1b[B", Scan::kDown},
    {"\x1b[C", Scan::kRight},
    {"\x1b[D", Scan::kLeft},
    {"\x1b[H", Scan::kHome},
    {"\x1b[F", Scan::kEnd},
    // xterm application cursor mode; tmux and screen send these too.
    {"\x1bOA", Scan::kUp},
    {"\x1bOB", Scan::kDown},
    {"\x1bOC", Scan::kRight},
    {"\x1bOD", Scan::kLeft},
    {"\x1bOH", Scan::kHome},
    {"\x1bOF", Scan::kEnd},
    // xterm, F1-F4.
    {"\x1bOP", Scan::kF1},
    {"\x1bOQ", Scan::kF2},
    {"\x1bOR", Scan::kF3},
    {"\x1bOS", Scan::kF4},
    // xterm's F1-F4 with a modifier ("ESC [ 1 ; 2 P"), the modifier dropped.
    {"\x1b[P", Scan::kF1},
    {"\x1b[Q", Scan::kF2},
    {"\x1b[R", Scan::kF3},
    {"\x1b[S", Scan::kF4},
    // tmux, screen and the Linux console: Home Ins Del End PgUp PgDn.
    {"\x1b[1~", Scan::kHome},
    {"\x1b[2~", Scan::kIns},
    {"\x1b[3~", Scan::kDel},
    {"\x1b[4~", Scan::kEnd},
    {"\x1b[5~", Scan::kPgUp},
    {"\x1b[6~", Scan::kPgDn},
    // rxvt: Home and End.
    {"\x1b[7~", Scan::kHome},
    {"\x1b[8~", Scan::kEnd},
    // Older xterm and rxvt: F1-F5.
    {"\x1b[11~", Scan::kF1},
    {"\x1b[12~", Scan::kF2},
    {"\x1b[13~", Scan::kF3},
    {"\x1b[14~", Scan::kF4},
    {"\x1b[15~", Scan::kF5},
    // F6-F12 everywhere.
    {"\x1b[17~", Scan::kF6},
    {"\x1b[18~", Scan::kF7},
    {"\x1b[19~", Scan::kF8},
    {"\x1b[20~", Scan::kF9},
    {"\x1b[21~", Scan::kF10},
    {"\x1b[23~", Scan::kF11},
    {"\x1b[24~", Scan::kF12},
    // The Linux console: F1-F5.
    {"\x1b[[A", Scan::kF1},
    {"\x1b[[B", Scan::kF2},
    {"\x1b[[C", Scan::kF3},
    {"\x1b[[D", Scan::kF4},
    {"\x1b[[E", Scan::kF5},
    // rxvt: Shift-arrows.
    {"\x1b[a", Scan::kUp},
    {"\x1b[b", Scan::kDown},
    {"\x1b[c", Scan::kRight},
    {"\x1b[d", Scan::kLeft},
}};

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Parameter and intermediate bytes of a control sequence.
bool IsParameter(char c) { return Byte(c) >= 0x20 && Byte(c) <= 0x3F; }

// The byte that ends a control sequence.
bool IsFinal(char c) { return Byte(c) >= 0x40 && Byte(c) <= 0x7E; }

std::optional<Scan> FindScan(std::string_view sequence) {
  for (const KeySequence& key : kKeySequences) {
    if (key.sequence == sequence) return key.scan;
  }
  return std::nullopt;
}

// Looks up "ESC introducer params final" with any modifier parameter taken out; parameters
// other than one or two plain numbers make the sequence unknown.
std::optional<Scan> FindKey(char introducer, std::string_view params, char final) {
  const std::size_t semicolon = params.find(';');
  const std::string_view first = params.substr(0, semicolon);
  const std::string_view modifier =
      semicolon == std::string_view::npos ? std::string_view{} : params.substr(semicolon + 1);
  for (std::string_view field : {first, modifier}) {
    for (char c : field) {
      if (!IsDigit(c)) return std::nullopt;
    }
  }
  std::string sequence{kEsc, introducer};
  // rxvt ends Ctrl- and Ctrl-Shift-forms of the "~" keys with "^" and "@".
  if (final == '~' || final == '^' || final == '@') {
    sequence.append(first);
    final = '~';
  }
  sequence.push_back(final);
  return FindScan(sequence);
}

// A decimal field of a mouse report; anything longer than four digits is out of range anyway.
std::optional<int> ParseField(std::string_view field) {
  if (field.empty() || field.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : field) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

KeyDecoder::KeyDecoder(std::function<void(std::string key)> onKey,
                       std::function<void(const MouseEvent&)> onMouse)
    : onKey_(std::move(onKey)), onMouse_(std::move(onMouse)) {
  // A missing listener must not make decoding throw.
  if (!onKey_) onKey_ = [](std::string) {};
  if (!onMouse_) onMouse_ = [](const MouseEvent&) {};
}

void KeyDecoder::Add(char byte) {
  if (skipping_) {
    if (IsParameter(byte)) return;
    skipping_ = false;
    if (IsFinal(byte)) return;
  }
  pending_.push_back(byte);
  while (!pending_.empty()) {
    const std::size_t used = DecodeOne(false);
    if (used == 0) break;
    pending_.erase(0, used);
  }
  // Only a control sequence's parameters can run this long: skip the rest of it.
  if (pending_.size() > kMaxPending) {
    pending_.clear();
    skipping_ = true;
  }
}

void KeyDecoder::Timeout(std::chrono::milliseconds quiet) {
  if (quiet < kEscapeTime) return;
  skipping_ = false;
  while (!pending_.empty()) pending_.erase(0, DecodeOne(true));
}

bool KeyDecoder::Pending() const { return skipping_ || !pending_.empty(); }

// Decodes the sequence at the start of pending_ and returns the number of its bytes, or 0 while
// it may still go on; cut short by the quiet time, it always takes at least one byte.
std::size_t KeyDecoder::DecodeOne(bool cutShort) {
  const unsigned char first = Byte(pending_[0]);
  if (first == Byte(kEsc)) return DecodeEscape(cutShort);
  if (first >= 0x80) return DecodeUtf8(cutShort);
  switch (first) {
    case 0:  // Ctrl-@
      EmitExtended(Scan::kCtrlAt);
      break;
    case '\r':
    case '\n':
      onKey_(std::string(kEnterKey));
      break;
    case 8:
    case 127:
      onKey_(std::string(kBackspaceKey));
      break;
    default:
      onKey_(std::string(1, static_cast<char>(first)));
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool cutShort) {
  if (pending_.size() < 2) {
    if (!cutShort) return 0;
    onKey_(std::string(kEscKey));
    return 1;
  }
  const char next = pending_[1];
  if (next == '[') return DecodeCsi(cutShort);
  if (next == 'O') return DecodeSs3(cutShort);
  if (next == kEsc) {  // Esc pressed, and the second ESC starts something new
    onKey_(std::string(kEscKey));
    return 1;
  }
  if (const auto scan = AltLetterScan(next)) EmitExtended(*scan);
  return 2;  // Alt with any other key has no PC code here
}

// "ESC [" parameters final; the Linux console's "ESC [ [ x"; X10 and SGR mouse reports. A byte
// that cannot belong to the sequence ends it: what came before is dropped and the byte re-read.
std::size_t KeyDecoder::DecodeCsi(bool cutShort) {
  const std::size_t held = pending_.size();
  if (held > 2 && pending_[2] == '[') {
    if (held < 4) return cutShort ? held : 0;
    if (!IsFinal(pending_[3])) return 3;
    if (const auto scan = FindScan(std::string_view(pending_).substr(0, 4))) EmitExtended(*scan);
    return 4;
  }
  std::size_t end = 2;
  while (end < held && IsParameter(pending_[end])) ++end;
  if (end == held) return cutShort ? held : 0;
  const char final = pending_[end];
  if (!IsFinal(final)) return end;
  const std::string_view params = std::string_view(pending_).substr(2, end - 2);
  if (final == 'M' && params.empty()) return DecodeX10Mouse(cutShort);
  if (params.starts_with('<')) {
    // SGR mouse: "ESC [ < code ; column ; row M" for a press or motion, "m" for a release.
    if (final != 'M' && final != 'm') return end + 1;
    const std::string_view fields = params.substr(1);
    const std::size_t a = fields.find(';');
    const std::size_t b = a == std::string_view::npos ? a : fields.find(';', a + 1);
    if (b == std::string_view::npos) return end + 1;
    const auto code = ParseField(fields.substr(0, a));
    const auto column = ParseField(fields.substr(a + 1, b - a - 1));
    const auto row = ParseField(fields.substr(b + 1));
    if (code && column && row) EmitMouse(*code, *column, *row, final == 'm');
    return end + 1;
  }
  if (const auto scan = FindKey('[', params, final)) EmitExtended(*scan);
  return end + 1;
}

// "ESC O" and one final byte (xterm application mode), with modifier digits in some terminals.
// "ESC O" that nothing completes is Alt+O.
std::size_t KeyDecoder::DecodeSs3(bool cutShort) {
  const std::size_t held = pending_.size();
  std::size_t end = 2;
  while (end < held && (IsDigit(pending_[end]) || pending_[end] == ';')) ++end;
  if (end == held && !cutShort) return 0;
  if (end == held || !IsFinal(pending_[end])) {
    if (end == 2) EmitExtended(Scan::kAltO);
    return end;
  }
  const char final = pending_[end];
  const std::string_view params = std::string_view(pending_).substr(2, end - 2);
  if (const auto scan = FindKey('O', params, final)) EmitExtended(*scan);
  return end + 1;
}

// X10 mouse: "ESC [ M" and three bytes, each a value plus 32 (code, column, row).
std::size_t KeyDecoder::DecodeX10Mouse(bool cutShort) {
  constexpr std::size_t kLength = 6;
  const std::size_t held = pending_.size();
  for (std::size_t i = 3; i < kLength; ++i) {
    if (i == held) return cutShort ? held : 0;
    // No value byte is below 32: a control byte means the report was cut off.
    if (Byte(pending_[i]) < 0x20) return i;
  }
  EmitMouse(Byte(pending_[3]) - 32, Byte(pending_[4]) - 32, Byte(pending_[5]) - 32, false);
  return kLength;
}

// One UTF-8 character: its code page 437 byte when it has one; malformed bytes are dropped.
std::size_t KeyDecoder::DecodeUtf8(bool cutShort) {
  const unsigned char lead = Byte(pending_[0]);
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;  // the second byte's range excludes overlong forms and surrogates
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == pending_.size()) return cutShort ? i : 0;
    const unsigned char next = Byte(pending_[i]);
    if (next < low || next > high) return i;
    code = (code << 6) | (next & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  // A glyph of the control range would arrive as Esc, Enter, Tab or Backspace: drop it instead.
  const auto byte = UnicodeToCp437(code);
  if (byte && *byte >= 0x20 && *byte != 0x7F) onKey_(std::string(1, static_cast<char>(*byte)));
  return length;
}

void KeyDecoder::EmitExtended(Scan scan) { onKey_(ExtendedKey(scan)); }

// Code bits: 0-1 the button (0 left, 1 middle, 2 right, 3 none or released), 4/8/16 modifiers,
// 32 motion, 64 wheel, 128 extra buttons. Wheel, middle and extra buttons are dropped.
void KeyDecoder::EmitMouse(int code, int column, int row, bool released) {
  if (column < 1 || column > kMaxCell || row < 1 || row > kMaxCell) return;
  if (code < 0 || code > 255 || (code & (64 | 128)) != 0) return;
  MouseEvent event;
  event.row = row;
  event.column = column;
  const int button = code & 3;
  if ((code & 32) != 0) {
    event.kind = MouseEvent::Kind::kMove;
  } else if (button == 3) {  // X10 release: it does not say which button
    event.kind = MouseEvent::Kind::kRelease;
    event.button = lastPressed_;
  } else if (button == 1) {
    return;
  } else {
    event.kind = released ? MouseEvent::Kind::kRelease : MouseEvent::Kind::kPress;
    event.button = button == 2 ? 1 : 0;
    if (!released) lastPressed_ = event.button;
  }
  onMouse_(event);
}

}  // namespace platform
