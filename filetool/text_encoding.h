// UTF-8 for the outside world: record bytes (code page 437) out as UTF-8, and UTF-8 read back in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace filetool {

// One character decoded at a position; an invalid sequence is one byte long and not valid.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;
  bool valid = false;
};

// The character at `pos`; overlong forms, surrogates and values past U+10FFFF are invalid.
CodePoint DecodeUtf8(std::string_view text, std::size_t pos);

using platform::AppendUtf8;

// Text converted one byte at a time: each byte's replacement of up to four bytes, worked out once.
struct ByteText {
  char bytes[4] = {};
  std::uint8_t length = 0;
  bool same = false;  // the byte stands for itself
};
using ByteTable = std::array<ByteText, 256>;
ByteTable MakeByteTable(std::string (*replacement)(char byte));

// Every byte as the glyph the PC shows for it, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);
// The same appended to `out`, without a string of its own.
void AppendCp437AsUtf8(std::string& out, std::string_view bytes);
// Each byte's glyph in UTF-8, the table both of them go through.
const ByteTable& Cp437GlyphTable();

bool IsValidUtf8(std::string_view text);

// Windows-1252 text, as Outlook and old phones write it, in UTF-8; the five bytes it leaves
// undefined become the control characters of the same value, as Windows reads them.
std::string Windows1252ToUtf8(std::string_view bytes);

// The note a reader makes, once a file, of text that is not UTF-8.
inline constexpr std::string_view kWindows1252Note =
    "not UTF-8: read as Windows-1252, as is all text of the file that is not UTF-8";

// Text of a file made UTF-8: kept when it is valid UTF-8, else read as Windows-1252. Gives the note
// a reader makes of that the first time in the file (`noted` false, and then set), else nothing.
std::optional<std::string_view> Utf8OrWindows1252(std::string& text, bool& noted);

// Text in a character set that glibc's iconv knows, in UTF-8; nothing when the set is unknown (or
// its name is not a plain character set name). Bytes that are not valid in the set are left out
// and `lossy` is set.
std::optional<std::string> CharsetToUtf8(std::string_view bytes, std::string_view charset, bool& lossy);

}  // namespace filetool
