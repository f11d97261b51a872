// The SEARCH command over a small address book: what each search text finds, the screen while it
// runs, and the ways out before the scan.
#include "search/search_records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/attribute.h"
#include "search/scan_records.h"
#include "search/search_test_support.h"

namespace search {
namespace {

using platform::MakeAttribute;
using platform::testing::Key;
using testing::FixtureBook;
using testing::MakeRecord;

class SearchRecordsTest : public testing::SearchFixture {};

TEST_F(SearchRecordsTest, EachItemFindsItsTextAnywhereInItsField) {
  struct Case {
    int item;
    std::string typed;  // "\r" is Enter; a full field ends without it
    std::vector<std::int32_t> hits;
  } cases[] = {
      {2, "smi\r", {1, 2, 4}},
      {2, "  Smith \r", {1, 2}},  // leading blanks go, the trailing one must meet a blank
      {2, "SMITHERS CO\r", {4}},
      {3, "st\r", {1, 4}},
      {3, "ave\r", {2}},
      {4, "pla\r", {1, 5}},
      {4, "ville\r", {1, 5}},
      {4, "field \r", {3}},        // the blanks that fill the rest of the field
      {4, "plainville    ", {1}},  // 14 characters fill the field
      {4, "havenx\r", {}},
      {4, " \r", {1, 2, 3, 4, 5}},  // blanks only become the empty text, found everywhere
      {5, "ct", {1, 2, 4}},
      {5, "a\r", {3, 5}},
      {6, "06\r", {1, 2, 5}},
      {6, "1\r", {2, 3, 4}},
      {6, "16511", {4}},
      {7, "860", {1, 2}},
      {7, "86\r", {1, 2}},  // a short area code is searched as typed, not as XXX
      {7, "3\r", {3, 5}},
      {10, "", {1, 5}},
      {11, "", {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " '" + c.typed + "'");
    WriteBook(FixtureBook());
    dev_.terminal.script.clear();
    dev_.Type(c.typed);
    records_.fieldStatus = "off";
    const bool returned = Search(c.item);
    EXPECT_EQ(Hits(), c.hits);
    // With hits, the browse waits under the first card; without, the command simply ends.
    EXPECT_EQ(returned, c.hits.empty());
    EXPECT_TRUE(dev_.ScriptDone());
  }
}

TEST_F(SearchRecordsTest, ShowsTheTextAtTheNameFieldAndSearchingWithoutACountWhenNothingMatches) {
  WriteBook(FixtureBook());
  dev_.Type("  zz Top").Press(Key::kEnter);
  ASSERT_TRUE(Search(3));
  EXPECT_EQ(hits_.hitCount, 0);
  EXPECT_EQ(dev_.Row(12, 3, 8), "STREET: ");
  EXPECT_EQ(dev_.Attr(12, 3), MakeAttribute(15, 1));
  EXPECT_EQ(dev_.Row(10, 9, 7), "ZZ TOP ");
  EXPECT_EQ(dev_.Attr(10, 9), MakeAttribute(14, 1));
  EXPECT_EQ(dev_.Row(10, 48, 11), "SEARCHING..");
  EXPECT_EQ(dev_.Attr(10, 48), MakeAttribute(26, 0));
  EXPECT_NE(dev_.Row(12, 25, 14), "RECORDS FOUND:");
  EXPECT_FALSE(dev_.screen.Cursor().visible);
  EXPECT_EQ(dev_.screen.Cursor().row, 1);
  EXPECT_EQ(dev_.screen.Cursor().column, 1);
}

// The scan looks at several records at once and at sixteen places at a time; it must find what
// the test of one record finds, in every field, at every place, in every position in a group.
TEST_F(SearchRecordsTest, TheScanFindsWhatTheTestOfEachRecordFinds) {
  const char* const texts[] = {"SMITH",
                               "XSMITH",
                               "1234567SMITH",
                               "12345678SMITH",
                               "1234567890123456789012345678SMITH",
                               "123456789012345678901234567890SMITH",
                               "123456789012345678901234567890SMIT",
                               "MISSISSIPPI",
                               "AAAAAAAAAB",
                               "BABABABABA",
                               "A",
                               "SS",
                               "ABCDEFGHIJKLMNOP",  // a text of sixteen, one compare
                               ""};
  // Each card four times, after a blank card each time, so that it stands at each place of a group.
  std::vector<records::AddressRecord> book;
  for (int round = 0; round < 4; ++round) {
    for (const char* text : texts) {
      records::AddressRecord record;
      record.payee = text;
      record.address = text;
      record.city = text;
      record.state = std::string(text).substr(0, 2);
      record.comment = std::string(30, 'Q') + text;
      book.push_back(record);
    }
    book.emplace_back();
  }
  WriteBook(book);
  const std::string file = test_support::ReadBytes(records_.path);
  const std::string searched[] = {"SMITH",
                                  "SSIP",
                                  "AB",
                                  "AA",
                                  "A",
                                  "S",
                                  "H ",
                                  "MI",
                                  "SMITH" + std::string(30, ' '),
                                  "Q",
                                  std::string(31, 'Q') + "SMITH",
                                  "ZZ",
                                  "ABCDEFGHIJKLMNOP",
                                  "ABCDEFGHIJKLMNOX",  // only its sixteenth byte differs
                                  "BCDEFGHIJKLMNOPX"};
  for (const records::FieldLayout field :
       {records::kPayee, records::kAddress, records::kCity, records::kState, records::kComment}) {
    for (const std::string& text : searched) {
      SCOPED_TRACE(std::to_string(field.offset) + " '" + text + "'");
      const records::RecordTest test{field, text};
      std::vector<std::int32_t> expected;
      for (std::size_t n = 0; n < book.size(); ++n) {
        if (records::Matches(
                test, std::string_view(file).substr(n * records::kRecordLength, records::kRecordLength))) {
          expected.push_back(static_cast<std::int32_t>(n + 1));
        }
      }
      ScanRecords(con_, records_, hits_, test);
      EXPECT_EQ(Hits(), expected);
    }
  }
}

// A file that holds fewer bytes than its size said at the open, as an address file cut short by
// another program while the scan runs: a sysfs file says 4096 bytes and holds one line.
TEST(ScanRecordsTest, RecordsTheFileNoLongerHoldsReadAsBlanksAndTheScanEnds) {
  const std::string shortFile = "/sys/kernel/mm/transparent_hugepage/enabled";
  struct stat status {};
  if (::stat(shortFile.c_str(), &status) != 0 || status.st_size != 4096) {
    GTEST_SKIP() << shortFile << " is not there to read";
  }
  platform::testing::ScriptedDevices dev;
  console::Console console(dev.devices());
  records::RecordState state;
  state.path = shortFile;
  SearchState hits;
  // Every record holds the empty text; record 1 is the line, the others blanks.
  ScanRecords(console, state, hits, records::RecordTest{records::kCity, ""});
  ASSERT_GT(state.recordCount, 1);
  EXPECT_EQ(hits.hitCount, state.recordCount);
  ScanRecords(console, state, hits,
              records::RecordTest{records::kCity, std::string(records::kCity.width, ' ')});
  EXPECT_EQ(hits.hitCount, state.recordCount);
}

TEST_F(SearchRecordsTest, TheScanLeavesTheCountOfItsHitsInLightRedAndTheCursorBelowIt) {
  WriteBook(FixtureBook());
  con_.SetColour(26, 0);
  const records::RecordTest test{records::kPayee, "SMI"};
  ScanRecords(con_, records_, hits_, test);
  EXPECT_EQ(Hits(), (std::vector<std::int32_t>{1, 2, 4}));
  EXPECT_EQ(dev_.Row(12, 25, 17), "RECORDS FOUND: 3 ");
  EXPECT_EQ(dev_.Attr(12, 25), MakeAttribute(12, 0));
  EXPECT_EQ(dev_.Attr(12, 41), MakeAttribute(12, 0));
  EXPECT_EQ(con_.CursorRow(), 13);
  EXPECT_EQ(con_.CursorColumn(), 1);
  EXPECT_FALSE(records_.file.IsOpen());

  // A partial record at the end of the file reads as blanks where its bytes are missing.
  const std::vector<records::AddressRecord> book = FixtureBook();
  records::AddressRecord partial = book[0];
  partial.payee = "SMI";
  test_support::WriteBytes(records_.path,
                           test_support::Encoded(book) + records::EncodeRecord(partial).substr(0, 100));
  ScanRecords(con_, records_, hits_, records::RecordTest{records::kPayee, "SMI "});
  EXPECT_EQ(Hits(), (std::vector<std::int32_t>{6}));
  EXPECT_EQ(records_.currentRecord.payee.view(), partial.payee.view());
  EXPECT_EQ(records_.currentRecord.comment.view(), std::string(65, ' '));

  // Without a hit the screen and the colour stay as they were.
  dev_.screen.SetRows(25);
  con_.SetColour(26, 0);
  ScanRecords(con_, records_, hits_, records::RecordTest{test.field, "NOBODY"});
  EXPECT_EQ(hits_.hitCount, 0);
  EXPECT_EQ(dev_.Row(12, 25, 14), std::string(14, ' '));
  EXPECT_EQ(con_.Attribute(), MakeAttribute(26, 0));
}

TEST_F(SearchRecordsTest, WritesEachCaptionInItsPlace) {
  struct Case {
    int item;
    int row;
    int column;
    std::string caption;
  } cases[] = {
      {2, 10, 3, "NAME:" + std::string(37, ' ')},
      {3, 12, 3, "STREET:" + std::string(27, ' ')},
      {4, 12, 38, "CITY:" + std::string(15, ' ')},
      {5, 12, 60, "ST:   "},
      {6, 12, 68, "ZIP:      "},
      {7, 10, 47, "Area Code (   )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    dev_.Press(Key::kEnter);
    ASSERT_TRUE(Search(c.item));
    EXPECT_EQ(dev_.Row(c.row, c.column, static_cast<int>(c.caption.size())), c.caption);
    EXPECT_EQ(dev_.Attr(c.row, c.column + static_cast<int>(c.caption.size()) - 1), MakeAttribute(15, 1));
  }
}

TEST_F(SearchRecordsTest, EscOrAnEmptyEntryEndsBeforeTheFileIsOpened) {
  struct Case {
    int item;
    std::vector<Key> keys;
  } cases[] = {
      {2, {Key::kEsc}},
      {4, {Key::kEnter}},
      {6, {Key::kEnter}},
      {6, {Key::kEsc}},
      {7, {Key::kEnter}},
      {7, {Key::kEsc}},
      {5, {Key::kBackspace, Key::kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    for (Key key : c.keys) dev_.Press(key);
    records_.fieldStatus = "off";
    ASSERT_TRUE(Search(c.item));
    EXPECT_NE(records_.fieldStatus, "on");
    EXPECT_FALSE(records_.file.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(records_.path));
    EXPECT_NE(dev_.Row(10, 48, 11), "SEARCHING..");
  }
  // Esc typed after some digits still ends the command.
  dev_.Type("06").Press(Key::kEsc);
  ASSERT_TRUE(Search(6));
  EXPECT_EQ(records_.fieldStatus, "off");
  EXPECT_FALSE(std::filesystem::exists(records_.path));
}

TEST_F(SearchRecordsTest, AMissingFileIsCreatedEmptyAndFindsNothing) {
  ASSERT_TRUE(Search(10));
  EXPECT_TRUE(std::filesystem::exists(records_.path));
  EXPECT_EQ(std::filesystem::file_size(records_.path), 0u);
  EXPECT_EQ(hits_.hitCount, 0);
  EXPECT_EQ(dev_.Row(10, 48, 11), "SEARCHING..");
}

TEST_F(SearchRecordsTest, EveryHitOfALargeSearchIsKeptAndBrowsed) {
  std::vector<records::AddressRecord> book(
      250, MakeRecord({"SMITH", "1 A ST", "TOWN", "CT", "06000", "860", "555", "0000", records::kFriend}));
  WriteBook(book);
  for (int k = 1; k < 250; ++k) dev_.Type("x");
  EXPECT_FALSE(Search(10));
  ASSERT_EQ(hits_.hitCount, 250);
  for (std::int32_t k = 1; k <= 250; ++k) ASSERT_EQ(hits_.hitList[static_cast<std::size_t>(k)], k);
  const std::vector<std::string> lines = CardLines();
  ASSERT_EQ(lines.size(), 250u);
  EXPECT_EQ(lines[1], " RECORD # 2 of 250    ");
  EXPECT_EQ(lines.back(), " RECORD # 250 of 250  ");
  EXPECT_EQ(dev_.Row(19, 70, 5), " 250 ");

  // A later search with fewer hits counts only its own.
  dev_.terminal.script.clear();
  book[7].relation = records::kBusiness;
  WriteBook(book);
  EXPECT_FALSE(Search(11));
  EXPECT_EQ(Hits(), std::vector<std::int32_t>{8});
}

}  // namespace
}  // namespace search
