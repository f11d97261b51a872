// Tests of import: round trips with export, the limits, and the all-or-nothing write.
#include "filetool/import_command.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "filetool/csv_writer.h"
#include "filetool/diagnostics.h"
#include "filetool/export_command.h"
#include "filetool/field_rules.h"
#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"
#include "records/card_rules.h"
#include "testing/scratch_files.h"

namespace filetool {
namespace {

using testing::Decoded;
using ::testing::ElementsAre;
using testing::Encoded;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

// Drives the import from text to stored bytes and checks both the file and what was said on
// standard error. Most tests go through Import, which runs ImportCards in process on a file in a
// fresh scratch directory, and then compare raw bytes or decoded records. Expected failures are
// caught by ErrorOf, followed by a check that the file did not change. Two tests need a child
// process: one to run the real binary under a file size limit, the other to let an import wait for
// a lock the test holds. The date below is the day of import given to the in-process imports.
constexpr const char* kToday = "12-24-2026";

// Imports the text and gives what was said on standard error.
std::string Import(const std::string& path, CardFormat format, const std::string& text,
                   std::optional<std::string_view> relation = std::nullopt) {
  // A ToolError passes straight through, and the warnings gathered before it are lost with the
  // stream. The quiet option keeps its default of false, so reports of unstored fields are part of
  // the returned text.
  std::istringstream in(text);
  std::ostringstream err;
  ImportCards({format, relation, path, kToday}, in, err);
  return err.str();
}

using testing::Vcards;

// Records that use every corner of what the add and edit commands store: every shape of the
// telephone fields (edit keeps a short area code as typed), blank and full-width fields, every
// character the text editor takes, both relationships and different days.
std::vector<records::AddressRecord> StorableRecords() {
  std::vector<records::AddressRecord> all;
  int n = 0;
  // Five area codes, three prefixes and three line numbers give 45 records. The blanks inside the
  // literals matter: "21 " and "0  " are short codes at full field width, and the round trip must
  // bring them back unchanged.
  for (const std::string_view area : {"217", "XXX", "21 ", "000", "0  "}) {
    for (const std::string_view prenum : {"555", "55 ", "   "}) {
      for (const std::string_view phone : {"0134", "12  ", "    "}) {
        ++n;
        // The counter varies the other fields along with the telephone: even numbers are friends,
        // and multiples of three get the 1999 date. Record 6 is thus a friend of 12-31-1999,
        // record 9 a business of the same day.
        records::AddressRecord record = Record("PHONE " + std::to_string(n), "SPRINGFIELD", "62701",
                                               n % 2 == 0 ? records::kFriend : records::kBusiness);
        record.area = area;
        record.prenum = prenum;
        record.phone = phone;
        record.date = n % 3 == 0 ? "12-31-1999" : "02-29-2024";
        all.push_back(record);
      }
    }
  }
  // The comment is 53 characters of text and 12 letters Z, 65 in all, the same length as in the
  // full record below. Characters with a meaning in vCard or CSV, such as the semicolon, comma and
  // colon, must survive quoting and escaping.
  records::AddressRecord punctuation = Record(";,.?()!@#$%&*-+=/: 0123456789 ABCD");
  punctuation.address = "1234567890123456789012345";
  punctuation.city = "SAULT STE. MAR";
  punctuation.comment = "SAYS: NO? NO - 50% OFF, A/B; C & D (E) #1 @ HOME! +=*" + std::string(12, 'Z');
  all.push_back(punctuation);
  // Each text field set here ends in a character other than a blank, at its full width: 35 for the
  // name, 25 for the address, 14 for the city, 65 for the comment. Losing even the last character
  // would show in the byte comparison.
  records::AddressRecord full = Record(std::string(35, 'N'), std::string(14, 'C'), "99999");
  full.address = "1 " + std::string(23, 'S');
  full.state = "ZZ";
  full.comment = "X  Y" + std::string(61, 'W');  // inner blanks kept
  all.push_back(full);
  records::AddressRecord nameless = Record("");  // a name of blanks is stored as typed
  nameless.zip = "021  ";
  all.push_back(nameless);
  // Starts from a default AddressRecord instead of the Record helper, so the name, address and
  // other fields not set here keep the type's own defaults.
  records::AddressRecord onlyComment;
  onlyComment.comment = "CALL BACK";
  onlyComment.area = "XXX";
  onlyComment.relation = records::kBusiness;
  onlyComment.date = "01-01-2000";
  all.push_back(onlyComment);
  return all;
}

// Exports the records, imports the result into a second file and compares the two. No relation is
// passed, so a card that lost its relationship on the way would be skipped and the count would be
// wrong.
TEST(Import, GivesBackEveryStorableRecordByteForByteInEveryFormat) {
  const std::vector<records::AddressRecord> original = StorableRecords();
  for (const CardFormat format : {CardFormat::kVcard, CardFormat::kVcard3, CardFormat::kCsv}) {
    SCOPED_TRACE(static_cast<int>(format));
    testing::TestDirectory directory;
    WriteBytes(directory.File("address.dat"), Encoded(original));
    std::ostringstream exported;
    std::ostringstream err;
    ExportRecords({format, std::nullopt, directory.File("address.dat")}, exported, err);
    EXPECT_EQ(err.str(), "");

    const std::string said = Import(directory.File("new.dat"), format, exported.str());
    // The whole text is compared, not a part of it: a single warning about a changed or unstored
    // value would add a line and fail the test, even if the bytes came out right.
    EXPECT_EQ(said, "maplecards-file: imported " + std::to_string(original.size()) +
                        " cards as records 1 to " + std::to_string(original.size()) + "\n")
        << "nothing needed a change";
    const std::string back = ReadBytes(directory.File("new.dat"));
    // Must hold before the loop, because the substr offsets below rely on a full set of records;
    // substr throws when it starts past the end.
    ASSERT_EQ(back.size(), original.size() * records::kRecordLength);
    for (std::size_t i = 0; i < original.size(); ++i) {
      EXPECT_EQ(back.substr(i * records::kRecordLength, records::kRecordLength),
                records::EncodeRecord(original[i]))
          << "record " << i + 1;
    }
  }
}

TEST(Import, ReportsEveryByteAbove127ThatNoEditorCouldHaveStored) {
  // No byte above 127 passes the text editor, so a file holding one was not written by the
  // program; import must say what it made of each.
  std::vector<records::AddressRecord> all;
  // The counter is an int because a char cannot reach 256, the value that ends the loop. The first
  // check confirms the premise for each byte: the editor's own rule refuses it.
  for (int b = 128; b < 256; ++b) {
    ASSERT_FALSE(records::IsTextCharacter(static_cast<char>(b)));
    records::AddressRecord record = Record("HIGH");
    record.comment = std::string("A") + static_cast<char>(b);
    all.push_back(record);
  }
  testing::TestDirectory directory;
  WriteBytes(directory.File("address.dat"), Encoded(all));
  std::ostringstream exported;
  std::ostringstream err;
  ExportRecords({CardFormat::kVcard, std::nullopt, directory.File("address.dat")}, exported, err);
  std::istringstream said(Import(directory.File("new.dat"), CardFormat::kVcard, exported.str()));
  int reported = 0;
  // Adds one for each line that reports on the Comment field, so the closing "imported" line does
  // not count. Bytes 128 to 255 make 128 records, and each must have its own report.
  for (std::string line; std::getline(said, line);) reported += line.find(": Comment: ") != std::string::npos;
  EXPECT_EQ(reported, 128);
}

TEST(Import, TakesTheDayOfImportForACardWithoutOne) {
  testing::TestDirectory directory;
  // The card holds nothing but a name. The relation has to be given, since without it the card
  // would be skipped and there would be no file to decode.
  Import(directory.File("new.dat"), CardFormat::kVcard, "BEGIN:VCARD\r\nFN:ANN\r\nEND:VCARD\r\n",
         records::kFriend);
  EXPECT_EQ(Decoded(ReadBytes(directory.File("new.dat"))).at(0).date.view(), kToday);
}

TEST(Import, StoresTheCardsOfAPhoneExport) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  // Business is passed as the fallback although the first card is expected as a friend: a
  // relationship named by the card wins over the option, and only the second card takes the
  // fallback.
  const std::string err =
      Import(path, CardFormat::kVcard, testing::Fixture("iphone_3_0.vcf"), records::kBusiness);
  EXPECT_THAT(
      err,
      HasSubstr("line 1: Street: \"ö\" became \"O\", \"ß\" became \"SS\", a line break became a blank\n"));
  EXPECT_THAT(err, HasSubstr("imported 2 cards as records 1 to 2\n"));
  const std::vector<records::AddressRecord> stored = Decoded(ReadBytes(path));
  ASSERT_EQ(stored.size(), 2u);
  // The first record is compared as a whole, so a field that picked up stray text fails the test
  // too, not just those that are set here.
  records::AddressRecord expected;
  expected.payee = "JURGEN MULLER";
  expected.address = "12 KONIGSTRASSE APT 3";
  expected.city = "NEW YORK";
  expected.state = "NY";
  expected.zip = "10001";
  expected.area = "212";
  expected.prenum = "555";
  expected.phone = "0147";
  expected.relation = records::kFriend;
  expected.comment = "MET AT THE FAIR, 2019. LIKES COFFEE-BEANS.";
  expected.date = kToday;
  EXPECT_EQ(stored[0], expected);
  EXPECT_EQ(stored[1].relation.view(), records::kBusiness) << "the card without one gets --relation";
  EXPECT_EQ(stored[1].area.view(), "XXX");
}

TEST(Import, StoresTheCardsOfOutlookAndGoogleExports) {
  testing::TestDirectory directory;
  const std::string outlook = directory.File("outlook.dat");
  const std::string err = Import(outlook, CardFormat::kCsv, testing::Fixture("outlook_windows1252.csv"));
  EXPECT_THAT(err, HasSubstr("line 2: not UTF-8: read as Windows-1252"));
  EXPECT_THAT(err, HasSubstr("line 2: not stored, the record has no field for it: country \"United States\", "
                             "\"Mobile Phone\"\n"));
  EXPECT_THAT(err,
              HasSubstr("line 4: Telephone: \"+49 89 1234567\" is not a North American number; kept in the "
                        "comment"));
  std::vector<records::AddressRecord> stored = Decoded(ReadBytes(outlook));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].payee.view().substr(0, 15), "FRANCOIS DUPRE ");
  EXPECT_EQ(stored[0].comment.view().substr(0, 31), "MET AT THE CAFE - CALL AFTER 6 ");
  EXPECT_EQ(stored[0].relation.view(), records::kFriend);
  EXPECT_EQ(stored[0].date.view(), kToday);
  EXPECT_EQ(stored[1].payee.view().substr(0, 13), "SARKA ZAKOVA ");
  EXPECT_EQ(stored[1].address.view().substr(0, 12), "1 HARBOR ST ");
  EXPECT_EQ(stored[1].relation.view(), records::kBusiness);
  EXPECT_EQ(stored[2].comment.view().substr(0, 15), "+49 89 1234567 ");
  EXPECT_EQ(stored[2].prenum.view(), "   ");

  const std::string google = directory.File("google.dat");
  Import(google, CardFormat::kCsv, testing::Fixture("google_contacts.csv"));
  stored = Decoded(ReadBytes(google));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].payee.view().substr(0, 14), "JURGEN MULLER ");
  EXPECT_EQ(stored[0].relation.view(), records::kFriend);
  EXPECT_EQ(stored[1].payee.view().substr(0, 13), "ACME TRADING ")
      << "the name has no letter the field holds";
  EXPECT_EQ(stored[1].relation.view(), records::kBusiness);
  EXPECT_EQ(stored[1].area.view(), "415");
}

TEST(Import, AppendsAfterTheRecordsAlreadyThere) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string before = Encoded({Record("FIRST"), Record("SECOND")});
  WriteBytes(path, before);
  EXPECT_THAT(Import(path, CardFormat::kVcard, Vcards({Record("THIRD")})),
              HasSubstr("imported 1 card as record 3\n"));
  const std::string after = ReadBytes(path);
  // The old bytes must be an exact prefix of the new file. Together with the size of three
  // records, this shows that the import added one record and rewrote none.
  EXPECT_EQ(after.substr(0, before.size()), before);
  EXPECT_EQ(after.size(), 3 * records::kRecordLength);
}

TEST(Import, MakesAPartialTrailingRecordWholeFirstAsTheAddDoes) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string before = records::EncodeRecord(Record("WHOLE")) + "PARTIAL";
  WriteBytes(path, before);
  EXPECT_THAT(Import(path, CardFormat::kVcard, Vcards({Record("NEW")})),
              HasSubstr("ended in a partial record of 7 bytes; it is now record 2, padded with blanks"));
  const std::vector<records::AddressRecord> after = Decoded(ReadBytes(path));
  ASSERT_EQ(after.size(), 3u);
  // The seven bytes are filled up to a full record before the new one follows. Without that, the
  // new record would start inside the second slot and every later read by record number would be
  // out of step.
  EXPECT_EQ(records::EncodeRecord(after[1]), "PARTIAL" + std::string(records::kRecordLength - 7, ' '));
  EXPECT_EQ(after[2].payee.view().substr(0, 3), "NEW");
}

TEST(Import, ChangesNothingWhenTheInputIsBroken) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  EXPECT_EQ(testing::ErrorOf([&] {
              Import(path, CardFormat::kVcard, Vcards({Record("FINE")}) + "BEGIN:VCARD\r\nFN:CUT SHORT\r\n");
            }),
            "standard input: line 13: the card has no END:VCARD; \"" + path + "\" is unchanged");
  EXPECT_FALSE(std::filesystem::exists(path)) << "not even created";
}

// Standard input that fails after a whole card, as a file buffer does on a read error.
class FailingInput : public std::stringbuf {
 public:
  explicit FailingInput(const std::string& text) : std::stringbuf(text) {}

 protected:
  // The base class returns eof once the text is used up, and that is turned into an exception. The
  // EIO code matters: ImportCards prints the code's message, not the text given to the failure.
  int_type underflow() override {
    const int_type c = std::stringbuf::underflow();
    if (c == traits_type::eof()) {
      throw std::ios_base::failure("error reading the file", std::error_code(EIO, std::system_category()));
    }
    return c;
  }
};

TEST(Import, ChangesNothingWhenStandardInputCannotBeRead) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string old = Encoded({Record("OLD")});
  WriteBytes(path, old);
  for (const CardFormat format : {CardFormat::kVcard, CardFormat::kCsv}) {
    FailingInput buffer(format == CardFormat::kVcard ? Vcards({Record("READ")})
                                                     : CsvHeader() + CsvRowOf(Record("READ")));
    std::istream in(&buffer);
    std::ostringstream err;
    EXPECT_EQ(testing::ErrorOf([&] {
                ImportCards({format, std::nullopt, path, kToday}, in, err);
              }),
              "standard input: Input/output error; \"" + path + "\" is unchanged");
    EXPECT_EQ(ReadBytes(path), old);
  }
}

// Thunderbird's CSV and an Android phone's vCards name no category: such cards are friends, as a
// sync stores them, and the report says once for the file how many were.
TEST(Import, StoresCardsThatNameNoRelationshipAsFriendsAndSaysSoOnce) {
  testing::TestDirectory directory;
  const std::string csv = "Name,Categories\r\nAnn,\r\nBob,Business\r\nCarol,Family\r\n";
  const std::string path = directory.File("address.dat");
  const std::string said = Import(path, CardFormat::kCsv, csv);
  EXPECT_THAT(said,
              HasSubstr("\nmaplecards-file: 2 cards named no relationship: stored as friend; --relation "
                        "chooses\nmaplecards-file: imported 3 cards as records 1 to 3\n"));
  std::vector<records::AddressRecord> stored = Decoded(ReadBytes(path));
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].relation.view(), records::kFriend);
  EXPECT_EQ(stored[1].relation.view(), records::kBusiness);
  EXPECT_EQ(stored[2].relation.view(), records::kFriend);

  const std::string chosen = directory.File("chosen.dat");
  EXPECT_THAT(Import(chosen, CardFormat::kCsv, csv, records::kBusiness),
              Not(HasSubstr("named no relationship")));
  stored = Decoded(ReadBytes(chosen));
  EXPECT_EQ(stored[0].relation.view(), records::kBusiness);
  EXPECT_EQ(stored[2].relation.view(), records::kBusiness);
  EXPECT_EQ(Import(directory.File("one.dat"), CardFormat::kCsv, "Name\r\nAnn\r\n"),
            "maplecards-file: 1 card named no relationship: stored as friend; --relation chooses\n"
            "maplecards-file: imported 1 card as record 1\n");
}

// An import that took nothing from input that held cards failed; one of no cards did not.
TEST(Import, SaysWhetherItTookACardFromInputThatHeldSome) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "");
  const auto imported = [&](const std::string& text, std::ostringstream& err) {
    std::istringstream in(text);
    return ImportCards({CardFormat::kVcard, std::nullopt, path, kToday}, in, err);
  };
  std::ostringstream err;
  EXPECT_FALSE(imported("BEGIN:VCARD\r\nFN:山田太郎\r\nEND:VCARD\r\n", err));
  EXPECT_THAT(err.str(),
              HasSubstr("maplecards-file: no cards imported; 1 skipped; \"" + path + "\" is unchanged\n"));
  EXPECT_TRUE(imported("", err));
  EXPECT_EQ(ReadBytes(path), "");
}

// A phone's contact that is only an e-mail address, or nothing at all: never a blank record,
// which would read as deleted.
TEST(Import, NamesACardWithNothingElseToShowByItsEmailOrSkipsIt) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string said = Import(path, CardFormat::kVcard,
                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL;TYPE=INTERNET:ann@example.org\r\n"
                                  "EMAIL:ann@work.example.org\r\nEND:VCARD\r\n"
                                  "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\r\nNOTE:\r\nEND:VCARD\r\n",
                                  records::kFriend);
  EXPECT_THAT(said, HasSubstr("line 1: Name: none given; the e-mail address \"ann@example.org\" stored"));
  EXPECT_THAT(said, HasSubstr("line 1: not stored, the record has no field for it: 1 more EMAIL\n"));
  EXPECT_THAT(said, HasSubstr("line 6: skipped: the card has no name, organisation, e-mail address or "
                              "telephone number"));
  EXPECT_THAT(said, HasSubstr("imported 1 card as record 1; 1 skipped\n"));
  const std::vector<records::AddressRecord> stored = Decoded(ReadBytes(path));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].payee.view().substr(0, 16), "ANN@EXAMPLE.ORG ");
}

TEST(Import, NeverGoesPastTheRecordLimit) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string full = Encoded(std::vector<records::AddressRecord>(32760, Record("OLD")));
  WriteBytes(path, full);
  const std::string eight = Vcards(std::vector<records::AddressRecord>(8, Record("NEW")));
  // 32760 and 8 make 32768, one more than the limit. The import is refused as a whole instead of
  // storing the seven that would fit; seven cards alone then fill the file to exactly 32767.
  EXPECT_THAT(testing::ErrorOf([&] { Import(path, CardFormat::kVcard, eight); }),
              HasSubstr("holds 32760 records and has room for 7 more, not 8"));
  EXPECT_EQ(ReadBytes(path), full);
  Import(path, CardFormat::kVcard, Vcards(std::vector<records::AddressRecord>(7, Record("NEW"))));
  EXPECT_EQ(ReadBytes(path).size(), 32767 * records::kRecordLength);
}

// Runs the real binary with a file size limit and the signal at its default, which would kill a
// tool that did not ignore it in the middle of the write.
int RunUnderSizeLimit(const std::vector<std::string>& args, const std::string& input, rlim_t limit,
                      std::string& err) {
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 2);
    // The child has to drop its copy of the writing end, or its standard input would never reach
    // an end and the import would wait for more cards.
    close(toChild[1]);
    close(fromChild[0]);
    // An ignored signal stays ignored across execv, so one inherited from the test's parent would
    // hide whether the tool ignores it by itself. The size limit set next is inherited the same
    // way.
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    std::vector<char*> argv{const_cast<char*>(FILETOOL_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(FILETOOL_BINARY, argv.data());
    // Reached only if execv fails. The code 127 differs from the 1 the test expects of the tool,
    // and _exit skips the exit handlers and buffers copied from the test process.
    _exit(127);
  }
  // The parent lets go of the child's ends. While it held the writing end of the error pipe,
  // reading that pipe to its end would never finish.
  close(toChild[0]);
  close(fromChild[1]);
  if (write(toChild[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
  // Closing the pipe is what tells the child that the cards are complete, so it must come before
  // the wait for the child's messages.
  close(toChild[1]);
  err += test_support::ReadToEnd(fromChild[0]);
  close(fromChild[0]);
  return test_support::ExitCodeOf(child);
}

TEST(Import, KeepsTheFileByteForByteWhenTheWriteFailsMidway) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string before = Encoded({Record("ONE"), Record("TWO")}) + "PART";
  WriteBytes(path, before);
  const std::string cards = Vcards(std::vector<records::AddressRecord>(5, Record("NEW")));
  // Room for the padding and two records and a half: the third record is cut off by the limit.
  const rlim_t limit = 3 * records::kRecordLength + 2 * records::kRecordLength + 80;
  std::string err;
  // An exit code of 1 means that the tool met the failure and reported it itself; death by the
  // signal would not give that.
  EXPECT_EQ(RunUnderSizeLimit({"import", "--format", "vcard", path}, cards, limit, err), 1) << err;
  EXPECT_THAT(err, HasSubstr(path + ": File too large; it was left as it was"));
  EXPECT_EQ(ReadBytes(path), before);
  // The unfinished new copy must be gone as well. The comparison above includes the four bytes of
  // "PART", so not even the padding of the partial record reached the old file.
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat"));
}

TEST(Import, WaitsForTheProgramsAddAndAppendsAfterIt) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, records::EncodeRecord(Record("OLD")));
  // Stands in for the program's add, which holds the lock from counting the records to writing one.
  const int add = open(path.c_str(), O_RDWR);
  ASSERT_EQ(flock(add, LOCK_EX), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(add);  // the copy of the add's descriptor would hold its lock in the child too
    alarm(30);   // a lock never given up ends the child rather than the test run
    try {
      Import(path, CardFormat::kVcard, Vcards({Record("IMPORTED")}));
    } catch (...) {
      // The child leaves by _exit on both paths, because returning would let it carry on with the
      // remaining tests as a second test run.
      _exit(1);
    }
    _exit(0);
  }
  // Gives the child time to reach the lock and wait there. A slower child does not break the test:
  // it finds the added record already in place and ends with the same file.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string added = records::EncodeRecord(Record("ADDED"));
  ASSERT_EQ(pwrite(add, added.data(), added.size(), records::kRecordLength),
            static_cast<ssize_t>(added.size()));
  // Closing the descriptor gives up the lock, so it comes after the write. The import may go on
  // only once the second slot is filled.
  close(add);
  ASSERT_EQ(test_support::ExitCodeOf(child), 0);
  const std::vector<records::AddressRecord> after = Decoded(ReadBytes(path));
  ASSERT_EQ(after.size(), 3u);
  // This order shows that the import read the file after it got the lock. Contents read any
  // earlier would lack ADDED, and the rewritten file would have lost it.
  EXPECT_EQ(after[1].payee.view().substr(0, 5), "ADDED");
  EXPECT_EQ(after[2].payee.view().substr(0, 8), "IMPORTED");
}

}  // namespace
}  // namespace filetool
