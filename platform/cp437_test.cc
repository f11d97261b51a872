// Tests of the code page 437 tables: glyphs, ASCII stand-ins and the way back from Unicode.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace platform {
namespace {

// This also proves that bytes 1 to 255 have distinct glyphs. The reverse table keeps the first
// byte entered for a glyph, so a repeated one would read back as the lower byte.
TEST(Cp437Test, EveryGlyphReadsBackAsItsByte) {
  // The counter is an int because a std::uint8_t wraps from 255 to 0 and would never reach 256.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const auto byte = static_cast<std::uint8_t>(b);
    // 0 shows as the blank, so it reads back as 32.
    const std::uint8_t expected = b == 0 ? 32 : byte;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), expected);
  }
}

TEST(Cp437Test, NoGlyphIsAControlCharacter) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_GE(glyph, U' ');
    // DEL and the C1 controls, 0x7F to 0x9F. Byte 127 passes because it shows U+2302, and byte 255
    // because U+00A0 lies just past the range.
    EXPECT_FALSE(glyph >= 0x7F && glyph <= 0x9F);
  }
}

// Fixed code points catch what the round trip cannot: two glyphs swapped in the table would still
// read back as their own bytes.
TEST(Cp437Test, KnownGlyphs) {
  const struct {
    int byte;
    char32_t glyph;
  } kCases[] = {
      {0, U' '},        {1, U'\u263A'},   {4, U'\u2666'},   {7, U'\u2022'},   {13, U'\u266A'},
      {27, U'\u2190'},  {31, U'\u25BC'},  {65, U'A'},       {127, U'\u2302'}, {128, U'\u00C7'},
      {130, U'\u00E9'}, {158, U'\u20A7'}, {177, U'\u2592'}, {179, U'\u2502'}, {196, U'\u2500'},
      {205, U'\u2550'}, {218, U'\u250C'}, {219, U'\u2588'}, {224, U'\u03B1'}, {230, U'\u00B5'},
      {251, U'\u221A'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(c.byte)), c.glyph);
  }
}

TEST(Cp437Test, AsciiStandInsArePrintable) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const char standIn = Cp437ToAscii(static_cast<std::uint8_t>(b));
    EXPECT_GE(standIn, ' ');
    EXPECT_LE(standIn, '~');
    // Printable ASCII must stand for itself, so ordinary text comes out unchanged on a terminal
    // without UTF-8.
    if (b >= 32 && b <= 126) {
      EXPECT_EQ(standIn, static_cast<char>(b));
    }
  }
}

TEST(Cp437Test, AsciiStandInsLookLikeTheGlyph) {
  const struct {
    int byte;
    char standIn;
  } kCases[] = {
      {0, ' '},   {255, ' '}, {4, '*'},   {7, 'o'},   {24, '^'},  {25, 'v'},  {26, '>'},  {27, '<'},
      {30, '^'},  {31, 'v'},  {176, '.'}, {177, ':'}, {178, '%'}, {219, '#'}, {220, '_'}, {223, '"'},
      {254, '#'}, {179, '|'}, {186, '|'}, {196, '-'}, {205, '='}, {218, '+'}, {191, '+'}, {197, '+'},
      {206, '+'}, {217, '+'}, {128, 'C'}, {130, 'e'}, {142, 'A'}, {154, 'U'}, {164, 'n'}, {165, 'N'},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte));
    EXPECT_EQ(Cp437ToAscii(static_cast<std::uint8_t>(c.byte)), c.standIn);
  }
}

// The lookup goes by the glyph shown, not by the byte's number: U+0001 has no byte, because byte 1
// shows U+263A. U+007F falls just past the direct range, which ends at 0x7E, and is not in the
// table either.
TEST(Cp437Test, CharactersOutsideThePageHaveNoByte) {
  const char32_t kCases[] = {U'\0',     U'\x01',   U'\x1b',   U'\x7f',
                             U'\u0080', U'\u20AC', U'\u00E3', U'\U0001F600'};
  for (char32_t c : kCases) {
    SCOPED_TRACE("U+" + std::to_string(static_cast<std::uint32_t>(c)));
    EXPECT_EQ(UnicodeToCp437(c), std::nullopt);
  }
  // The no-break space keeps its own byte, apart from the ordinary blank at 32, though both look
  // empty on the screen.
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 255);
}

}  // namespace
}  // namespace platform
