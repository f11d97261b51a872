// The pen filter: the bytes curses writes become leaner ones that draw every character in the
// same colours and attributes.
#include "platform/output_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string Filtered(OutputFilter& filter, std::string_view bytes) {
  std::string out;
  filter.Filter(bytes, out);
  return out;
}

TEST(OutputFilterTest, SendsOnlyWhatChangesAndOnlyBeforeWhatDrawsOrErases) {
  struct Step {
    std::string in;
    std::string out;
  } steps[] = {
      // The terminal's pen is not known at first: a reset, then what is not the default.
      {"\x1b[34m\x1b[46mA", "\x1b[0;34;46mA"},
      // The foreground alone changes.
      {"\x1b[93m\x1b[46mB", "\x1b[93mB"},
      // The reset at the end of an update, and cursor motion, cost nothing by themselves.
      {"\x1b(B\x1b[m\x1b[39;49m\x1b[37m\x1b[40m\x1b[5;2H\r\b\x1b[?25l\a", "\x1b[5;2H\r\b\x1b[?25l\a"},
      // The next character gets the pen curses asked for last, the character set included.
      {"C", "\x1b(B\x1b[37;40mC"},
      {"\x1b[34m\x1b[46m\x1b[37m\x1b[40mD", "D"},
      // Erasing uses the background, so the pen goes first.
      {"\x1b[96m\x1b[44m\x1b[K", "\x1b[96;44m\x1b[K"},
      {"\x1b[90m\x1b[44m\x1b[5X", "\x1b[90m\x1b[5X"},
      // An attribute that goes off takes a reset; one that comes on is added.
      {"\x1b[0;1;5m\x1b[31m\x1b[40mE", "\x1b[1;5;31;40mE"},
      {"\x1b[0;1m\x1b[31m\x1b[40mF", "\x1b[0;1;31;40mF"},
      {"\x1b[7mG", "\x1b[7mG"},
      {"\x1b[mH", "\x1b[mH"},
      // 256 colours, and the character set.
      {"\x1b[38;5;200m\x1b[48;5;17mI\x1b(0J\x1b(0K", "\x1b[38;5;200;48;5;17mI\x1b(0JK"},
      // UTF-8 goes through as it is.
      {"\xe2\x94\x80", "\xe2\x94\x80"},
  };
  OutputFilter filter;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.in);
    EXPECT_EQ(Filtered(filter, step.in), step.out);
  }
}

TEST(OutputFilterTest, MovesTheCursorTheShortestWayOnlyWhenSomethingIsDrawnThere) {
  struct Step {
    std::string in;
    std::string out;
  } steps[] = {
      // Where the cursor stands is not known at first: the position.
      {"\x1b[12;31H\x1b[34m\x1b[46m ", "\x1b[12;31H\x1b[0;34;46m "},
      // Up a row and back three columns (curses' way), and two positions where only the last
      // one draws.
      {"\x1b[A\b\b\b     ", "\x1b[A\b\b\b     "},
      {"\x1b[12;29H\x1b[20;5H\x1b[12;29H  ", "\x1b[B\x1b[5D  "},
      // A row down in the same column, to column 1, and far along a row.
      {"\x1b[13;31Hx\x1b[14;1Hy\x1b[14;70Hz", "\x1b[Bx\x1b[B\ry\x1b[68Cz"},
      // Erasing keeps the cursor where it is; the end of the row leaves it waiting to wrap.
      {"\x1b[14;80H\x1b[Kw\x1b[15;1Hv", "\x1b[9C\x1b[Kw\x1b[15Hv"},
      // Motion that ends an update goes out with it.
      {"\x1b[1;1H", ""},
  };
  OutputFilter filter;
  filter.SetSize(25, 80);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.in);
    EXPECT_EQ(Filtered(filter, step.in), step.out);
  }
  std::string out;
  filter.FlushMotion(out);
  EXPECT_EQ(out, "\x1b[H");
  // Something it cannot follow leaves the cursor unknown: the next motion is a position.
  EXPECT_EQ(Filtered(filter, "\x1b[?1049h\x1b[2;1Hq"), "\x1b[?1049h\x1b[2Hq");
}

TEST(OutputFilterTest, LineFeedsMoveDownWhereTheyCannotScrollOrBecomeNewLines) {
  OutputFilter filter;
  filter.SetSize(25, 80);
  EXPECT_EQ(Filtered(filter, "\x1b[10;25Hab\x1b[11;25Hcd"), "\x1b[10;25H\x1b[mab\x1b[B\b\bcd");
  filter.SetLineFeedMoves(true);
  EXPECT_EQ(Filtered(filter, "\x1b[12;25He\x1b[14;20Hf"), "\n\b\be\n\n\x1b[6Df");
  // Within a smaller scroll region a line feed could scroll it.
  EXPECT_EQ(Filtered(filter, "\x1b[1;20r\x1b[3;1Hg\x1b[4;1Hh"), "\x1b[1;20r\x1b[3Hg\x1b[4Hh");
  EXPECT_EQ(Filtered(filter, "\x1b[1;25r\x1b[3;1Hi\x1b[4;1Hj"), "\x1b[1;25r\x1b[3Hi\n\rj");
}

TEST(OutputFilterTest, ASequenceCutBetweenTwoWritesIsTheSameAsAWholeOne) {
  const std::string bytes =
      "\x1b[12;31H\x1b[34m\x1b[46m \x1b[93m\x1b[46mN\x1b(B\x1b[m\x1b[13;31H\xe2\x94\x80";
  OutputFilter whole;
  whole.SetSize(25, 80);
  const std::string expected = Filtered(whole, bytes);
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    OutputFilter filter;
    filter.SetSize(25, 80);
    std::string out = Filtered(filter, bytes.substr(0, cut));
    out += Filtered(filter, bytes.substr(cut));
    EXPECT_EQ(out, expected);
  }
}

TEST(OutputFilterTest, ForgetFinishAndColoursItCannotFollow) {
  OutputFilter filter;
  EXPECT_EQ(Filtered(filter, "\x1b[31mA"), "\x1b[0;31mA");
  filter.Forget();
  EXPECT_EQ(Filtered(filter, "B"), "\x1b[0;31mB");
  // What curses asked for last reaches the terminal before the program leaves it.
  EXPECT_EQ(Filtered(filter, "\x1b[m"), "");
  std::string out;
  filter.Finish(out);
  EXPECT_EQ(out, "\x1b[39m");
  // Direct colours: the pen and the sequence as they are, and everything after unchanged.
  EXPECT_EQ(Filtered(filter, "\x1b[32m\x1b[38;2;1;2;3mC\x1b[31m\x1b[41mD"),
            "\x1b[32m\x1b[38;2;1;2;3mC\x1b[31m\x1b[41mD");
}

// A terminal's pen as SGR sets it, for the codes curses writes.
struct ModelPen {
  int foreground = -1;
  int background = -1;
  unsigned attributes = 0;
  friend bool operator==(const ModelPen&, const ModelPen&) = default;
};

// Every character drawn, with the pen it is drawn in.
std::vector<std::pair<char, ModelPen>> Drawn(std::string_view bytes) {
  std::vector<std::pair<char, ModelPen>> drawn;
  ModelPen pen;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      drawn.emplace_back(bytes[i], pen);
      continue;
    }
    const std::size_t end = bytes.find('m', i);
    std::string_view parameters = bytes.substr(i + 2, end - i - 2);
    i = end;
    std::vector<int> codes;
    for (std::size_t at = 0; at <= parameters.size();) {
      const std::size_t semicolon = std::min(parameters.find(';', at), parameters.size());
      codes.push_back(semicolon == at ? 0 : std::stoi(std::string(parameters.substr(at, semicolon - at))));
      at = semicolon + 1;
    }
    for (int code : codes) {
      if (code == 0) pen = ModelPen{};
      if (code >= 1 && code <= 9) pen.attributes |= 1u << code;
      if (code == 22) pen.attributes &= ~(1u << 1 | 1u << 2);
      if (code == 25 || code == 27) pen.attributes &= ~(1u << (code - 20));
      if (code >= 30 && code <= 37) pen.foreground = code - 30;
      if (code >= 90 && code <= 97) pen.foreground = code - 90 + 8;
      if (code >= 40 && code <= 47) pen.background = code - 40;
      if (code >= 100 && code <= 107) pen.background = code - 100 + 8;
      if (code == 39) pen.foreground = -1;
      if (code == 49) pen.background = -1;
    }
  }
  return drawn;
}

TEST(OutputFilterTest, EveryCharacterIsDrawnInThePenCursesAskedFor) {
  const std::vector<std::string> sgr = {"\x1b[m",    "\x1b[0;1m", "\x1b[1m",     "\x1b[5m",
                                        "\x1b[7m",   "\x1b[22m",  "\x1b[25m",    "\x1b[27m",
                                        "\x1b[31m",  "\x1b[93m",  "\x1b[39m",    "\x1b[44m",
                                        "\x1b[100m", "\x1b[49m",  "\x1b[39;49m", "\x1b[0;5;34;46m"};
  std::mt19937 random(17);
  for (int run = 0; run < 200; ++run) {
    std::string bytes;
    for (int n = 0; n < 40; ++n) {
      bytes += random() % 3 == 0 ? std::string(1, static_cast<char>('a' + random() % 26))
                                 : sgr[random() % sgr.size()];
    }
    bytes += "z";
    OutputFilter filter;
    SCOPED_TRACE(bytes);
    // The terminal starts from a reset, as the filter's first pen does.
    EXPECT_EQ(Drawn(Filtered(filter, bytes)), Drawn(bytes));
  }
}

}  // namespace
}  // namespace platform
