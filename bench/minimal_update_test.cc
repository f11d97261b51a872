// The floor for the renderer's updates: the bytes counted for small, hand-checked changes.
#include "bench/minimal_update.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bench {
namespace {

using platform::Cell;

constexpr std::uint8_t kGreyOnBlack = 0x07;
constexpr std::uint8_t kBlueOnCyan = 0x31;
constexpr std::uint8_t kYellowOnCyan = 0x3E;

std::vector<Cell> Blank() { return std::vector<Cell>(25 * 80, Cell{' ', kGreyOnBlack}); }

void Put(std::vector<Cell>& screen, int row, int column, std::string_view text, std::uint8_t attr) {
  for (char c : text)
    screen[static_cast<std::size_t>((row - 1) * 80 + column++ - 1)] = {static_cast<std::uint8_t>(c), attr};
}

TEST(MinimalUpdate, CountsMotionPenAndGlyphOfTheCellsThatChange) {
  const struct {
    const char* what;
    int row;
    int column;
    std::string text;
    std::uint8_t attr;
    std::size_t bytes;
  } cases[] = {
      // ESC [ H, ESC [ 3 4 ; 4 6 ; 2 5 m (pen not known yet), the letter.
      {"one letter at home", 1, 1, "A", kBlueOnCyan, 3 + 11 + 1},
      // ESC [ 1 2 ; 3 4 H, the pen, then only the letters.
      {"a word", 12, 34, "NAME", kBlueOnCyan, 8 + 11 + 4},
      // The box-drawing line is three bytes in UTF-8.
      {"a frame character", 6, 21, "\xC4", kBlueOnCyan, 7 + 11 + 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Cell> after = Blank();
    Put(after, c.row, c.column, c.text, c.attr);
    MinimalUpdate update;
    EXPECT_EQ(update.Bytes(Blank(), after), c.bytes);
  }
}

TEST(MinimalUpdate, CarriesThePenAndTheCursorIntoTheNextUpdate) {
  MinimalUpdate update;
  std::vector<Cell> first = Blank();
  Put(first, 5, 10, "AB", kBlueOnCyan);
  update.Bytes(Blank(), first);
  std::vector<Cell> second = first;
  Put(second, 5, 12, "C", kBlueOnCyan);
  EXPECT_EQ(update.Bytes(first, second), 1u) << "the cursor stands there and the pen is right";
  std::vector<Cell> third = second;
  Put(third, 5, 14, "E", kYellowOnCyan);
  // The unchanged blank in between differs in pen from the cursor's, so ESC [ C, then ESC [ 9 3 m.
  EXPECT_EQ(update.Bytes(second, third), 3u + 5u + 1u);
}

TEST(MinimalUpdate, OnlyUnchangedLooksCostNothing) {
  MinimalUpdate update;
  std::vector<Cell> before = Blank();
  std::vector<Cell> after = Blank();
  EXPECT_EQ(update.Bytes(before, after), 0u);
  // A byte that shows the same glyph (0 and 32 are blanks) changes nothing.
  Put(after, 3, 3, std::string(1, '\0'), kGreyOnBlack);
  EXPECT_EQ(update.Bytes(before, after), 0u);
  // A blank in another foreground keeps its exact pen: ESC [ 3 ; 3 H, the pen (not known yet:
  // ESC [ 9 3 ; 4 0 ; 2 5 m), the blank.
  Put(after, 3, 3, " ", 0x0E);
  EXPECT_EQ(update.Bytes(before, after), 6u + 11u + 1u);
}

TEST(MinimalUpdate, AScreenNotKnownCountsEveryCell) {
  MinimalUpdate update;
  // ESC [ H, ESC [ 3 7 ; 4 0 ; 2 5 m, then 2,000 blanks (the cursor waits at the end of each row,
  // so each next row starts with ESC [ n H).
  std::size_t rows = 0;
  for (int row = 2; row <= 25; ++row) rows += row < 10 ? 4 : 5;
  EXPECT_EQ(update.Bytes({}, Blank()), 3u + 11u + 2000u + rows);
}

TEST(MinimalUpdate, RewritesAShortGapRatherThanMovingOverIt) {
  MinimalUpdate update;
  std::vector<Cell> before = Blank();
  Put(before, 2, 1, "xyz", kBlueOnCyan);
  std::vector<Cell> after = before;
  Put(after, 2, 1, "a", kBlueOnCyan);
  Put(after, 2, 3, "c", kBlueOnCyan);
  // ESC [ 2 H, the pen, "a", then "y" again (one byte) instead of ESC [ C (three), "c".
  EXPECT_EQ(update.Bytes(before, after), 4u + 11u + 1u + 1u + 1u);
}

}  // namespace
}  // namespace bench
