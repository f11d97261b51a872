// The browse of the hits card by card, and the auto-dial of the card on screen.
#include "search/browse_hits.h"

#include <gtest/gtest.h>

#include "platform/attribute.h"
#include "search/search_records.h"
#include "search/search_test_support.h"

namespace search {
namespace {

using platform::MakeAttribute;
using platform::testing::Key;
using platform::testing::KeyText;
using platform::testing::RecordingSpeaker;
using testing::FixtureBook;
using testing::MakeRecord;

// The record line as CardLines reads it: 22 characters from row 8, column 31.
std::string RecordLine(int k, int n) {
  // The number is written with a blank on each side, so for card 1 of 3 the text is " RECORD # 1
  // of 3" and five blanks, 21 characters; the resize adds the 22nd, or cuts a longer line to the
  // width read.
  std::string line = " RECORD # " + std::to_string(k) + " of " + std::to_string(n) + "     ";
  line.resize(22, ' ');
  return line;
}

class BrowseHitsTest : public testing::SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    // The tests count on what this book holds: "smi" under Search(2) finds three records, the last
    // being record 4, "john" there finds one, and "pla" under Search(4) finds two.
    WriteBook(FixtureBook());
  }

  // Gives the length of the first tune played, or zero if there was none, so the timing tests need
  // not fix how long the notes last.
  platform::Duration TuneLength() const {
    for (const RecordingSpeaker::Sound& s : dev_.speaker.sounds) {
      if (s.kind == RecordingSpeaker::Sound::Kind::kTune) return s.duration;
    }
    return {};
  }
};

TEST_F(BrowseHitsTest, ShowsEachHitWithItsPlaceThenReturns) {
  // One key for each of the three cards: the key under the last one ends the loop, so Search
  // returns true with the script used up.
  dev_.Type("smi\r").Press(Key::kUp).Press(Key::kF1).Press(Key::kEnter);
  ASSERT_TRUE(Search(2));
  EXPECT_EQ(CardLines(), (std::vector<std::string>{RecordLine(1, 3), RecordLine(2, 3), RecordLine(3, 3)}));
  // The last card is record 4, shown in full with its number.
  EXPECT_EQ(dev_.Row(10, 9, 11), "SMITHERS CO");
  EXPECT_EQ(dev_.Row(19, 70, 3), " 4 ");
  EXPECT_EQ(dev_.Attr(8, 31), MakeAttribute(4, 1));
  EXPECT_EQ(dev_.Attr(22, 25), MakeAttribute(15, 1));
  EXPECT_EQ(dev_.Attr(23, 31), MakeAttribute(4, 0));
  EXPECT_EQ(dev_.Row(8, 30, 1), " ");  // the card title's first blank stays
}

TEST_F(BrowseHitsTest, AnyKeyButEscAndF10ShowsTheNextCard) {
  // The list takes in F10's neighbours F9 and F11. The zero byte is built with a count because a
  // plain "\0" literal would convert to an empty string.
  const std::string keys[] = {KeyText(Key::kDown),
                              KeyText(Key::kLeft),
                              KeyText(Key::kRight),
                              KeyText(Key::kF9),
                              KeyText(Key::kF11),
                              " ",
                              "x",
                              std::string(1, '\0')};
  for (const std::string& key : keys) {
    SCOPED_TRACE(static_cast<int>(key.back()));
    snap_.shots.clear();
    dev_.terminal.script.clear();
    // A single key answers the first of three cards; the script then runs out at the second card's
    // prompt, which is why Search gives false and two lines are seen.
    dev_.Type("smi\r").KeyStroke(key);
    EXPECT_FALSE(Search(2));
    EXPECT_EQ(CardLines(), (std::vector<std::string>{RecordLine(1, 3), RecordLine(2, 3)}));
  }
}

TEST_F(BrowseHitsTest, EscUnderTheFirstCardLeavesAtOnce) {
  dev_.Type("smi\r").Press(Key::kEsc);
  ASSERT_TRUE(Search(2));
  EXPECT_EQ(CardLines(), std::vector<std::string>{RecordLine(1, 3)});
  EXPECT_TRUE(dev_.serial.sent.empty());
}

TEST_F(BrowseHitsTest, F10DialsTheShownCardAndAsksAgainUnderIt) {
  WriteComFile("1\r\n");
  dev_.Type("john\r").Press(Key::kF10);  // record 1 alone: 555 1234
  EXPECT_FALSE(Search(2));
  using Sent = std::vector<std::pair<int, std::string>>;
  // The exchange prefix 555 and the line number 1234 are joined without a separator after "atdt".
  EXPECT_EQ(dev_.serial.sent, (Sent{{1, "atdt5551234\r\n"}}));
  EXPECT_TRUE(Shown(23, 31, "DIALING...       "));
  EXPECT_TRUE(Shown(23, 31, "Pickup Phone Now "));
  ASSERT_EQ(dev_.speaker.sounds.size(), 1u);
  EXPECT_EQ(dev_.speaker.sounds[0].notes, "l 40 a c b e d");
  EXPECT_EQ(dev_.Attr(23, 31), MakeAttribute(4, 0));
  // The same card is waited on twice, before the dial and again after it, so its line appears
  // twice with its place unchanged.
  EXPECT_EQ(CardLines(), (std::vector<std::string>{RecordLine(1, 1), RecordLine(1, 1)}));
  // No key cuts the pauses short here: five seconds of "DIALING..." and two of "Pickup Phone Now "
  // make the seven, with the tune between them.
  EXPECT_EQ(dev_.clock.Elapsed(), std::chrono::seconds(7) + TuneLength());
  EXPECT_EQ(modem_.modemPort, "1");
}

TEST_F(BrowseHitsTest, TheDialMessagesShowInTheirColours) {
  WriteComFile("2\r\n");
  dev_.Type("john\r").Press(Key::kF10);  // record 1 alone: 555 1234
  EXPECT_FALSE(Search(2));
  // The checks inside the loop run only on a shot that shows the message, so these flags keep the
  // test from passing when neither was ever seen.
  bool dialing = false;
  bool pickup = false;
  for (const platform::TextScreen& shot : snap_.shots) {
    if (shot.RowText(23, 31, 17) == "DIALING...       ") {
      dialing = true;
      // Light green is 10 and blinking adds 16, which gives 26.
      EXPECT_EQ(shot.Get(23, 31).attr, MakeAttribute(26, 0));
      EXPECT_FALSE(shot.Cursor().visible);
    }
    if (shot.RowText(23, 31, 17) == "Pickup Phone Now ") {
      pickup = true;
      // Column 47 is the last of the message's 17 cells (31 + 16), so its closing blank must carry
      // the new colour too.
      EXPECT_EQ(shot.Get(23, 47).attr, MakeAttribute(12, 0));
    }
  }
  EXPECT_TRUE(dialing && pickup);
  EXPECT_EQ(dev_.serial.sent.at(0).first, 2);
}

TEST_F(BrowseHitsTest, AKeyDuringDialingShortensThePauseAndAnswersTheNextPrompt) {
  // Each key comes one second into the first dial. With "x" the prompt under card 1 is answered at
  // once and card 2 is waited on; Esc leaves with no further wait; F10 dials again and then waits
  // under card 1 once more.
  struct Case {
    std::string key;
    bool returned;
    std::size_t dials;
    std::vector<std::string> cards;
  } cases[] = {
      {"x", false, 1, {RecordLine(2, 2)}},
      {KeyText(Key::kEsc), true, 1, {}},
      {KeyText(Key::kF10), false, 2, {RecordLine(1, 2)}},
  };
  WriteComFile("1\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key.back()));
    snap_.shots.clear();
    dev_.serial.sent.clear();
    dev_.speaker.sounds.clear();
    dev_.terminal.script.clear();
    dev_.Type("pla\r").Press(Key::kF10).Delay(std::chrono::seconds(1)).KeyStroke(c.key);
    // The clock runs on from case to case, so each is timed from its own start.
    const platform::Duration start = dev_.clock.Elapsed();
    EXPECT_EQ(Search(4), c.returned);
    EXPECT_EQ(dev_.serial.sent.size(), c.dials);
    // The card asked about before the dial; the waiting key then answers without a new wait.
    std::vector<std::string> cards{RecordLine(1, 2)};
    cards.insert(cards.end(), c.cards.begin(), c.cards.end());
    EXPECT_EQ(CardLines(), cards);
    // One second of "DIALING...", then the tune and the full two seconds of "Pickup Phone Now ".
    if (c.dials == 1) {
      // The F10 case is not timed here, as its second dial adds pauses and a tune of its own.
      EXPECT_EQ(dev_.clock.Elapsed() - start, std::chrono::seconds(3) + TuneLength());
    }
  }
}

TEST_F(BrowseHitsTest, F10BeforeAnyPortWasChosenIsFatalBeforeDialing) {
  dev_.Type("john\r").Press(Key::kF10);
  try {
    Search(2);
    FAIL() << "no FatalError";
  } catch (const platform::FatalError& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  // The port is read before anything is drawn, so the prompt is still on the row when the error is
  // thrown.
  EXPECT_EQ(dev_.Row(23, 31, 17), "F10 to Dial Modem");
  EXPECT_TRUE(dev_.serial.sent.empty());
}

TEST_F(BrowseHitsTest, ABadPortOrTelephoneFieldSendsNothingButRunsTheSequence) {
  struct Case {
    std::string comFile;
    const char* prenum;
    const char* phone;
    std::vector<std::pair<int, std::string>> sent;
  } cases[] = {
      {"3\r\n", "555", "1234", {}},
      {"1; touch x\r\n", "555", "1234", {}},
      {"$(reboot)\r\n", "555", "1234", {}},
      {"\r\n", "555", "1234", {}},
      {std::string(10000, '1'), "555", "1234", {}},
      {"1\r\n", "5;5", "1234", {}},
      {"1\r\n", "555", "1>x ", {}},
      {"1,2\r\n", "555", "1234", {{1, "atdt5551234\r\n"}}},
      {"   2\r\n", "555", "1234", {{2, "atdt5551234\r\n"}}},
      {"1\r\n", "   ", "    ", {{1, "atdt       \r\n"}}},
  };
  // The first seven cases build no command, yet both messages must still show. The last three do
  // dial: "1,2" gives port 1, blanks before the 2 are skipped, and blank telephone fields go out
  // as seven blanks.
  for (const Case& c : cases) {
    // Only the first 12 characters are traced, which keeps the 10000-digit case readable.
    SCOPED_TRACE(c.comFile.substr(0, 12) + "|" + c.prenum + "|" + c.phone);
    WriteBook({MakeRecord({"JOHN", "", "", "", "", "", c.prenum, c.phone, records::kFriend})});
    WriteComFile(c.comFile);
    snap_.shots.clear();
    dev_.serial.sent.clear();
    dev_.terminal.script.clear();
    // Search(10) finds the book's one record without any typed text, so F10 is the whole script,
    // and the prompt after the dial finds no key.
    dev_.Press(Key::kF10);
    EXPECT_FALSE(Search(10));
    EXPECT_EQ(dev_.serial.sent, c.sent);
    EXPECT_TRUE(Shown(23, 31, "DIALING...       "));
    EXPECT_TRUE(Shown(23, 31, "Pickup Phone Now "));
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "x"));
}

TEST_F(BrowseHitsTest, WithADiallerF10GivesItTheNumberInPlaceOfTheModem) {
  dev_.dialler.program = "call-phone";
  // No com.dat: a dialler needs no port.
  dev_.Type("john\r").Press(Key::kF10);  // record 1 alone: 860 555 1234
  EXPECT_FALSE(Search(2));
  EXPECT_EQ(dev_.dialler.dialled, std::vector<std::string>{"tel:+1-860-555-1234"});
  EXPECT_TRUE(dev_.serial.sent.empty());
  EXPECT_TRUE(Shown(23, 31, "DIALING...       "));
  EXPECT_TRUE(Shown(23, 31, "Pickup Phone Now "));
  ASSERT_EQ(dev_.speaker.sounds.size(), 1u);
  EXPECT_EQ(dev_.speaker.sounds[0].notes, "l 40 a c b e d");
  EXPECT_EQ(CardLines(), (std::vector<std::string>{RecordLine(1, 1), RecordLine(1, 1)}));
  EXPECT_EQ(dev_.clock.Elapsed(), std::chrono::seconds(7) + TuneLength());
}

TEST_F(BrowseHitsTest, ADiallerThatWentWrongSaysSoInTheMessageRowUntilTheNextKey) {
  dev_.dialler.program = "/usr/local/bin/call-phone";
  dev_.dialler.outcome = {platform::DialOutcome::Kind::kFailed, 1};
  dev_.Type("pla\r").Press(Key::kF10).Type("x");
  EXPECT_FALSE(Search(4));
  EXPECT_EQ(dev_.dialler.dialled, std::vector<std::string>{"tel:+1-860-555-1234"});
  // The wait after the dial: the message in place of the first prompt line, F10 offered again,
  // and no tune and no "Pickup Phone Now" for a call that was not made.
  const std::string notice = "call-phone: exit status 1     ";
  ASSERT_GE(snap_.shots.size(), 3u);
  const platform::TextScreen& afterDial = snap_.shots[snap_.shots.size() - 2];
  EXPECT_EQ(afterDial.RowText(22, 25, 30), notice);
  EXPECT_EQ(afterDial.Get(22, 25).attr, MakeAttribute(15, 4));
  EXPECT_EQ(afterDial.RowText(23, 31, 17), "F10 to Dial Modem");
  EXPECT_FALSE(Shown(23, 31, "Pickup Phone Now "));
  EXPECT_EQ(dev_.speaker.Beeps(), 1);
  EXPECT_EQ(dev_.speaker.sounds.size(), 1u);
  EXPECT_EQ(dev_.clock.Elapsed(), platform::Duration{0});
  // The next key shows the next card under the whole prompt again.
  EXPECT_EQ(CardLines(), (std::vector<std::string>{RecordLine(1, 2), RecordLine(2, 2)}));
  EXPECT_EQ(dev_.Row(22, 25, 30), " Press Any Key .. NEXT RECORD ");
}

TEST_F(BrowseHitsTest, WithADiallerACardWithoutANumberDialsNothingButRunsTheSequence) {
  dev_.dialler.program = "call-phone";
  const char* const prefixes[] = {"", "5;5"};
  for (const char* prenum : prefixes) {
    SCOPED_TRACE(prenum);
    WriteBook({MakeRecord({"JOHN", "", "", "", "", "860", prenum, "", records::kFriend})});
    snap_.shots.clear();
    dev_.speaker.sounds.clear();
    dev_.terminal.script.clear();
    dev_.Press(Key::kF10);
    EXPECT_FALSE(Search(10));
    EXPECT_TRUE(dev_.dialler.dialled.empty());
    EXPECT_TRUE(Shown(23, 31, "Pickup Phone Now "));
    EXPECT_EQ(dev_.speaker.sounds.size(), 1u);
  }
}

}  // namespace
}  // namespace search
