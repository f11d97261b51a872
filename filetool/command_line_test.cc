// Tests of the command line: options, usage errors and exit status, in process and as a binary.
#include "filetool/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "filetool/test_support.h"

namespace filetool {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Tests the command line at three depths: the parser alone, the whole tool in process over string
// streams, and the binary through a shell. In process, RunTool hands a text to RunFileTool as its
// input and returns the exit status with the two output texts, so that a test can tell which
// stream a message went to. Tests that need an address file write its bytes into a temporary
// directory of their own and pass the path as the FILE argument, so they share no state.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunFileTool(args, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(ParseCommandLine, ReadsEveryCommandAndOption) {
  Invocation invocation = ParseCommandLine({"export", "--format=csv", "--relation", "Business", "cards.dat"});
  EXPECT_EQ(invocation.command, Command::kExport);
  EXPECT_EQ(invocation.format, CardFormat::kCsv);
  EXPECT_EQ(invocation.relation, records::kBusiness);
  EXPECT_EQ(invocation.path, "cards.dat");

  invocation = ParseCommandLine({"import", "--relation=friend", "--format", "vcard"});
  EXPECT_EQ(invocation.command, Command::kImport);
  EXPECT_EQ(invocation.format, CardFormat::kVcard);
  EXPECT_EQ(invocation.relation, records::kFriend);
  EXPECT_EQ(invocation.path, "address.dat");

  invocation = ParseCommandLine({"compact", "--sort", "zip", "--", "--odd-name"});
  EXPECT_EQ(invocation.sort, SortKey::kZip);
  EXPECT_EQ(invocation.path, "--odd-name");

  invocation = ParseCommandLine({"import", "--quiet", "--format", "vcard3"});
  EXPECT_EQ(invocation.format, CardFormat::kVcard3);
  EXPECT_TRUE(invocation.quiet);
  EXPECT_TRUE(ParseCommandLine({"export", "--safe-csv", "--format", "csv"}).safeCsv);
  EXPECT_FALSE(ParseCommandLine({"export", "--format", "csv"}).safeCsv);

  invocation = ParseCommandLine({"sync", "--prefer=Remote", "cards", "book.dat"});
  EXPECT_EQ(invocation.command, Command::kSync);
  EXPECT_EQ(invocation.prefer, Prefer::kRemote);
  EXPECT_EQ(invocation.dir, "cards");
  EXPECT_EQ(invocation.path, "book.dat");
  invocation = ParseCommandLine({"sync", "cards"});
  EXPECT_EQ(invocation.prefer, Prefer::kNeither);
  EXPECT_EQ(invocation.path, "address.dat");
  EXPECT_FALSE(invocation.allowDeletes);
  EXPECT_TRUE(ParseCommandLine({"sync", "--allow-deletes", "cards"}).allowDeletes);

  EXPECT_EQ(ParseCommandLine({"check", "--help"}).command, Command::kHelp);
  EXPECT_EQ(ParseCommandLine({"--version"}).command, Command::kVersion);
}

TEST(RunFileTool, RefusesWrongUsageWithStatus2) {
  struct {
    std::vector<std::string> args;
    std::string message;
  } const kCases[] = {
      {{}, "no command given"},
      {{"list"}, "no command 'list' (export, import, check, compact, sync or find)"},
      {{"export"}, "export needs --format vcard or --format csv"},
      {{"import", "--format", "ldif"}, "--format is vcard, vcard3 or csv, not 'ldif'"},
      {{"export", "--format", "csv", "--quiet"}, "'--quiet' is not an option of export"},
      {{"export", "--format"}, "option '--format' needs a value"},
      {{"export", "--format", "csv", "--relation", "family"},
       "--relation is friend or business, not 'family'"},
      {{"compact", "--sort", "date"}, "--sort is name, city or zip, not 'date'"},
      {{"check", "--sort", "name"}, "'--sort' is not an option of check"},
      {{"compact", "--format", "csv"}, "'--format' is not an option of compact"},
      {{"check", "-x"}, "'-x' is not an option of check"},
      {{"check", "a.dat", "b.dat"}, "one FILE at most, not 'a.dat' and 'b.dat'"},
      {{"export", "--format", "vcard", "--safe-csv"}, "--safe-csv goes with --format csv"},
      {{"import", "--format", "csv", "--safe-csv"}, "'--safe-csv' is not an option of import"},
      {{"sync"}, "sync needs the folder DIR"},
      {{"sync", "--prefer", "both", "cards"}, "--prefer is local or remote, not 'both'"},
      {{"sync", "cards", "a.dat", "b.dat"}, "one FILE at most, not 'a.dat' and 'b.dat'"},
      {{"compact", "--prefer", "local"}, "'--prefer' is not an option of compact"},
      {{"import", "--allow-deletes"}, "'--allow-deletes' is not an option of import"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, kExitUsage);
    EXPECT_EQ(run.err,
              "maplecards-file: " + c.message + "\nTry 'maplecards-file --help' for more information.\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(RunFileTool, ExitsWith1WhenACommandFails) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  ToolRun run = RunTool({"export", "--format", "vcard", path});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_EQ(run.err, "maplecards-file: " + path + ": No such file or directory\n");

  testing::WriteBytes(path, records::EncodeRecord(testing::Record("lower")));
  run = RunTool({"check", path});
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_THAT(run.out, HasSubstr("lower-case letters"));

  run = RunTool({"import", "--format", "csv", path}, "Name,Comment\n\"open");
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_THAT(run.err, HasSubstr("line 2: a quoted value that is never closed"));

  // Cards, and not one of them could be taken.
  run = RunTool({"import", "--format", "vcard", path}, "BEGIN:VCARD\r\nFN:王小明\r\nEND:VCARD\r\n");
  EXPECT_EQ(run.status, kExitFailure);
  EXPECT_THAT(run.err, HasSubstr("no cards imported; 1 skipped"));
  EXPECT_EQ(RunTool({"import", "--format", "vcard", path}, "").status, kExitSuccess);
}

TEST(RunFileTool, ExportsOnlyTheRelationshipAskedForAndGuardsFormulasWhenAsked) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  testing::WriteBytes(
      path, testing::Encoded({testing::Record("ANN"), testing::Record("ACME", "X", "1", records::kBusiness),
                              testing::Record("BEN")}));
  const ToolRun run = RunTool({"export", "--format", "csv", "--relation", "friend", path});
  EXPECT_EQ(run.status, kExitSuccess);
  EXPECT_THAT(run.out, StartsWith("Name,"));
  // Three line ends: the header row, ANN and BEN. The business record ACME is filtered out.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3);
  EXPECT_EQ(run.out.find("ACME"), std::string::npos);

  testing::WriteBytes(path, records::EncodeRecord(testing::Record("=SUM(A1)")));
  // The line end in front pins the name to the start of its row. Without --safe-csv the formula
  // goes out unchanged; with it an apostrophe comes first, so that a spreadsheet takes the value
  // as text.
  EXPECT_THAT(RunTool({"export", "--format", "csv", path}).out, HasSubstr("\n=SUM(A1),"));
  EXPECT_THAT(RunTool({"export", "--format", "csv", "--safe-csv", path}).out, HasSubstr("\n'=SUM(A1),"));
}

TEST(RunFileTool, ExportsTheWholeRecordsOfAFileWithAPartialOne) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  // PART adds 4 bytes after one whole record, the two numbers in the warning below. The whole
  // record is still exported, so the status is success.
  testing::WriteBytes(path, records::EncodeRecord(testing::Record("ANN")) + "PART");
  const ToolRun run = RunTool({"export", "--format", "vcard", path});
  EXPECT_EQ(run.status, kExitSuccess);
  // Counting the letter B counts cards only as long as the fields of the test record put no other
  // capital B into the output.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), 'B'), 1) << "one BEGIN:VCARD";
  EXPECT_THAT(run.err,
              HasSubstr("ends in a partial record of 4 bytes after record 1; the program counts 1 records; "
                        "the partial record was not exported"));
}

TEST(RunFileTool, ExportsTheSameUidsEveryTimeAndLeavesOutBlankRecords) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  records::AddressRecord blank;
  blank.relation = records::kFriend;
  // A relationship alone does not make a record count as filled. The blank ones stand second and
  // fourth, and the warning names these places in the file, counted from 1.
  testing::WriteBytes(path, testing::Encoded({testing::Record("ANN"), blank, testing::Record("ANN"), blank}));
  const ToolRun first = RunTool({"export", "--format", "vcard", path});
  EXPECT_EQ(first.status, kExitSuccess);
  EXPECT_EQ(first.err, "maplecards-file: 2 blank records (every text field blank) were not exported: 2, 4\n");
  EXPECT_EQ(std::count(first.out.begin(), first.out.end(), 'B'), 2) << "two BEGIN:VCARD";
  std::vector<std::string> uids;
  // The text searched for is 6 characters long, so the UID starts at `at` + 6, and a step of 7
  // moves the search past this match. That a UID has just 36 characters is confirmed below, where
  // a line end must follow it.
  for (std::size_t at = 0; (at = first.out.find("\r\nUID:", at)) != std::string::npos; at += 7) {
    uids.push_back(first.out.substr(at + 6, 36));
  }
  ASSERT_EQ(uids.size(), 2u);
  EXPECT_NE(uids[0], uids[1]) << "two identical records are two cards";
  // A second run must give the same bytes, so a UID may not be drawn at random or from the clock.
  EXPECT_EQ(RunTool({"export", "--format", "vcard", path}).out, first.out);
  // The format and the filter both differ from the first run, yet the second ANN must keep its
  // UID.
  EXPECT_THAT(RunTool({"export", "--format", "vcard3", "--relation", "friend", path}).out,
              HasSubstr("\r\nUID:" + uids[1] + "\r\n"))
      << "the UID does not depend on what else is exported";
}

TEST(RunFileTool, ImportsQuietlyWithoutTheListOfWhatHasNoField) {
  testing::TestDirectory directory;
  const std::string card = "BEGIN:VCARD\r\nFN:Ann\r\nEMAIL:a@b.c\r\nCATEGORIES:friend\r\nEND:VCARD\r\n";
  ToolRun run = RunTool({"import", "--format", "vcard", directory.File("a.dat")}, card);
  EXPECT_THAT(run.err, HasSubstr("line 1: not stored, the record has no field for it: EMAIL\n"));
  // A second, new file makes the card record 1 again. All of err is compared, so only the summary
  // may be left.
  run = RunTool({"import", "--format", "vcard", "--quiet", directory.File("b.dat")}, card);
  EXPECT_EQ(run.err, "maplecards-file: imported 1 card as record 1\n");
}

// The installed binary: ordinary --help and --version, and its exit status.
TEST(FileToolBinary, AnswersHelpVersionAndWrongUsage) {
  // The arguments reach a shell unquoted, so they must be plain words; 2>&1 brings usage errors
  // into the same text.
  const auto run = [](const std::string& args) {
    std::string out;
    FILE* pipe = popen((std::string(FILETOOL_BINARY) + " " + args + " 2>&1").c_str(), "r");
    char buffer[4096];
    // Read to the end before pclose: were the pipe closed sooner, a program still writing could be
    // ended by SIGPIPE, and the status would not be its own.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return std::pair(WEXITSTATUS(status), out);
  };
  auto [status, out] = run("--help");
  // The statuses are written as plain numbers here, as a shell script sees them, so that a change
  // of the constants shows.
  EXPECT_EQ(status, 0);
  EXPECT_THAT(out, StartsWith("Usage: maplecards-file COMMAND [OPTION]... [FILE]\n"));
  std::tie(status, out) = run("--version");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "maplecards-file " MAPLECARDS_VERSION "\n");
  std::tie(status, out) = run("frobnicate");
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace filetool
