// Tests of the user guide: its texts, its two screen pages and its printout.
#include "help/user_guide.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "help/user_guide_text.h"
#include "platform/attribute.h"
#include "platform/fatal_error.h"
#include "platform/scripted_devices.h"

namespace help {
namespace {

using platform::MakeAttribute;
using platform::testing::Key;
using platform::testing::ScriptedDevices;
using platform::testing::ScriptExhausted;

// Checks the guide's strings at their exact widths, then runs both guide functions against
// scripted devices and compares characters, colours and printed bytes. Two screen tests let the
// script run out on purpose: a page that waits with no key left throws ScriptExhausted, which
// stops ShowUserGuide there and leaves that page on screen to be examined. The fixture paints a
// main screen first, so cells the guide leaves alone can be told from those it writes.
TEST(UserGuideTextTest, LinesHaveTheirWidthsAndAccents) {
  const struct {
    const char* line;
    std::string_view text;
    std::size_t width;
  } kCases[] = {
      {"title", kGuideTitle, 30},        {"prompt", kKeyPrompt, 49},        {"4.11", kModemSection[10], 80},
      {"5.1", kPrintoutsSection[0], 32}, {"5.2", kPrintoutsSection[1], 80}, {"5.3", kPrintoutsSection[2], 80},
      {"5.4", kPrintoutsSection[3], 68},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.text.size(), c.width);
  }
  auto expectFullWidth = [](const auto& section) {
    for (std::string_view line : section) EXPECT_EQ(line.size(), 80u) << line;
  };
  // The printouts section is left out here because its first and last lines are short; the table
  // above holds its widths.
  expectFullWidth(kEnteringSection);
  expectFullWidth(kSearchingSection);
  expectFullWidth(kEditingSection);
  expectFullWidth(kModemSection);

  EXPECT_EQ(kKeyPrompt, std::string(33, ' ') + "PRESS ANY KEY...");
  EXPECT_EQ(kModemSection[10], "hands <children!> around the keyboard." + std::string(42, ' '));
  EXPECT_EQ(kPrintoutsSection[0], "..PRINTOUTS & MAILING LABELS... ");
  // Grave accents (code 96) open the quotations of lines 2.4 and 4.5.
  EXPECT_NE(kSearchingSection[3].find("\x60pla' or \x60ville'"), std::string_view::npos);
  EXPECT_NE(kModemSection[4].find("\x60PRESS F10 TO AUTO-DIAL'"), std::string_view::npos);
}

class UserGuideTest : public ::testing::Test {
 protected:
  // The main screen as the menu turn leaves it: black on cyan, a banner above row 6, the cursor
  // at row 24, column 5.
  UserGuideTest() {
    console.SetTextMode(80, 25);
    console.SetColour(0, 3);
    console.ClearScreen();
    console.MoveCursor(5, 1);
    console.WriteText("BANNER");
    console.MoveCursor(24, 5);
  }

  // Expects the text from column 1 of the row in the attribute, and the rest of the row as given.
  void ExpectRow(int row, std::string_view text, std::uint8_t attr, std::uint8_t restAttr) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(rig.Row(row, 1, static_cast<int>(text.size())), text);
    for (int column = 1; column <= 80; ++column) {
      const bool inText = column <= static_cast<int>(text.size());
      if (!inText) {
        EXPECT_EQ(rig.Char(row, column), ' ') << "column " << column;
      }
      EXPECT_EQ(rig.Attr(row, column), inText ? attr : restAttr) << "column " << column;
    }
  }

  void ExpectTitleRows() {
    SCOPED_TRACE("title");
    EXPECT_EQ(rig.Row(5, 1, 6), "BANNER");
    EXPECT_EQ(rig.Row(6), std::string(24, ' ') + std::string(kGuideTitle) + std::string(26, ' '));
    for (int column = 1; column <= 80; ++column) {
      // The guide keeps the cursor's column 5 when it moves to row 6. Blanks in the title's
      // colours fill columns 5 to 24 and the 30 letters of the title take 25 to 54; the cells on
      // both sides keep the main screen's colours.
      const bool written = column >= 5 && column <= 54;
      EXPECT_EQ(rig.Attr(6, column), written ? MakeAttribute(11, 0) : kBase) << "column " << column;
    }
    // The dashes fill all 80 columns, so the last argument is never compared.
    ExpectRow(7, std::string(80, '-'), MakeAttribute(12, 0), 0);
  }

  static constexpr std::uint8_t kBase = MakeAttribute(0, 3);
  const std::uint8_t kGreen = MakeAttribute(10, 0);
  // Light blue is 9, and blinking adds 16.
  const std::uint8_t kPrompt = MakeAttribute(25, 0);
  // Must stay declared before console, which is built from its devices: members are initialised in
  // the order of declaration.
  ScriptedDevices rig;
  console::Console console{rig.devices()};
};

TEST_F(UserGuideTest, FirstPageWaitsForAKeyEvenWithOneWaiting) {
  // This key is waiting before the guide starts and must not count as the answer to page one.
  rig.TypeAhead("x");
  EXPECT_THROW(ShowUserGuide(console), ScriptExhausted);

  ExpectTitleRows();
  const std::string blanks(80, ' ');
  std::vector<std::string_view> rows;
  rows.insert(rows.end(), kEnteringSection.begin(), kEnteringSection.end());
  rows.push_back(blanks);
  rows.insert(rows.end(), kSearchingSection.begin(), kSearchingSection.end());
  rows.push_back(blanks);
  rows.insert(rows.end(), kEditingSection.begin(), kEditingSection.end());
  // The sections and blank rows make 5 + 1 + 4 + 1 + 4 = 15 rows, from row 8 to row 22, which puts
  // the prompt on row 23.
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) ExpectRow(8 + i, rows[i], kGreen, kGreen);
  // The prompt is 49 wide and nothing has cleared its row yet, so columns 50 to 80 still show the
  // main screen's colours.
  ExpectRow(23, kKeyPrompt, kPrompt, kBase);
  EXPECT_EQ(rig.Row(24), blanks);
}

TEST_F(UserGuideTest, SecondPageWaitsForANewKeyPress) {
  // One key ends page one and stays waiting; page two must then ask for another and run out of
  // script.
  rig.Type("x");
  EXPECT_THROW(ShowUserGuide(console), ScriptExhausted) << "the key still waiting from page 1 ended page 2";

  ExpectTitleRows();
  for (int i = 0; i < 11; ++i) ExpectRow(8 + i, kModemSection[i], kGreen, kPrompt);
  // Rows 8 to 23 are blanked between the pages while the prompt's colours are still set, so the
  // space beside the short lines has those colours and not the white of the text.
  for (int i = 0; i < 4; ++i) ExpectRow(19 + i, kPrintoutsSection[i], MakeAttribute(15, 0), kPrompt);
  ExpectRow(23, kKeyPrompt, kPrompt, kPrompt);
  // The blanking stops at row 23, so this row keeps the main screen's colours.
  ExpectRow(24, "", kBase, kBase);
  EXPECT_EQ(rig.keys.Size(), 1u);
}

TEST_F(UserGuideTest, ReturnsAfterTwoKeysAndLeavesThemWaiting) {
  rig.Type("x").Press(Key::kF10);
  ShowUserGuide(console);
  EXPECT_TRUE(rig.ScriptDone());
  // Both keys were noticed but not taken from the queue.
  EXPECT_EQ(rig.keys.Size(), 2u);
  EXPECT_EQ(rig.Row(5, 1, 6), "BANNER");
}

TEST_F(UserGuideTest, PrintedGuideIs35LinesAndAFormFeedAsOneJob) {
  PrintUserGuide(console);

  std::vector<std::string> expected = {std::string(24, ' ') + std::string(kGuideTitle), std::string(80, '-')};
  auto section = [&](const auto& lines, bool emptyLineAfter) {
    expected.insert(expected.end(), lines.begin(), lines.end());
    // An empty entry becomes a bare line end below, as an empty printer line does.
    if (emptyLineAfter) expected.emplace_back();
  };
  section(kEnteringSection, true);
  section(kSearchingSection, true);
  section(kEditingSection, true);
  section(kModemSection, true);
  section(kPrintoutsSection, false);
  expected.emplace_back(80, '=');
  ASSERT_EQ(expected.size(), 35u);
  expected.emplace_back("\f");

  std::string bytes;
  for (const std::string& line : expected) bytes += line + "\r\n";
  EXPECT_EQ(rig.printer.bytes, bytes) << "nothing follows the form-feed line";
  EXPECT_EQ(rig.printer.jobs, 1);
}

TEST_F(UserGuideTest, PrinterFaultPassesWithoutEndingTheJob) {
  rig.printer.failWith = "Device fault";
  EXPECT_THROW(PrintUserGuide(console), platform::FatalError);
  // The fault is thrown while lines are being written, before the call that ends the job is
  // reached.
  EXPECT_EQ(rig.printer.jobs, 0);
}

}  // namespace
}  // namespace help
