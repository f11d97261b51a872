// Tests of the UTF-8 decoding of imports and the code page 437 text of exports.
#include "filetool/text_encoding.h"

#include <gtest/gtest.h>

namespace filetool {
namespace {

// Checks the conversions against fixed byte strings: UTF-8 sequences that must decode or be
// refused, a round trip through AppendUtf8, and code page 437, Windows-1252 and iconv text with
// known results. Refused sequences must report length 1, since a caller moves on by that length.
TEST(DecodeUtf8, TakesValidSequencesAndRefusesBrokenOnes) {
  struct {
    std::string text;
    char32_t value;
    std::size_t length;
    bool valid;
  } const kCases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", U'é', 2, true},
      {"\xE2\x94\x80", U'─', 3, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\xC0\xAF", 0, 1, false},          // overlong "/"
      {"\xE0\x80\xAF", 0, 1, false},      // overlong "/"
      {"\xED\xA0\x80", 0, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 1, false},  // past U+10FFFF
      {"\xC3", 0, 1, false},              // cut short at the end
      {"\xC3(", 0, 1, false},             // no continuation byte
      {"\x80", 0, 1, false},              // a lone continuation byte
      {"\xFF", 0, 1, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const CodePoint cp = DecodeUtf8(c.text, 0);
    EXPECT_EQ(cp.valid, c.valid);
    EXPECT_EQ(cp.length, c.length);
    // A refused sequence has no value worth comparing.
    if (c.valid) {
      EXPECT_EQ(cp.value, c.value);
    }
  }
}

TEST(DecodeUtf8, ReadsBackWhatAppendUtf8Wrote) {
  // Both ends of the two-, three- and four-byte ranges, where a wrong limit in either function
  // would show.
  for (const char32_t c :
       {U'\0', U'~', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    AppendUtf8(text, c);
    const CodePoint cp = DecodeUtf8(text, 0);
    EXPECT_TRUE(cp.valid);
    EXPECT_EQ(cp.value, c);
    EXPECT_EQ(cp.length, text.size());
  }
}

TEST(Cp437ToUtf8, WritesEveryByteAsTheGlyphThePcShows) {
  EXPECT_EQ(Cp437ToUtf8("JOSE 12"), "JOSE 12");
  EXPECT_EQ(Cp437ToUtf8("JOS\x82"), "JOSé");
  EXPECT_EQ(Cp437ToUtf8("\xC4\xB3\x01"), "─│☺");
  // The length is given because a plain literal would end at the zero byte.
  EXPECT_EQ(Cp437ToUtf8(std::string("A\0B", 3)), "A B");
  EXPECT_EQ(Cp437ToUtf8("\x0A"), "◙") << "a line feed byte must not break a vCard or CSV line";
}

TEST(Windows1252ToUtf8, ReadsTheLettersAndPunctuationOfOutlookAndOldPhones) {
  EXPECT_EQ(Windows1252ToUtf8("FRAN\xC7OIS \x8A\x9E \x96\x97 \x80 \x93q\x94"), "FRANÇOIS Šž –— € “q”");
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81") << "an undefined byte stays a control, not a letter";
}

TEST(CharsetToUtf8, ReadsAnyCharacterSetIconvKnows) {
  bool lossy = false;
  EXPECT_EQ(CharsetToUtf8("\x8A\x9E\x96", "WINDOWS-1252", lossy), "Šž–");
  EXPECT_EQ(CharsetToUtf8("\xE9\xD7\xC1\xCE", "KOI8-R", lossy), "Иван");
  EXPECT_EQ(CharsetToUtf8("Jos\xE9", "ISO-8859-1", lossy), "José");
  EXPECT_FALSE(lossy);
  EXPECT_EQ(CharsetToUtf8("a\xFF\xFE"
                          "b",
                          "UTF-8", lossy),
            "ab");
  EXPECT_TRUE(lossy) << "bytes that are not of the set are left out";
  lossy = false;
  EXPECT_EQ(CharsetToUtf8("a\xF4\x90\x80\x80"
                          "b",
                          "UTF-8", lossy),
            "ab")
      << "iconv keeps a value past U+10FFFF, which UTF-8 does not have";
  EXPECT_TRUE(lossy);
  for (const std::string_view refused : {"NO-SUCH-SET", "", "UTF-8//TRANSLIT", "../../tmp/x"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(CharsetToUtf8("x", refused, lossy));
  }
}

}  // namespace
}  // namespace filetool
