// Code page 437: the glyph of every byte as Unicode and as an ASCII stand-in, and the way back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The Unicode character that shows byte b (1 = U+263A, 196 = U+2500, ...); 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t b);

// A printable ASCII stand-in (32 to 126) for byte b, for terminals without UTF-8.
char Cp437ToAscii(std::uint8_t b);

// The byte of code page 437 that shows the character, when it has one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

// Appends the character as UTF-8 (one to four bytes).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
