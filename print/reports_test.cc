// Tests of the printouts: the printer's bytes against lines built from small address files.
#include "print/reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/attribute.h"
#include "platform/fatal_error.h"
#include "platform/scripted_devices.h"
#include "testing/sample_records.h"

namespace print {
namespace {

using platform::testing::ScriptedDevices;
using records::AddressRecord;
using test_support::SampleRecord;

// PrinterTab(15) puts the next character at column 15, counted from 1, so 14 blanks stand before
// the heading; in the same way a label at column 26 has 25 blanks before it.
const std::string kHeadingIndent(14, ' ');
const std::string kLabelIndent(25, ' ');
// The widths here are spelled out instead of taken from kLineWidth, so a change of that constant
// fails these tests.
const std::string kUnderline(80, '_');
const std::string kDoubleLine(80, '=');

// SampleRecord supplies the remaining fields, so records made here differ in name and relation
// alone.
AddressRecord NamedRecord(std::string_view payee, std::string_view relation) {
  AddressRecord record = SampleRecord();
  record.payee = payee;
  record.relation = relation;
  return record;
}

// ACME TOOL with no exchange prefix and no line number.
AddressRecord BusinessWithoutNumber(std::string_view area) {
  AddressRecord record = NamedRecord("ACME TOOL", records::kBusiness);
  record.area = area;
  // Empty text still takes up the width of the field on paper: the number comes out as three
  // blanks, a hyphen and four blanks.
  record.prenum = "";
  record.phone = "";
  return record;
}

// The name carries the record's 1-based position, which lets a test read the file order back from
// the printout.
std::vector<AddressRecord> NumberedRecords(int count) {
  std::vector<AddressRecord> list;
  for (int r = 1; r <= count; ++r) list.push_back(NamedRecord("NAME " + std::to_string(r), records::kFriend));
  return list;
}

// A label as it must come out: four lines at column 26 and two empty lines.
std::string Label(const AddressRecord& record) {
  // str() brings the padding of each field along, so the expected lines end in the same blanks as
  // the printed ones.
  return kLabelIndent + record.payee.str() + "\r\n" + kLabelIndent + record.address.str() + "\r\n" +
         kLabelIndent + record.city.str() + ", " + record.state.str() + "\r\n" + kLabelIndent +
         record.zip.str() + "\r\n\r\n\r\n";
}

// Cuts at CR LF and drops it. A form feed is no line end here and comes back as a line of its own,
// "\f"; empty input gives no lines.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // Text after the last CR LF is not returned but fails here: for "AB\r\nC" start stops at 4 while
  // the size is 5.
  EXPECT_EQ(start, bytes.size()) << "the printout ends with a line end";
  return lines;
}

// Each printout the PRINT menu offers, by name for the traces.
struct Report {
  const char* name;
  // A std::function holds both the plain report functions and the lambdas that fix a label filter,
  // so one loop can run them alike.
  std::function<void(console::Console&, records::RecordState&)> print;
};
// EmptyOrMissingFilePrintsOnlyTheFrame pairs its expected texts with these entries by index, so
// both lists must keep the same order.
const Report kReports[] = {
    {"full listing", PrintFullListing},
    {"phone list", PrintPhoneList},
    {"all labels", [](auto& c, auto& s) { PrintLabels(c, s, LabelFilter::kAll); }},
    {"friends' labels", [](auto& c, auto& s) { PrintLabels(c, s, LabelFilter::kFriends); }},
    {"business labels", [](auto& c, auto& s) { PrintLabels(c, s, LabelFilter::kBusiness); }},
};

// Ties one console and one RecordState to a scratch address file and scripted devices. A test
// writes records, runs a report and then reads rig.printer. The printer's bytes and job count add
// up over the reports of one test, so loops clear the bytes before each run and compare the job
// count with an earlier value.
class ReportsTest : public ::testing::Test {
 protected:
  ReportsTest() { state.path = file.path(); }

  void WriteFile(const std::vector<AddressRecord>& list) { file.Write(list); }
  std::string FileBytes() const { return file.Bytes(); }

  test_support::ScratchAddressFile file;
  ScriptedDevices rig;
  // Initialised from rig, so rig has to stay declared above it.
  console::Console console{rig.devices()};
  records::RecordState state;
};

TEST_F(ReportsTest, FullListingPrintsHeadingAndFourLinesARecord) {
  WriteFile({SampleRecord(), BusinessWithoutNumber("")});
  PrintFullListing(console, state);

  const std::vector<std::string> lines = SplitLines(rig.printer.bytes);
  const std::vector<std::string> expected = {
      kHeadingIndent + "FULL ADDRESS FILE PRINTED ON: 03-03-1995 AT: 10:00:00",
      kUnderline,
      // RELATION--> from column 40, REC# from column 70.
      test_support::Padded("JOHN Q PUBLIC", 39) + "RELATION-->FRIEND  " + test_support::Padded("", 11) +
          "REC# 1 ",
      test_support::Padded("12 MAPLE ST", 25) + " " + test_support::Padded("PLAINVILLE", 14) +
          ", CT  06062  ****  PHONE: (860)-555-1234",
      "CMT: " + test_support::Padded("MET AT THE FAIR", 65) + "02-14-1995",
      kUnderline,
      test_support::Padded("ACME TOOL", 39) + "RELATION-->BUSINESS" + test_support::Padded("", 11) +
          "REC# 2 ",
      test_support::Padded("12 MAPLE ST", 25) + " " + test_support::Padded("PLAINVILLE", 14) +
          ", CT  06062  ****  PHONE: (   )-   -    ",
      "CMT: " + test_support::Padded("MET AT THE FAIR", 65) + "02-14-1995",
      kDoubleLine,
  };
  EXPECT_EQ(lines, expected);
  // The address and comment lines must fill the paper width exactly: 25 + 1 + 14 + 40 for the
  // address line, 5 + 65 + 10 for the comment line. The name line is shorter, 76 characters.
  for (std::size_t i : {3u, 4u, 7u, 8u}) EXPECT_EQ(lines.at(i).size(), 80u) << "line " << i + 1;
  EXPECT_EQ(rig.printer.jobs, 1);
  EXPECT_FALSE(state.file.IsOpen());
}

// The printout as one letter a line: H heading, _ rule, N A C the three record lines, = and F.
std::string LineKinds(const std::string& bytes) {
  // Reduces a printout to a string that shows its page layout. P stands for a line of the phone
  // list, and a line that fits no kind becomes '?', which no expected string contains, so stray
  // output fails the comparison.
  std::string kinds;
  for (const std::string& line : SplitLines(bytes)) {
    if (line == kUnderline)
      kinds += '_';
    else if (line == kDoubleLine)
      kinds += '=';
    else if (line == "\f")
      kinds += 'F';
    else if (line.starts_with(kHeadingIndent))
      kinds += 'H';
    else if (line.find("REC#") != std::string::npos)
      kinds += 'N';
    else if (line.starts_with("CMT: "))
      kinds += 'C';
    else if (line.find("PHONE: (") != std::string::npos)
      kinds += 'A';
    else if (line.find(" *** (") != std::string::npos)
      kinds += 'P';
    else
      kinds += '?';
  }
  return kinds;
}

std::string Times(int n, const std::string& text) {
  std::string repeated;
  for (int i = 0; i < n; ++i) repeated += text;
  return repeated;
}

// The phone list starts counting at 3, so its 57th name reaches 60 and ejects the page; the count
// restarts at 1, and 59 more names fill the next page. That puts the second break at record 116,
// and the cases sit on and beside these limits.
TEST_F(ReportsTest, PagesBreakAfterNineRecordsOr57And59PhoneLines) {
  // In the full listing each record brings its own rule above it, so an empty file prints no rule
  // at all, while the phone list prints its single rule regardless.
  const std::string nine = Times(9, "_NAC");
  // The form feed follows the 57th name at once, even if no record comes after it; the closing
  // line then stands alone on a new page.
  const std::string first = "H_" + Times(57, "P") + "F";
  const struct {
    bool phoneList;
    int records;
    std::string kinds;
  } kCases[] = {
      {false, 0, "H="},
      {false, 1, "H_NAC="},
      {false, 8, "H" + Times(8, "_NAC") + "="},
      {false, 9, "H" + nine + "=F="},
      {false, 10, "H" + nine + "=F_NAC="},
      {false, 18, "H" + nine + "=F" + nine + "=F="},
      {true, 0, "H_="},
      {true, 56, "H_" + Times(56, "P") + "="},
      {true, 57, first + "="},
      {true, 58, first + "P="},
      {true, 116, first + Times(59, "P") + "F="},
      {true, 117, first + Times(59, "P") + "FP="},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE((c.phoneList ? "phone list of " : "full listing of ") + std::to_string(c.records));
    WriteFile(NumberedRecords(c.records));
    rig.printer.bytes.clear();
    (c.phoneList ? PrintPhoneList : PrintFullListing)(console, state);
    EXPECT_EQ(LineKinds(rig.printer.bytes), c.kinds);

    // The records come in file order, each under its own number.
    int r = 0;
    for (const std::string& line : SplitLines(rig.printer.bytes)) {
      // Picks out the lines that begin with a record's name. Headings start with blanks, and
      // address and comment lines start with other text.
      if (!line.starts_with("NAME ")) continue;
      ++r;
      EXPECT_EQ(line.substr(0, 35), test_support::Padded("NAME " + std::to_string(r), 35));
      if (!c.phoneList) {
        // Offset 69 is column 70. Comparing through to the end of the line also checks the blank
        // after the number.
        EXPECT_EQ(line.substr(69), "REC# " + std::to_string(r) + " ");
      }
    }
    // Catches records left out at the end, which the loop above cannot notice.
    EXPECT_EQ(r, c.records);
  }
}

TEST_F(ReportsTest, PhoneListPrintsHeadingAndOneLineARecord) {
  // The area code XXX is printed as stored, without special treatment.
  WriteFile({SampleRecord(), BusinessWithoutNumber("XXX")});
  PrintPhoneList(console, state);

  const std::vector<std::string> expected = {
      kHeadingIndent + "NAMES AND PHONE LIST PRINTED: 03-03-1995 AT: 10:00:00",
      kUnderline,
      test_support::Padded("JOHN Q PUBLIC", 35) + " *** (860)-555-1234",
      test_support::Padded("ACME TOOL", 35) + " *** (XXX)-   -    ",
      kDoubleLine,
  };
  EXPECT_EQ(SplitLines(rig.printer.bytes), expected);
  // 35 for the name, 6 for " *** (", 3 for the area code, 2 for ")-", then 3, 1 and 4 for the
  // number make 54.
  EXPECT_EQ(expected[2].size(), 54u);
  EXPECT_EQ(rig.printer.jobs, 1);
  EXPECT_FALSE(state.file.IsOpen());
}

TEST_F(ReportsTest, LabelKeepsTheCityBlanksBeforeTheComma) {
  AddressRecord record = SampleRecord();
  // Eight letters in a field of 14 leave six blanks before the comma.
  record.city = "HARTFORD";
  WriteFile({record});
  PrintLabels(console, state, LabelFilter::kAll);
  EXPECT_EQ(rig.printer.bytes, kLabelIndent + test_support::Padded("JOHN Q PUBLIC", 35) + "\r\n" +
                                   kLabelIndent + test_support::Padded("12 MAPLE ST", 25) + "\r\n" +
                                   kLabelIndent + "HARTFORD      , CT\r\n" + kLabelIndent +
                                   "06062\r\n\r\n\r\n");
}

TEST_F(ReportsTest, LabelFiltersSelectByExactRelation) {
  const AddressRecord ann = NamedRecord("ANN", records::kFriend);
  const AddressRecord acme = NamedRecord("ACME", records::kBusiness);
  // A blank relation and the lower-case "friend" match neither filter, because the whole field is
  // compared; these two records appear under kAll alone.
  const AddressRecord bob = NamedRecord("BOB", "");
  const AddressRecord carl = NamedRecord("CARL", "friend");
  const AddressRecord dora = NamedRecord("DORA", records::kFriend);
  WriteFile({ann, acme, bob, carl, dora});
  const struct {
    LabelFilter filter;
    std::string expected;
  } kCases[] = {
      {LabelFilter::kAll, Label(ann) + Label(acme) + Label(bob) + Label(carl) + Label(dora)},
      {LabelFilter::kFriends, Label(ann) + Label(dora)},
      {LabelFilter::kBusiness, Label(acme)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.filter));
    rig.printer.bytes.clear();
    PrintLabels(console, state, c.filter);
    EXPECT_EQ(rig.printer.bytes, c.expected);
  }
}

TEST_F(ReportsTest, EveryByteValueIsPrintedAsStored) {
  // The label fields of four records and the comment and date of a fifth hold all 256 values.
  std::string values;
  // Runs from 0 to 255 and then again from 0 to 74, since four labels need 4 * 81 = 324 bytes,
  // more than one round of values.
  for (int i = 0; i < 256 + 75; ++i) values += static_cast<char>(i % 256);
  std::vector<AddressRecord> list;
  // A label shows 35 + 25 + 14 + 2 + 5 = 81 bytes, so each record takes the next 81. The fourth
  // starts at 243: its name holds 243 to 255 and goes on with 0 to 21.
  for (std::size_t at = 0; at < 4 * 81; at += 81) {
    AddressRecord record = SampleRecord();
    record.payee = std::string_view(values).substr(at, 35);
    record.address = std::string_view(values).substr(at + 35, 25);
    record.city = std::string_view(values).substr(at + 60, 14);
    record.state = std::string_view(values).substr(at + 74, 2);
    record.zip = std::string_view(values).substr(at + 76, 5);
    list.push_back(record);
  }
  AddressRecord last = SampleRecord();
  // Comment and date take the 75 values from 181 to 255. Labels do not show these fields, so the
  // full listing below checks them.
  last.comment = std::string_view(values).substr(181, 65);
  last.date = std::string_view(values).substr(246, 10);
  list.push_back(last);
  WriteFile(list);

  PrintLabels(console, state, LabelFilter::kAll);
  // Compared as one string, because the fields themselves contain carriage return, line feed and
  // form feed as data.
  EXPECT_EQ(rig.printer.bytes,
            Label(list[0]) + Label(list[1]) + Label(list[2]) + Label(list[3]) + Label(last));

  rig.printer.bytes.clear();
  PrintFullListing(console, state);
  EXPECT_NE(rig.printer.bytes.find("CMT: " + last.comment.str() + last.date.str() + "\r\n"),
            std::string::npos);
}

TEST_F(ReportsTest, EmptyOrMissingFilePrintsOnlyTheFrame) {
  const std::string expected[] = {
      kHeadingIndent + "FULL ADDRESS FILE PRINTED ON: 03-03-1995 AT: 10:00:00\r\n" + kDoubleLine + "\r\n",
      kHeadingIndent + "NAMES AND PHONE LIST PRINTED: 03-03-1995 AT: 10:00:00\r\n" + kUnderline + "\r\n" +
          kDoubleLine + "\r\n",
      "", "", ""};
  for (std::size_t i = 0; i < std::size(kReports); ++i) {
    SCOPED_TRACE(kReports[i].name);
    // The label reports leave the file open, so from the second label run on the name is removed
    // while the previous run still holds the file. Opening must then create a new, empty file
    // under that name.
    std::filesystem::remove(state.path);
    rig.printer.bytes.clear();
    kReports[i].print(console, state);
    EXPECT_EQ(rig.printer.bytes, expected[i]);
    EXPECT_TRUE(std::filesystem::exists(state.path));
    EXPECT_EQ(FileBytes(), "");
    EXPECT_EQ(state.recordCount, 0);
  }
  // Labels for an empty file print nothing, yet they still end a job like the other reports.
  EXPECT_EQ(rig.printer.jobs, static_cast<int>(std::size(kReports)));
}

TEST_F(ReportsTest, EveryReportShowsItsMessageLeavesTheFileAndEndsOneJob) {
  // A friend, a business and a record with no relation, so each label filter has something to
  // print and something to skip.
  WriteFile({SampleRecord(), NamedRecord("ACME", records::kBusiness), NamedRecord("BOB", "")});
  // A partial trailing record must stay as it is too.
  { std::ofstream(state.path, std::ios::binary | std::ios::app) << "PARTIAL"; }
  const std::string before = FileBytes();
  for (const Report& report : kReports) {
    SCOPED_TRACE(report.name);
    // A background unlike the message's own makes it visible below that the cell to the left of
    // the message stays untouched.
    console.SetColour(0, 3);
    console.ClearScreen();
    const int jobs = rig.printer.jobs;
    const int sleeps = rig.terminal.sleeps;
    report.print(console, state);
    EXPECT_EQ(rig.Row(8, 32, 14), ".. Printing ..");
    for (int column = 32; column < 46; ++column)
      EXPECT_EQ(rig.Attr(8, column), platform::MakeAttribute(26, 0));
    EXPECT_EQ(rig.Row(8, 31, 1), " ");
    EXPECT_EQ(rig.Attr(8, 31), platform::MakeAttribute(0, 3));
    EXPECT_EQ(console.CursorRow(), 9);
    EXPECT_EQ(rig.printer.jobs, jobs + 1);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(rig.terminal.sleeps, sleeps + 1) << "the message is sent to the terminal before printing";
  }
}

// A printer that takes a few writes and then fails, as when the paper runs out.
class FailingPrinter : public platform::Printer {
 public:
  explicit FailingPrinter(int writesBeforeFault) : writesLeft_(writesBeforeFault) {}
  void Write(std::string_view data) override {
    // The test comes before the decrement: with 5, five writes pass and the sixth throws. Nothing
    // of the failing write is kept, so bytes holds just what was accepted.
    if (writesLeft_-- == 0) throw platform::FatalError("Out of paper", "printer");
    bytes.append(data);
  }
  void EndJob() override { ++jobs; }
  std::string bytes;
  int jobs = 0;

 private:
  int writesLeft_;
};

TEST_F(ReportsTest, PrinterFaultPassesAndLeavesWhatWasPrintedAndTheFile) {
  // The shortest printout here is the single business label, and five writes have to end before it
  // does.
  WriteFile({SampleRecord(), NamedRecord("ACME", records::kBusiness), NamedRecord("DORA", records::kFriend)});
  const std::string before = FileBytes();
  for (const Report& report : kReports) {
    SCOPED_TRACE(report.name);
    rig.printer.bytes.clear();
    report.print(console, state);
    // A copy of the undisturbed printout, against which the broken one is compared as a prefix.
    const std::string complete = rig.printer.bytes;

    FailingPrinter printer(5);
    // The same devices as the rig's, with only the printer exchanged.
    platform::Devices devices{rig.screen, rig.terminal, rig.keys, rig.mouse,
                              rig.clock,  rig.speaker,  printer,  rig.serial};
    console::Console failing(devices);
    try {
      report.print(failing, state);
      // Reached only if the report returns normally instead of letting the exception through.
      ADD_FAILURE() << "the printer fault was swallowed";
    } catch (const platform::FatalError& error) {
      EXPECT_STREQ(error.what(), "Out of paper");
    }
    EXPECT_FALSE(printer.bytes.empty());
    EXPECT_TRUE(complete.starts_with(printer.bytes));
    EXPECT_LT(printer.bytes.size(), complete.size());
    // The exception has to skip PrinterEndJob, which each report calls last. The same state then
    // serves the next report, so opening the file must also work after a broken run.
    EXPECT_EQ(printer.jobs, 0) << "a broken printout is not handed over as a finished job";
    EXPECT_EQ(FileBytes(), before);
  }
}

}  // namespace
}  // namespace print
