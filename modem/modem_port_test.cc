// The MODEM-SETUP command and com.dat: what is written, what is shown, and what is read back.
#include "modem/modem_port.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/attribute.h"
#include "platform/scripted_devices.h"
#include "testing/scratch_files.h"

namespace modem {
namespace {

using platform::MakeAttribute;
using platform::testing::ScriptedDevices;

// Each test gets a fresh fixture, so modemPort starts empty and no com.dat exists until a test
// writes one.
class ModemPortTest : public ::testing::Test {
 protected:
  // Replaces the default relative "com.dat", which would otherwise be written in the working
  // directory of the test run.
  void SetUp() override { modem_.comPath = scratch_.File("com.dat"); }

  void WriteComFile(const std::string& bytes) { test_support::WriteBytes(modem_.comPath, bytes); }
  std::string ComFile() { return test_support::ReadBytes(modem_.comPath); }

  // Must stay above con_, whose initializer calls dev_.devices(); members are built in the order
  // of declaration.
  ScriptedDevices dev_;
  console::Console con_{dev_.devices()};
  ModemState modem_;
  test_support::TestDirectory scratch_;
};

TEST_F(ModemPortTest, ChoosingAPortWritesItsLineAndShowsItBlinkingForTwoSeconds) {
  SetModemPort(con_, modem_, 3);
  EXPECT_EQ(ComFile(), "2\r\n");
  EXPECT_EQ(modem_.modemPort, "2");
  EXPECT_EQ(dev_.Row(8, 25, 20), "MODEM Port Set at #2");
  EXPECT_EQ(dev_.Attr(8, 25), MakeAttribute(11, 0));
  // The label has 19 characters, so from column 25 it ends at 43 and the port digit lands on 44.
  EXPECT_EQ(dev_.Attr(8, 43), MakeAttribute(11, 0));
  // 26 is light green (10) + 16 for blinking.
  EXPECT_EQ(dev_.Attr(8, 44), MakeAttribute(26, 0));
  EXPECT_EQ(dev_.clock.Elapsed(), std::chrono::seconds(2));

  // A second choice replaces the line: the file is truncated on opening, so "2\r\n" does not stay
  // in front of "1\r\n".
  SetModemPort(con_, modem_, 2);
  EXPECT_EQ(ComFile(), "1\r\n");
  EXPECT_EQ(dev_.Row(8, 25, 20), "MODEM Port Set at #1");
}

TEST_F(ModemPortTest, OtherItemsWriteNothingAndShowThePortInMemory) {
  SetModemPort(con_, modem_, 0);
  EXPECT_FALSE(std::filesystem::exists(modem_.comPath));
  // With no port in memory the twentieth cell, where the digit would be, stays blank.
  EXPECT_EQ(dev_.Row(8, 25, 20), "MODEM Port Set at # ");
  EXPECT_EQ(modem_.modemPort, "");

  // The leading blanks reveal a rewrite: SetModemPort would write "2\r\n", so finding "  2\r\n"
  // afterwards shows that item 0 left the file alone.
  WriteComFile("  2\r\n");
  ReadModemPort(modem_);
  SetModemPort(con_, modem_, 0);
  EXPECT_EQ(dev_.Row(8, 25, 20), "MODEM Port Set at #2");
  EXPECT_EQ(ComFile(), "  2\r\n");
}

// The pause ends at the key press, 500 ms in, without consuming the key, so the next ReadKey still
// returns it.
TEST_F(ModemPortTest, AKeyEndsTheTwoSecondMessageEarlyAndStaysWaiting) {
  dev_.Delay(std::chrono::milliseconds(500)).Type("x");
  SetModemPort(con_, modem_, 2);
  EXPECT_EQ(dev_.clock.Elapsed(), std::chrono::milliseconds(500));
  EXPECT_EQ(con_.ReadKey(), "x");
}

TEST_F(ModemPortTest, AComFileThatCannotBeWrittenIsFatal) {
  // O_CREAT makes the file but not its parent directory, so the open fails.
  modem_.comPath = (scratch_.path() / "missing" / "com.dat").string();
  try {
    SetModemPort(con_, modem_, 2);
    FAIL() << "no FatalError";
  } catch (const platform::FatalError& e) {
    EXPECT_EQ(e.where(), "SetModemPort");
    EXPECT_NE(std::string(e.what()).find(modem_.comPath), std::string::npos);
  }
  // Here the path exists but is a directory, which cannot be opened for writing.
  std::filesystem::create_directories(scratch_.path() / "dir");
  modem_.comPath = (scratch_.path() / "dir").string();
  EXPECT_THROW(SetModemPort(con_, modem_, 3), platform::FatalError);
}

// com.dat as anyone could have written it: the port is the first item of the first line, and
// anything but a port digit is never kept, so never shown or dialled; the file stays as it was.
TEST_F(ModemPortTest, ReadsThePortDigitOfTheFirstItemOfTheFirstLineAndNothingElse) {
  struct Case {
    std::string bytes;
    std::string port;
    bool linked = false;  // com.dat is a symlink to a file holding the bytes
  } cases[] = {
      {"1\r\n", "1"},
      {"2\r\n", "2"},
      {"   1\r\n", "1"},
      {"   2\r\n", "2"},
      {"1,2\r\n", "1"},
      {"  2,$(touch y); touch x\x1b]0;owned\a\r\n", "2"},
      {"2", "2"},
      {"1\n2\n", "1"},
      {"\r\n2\r\n", ""},
      {"1; touch x\r\n", ""},
      {"$(touch y)\r\n", ""},
      {"$(reboot)\r\n", ""},
      {"12\r\n", ""},
      {std::string(1, '1').append(100000, '9').append("\r\n"), ""},
      {std::string(4096, 'W') + "\r\n", ""},
      {"\x1b[2J\x1b]0;owned\a\r\n", ""},
      {"root:$6$salt$hash:19000:0:99999:7:::\n", ""},
      {"root:SECRET-HASH:19000:0:99999:7:::\n", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 16));
    std::filesystem::remove(modem_.comPath);
    if (c.linked) {
      test_support::WriteBytes(scratch_.File("shadow"), c.bytes);
      std::filesystem::create_symlink(scratch_.File("shadow"), modem_.comPath);
    } else {
      WriteComFile(c.bytes);
    }
    modem_.modemPort = "stale";
    EXPECT_EQ(ReadModemPort(modem_), c.port);
    EXPECT_EQ(modem_.modemPort, c.port);
    EXPECT_EQ(ComFile(), c.bytes);
  }
}

// Of the 65536 digits only the first 4096 are read, so no line end is seen and the whole piece is
// taken as the item. It is not equal to "1", so the port is empty, and BuildDialCommand then
// refuses it.
TEST_F(ModemPortTest, AHugeLineGivesNoPort) {
  WriteComFile(std::string(1 << 16, '1') + "\r\n");
  EXPECT_EQ(ReadModemPort(modem_), "");
  EXPECT_EQ(BuildDialCommand("555", "1234", modem_.modemPort), std::nullopt);
}

TEST_F(ModemPortTest, AMissingOrEmptyComFileIsFatal) {
  struct Case {
    bool create;
    const char* what;
  } cases[] = {{false, "File not found"}, {true, "Input past end of file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing a file that does not exist is no error here, so every row can start without
    // com.dat.
    std::filesystem::remove(modem_.comPath);
    if (c.create) WriteComFile("");
    try {
      ReadModemPort(modem_);
      FAIL() << "no FatalError";
    } catch (const platform::FatalError& e) {
      EXPECT_STREQ(e.what(), c.what);
      EXPECT_EQ(e.where(), "ReadModemPort");
    }
  }
}

}  // namespace
}  // namespace modem
