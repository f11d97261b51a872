// Tests of compact: blank records removed, sorting, the backup, and a failed write.
#include "filetool/compact_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "filetool/diagnostics.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using testing::Decoded;
using ::testing::ElementsAre;
using testing::Encoded;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

// Compacts small address files and compares what is left: the records, the backup, the names in
// the directory and the warnings. Compact returns the text CompactFile wrote to its error stream
// and lets its exceptions through; Names reads the file again and lists the payees in file order.
// Each test works in a directory of its own, so an exact list of its names also proves that no
// temporary file stays behind.
std::string Compact(const std::string& path, SortKey sort = SortKey::kNone) {
  std::ostringstream err;
  CompactFile(path, sort, err);
  return err.str();
}

std::vector<std::string> Names(const std::string& path) { return testing::Payees(ReadBytes(path)); }

TEST(Compact, RemovesBlankRecordsAndKeepsTheOldFile) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string before = Encoded(
      {testing::BlankRecord(), Record("ONE"), testing::BlankRecord(), Record("TWO"), testing::BlankRecord()});
  WriteBytes(path, before);
  chmod(path.c_str(), 0640);
  EXPECT_EQ(Compact(path),
            "maplecards-file: record numbers will change: 2 records kept, 3 blank records removed\n"
            "maplecards-file: the old file is kept as \"" +
                path + ".bak\"\n");
  EXPECT_THAT(Names(path), ElementsAre("ONE", "TWO"));
  EXPECT_EQ(ReadBytes(path + ".bak"), before);
  struct stat status {};
  stat(path.c_str(), &status);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat", "address.dat.bak"));
}

TEST(Compact, CompactsTheFileASymlinkNamesAndKeepsItsOwnerAndMode) {
  testing::TestDirectory directory;
  std::filesystem::create_directory(directory.path() / "books");
  const std::string real = directory.File("books/mine.dat");
  const std::string before = Encoded({testing::BlankRecord(), Record("ONE")});
  WriteBytes(real, before);
  chmod(real.c_str(), 0600);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0) << "root compacts another user's file";
  }
  const std::string link = directory.File("address.dat");
  ASSERT_EQ(symlink("books/mine.dat", link.c_str()), 0);

  EXPECT_THAT(Compact(link), HasSubstr("the old file is kept as \"" + real + ".bak\"\n"));
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat", "books"));
  EXPECT_EQ(std::filesystem::read_symlink(link), "books/mine.dat") << "still the same symlink";
  EXPECT_THAT(Names(real), ElementsAre("ONE"));
  EXPECT_EQ(ReadBytes(real + ".bak"), before);
  for (const std::string& path : {real, real + ".bak"}) {
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(status.st_uid, root ? 65534u : geteuid()) << path;
    EXPECT_EQ(status.st_gid, root ? 65534u : getegid()) << path;
  }
}

TEST(Compact, SortsByNameCityOrZipKeepingTheOrderOfTies) {
  const std::vector<records::AddressRecord> records = {
      Record("DORA", "BOSTON", "02110"), Record("ANN", "CHICAGO", "60601"), Record("CARL", "BOSTON", "60601"),
      Record("BEN", "AUSTIN", "02110"), Record("ANN", "AUSTIN", "73301")};
  // The name decides within equal keys. By ZIP, 02110 gives BEN before DORA although DORA comes
  // first in the file, then 60601 gives ANN and CARL, and 73301 the other ANN.
  struct {
    SortKey sort;
    std::vector<std::string> names;
  } const kCases[] = {
      {SortKey::kName, {"ANN", "ANN", "BEN", "CARL", "DORA"}},
      {SortKey::kCity, {"ANN", "BEN", "CARL", "DORA", "ANN"}},
      {SortKey::kZip, {"BEN", "DORA", "ANN", "CARL", "ANN"}},
  };
  for (const auto& c : kCases) {
    testing::TestDirectory directory;
    const std::string path = directory.File("address.dat");
    WriteBytes(path, Encoded(records));
    // No record is dropped here, but the new order alone is reason enough to rewrite the file.
    EXPECT_THAT(Compact(path, c.sort), HasSubstr("0 blank records removed, sorted\n"));
    EXPECT_EQ(Names(path), c.names);
  }
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  // The names are all equal, so the cities X, Y and Z are what makes a changed order visible.
  std::vector<records::AddressRecord> sameName = {Record("ANN", "X"), Record("ANN", "Y"), Record("ANN", "Z")};
  WriteBytes(path, Encoded(sameName));
  Compact(path, SortKey::kName);
  EXPECT_EQ(Decoded(ReadBytes(path)), sameName) << "records that compare equal keep their order";
}

TEST(Compact, LeavesACompactFileAlone) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, Encoded({Record("ANN"), Record("BEN")}));
  EXPECT_EQ(Compact(path, SortKey::kName),
            "maplecards-file: \"" + path + "\" is already compact; it was left as it was\n");
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat"));
}

TEST(Compact, KeepsAPartialTrailingRecordPaddedWithBlanks) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  // The 7 bytes follow two whole records. The warning counts the records of the old file, before
  // the blank one is dropped.
  WriteBytes(path, Encoded({testing::BlankRecord(), Record("ONE")}) + "PARTIAL");
  EXPECT_THAT(Compact(path),
              HasSubstr("ends in a partial record of 7 bytes after record 2; the program counts 2 "
                        "records; the partial record is kept, padded with blanks\n"));
  EXPECT_EQ(ReadBytes(path),
            Encoded({Record("ONE")}) + "PARTIAL" + std::string(records::kRecordLength - 7, ' '));
}

TEST(Compact, FailsForAMissingFile) {
  testing::TestDirectory directory;
  // The error comes before anything is created: no empty address file and no backup.
  EXPECT_THROW(Compact(directory.File("address.dat")), ToolError);
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre());
}

TEST(Compact, ChangesNothingWhenTheBackupCannotBeWritten) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  const std::string before = Encoded({testing::BlankRecord(), Record("ONE"), Record("TWO")});
  WriteBytes(path, before);
  // The size limit is set in a child process, since it would otherwise hold for the tests that
  // follow.
  const pid_t child = fork();
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which ends a process by default; when it is ignored,
    // the write fails with "File too large" instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ten bytes less than the old file: the backup, a copy of all three records, cannot fit, while
    // the two records kept would. So it is the backup that fails.
    const rlimit size{before.size() - 10, before.size() - 10};
    setrlimit(RLIMIT_FSIZE, &size);
    try {
      Compact(path);
    } catch (const ToolError& error) {
      // The child leaves by _exit, so that it does not run the test program's cleanup a second
      // time. Status 0 is the expected error, 2 another ToolError and 1 no error at all.
      _exit(std::string(error.what()).find("File too large") != std::string::npos ? 0 : 2);
    }
    _exit(1);
  }
  EXPECT_EQ(test_support::ExitCodeOf(child), 0);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat")) << "no new file is left behind";
}

}  // namespace
}  // namespace filetool
