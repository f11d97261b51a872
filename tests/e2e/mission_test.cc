// The whole mission as a user walks it, on the real binary in a real terminal emulator.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

class MissionTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDir(CurrentTestName()); }

  void Start(std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
    session_ = std::make_unique<PtySession>(ProgramOptions(dir_, std::move(args), std::move(env)));
    ASSERT_TRUE(session_->WaitForText(5, 1, kMenuBar)) << session_->Dump();
  }

  // Waits for text at a place, failing with the screen when it does not come.
  void Expect(int row, int column, std::string_view text) {
    ASSERT_TRUE(session_->WaitForText(row, column, text))
        << "waiting for \"" << text << "\" at " << row << "," << column << "\n"
        << session_->Dump();
  }

  // Esc alone: the terminal decoder tells it from a sequence by a short quiet time, and the
  // next menu turn discards keys typed ahead, so give the program time before the next key.
  void SendEsc() {
    session_->Send(kEsc);
    session_->Settle(std::chrono::milliseconds(300));
  }

  // Waits until a command has ended and the base screen is back (its rows below the bar blank).
  void ExpectTop() {
    ASSERT_TRUE(session_->WaitUntil([&] {
      if (session_->Row(5) != kMenuBar) return false;
      for (int row = 6; row <= 23; ++row) {
        for (int column = 1; column <= 80; ++column) {
          char32_t ch = session_->Cell(row, column).ch;
          if (ch != U' ' && ch != U'♦') return false;  // the mouse pointer may stand anywhere
        }
      }
      return true;
    })) << session_->Dump();
  }

  void Quit() {
    session_->Settle(std::chrono::milliseconds(300));
    session_->Send("q");
    Expect(7, 72, "Exit");
    session_->Send("x");
    ASSERT_EQ(session_->WaitExit(), 0);
    EXPECT_EQ(RecordedExitCode(dir_), 0);
    EXPECT_TRUE(SttyRestored(dir_));
    EXPECT_FALSE(session_->AltScreen());
    EXPECT_TRUE(session_->CursorVisible());
    EXPECT_EQ(session_->MouseMode(), 0);
  }

  // Types one card on the add card and saves it.
  void AddCard(std::string_view name, std::string_view phone7, std::string_view street, std::string_view city,
               std::string_view state, std::string_view zip, std::string_view comment, char relation) {
    Expect(8, 30, "   ADD NEW ADDRESS   ");
    session_->Send(std::string(name) + "\r" + "860" + std::string(phone7) + std::string(street) + "\r" +
                   std::string(city) + "\r" + std::string(state) + std::string(zip) + std::string(comment) +
                   "\r");
    Expect(22, 35, "F or B?");
    session_->Send(std::string(1, relation));
    Expect(22, 35, "OK? Y/N");
    session_->Send("y");
    Expect(22, 35, " SAVED! ");
  }

  std::string dir_;
  std::unique_ptr<PtySession> session_;
};

TEST_F(MissionTest, BannerBarMenuWalkAndQuit) {
  Start();
  ShownCell block = session_->Cell(1, 14);
  EXPECT_EQ(block.ch, U'█');
  EXPECT_EQ(block.foreground, 12);
  ShownCell help = session_->Cell(5, 3);
  EXPECT_EQ(help.ch, U'H');
  EXPECT_EQ(help.foreground, 14);
  EXPECT_EQ(help.background, 1);
  EXPECT_EQ(session_->Cell(5, 12).foreground, 1);
  EXPECT_EQ(session_->Cell(5, 12).background, 3);
  // The SEARCH box: Down highlights "Name", the separator joins the frame.
  session_->Send("s");
  Expect(8, 23, "Name");
  EXPECT_EQ(session_->Cell(8, 23).background, 1);
  EXPECT_EQ(session_->Row(14, 21, 21), "├───────────────────┤");
  EXPECT_EQ(session_->Cell(7, 23).foreground, 15);  // "PICK SEARCH FIELD" inactive
  session_->Send(std::string(kDown));
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Cell(9, 23).background == 1; }));
  session_->Send(std::string(kRight));
  Expect(7, 33, "GENERAL PRINTOUTS");
  SendEsc();
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Row(7, 33, 17) != "GENERAL PRINTOUTS"; }));
  Quit();
  // Only a command that opens address.dat creates it.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/address.dat"));
}

TEST_F(MissionTest, MousePressDragReleaseChoosesAnItem) {
  Start();
  session_->MousePress(0, 5, 12);
  Expect(7, 12, "Enter New Address");
  session_->MouseMove(7, 14, 0);
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Cell(7, 14).background == 1; }));
  session_->MouseRelease(0, 7, 14);
  Expect(8, 30, "   ADD NEW ADDRESS   ");
  session_->Send(std::string(kEnter));
  ExpectTop();
  ASSERT_TRUE(session_->WaitUntil([&] { return session_->Row(8, 30, 21) != "   ADD NEW ADDRESS   "; }));
  Quit();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/address.dat")) << "an add left without a card saves nothing";
}

TEST_F(MissionTest, AddEditSearchBrowseDialPrintGuide) {
  int modemMaster = -1;
  int modemSlave = -1;
  ASSERT_EQ(openpty(&modemMaster, &modemSlave, nullptr, nullptr, nullptr), 0);
  std::string modemPath = ttyname(modemSlave);
  Start({}, {"MAPLECARDS_COM1=" + modemPath});

  // Three cards, one after the other.
  session_->Send("a");
  Expect(7, 12, "Enter New Address");
  session_->Send("e");
  AddCard("  john smith", "5551234", "12 main st", "plainville", "ct", "06062", "old friend", 'f');
  AddCard("acme tools", "5559876", "1 depot rd", "hartford", "ct", "06101", "supplier", 'b');
  AddCard("mary plaice", "5550000", "3 elm st", "plainville", "ct", "06062", "", 'f');
  Expect(8, 30, "   ADD NEW ADDRESS   ");
  session_->Send(std::string(kEnter));
  ExpectTop();

  std::string data = ReadFile(dir_ + "/address.dat");
  ASSERT_EQ(data.size(), 3u * 174);
  EXPECT_EQ(data.substr(0, 35), "JOHN SMITH" + std::string(25, ' '));
  EXPECT_EQ(data.substr(81, 10), "8605551234");
  EXPECT_EQ(data.substr(91, 8), "FRIEND  ");
  EXPECT_EQ(data.substr(164, 10), TodayText());
  EXPECT_EQ(data.substr(174 + 91, 8), "BUSINESS");

  // Edit card 2: a new city, the relation asked again.
  session_->Send("a");
  Expect(7, 12, "Enter New Address");
  session_->Send("d");
  Expect(12, 29, "RECORD #:");
  session_->Send("2\r");
  Expect(8, 30, "   RECORD EDITOR    ");
  Expect(10, 9, "ACME TOOLS");
  session_->Send("\r\r\r\r\rnewington\r\r\r\r");
  Expect(22, 35, "F or B?");
  session_->Send("f");
  Expect(22, 35, "OK? Y/N");
  session_->Send("y");
  ExpectTop();
  data = ReadFile(dir_ + "/address.dat");
  EXPECT_EQ(data.substr(174 + 60, 14), "NEWINGTON     ");
  EXPECT_EQ(data.substr(174 + 91, 8), "FRIEND  ");

  // A city search with browsing, and Esc.
  session_->Send("s");
  Expect(8, 23, "Name");
  session_->Send("c");
  Expect(12, 38, "CITY:");
  session_->Send("pla\r");
  Expect(8, 31, " RECORD # 1 of 2");
  Expect(10, 9, "JOHN SMITH");
  Expect(22, 25, " Press Any Key .. NEXT RECORD ");
  Expect(23, 31, "F10 to Dial Modem");
  EXPECT_EQ(session_->Cell(23, 31).foreground, 4);
  session_->Send(" ");
  Expect(8, 31, " RECORD # 2 of 2");
  Expect(10, 9, "MARY PLAICE");
  SendEsc();
  ExpectTop();

  // The modem port, then a friend search and F10 under the first card.
  session_->Send("m");
  Expect(7, 42, "PORT NUMBER?");
  session_->Send("1");
  Expect(8, 25, "MODEM Port Set at #1");
  EXPECT_TRUE(session_->Cell(8, 44).blink);
  EXPECT_EQ(ReadFile(dir_ + "/com.dat"), "1\r\n");
  ExpectTop();
  session_->Send("s");
  Expect(8, 23, "Name");
  session_->Send("f");
  Expect(8, 31, " RECORD # 1 of 3");
  session_->Send(std::string(kF10));
  Expect(23, 31, "DIALING...");
  std::string dialled;
  for (int i = 0; i < 100 && dialled.find('\n') == std::string::npos; ++i) {
    pollfd pfd{modemMaster, POLLIN, 0};
    if (poll(&pfd, 1, 100) > 0) {
      char buffer[64];
      ssize_t n = read(modemMaster, buffer, sizeof buffer);
      if (n > 0) dialled.append(buffer, static_cast<std::size_t>(n));
    }
  }
  EXPECT_EQ(dialled, "atdt5551234\r\n");
  session_->Send("x");  // ends the 5-second pause and then shows the next card
  Expect(23, 31, "Pickup Phone Now ");
  Expect(8, 31, " RECORD # 2 of 3");
  SendEsc();
  ExpectTop();

  // The three printouts into the file named by MAPLECARDS_PRINTER.
  session_->Send("p");
  Expect(7, 33, "GENERAL PRINTOUTS");
  session_->Send("a");
  ExpectTop();
  session_->Send("p");
  Expect(7, 33, "GENERAL PRINTOUTS");
  session_->Send("n");
  ExpectTop();
  session_->Send("p");
  Expect(7, 33, "GENERAL PRINTOUTS");
  session_->Send("r");
  ExpectTop();
  std::string printed = ReadFile(dir_ + "/printer.out");
  EXPECT_EQ(printed.find(std::string(14, ' ') + "FULL ADDRESS FILE PRINTED ON: " + TodayText() + " AT: "),
            0u);
  EXPECT_NE(printed.find("NAMES AND PHONE LIST PRINTED: "), std::string::npos);
  EXPECT_NE(printed.find(std::string(25, ' ') + "JOHN SMITH" + std::string(25, ' ') + "\r\n"),
            std::string::npos);

  // The guide's two pages.
  session_->Send("h");
  Expect(22, 4, "VIEW Users Guide");
  session_->Send("v");
  Expect(6, 25, "*** MAPLECARDS USERS GUIDE ***");
  Expect(23, 34, "PRESS ANY KEY...");
  session_->Send(" ");
  Expect(8, 1, "..USING THE MODEM & AUTO-DIALING...");
  session_->Send(" ");
  ExpectTop();
  ASSERT_TRUE(
      session_->WaitUntil([&] { return session_->Row(6, 25, 30) != "*** MAPLECARDS USERS GUIDE ***"; }));

  Quit();
  close(modemMaster);
  close(modemSlave);
}

}  // namespace
}  // namespace e2e
