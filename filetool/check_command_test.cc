// Tests of check: the report on a sound file, on every kind of fault, and on a file's length.
#include "filetool/check_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "filetool/diagnostics.h"
#include "filetool/record_scan.h"
#include "filetool/test_support.h"

namespace filetool {
namespace {

using testing::Encoded;
using ::testing::HasSubstr;
using testing::Record;
using testing::WriteBytes;

// The outcome of one run of CheckFile: its return value and all it wrote, with the file's path
// replaced by FILE.
struct Report {
  bool sound;
  std::string text;
};

// The file lives in a directory made for this one call, so no case sees the bytes of another.
Report Check(const std::string& bytes) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, bytes);
  std::ostringstream out;
  const bool sound = CheckFile(path, out);
  std::string text = out.str();
  // The path differs from the text a test can spell out, and a report may name it several times,
  // so each find starts again from the beginning until none is left.
  for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "FILE");
  return {sound, text};
}

TEST(Check, FindsAFileTheProgramWroteSound) {
  records::AddressRecord edited = Record("EDITED");
  edited.area = "5  ";  // the edit command keeps a short area code
  edited.prenum = "   ";
  const Report report = Check(Encoded({Record("ONE"), edited}));
  EXPECT_TRUE(report.sound);
  EXPECT_EQ(report.text, "\"FILE\": 2 records\n\"FILE\": sound\n");
  EXPECT_EQ(Check("").text, "\"FILE\": 0 records\n\"FILE\": sound\n");
}

TEST(Check, ReportsEveryFieldThatBreaksTheRules) {
  struct {
    std::function<void(records::AddressRecord&)> spoil;
    std::string line;
  } const kCases[] = {
      {[](auto& r) { r.payee = "john"; }, "record 2: Name \"john\": lower-case letters"},
      {[](auto& r) { r.city = "  OSLO"; }, "record 2: City \"  OSLO\": a leading blank"},
      {[](auto& r) { r.address = "K\x94LN_1"; },
       "record 2: Street \"KöLN_1\": characters the text editor does not accept"},
      {[](auto& r) { r.comment = " a\x01"; },
       "record 2: Comment \" a☺\": lower-case letters, a leading blank, characters the text editor does not "
       "accept"},
      {[](auto& r) { r.zip = "1 2"; }, "record 2: Zip \"1 2\": not digits from the left"},
      {[](auto& r) { r.phone = "12A"; }, "record 2: Line Number \"12A\": not digits from the left"},
      {[](auto& r) { r.area = "XX"; }, "record 2: Area Code \"XX\": neither digits from the left nor XXX"},
      {[](auto& r) { r.relation = "FRIENDS"; },
       "record 2: Relationship \"FRIENDS\": neither \"FRIEND  \" nor \"BUSINESS\""},
      {[](auto& r) { r.date = "02-30-1995"; }, "record 2: Date \"02-30-1995\": not a date MM-DD-YYYY"},
      {[](auto& r) { r.date = ""; }, "record 2: Date \"\": not a date MM-DD-YYYY"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    records::AddressRecord spoilt = Record("TWO");
    c.spoil(spoilt);
    const Report report = Check(Encoded({Record("ONE"), spoilt}));
    EXPECT_FALSE(report.sound);
    EXPECT_EQ(report.text.substr(0, report.text.find('\n', report.text.find('\n') + 1) + 1),
              "\"FILE\": 2 records\n" + c.line + "\n");
    EXPECT_THAT(report.text, HasSubstr(" in 1 record\n"));
  }
}

TEST(Check, ReportsAPartialTrailingRecordAndTheProgramsCountOfIt) {
  const Report report = Check(Encoded({Record("ONE"), Record("TWO")}) + std::string(88, 'X'));
  EXPECT_FALSE(report.sound);
  EXPECT_EQ(report.text,
            "\"FILE\": 2 records\n\"FILE\" ends in a partial record of 88 bytes after record 2; the program "
            "counts 3 "
            "records\n");
}

TEST(Check, ReportsMoreRecordsThanTheProgramCanOpen) {
  const Report report = Check(Encoded(std::vector<records::AddressRecord>(32768, Record("MANY"))));
  EXPECT_FALSE(report.sound);
  EXPECT_THAT(report.text,
              HasSubstr("\"FILE\" holds 32768 records, more than the 32767 the program can open\n"));
}

TEST(Check, CountsBlankRecordsWithoutFindingFault) {
  records::AddressRecord deleted = Record("");
  deleted.address = deleted.city = deleted.state = deleted.comment = "";
  const Report report = Check(Encoded({Record("ONE"), deleted}));
  EXPECT_TRUE(report.sound);
  EXPECT_THAT(report.text,
              HasSubstr("\"FILE\": 1 blank record (every text field blank), which compact removes\n"));
}

TEST(Check, FailsForAMissingFile) {
  testing::TestDirectory directory;
  std::ostringstream out;
  // The error comes out of CheckFile as an exception, not as false, which is kept for a file that
  // was read and found unsound.
  EXPECT_THROW(CheckFile(directory.File("none.dat"), out), ToolError);
}

// The cases sit on both sides of half a record, 87 bytes. 174 + 87 is 1.5 records and gives 2, 348
// + 87 is 2.5 and also gives 2, and 87 alone is 0.5 and gives 0; one byte more, 88, gives 1.
TEST(FileShape, CountsAsTheProgramRoundsHalvesToEven) {
  struct {
    std::int64_t length;
    std::int64_t whole, partial, programCount;
  } const kCases[] = {
      {0, 0, 0, 0},         {174, 1, 0, 1},       {174 + 86, 1, 86, 1}, {174 + 87, 1, 87, 2},
      {348 + 87, 2, 87, 2}, {348 + 88, 2, 88, 3}, {87, 0, 87, 0},       {88, 0, 88, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    const FileShape shape = ShapeOf(c.length);
    EXPECT_EQ(shape.wholeRecords, c.whole);
    EXPECT_EQ(shape.partialBytes, c.partial);
    EXPECT_EQ(shape.ProgramCount(), c.programCount);
  }
}

}  // namespace
}  // namespace filetool
