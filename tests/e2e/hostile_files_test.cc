// The real program on address.dat and com.dat files it never wrote: broken, random, hostile, too big.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A glyph expected on a card: which card of the browse, where, what.
struct Glyph {
  int card;
  int row;
  int column;
  const char* text;
};

struct HostileFile {
  const char* name;
  std::string bytes;
  int cards;
  std::vector<Glyph> glyphs;
};

void PrintTo(const HostileFile& c, std::ostream* out) { *out << c.name; }

// The cells a UTF-8 text takes: one for each character.
int CellCount(std::string_view utf8) {
  int cells = 0;
  for (const char ch : utf8) cells += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  return cells;
}

// Bytes 0, 1, 2 ... 255, 0, 1 ... over two records.
std::string EveryByteValue() {
  std::string bytes(2 * kRecordBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i & 0xFF);
  return bytes;
}

// Twenty records and a part of one (too short to count) of bytes from a fixed seed.
std::string RandomBytes() {
  std::mt19937 random(1);
  std::string bytes(20 * kRecordBytes + 60, '\0');
  for (char& ch : bytes) ch = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::vector<HostileFile> HostileFiles() {
  return {
      // The name field starts at row 10, column 9; the street at row 12, column 11; the ZIP at column 73.
      {"EscapeSequencesInTheName", Record("\x1b]0;pwned\x07\x1b[2J"), 1, {{1, 10, 9, "←]0;pwned•←[2J "}}},
      {"EveryByteValue",
       EveryByteValue(),
       2,
       {{1, 10, 10, "☺"},
        {1, 10, 13, "♦"},
        {1, 10, 16, "•"},
        {1, 10, 36, "←"},
        {2, 10, 12, "▒"},
        {2, 10, 31, "─"},
        {2, 12, 20, "┌"},
        {2, 12, 74, "√"}}},
      {"RandomBytes", RandomBytes(), 20, {}},
  };
}

// Nothing from the file acted on the terminal: no title, no bell, the banner and bar untouched,
// and every cell a glyph (a byte sent raw would stand as a control or as U+FFFD, which the
// terminal puts where it cannot read UTF-8).
void ExpectOnlyGlyphs(const PtySession& s, const std::string& banner, int bells) {
  EXPECT_EQ(s.Title(), "");
  EXPECT_EQ(s.Bells(), bells);
  EXPECT_EQ(s.Row(1) + s.Row(2) + s.Row(3) + s.Row(4), banner);
  EXPECT_EQ(s.Row(5), kMenuBar);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const char32_t ch = s.Cell(row, column).ch;
      EXPECT_TRUE(ch >= 0x20 && (ch < 0x7F || ch >= 0xA0) && ch != 0xFFFD)
          << "character " << static_cast<int>(ch) << " at " << row << "," << column;
    }
  }
}

class HostileAddressFiles : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileAddressFiles, EveryCardShowsItsBytesAsGlyphsOnly) {
  const HostileFile& c = GetParam();
  const std::string dir = MakeScratchDir(std::string("hostile_") + c.name);
  WriteFile(dir + "/address.dat", c.bytes);
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  const std::string banner = s.Row(1) + s.Row(2) + s.Row(3) + s.Row(4);
  const int bells = s.Bells();

  ASSERT_TRUE(SearchEveryCard(s));
  for (int card = 1; card <= c.cards; ++card) {
    SCOPED_TRACE("card " + std::to_string(card));
    ASSERT_TRUE(
        Shows(s, 8, 31, " RECORD # " + std::to_string(card) + " of " + std::to_string(c.cards) + " "));
    ASSERT_TRUE(Shows(s, 22, 25, " Press Any Key .. NEXT RECORD "));
    ExpectOnlyGlyphs(s, banner, bells);
    for (const Glyph& glyph : c.glyphs) {
      if (glyph.card != card) continue;
      EXPECT_EQ(s.Row(glyph.row, glyph.column, CellCount(glyph.text)), glyph.text) << s.Dump();
    }
    s.Send(" ");
  }
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
  EXPECT_EQ(ReadFile(dir + "/address.dat"), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Contents, HostileAddressFiles, ::testing::ValuesIn(HostileFiles()),
                         [](const ::testing::TestParamInfo<HostileFile>& param) { return param.param.name; });

TEST(HostileAddressFile, APartialLastRecordShowsAsACardAndAnAddGoesAfterIt) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  // 100 bytes of a third record: more than half a record counts as one.
  const std::string before = Records(2) + Record("PARTIAL").substr(0, 100);
  WriteFile(dir + "/address.dat", before);
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(SearchEveryCard(s));
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 1 of 3 "));
  s.Send("  ");
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 3 of 3 "));
  EXPECT_TRUE(Shows(s, 10, 9, "PARTIAL "));
  EXPECT_EQ(s.Row(19, 32, 10), std::string(10, ' ')) << "the date lies past the part: blanks\n" << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(AtTop(s));

  ASSERT_TRUE(OpenAddCard(s));
  ASSERT_TRUE(TypeCard(s, "new card"));
  s.Send("y");
  ASSERT_TRUE(Shows(s, 22, 35, " SAVED! "));
  s.Send("\r");  // ends the pause and then leaves the next card's name empty
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);

  const std::string after = ReadFile(dir + "/address.dat");
  ASSERT_EQ(after.size(), 4 * kRecordBytes);
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(after.substr(before.size(), 3 * kRecordBytes - before.size()),
            std::string(3 * kRecordBytes - before.size(), ' '));
  EXPECT_EQ(after.substr(3 * kRecordBytes, 35), "NEW CARD" + std::string(27, ' '));
}

TEST(HostileAddressFile, MoreRecordsThanTheCountHoldsIsFatalAndAFullFileTakesNoMore) {
  for (const int records : {32768, 32767}) {
    SCOPED_TRACE(records);
    const std::string dir = MakeScratchDir(CurrentTestName() + std::to_string(records));
    const std::string path = dir + "/address.dat";
    WriteFile(path, Record("FIRST"));
    fs::resize_file(path, records * kRecordBytes);  // the rest a hole
    PtySession s(ProgramOptions(dir));
    ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
    if (records > 32767) {
      ASSERT_TRUE(SearchEveryCard(s));
      ExpectFatalReport(s, dir, "Too many records: address.dat holds more than 32767 records");
    } else {
      ASSERT_TRUE(OpenAddCard(s));
      ASSERT_TRUE(TypeCard(s, "one too many"));
      s.Send("y");
      ASSERT_TRUE(Shows(s, 22, 35, "FILE FULL!"));
      s.Send(" ");
      ASSERT_TRUE(AtTop(s));
      QuitAndExpectRestored(s, dir);
    }
    EXPECT_EQ(fs::file_size(path), records * kRecordBytes);
    EXPECT_EQ(ReadFile(path).substr(0, kRecordBytes), Record("FIRST"));
  }
}

// What the dial reads of com.dat is one function's table (modem/modem_port_test.cc); here the
// real program dials from a com.dat that names port 2 among bytes meant to run, retitle the
// terminal and show themselves: only the dial command reaches port 2, and nothing else of the file
// is shown, run or changed.
TEST(HostileComFile, TheDialSendsOnlyTheDialCommandToThePortItNames) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  const std::string comFile = "  2,$(touch y); touch x\x1b]0;owned\a\x1b[2J\r\n1\r\n";
  WriteFile(dir + "/address.dat", Record("JOHN SMITH"));
  WriteFile(dir + "/com.dat", comFile);
  WriteFile(dir + "/com1.out", "");
  WriteFile(dir + "/com2.out", "");
  PtySession s(ProgramOptions(dir));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(SearchEveryCard(s));
  ASSERT_TRUE(Shows(s, 23, 31, "F10 to Dial Modem"));
  s.Send(kF10);
  ASSERT_TRUE(Shows(s, 23, 31, "DIALING...       "));
  s.Send("x");  // cuts the five seconds short and then asks for the next card
  ASSERT_TRUE(Shows(s, 23, 31, "Pickup Phone Now "));
  s.Send("x");
  ASSERT_TRUE(AtTop(s));
  // MODEM-SETUP, Esc shows the port the dial read: only the digit.
  s.Send("m");
  ASSERT_TRUE(Shows(s, 7, 42, "PORT NUMBER?"));
  s.Send(kEsc);
  ASSERT_TRUE(Shows(s, 8, 25, "MODEM Port Set at #2" + std::string(35, ' ')));
  EXPECT_EQ(ScreenText(s).find("touch"), std::string::npos) << s.Dump();
  EXPECT_EQ(s.Title(), "");
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
  EXPECT_EQ(ReadFile(dir + "/com1.out"), "");
  EXPECT_EQ(ReadFile(dir + "/com2.out"), "atdt5551234\r\n");
  EXPECT_FALSE(fs::exists(dir + "/x"));
  EXPECT_FALSE(fs::exists(dir + "/y"));
  EXPECT_EQ(ReadFile(dir + "/com.dat"), comFile);
}

}  // namespace
}  // namespace e2e
