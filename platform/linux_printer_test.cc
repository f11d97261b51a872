// The Linux printer: a device that gets every byte at once, a plain file that gets them in blocks
// and at the end of each printout, and the spooler that gets a job.
#include "platform/linux_printer.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/fatal_error.h"
#include "testing/scratch_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void WriteScript(const fs::path& path, const std::string& body) {
  test_support::WriteBytes(path.string(), "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all);
}

// A scratch folder and the PATH the spooler is looked up in, put back afterwards.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
  }
  void TearDown() override {
    if (oldPath_) ::setenv("PATH", oldPath_->c_str(), 1);
  }
  void SearchOnlyScratch() { ::setenv("PATH", dir_.c_str(), 1); }

  // The FatalError that EndJob or Write throws, as "message | where".
  template <typename Action>
  static std::string FaultOf(Action action) {
    try {
      action();
    } catch (const FatalError& error) {
      return std::string(error.what()) + " | " + error.where();
    }
    return "no fault";
  }

  test_support::TestDirectory scratch_;
  const fs::path dir_ = scratch_.path();
  std::optional<std::string> oldPath_;
};

TEST_F(PrinterTest, FileGetsEveryWriteAppendedAcrossJobs) {
  const fs::path file = dir_ / "printer.out";
  test_support::WriteBytes(file.string(), "before\r\n");
  LinuxPrinter printer(file.string());
  printer.Write("NAME");
  printer.Write("\r\n\x0c");
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(file.string()), "before\r\nNAME\r\n\x0c")
      << "the whole printout is there when it ends";
  printer.Write("second\r\n");
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(file.string()), "before\r\nNAME\r\n\x0csecond\r\n");
}

TEST_F(PrinterTest, MissingFileIsCreatedButNothingUnderDev) {
  const fs::path file = dir_ / "new.out";
  LinuxPrinter printer(file.string());
  printer.EndJob();
  EXPECT_FALSE(fs::exists(file)) << "nothing printed, nothing opened";
  printer.Write("x");
  EXPECT_TRUE(fs::exists(file)) << "opened with the first byte";
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(file.string()), "x");

  const std::string device = "/dev/maplecards-no-such-printer";
  LinuxPrinter missing(device);
  EXPECT_EQ(FaultOf([&] { missing.Write("x"); }),
            "Device fault: " + device + ": No such file or directory | printer");
  EXPECT_FALSE(fs::exists(device));
  // A way round into /dev counts as /dev.
  LinuxPrinter roundabout(dir_.string() + "/../../dev/maplecards-no-such-printer");
  EXPECT_NE(FaultOf([&] { roundabout.Write("x"); }), "no fault");
  EXPECT_FALSE(fs::exists(device));
}

TEST_F(PrinterTest, LongPrintoutReachesAPlainFileInBlocksBeforeItEnds) {
  const fs::path file = dir_ / "printer.out";
  LinuxPrinter printer(file.string());
  const std::string line = std::string(78, 'x') + "\r\n";
  std::string printed;
  while (printed.size() < 3 * LinuxPrinter::kFileBlock) {
    printer.Write(line);
    printed += line;
  }
  const std::string sofar = test_support::ReadBytes(file.string());
  EXPECT_GT(sofar.size(), 2 * LinuxPrinter::kFileBlock) << "not held back until the end";
  EXPECT_EQ(sofar, printed.substr(0, sofar.size()));
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(file.string()), printed);
}

TEST_F(PrinterTest, FaultsNameTheErrorAndThePath) {
  LinuxPrinter full("/dev/full");
  EXPECT_EQ(FaultOf([&] { full.Write("x"); }), "Device fault: /dev/full: No space left on device | printer");
  const std::string nowhere = (dir_ / "no-dir" / "printer.out").string();
  LinuxPrinter missingDir(nowhere);
  EXPECT_EQ(FaultOf([&] { missingDir.Write("x"); }),
            "Device fault: " + nowhere + ": No such file or directory | printer");
}

TEST_F(PrinterTest, ADeviceThatNeverTakesTheBytesIsATimeoutNotAHang) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ::tcgetattr(slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave, TCSANOW, &raw);
  const std::string device = ::ttyname(slave);
  // Nobody reads the master, so the pseudo-terminal fills up and then takes nothing.
  LinuxPrinter printer(device, "lp", std::chrono::milliseconds(200));
  const std::string fault = FaultOf([&] {
    for (int i = 0; i < 1000; ++i) printer.Write(std::string(4096, 'x'));
  });
  EXPECT_EQ(fault.rfind("Device timeout: " + device + ": the printer took no bytes", 0), 0u) << fault;
  ::close(master);
  ::close(slave);
}

TEST_F(PrinterTest, SpoolerGetsThePrintoutAsOneJobAtItsEnd) {
  const fs::path jobs = dir_ / "jobs";
  // Each job appended, with a line after it, so that two jobs show as two.
  WriteScript(dir_ / "lp", "/bin/cat >> '" + jobs.string() + "'; echo '<end>' >> '" + jobs.string() +
                               "'; echo 'request id is lp-1 (1 file(s))'");
  SearchOnlyScratch();
  LinuxPrinter printer(std::nullopt);
  printer.EndJob();
  EXPECT_FALSE(fs::exists(jobs)) << "an empty printout is no job";
  const std::string big(300000, 'x');  // more than a pipe holds
  printer.Write("LINE 1\r\n");
  printer.Write(big);
  EXPECT_FALSE(fs::exists(jobs)) << "the spooler waits for the end of the printout";
  printer.EndJob();
  printer.Write("second\r\n");
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(jobs.string()), "LINE 1\r\n" + big + "<end>\nsecond\r\n<end>\n");
}

TEST_F(PrinterTest, SpoolerGetsUtf8AndAFileTheCodePage437Bytes) {
  // é, the rule and shade of the listings, a control byte of a record, and byte 0.
  const std::string printout = std::string("JOS\x82 \xC4\xB1\xDB \x1B\x01", 11) + '\0' + "\r\n\x0c";
  const fs::path jobs = dir_ / "jobs";
  WriteScript(dir_ / "lp", "/bin/cat > '" + jobs.string() + "'");
  SearchOnlyScratch();
  LinuxPrinter spooler(std::nullopt);
  spooler.Write(printout);
  spooler.EndJob();
  EXPECT_EQ(test_support::ReadBytes(jobs.string()), "JOSé ─▒█ ←☺ \r\n\x0c")
      << "line ends and the form feed stay controls";

  const fs::path file = dir_ / "printer.out";
  LinuxPrinter printer(file.string());
  printer.Write(printout);
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(file.string()), printout);
}

TEST_F(PrinterTest, MissingOrFailingSpoolerIsAFault) {
  SearchOnlyScratch();
  LinuxPrinter printer(std::nullopt);
  printer.Write("x");
  EXPECT_EQ(FaultOf([&] { printer.EndJob(); }), "Printer spooler not found: lp | printer");

  WriteScript(dir_ / "lp", "echo 'lp: Error - No default destination.' >&2; exit 1");
  printer.Write("x");
  EXPECT_EQ(FaultOf([&] { printer.EndJob(); }), "lp: Error - No default destination. | printer");

  // One that leaves without reading a large job is reported, not a broken pipe that ends the program.
  WriteScript(dir_ / "lp", "exit 3");
  printer.Write(std::string(300000, 'x'));
  EXPECT_EQ(FaultOf([&] { printer.EndJob(); }), "lp exited with status 3 | printer");
}

}  // namespace
}  // namespace platform
