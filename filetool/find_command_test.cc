// Tests of find: what each field finds, the lines a script reads, the vCards with the export's
// UIDs, and the command line around it.
#include "filetool/find_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "filetool/command_line.h"
#include "filetool/export_command.h"
#include "filetool/sync_command.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::HasSubstr;
using testing::WriteBytes;

records::AddressRecord Card(std::string_view name, std::string_view area, std::string_view prenum,
                            std::string_view phone, std::string_view relation = records::kFriend) {
  return test_support::MakeRecord({std::string(name), "12 MAIN ST", "HARTFORD", "CT", "06106",
                                   std::string(area), std::string(prenum), std::string(phone),
                                   std::string(relation), "", "03-03-1995"});
}

class FindTest : public ::testing::Test {
 protected:
  struct Run {
    int status;
    std::string out;
    std::string err;
  };
  // maplecards-file with the arguments and the fixture's file.
  Run Tool(std::vector<std::string> args) {
    args.push_back(path);
    return Raw(args);
  }
  Run Raw(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunFileTool(args, in, out, err);
    return {status, out.str(), err.str()};
  }
  // The record numbers of the lines find wrote.
  std::vector<int> Numbers(const std::string& lines) {
    std::vector<int> numbers;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) numbers.push_back(std::stoi(line));
    return numbers;
  }

  testing::TestDirectory directory;
  std::string path = directory.File("address.dat");
};

TEST_F(FindTest, EachFieldFindsItsTextAndThePhoneItsDigitsWhateverThePunctuation) {
  records::AddressRecord accented = Card("\x90LISE \x82T\x82", "XXX", "555", "1234");  // ÉLISE ÉTÉ
  records::AddressRecord blank = records::DecodeRecord(std::string(174, ' '));
  blank.relation = records::kFriend;
  WriteBytes(path, testing::Encoded({Card("SMITH JOHN", "860", "555", "1234"),
                                     Card("JONES MARY", "212", "732", "0060", records::kBusiness), accented,
                                     blank, Card("BLACKSMITH CO", "", "", "", records::kBusiness)}));
  struct Case {
    std::vector<std::string> args;
    std::vector<int> numbers;
  } cases[] = {
      {{"smi"}, {1, 5}},
      {{"--field", "name", "  Smith j"}, {1}},
      {{"Élise"}, {3}},  // UTF-8 read as the card's code page 437
      {{"élise"}, {}},   // only a to z are upper-cased, as the program does
      {{"SMITH→"}, {}},  // a character that no field can hold
      {{"--field=city", "ford"}, {1, 2, 3, 5}},
      {{"--field", "zip", "61"}, {1, 2, 3, 5}},
      {{"--field", "area", "86"}, {1}},
      {{"--field", "relation", "Business"}, {2, 5}},
      {{"--field", "relation", "friend"}, {1, 3}},  // the blank record is a deleted card
      {{""}, {1, 2, 3, 5}},
      {{"--field", "phone", "555-1234"}, {1, 3}},
      {{"--field", "phone", "(860) 555-1234"}, {1}},
      {{"--field", "phone", "+1 860 555 1234"}, {1}},
      {{"--field", "phone", "1-212-732-0060"}, {2}},
      {{"--field", "phone", "tel:+1-212-732-0060"}, {2}},
      {{"--field", "phone", "2127320060"}, {2}},
      {{"--field", "phone", "0060"}, {2}},
      {{"--field", "phone", "1 860 555 1234 5"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"find"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Run run = Tool(args);
    EXPECT_EQ(Numbers(run.out), c.numbers);
    EXPECT_EQ(run.status, c.numbers.empty() ? kExitFailure : kExitSuccess);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(FindTest, ALineHoldsTheNumberAndTheElevenFieldsAndNoControlOfAField) {
  records::AddressRecord record = Card("SMITH JOHN", "XXX", "555", "");
  // A tab, a line end, a carriage return, an escape and a NUL at the end, in the fields.
  record.address = "12\tMAIN\nST\r";
  record.city = "\x1b[2JHART\x82";
  record.comment = std::string("NOTE") + '\0';
  WriteBytes(path, testing::Encoded({Card("JONES", "212", "732", "0060"), record}));
  const Run run = Tool({"find", "smith"});
  EXPECT_EQ(run.status, kExitSuccess);
  EXPECT_EQ(run.out,
            "2\tSMITH JOHN\t12○MAIN◙ST♪\t←[2JHARTé\tCT\t06106\tXXX\t555\t\tFRIEND\tNOTE\t03-03-1995\n");
}

TEST_F(FindTest, VcardsAreTheExportsCardsWithTheirUids) {
  records::AddressRecord edited = Card("JONES MARY", "212", "732", "0060");
  WriteBytes(path, testing::Encoded({Card("SMITH JOHN", "860", "555", "1234"), edited,
                                     Card("SMITHERS CO", "XXX", "555", "9876", records::kBusiness)}));
  // The cards export writes, split at their starts.
  const auto exported = [&] {
    std::ostringstream out;
    std::ostringstream err;
    ExportRecords({CardFormat::kVcard, std::nullopt, path, false}, out, err);
    std::vector<std::string> cards;
    const std::string all = out.str();
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t next = all.find("BEGIN:VCARD", at + 1);
      cards.push_back(all.substr(at, next - at));
      at = next == std::string::npos ? all.size() : next;
    }
    return cards;
  };
  std::vector<std::string> cards = exported();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(Tool({"find", "--format", "vcard", "smith"}).out, cards[0] + cards[2]);

  // After a sync a record keeps its card's UID through an edit, in the export and in find.
  std::ostringstream err;
  ASSERT_TRUE(SyncWithFolder({directory.File("cards"), path, Prefer::kNeither, "12-24-2026"}, err))
      << err.str();
  const std::string synced = cards[1];
  edited.comment = "MOVED TO BOSTON";
  WriteBytes(path, testing::Encoded({Card("SMITH JOHN", "860", "555", "1234"), edited,
                                     Card("SMITHERS CO", "XXX", "555", "9876", records::kBusiness)}));
  cards = exported();
  ASSERT_EQ(cards.size(), 3u);
  const auto uidOf = [](const std::string& card) { return card.substr(card.find("UID:"), 40); };
  EXPECT_EQ(uidOf(cards[1]), uidOf(synced));
  const Run run = Tool({"find", "--format=VCARD", "--field", "phone", "732 0060"});
  EXPECT_EQ(run.out, cards[1]);
  EXPECT_EQ(run.status, kExitSuccess);
}

TEST_F(FindTest, WrongUsageIsStatus2AndAFileThatFailsStatus1) {
  WriteBytes(path, testing::Encoded({Card("SMITH JOHN", "860", "555", "1234")}));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"find", "--field", "comment", "x"},
       "--field is name, street, city, state, zip, area, relation or phone, not 'comment'"},
      {{"find", "--format", "csv", "x"}, "--format of find is tsv or vcard, not 'csv'"},
      {{"find", "--field", "relation", "family"},
       "the TEXT of --field relation is friend or business, not \"family\""},
      {{"find", "--field", "phone", "john"}, "--field phone looks for digits, and \"john\" has none"},
      // A caller's number from the network may hold anything: its escapes do not reach the terminal.
      {{"find", "--field", "phone", "\x1b]x\x07"}, "and \"\\u{001B}]x\\u{0007}\" has none"},
      {{"find", "--relation", "friend", "x"}, "'--relation' is not an option of find"},
      {{"export", "--field", "name", "--format", "csv"}, "'--field' is not an option of export"},
      {{"find", "a", "b"}, "one FILE at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Run run = Tool(c.args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_THAT(run.err, HasSubstr(c.message));
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(Raw({"find"}).status, kExitUsage);
  EXPECT_THAT(Raw({"find"}).err, HasSubstr("find needs the TEXT to look for"));
  // A text that starts with a minus sign after "--".
  EXPECT_EQ(Tool({"find", "--field", "phone", "--", "-1234"}).out.substr(0, 2), "1\t");

  const Run missing = Raw({"find", "x", directory.File("none.dat")});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_THAT(missing.err, HasSubstr("none.dat"));

  // A partial trailing record is not searched, and said so.
  WriteBytes(path, testing::Encoded({Card("SMITH JOHN", "860", "555", "1234")}) + "SMITH");
  const Run partial = Tool({"find", "smith"});
  EXPECT_EQ(partial.out.substr(0, 2), "1\t");
  EXPECT_THAT(partial.err, HasSubstr("the partial record was not searched"));
}

}  // namespace
}  // namespace filetool
