// How maplecards-file speaks: the one error type, warnings under its name, and input quoted safely.
#include "filetool/diagnostics.h"

#include <cstdio>

#include "filetool/text_encoding.h"

namespace filetool {
namespace {

// Turns input into double-quoted text for messages. Quoted goes through it one code point at a
// time and IsShownAsItself decides which may appear unchanged. QuoteInput stops after this many
// code points, not bytes; QuoteName passes npos, a count no text reaches.
constexpr std::size_t kQuotedCharacters = 40;

}  // namespace

bool IsShownAsItself(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E)) return false;
  if ((c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF)) return false;
  return true;
}

namespace {

std::string Quoted(std::string_view utf8, std::size_t shownAtMost) {
  std::string quoted = "\"";
  std::size_t shown = 0;
  for (std::size_t pos = 0; pos < utf8.size(); pos += DecodeUtf8(utf8, pos).length) {
    // Compared before it is raised: a text of exactly 40 characters is shown whole, and the 41st
    // is replaced by the dots.
    if (shown++ == shownAtMost) {
      quoted += "...";
      break;
    }
    const CodePoint cp = DecodeUtf8(utf8, pos);
    char escape[16];
    if (!cp.valid) {
      std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(utf8[pos]));
      quoted += escape;
    } else if (!IsShownAsItself(cp.value)) {
      std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(cp.value));
      quoted += escape;
    } else {
      // A backslash is escaped too, so that a typed \x41 shows as \\x41 and cannot pass for an
      // escape written above.
      if (cp.value == '"' || cp.value == '\\') quoted += '\\';
      quoted += utf8.substr(pos, cp.length);
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string QuoteInput(std::string_view utf8) { return Quoted(utf8, kQuotedCharacters); }

std::string QuoteName(std::string_view utf8) { return Quoted(utf8, std::string_view::npos); }

}  // namespace filetool
