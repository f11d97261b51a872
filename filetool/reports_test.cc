// Tests of the real binary's standard streams: started with them closed, no message lands in the
// address file; a report that cannot be written is a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "filetool/field_rules.h"
#include "filetool/test_support.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

using testing::Encoded;
using testing::ReadBytes;
using testing::Record;
using testing::WriteBytes;

// The exit status of the binary run by the shell with these arguments and redirections.
int RunTool(const std::string& argsAndRedirections) {
  const int status = std::system((std::string(FILETOOL_BINARY) + " " + argsAndRedirections).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Names(const std::string& path) { return testing::Payees(ReadBytes(path)); }

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(path_, old_);
    WriteBytes(cards_, VcardOf(Record("NEW"), 1, "uid", VcardVersion::k4));
  }

  testing::TestDirectory directory_;
  const std::string path_ = directory_.File("address.dat");
  const std::string cards_ = directory_.File("one.vcf");
  const std::string old_ = Encoded({Record("ANN"), testing::BlankRecord(), Record("BEN")});
};

TEST_F(Reports, NoMessageLandsInTheFileWhenTheToolStartsWithoutItsStreams) {
  struct {
    std::string redirections;
    std::vector<std::string> names;
  } const kImports[] = {
      {"< " + cards_ + " 2>&-", {"ANN", "", "BEN", "NEW"}},
      {"< " + cards_ + " >&- 2>&-", {"ANN", "", "BEN", "NEW"}},
      {"<&- 2>&-", {"ANN", "", "BEN"}},
  };
  for (const auto& c : kImports) {
    SCOPED_TRACE(c.redirections);
    WriteBytes(path_, old_);
    RunTool("import --format vcard " + path_ + " " + c.redirections);
    EXPECT_EQ(Names(path_), c.names);
    EXPECT_EQ(ReadBytes(path_).size() % records::kRecordLength, 0u);
  }
  WriteBytes(path_, old_);
  EXPECT_EQ(RunTool("check " + path_ + " >&- 2>&-"), 0);
  // A compact that fails after its warning, on a backup it cannot write, keeps the file as it was.
  std::filesystem::create_directory(path_ + ".bak");
  EXPECT_EQ(RunTool("compact " + path_ + " 2>&-"), 1);
  EXPECT_EQ(ReadBytes(path_), old_);
}

TEST_F(Reports, AReportThatCannotBeWrittenIsAFailure) {
  EXPECT_EQ(RunTool("check " + path_ + " > /dev/full 2>/dev/null"), 1);
  EXPECT_EQ(RunTool("export --format csv " + path_ + " > /dev/full 2>/dev/null"), 1);
  EXPECT_EQ(RunTool("--help > /dev/full 2>/dev/null"), 1);
  EXPECT_EQ(RunTool("check " + path_ + " > /dev/null"), 0) << "the same report written is a success";
  EXPECT_EQ(ReadBytes(path_), old_);

  // The warning that record numbers change must reach the user before they do.
  EXPECT_EQ(RunTool("compact " + path_ + " 2> /dev/full"), 1);
  EXPECT_EQ(ReadBytes(path_), old_);
  // A card imported stays imported, but the caller learns that the report of it was lost.
  EXPECT_EQ(RunTool("import --format vcard " + path_ + " < " + cards_ + " 2> /dev/full"), 1);
  EXPECT_THAT(Names(path_), ::testing::ElementsAre("ANN", "", "BEN", "NEW"));
}

TEST_F(Reports, StandardInputThatCannotBeReadIsAFailureAndChangesNothing) {
  // Reading a directory fails at once, as a failing disk would midway.
  for (const char* format : {"vcard", "csv"}) {
    EXPECT_EQ(RunTool(std::string("import --format ") + format + " " + path_ + " < " +
                      directory_.path().string() + " 2>/dev/null"),
              1);
    EXPECT_EQ(ReadBytes(path_), old_);
  }
}

// A copy put in place under the file's name leaves its other names (hard links) on the old file:
// every copy-and-rename writer says so, once, and goes on.
TEST_F(Reports, EveryWriterSaysOnceThatAHardLinkKeepsTheOldFile) {
  const std::string linked = directory_.File("linked.dat");
  const std::string messages = directory_.File("messages");
  const std::string cardsDir = directory_.File("cards");
  std::filesystem::create_directory(cardsDir);
  // The card in the folder is new to the first sync, which appends it.
  WriteBytes(cardsDir + "/new.vcf", ReadBytes(cards_));
  for (const std::string& command : {"import --format vcard " + path_ + " < " + cards_, "compact " + path_,
                                     "sync " + cardsDir + " " + path_}) {
    SCOPED_TRACE(command);
    WriteBytes(path_, old_);
    std::filesystem::remove(linked);
    ASSERT_EQ(link(path_.c_str(), linked.c_str()), 0);
    EXPECT_EQ(RunTool(command + " 2> " + messages), 0) << ReadBytes(messages);
    EXPECT_NE(ReadBytes(path_), old_);
    EXPECT_EQ(ReadBytes(linked), old_);
    const std::string said = ReadBytes(messages);
    const std::string warning = "maplecards-file: \"" + path_ +
                                "\" has another name (a hard link), which keeps the old file; only this name "
                                "holds the change\n";
    const std::size_t at = said.find(warning);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(warning, at + 1), std::string::npos) << "said once: " << said;
  }
}

}  // namespace
}  // namespace filetool
