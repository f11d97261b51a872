// UTF-8 for the outside world: record bytes (code page 437) out as UTF-8, and UTF-8 read back in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace filetool {

// One character decoded at a position; an invalid sequence is one byte long and not valid.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;
  bool valid = false;
};

// The character at `pos`; overlong forms, surrogates and values past U+10FFFF are invalid.
CodePoint DecodeUtf8(std::string_view text, std::size_t pos);

void AppendUtf8(std::string& out, char32_t c);

// Every byte as the glyph the PC shows for it, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// ISO 8859-1 text, as older phones write it with CHARSET=ISO-8859-1, in UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

}  // namespace filetool
