// Item texts: trimmed as stored, prepared for the box, and told apart as separators.
#include "menu/item_texts.h"

#include <gtest/gtest.h>

namespace menu {
namespace {

// The blank in front counts towards the width: "Comm Port #1" in 5 columns keeps four letters, and
// "x" in 1 column keeps none.
TEST(PreparedText, LaysTheTrimmedTextIntoTheBoxWidthAfterOneBlank) {
  struct Case {
    const char* text;
    int width;
    const char* prepared;
  } cases[] = {
      {"Exit", 6, " Exit "},
      {"  Exit   ", 6, " Exit "},
      {"Area Code", 19, " Area Code         "},
      {"Comm Port #1", 5, " Comm"},
      {"", 3, "   "},
      {"x", 1, " "},
      {"x", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PreparedText(c.text, c.width), c.prepared);
    // FinishMenu trims the prepared texts in the table, so trimming has to undo the padding;
    // characters cut off by the width do not come back.
    EXPECT_EQ(TrimmedText(PreparedText(c.text, c.width)), TrimmedText(c.prepared));
  }
}

TEST(TrimmedText, RemovesOnlyOuterBlanks) {
  EXPECT_EQ(TrimmedText("  Friends   (RELATION)  "), "Friends   (RELATION)");
  EXPECT_EQ(TrimmedText("    "), "");
  // Only the space character counts as a blank, so a leading byte such as 0xFB stays, with the
  // spaces behind it.
  EXPECT_EQ(TrimmedText("\xFB  x"), "\xFB  x");
}

TEST(IsSeparatorText, StartsWithATilde) {
  EXPECT_TRUE(IsSeparatorText("~"));
  EXPECT_TRUE(IsSeparatorText(" ~   "));
  EXPECT_FALSE(IsSeparatorText("a~"));
  EXPECT_FALSE(IsSeparatorText(""));
}

}  // namespace
}  // namespace menu
