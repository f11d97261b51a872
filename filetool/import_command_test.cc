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
#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

using testing::Decoded;
using ::testing::ElementsAre;
using testing::Encoded;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

constexpr const char* kToday = "12-24-2026";

// Imports the text and gives what was said on standard error.
std::string Import(const std::string& path, CardFormat format, const std::string& text,
                   std::optional<std::string_view> relation = std::nullopt) {
  std::istringstream in(text);
  std::ostringstream err;
  ImportCards({format, relation, path, kToday}, in, err);
  return err.str();
}

std::string Vcards(const std::vector<records::AddressRecord>& all) {
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i) text += VcardOf(all[i], static_cast<std::int64_t>(i + 1));
  return text;
}

// Records that use every corner of what the add command stores.
std::vector<records::AddressRecord> AwkwardRecords() {
  records::AddressRecord punctuation = Record(";,.?()!@#$%&*-+=/: 0123456789 ABCD");
  punctuation.address = "1234567890123456789012345";
  punctuation.city = "SAULT STE. MAR";
  punctuation.comment = "SAYS: NO? NO - 50% OFF, A/B; C & D (E) #1 @ HOME! +=*" + std::string(12, 'Z');
  records::AddressRecord local = Record("LOCAL ONLY", "BOSTON", "021  ", records::kBusiness);
  local.area = "XXX";
  local.prenum = "55 ";
  local.phone = "12  ";
  records::AddressRecord empty;
  empty.payee = "NOBODY";
  empty.area = "XXX";
  empty.relation = records::kBusiness;
  return {Record("JOHN SMITH"), punctuation, local, empty};
}

TEST(Import, RoundTripsWithExportInBothFormats) {
  for (const CardFormat format : {CardFormat::kVcard, CardFormat::kCsv}) {
    SCOPED_TRACE(format == CardFormat::kVcard ? "vcard" : "csv");
    testing::TestDirectory directory;
    const std::vector<records::AddressRecord> original = AwkwardRecords();
    WriteBytes(directory.File("address.dat"), Encoded(original));
    std::ostringstream exported;
    std::ostringstream err;
    ExportRecords({format, std::nullopt, directory.File("address.dat")}, exported, err);
    EXPECT_EQ(err.str(), "");

    EXPECT_EQ(Import(directory.File("new.dat"), format, exported.str()),
              "maplecards-file: imported 4 cards as records 1 to 4\n")
        << "nothing needed a change";
    std::vector<records::AddressRecord> expected = original;
    for (records::AddressRecord& record : expected) record.date = kToday;
    EXPECT_EQ(Decoded(ReadBytes(directory.File("new.dat"))), expected);
  }
}

TEST(Import, StoresTheCardsOfAPhoneExport) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string err =
      Import(path, CardFormat::kVcard, testing::Fixture("iphone_3_0.vcf"), records::kBusiness);
  EXPECT_THAT(
      err,
      HasSubstr("line 1: Street: \"ö\" became \"O\", \"ß\" became \"SS\", a line break became a blank\n"));
  EXPECT_THAT(err, HasSubstr("imported 2 cards as records 1 to 2\n"));
  const std::vector<records::AddressRecord> stored = Decoded(ReadBytes(path));
  ASSERT_EQ(stored.size(), 2u);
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

TEST(Import, AppendsAfterTheRecordsAlreadyThere) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string before = Encoded({Record("FIRST"), Record("SECOND")});
  WriteBytes(path, before);
  EXPECT_THAT(Import(path, CardFormat::kVcard, Vcards({Record("THIRD")})),
              HasSubstr("imported 1 card as record 3\n"));
  const std::string after = ReadBytes(path);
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
  EXPECT_EQ(records::EncodeRecord(after[1]), "PARTIAL" + std::string(records::kRecordLength - 7, ' '));
  EXPECT_EQ(after[2].payee.view().substr(0, 3), "NEW");
}

TEST(Import, ChangesNothingWhenTheInputIsBroken) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  EXPECT_EQ(testing::ErrorOf([&] {
              Import(path, CardFormat::kVcard, Vcards({Record("FINE")}) + "BEGIN:VCARD\r\nFN:CUT SHORT\r\n");
            }),
            "standard input: line 11: the card has no END:VCARD; " + path + " is unchanged");
  EXPECT_FALSE(std::filesystem::exists(path)) << "not even created";
}

TEST(Import, SkipsCardsWithoutRelationshipAndWritesNothingWhenNoneIsLeft) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "");
  EXPECT_EQ(Import(path, CardFormat::kCsv, "Name\r\nAnn\r\n"),
            "maplecards-file: line 2: skipped: the card names no relationship (--relation friend|business "
            "stores it)\n"
            "maplecards-file: no cards imported; 1 skipped; " +
                path + " is unchanged\n");
  EXPECT_EQ(ReadBytes(path), "");
}

TEST(Import, NeverGoesPastTheRecordLimit) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string full = Encoded(std::vector<records::AddressRecord>(32760, Record("OLD")));
  WriteBytes(path, full);
  const std::string eight = Vcards(std::vector<records::AddressRecord>(8, Record("NEW")));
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
    close(toChild[1]);
    close(fromChild[0]);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit size{limit, limit};
    setrlimit(RLIMIT_FSIZE, &size);
    std::vector<char*> argv{const_cast<char*>(FILETOOL_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(FILETOOL_BINARY, argv.data());
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  if (write(toChild[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) return -1;
  close(toChild[1]);
  char buffer[4096];
  for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;)
    err.append(buffer, static_cast<std::size_t>(n));
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
  EXPECT_EQ(RunUnderSizeLimit({"import", "--format", "vcard", path}, cards, limit, err), 1) << err;
  EXPECT_THAT(err, HasSubstr(path + ": File too large; it was left as it was"));
  EXPECT_EQ(ReadBytes(path), before);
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
      _exit(1);
    }
    _exit(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string added = records::EncodeRecord(Record("ADDED"));
  ASSERT_EQ(pwrite(add, added.data(), added.size(), records::kRecordLength),
            static_cast<ssize_t>(added.size()));
  close(add);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<records::AddressRecord> after = Decoded(ReadBytes(path));
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[1].payee.view().substr(0, 5), "ADDED");
  EXPECT_EQ(after[2].payee.view().substr(0, 8), "IMPORTED");
}

}  // namespace
}  // namespace filetool
