// No serial port and no printer may be one of the program's data files, under whatever name:
// their bytes would become records written without the file's lock.
#include "platform/own_data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/fatal_error.h"
#include "platform/linux_printer.h"
#include "platform/linux_serial.h"
#include "testing/scratch_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(OwnDataFilesTest, APortOrPrinterThatIsADataFileIsADeviceFaultAndLeavesItAsItWas) {
  const test_support::TestDirectory scratch;
  const std::string addresses = scratch.File("address.dat");
  const std::string record(174, 'A');
  test_support::WriteBytes(addresses, record);
  const fs::path link = scratch.path() / "printer_link";
  fs::create_symlink(addresses, link);
  NoteProgramDataFiles({addresses, scratch.File("com.dat")});

  const struct {
    const char* what;
    std::string path;
  } kNames[] = {{"the file's path", addresses}, {"a symlink to it", link.string()}};
  for (const auto& name : kNames) {
    SCOPED_TRACE(name.what);
    const struct {
      std::function<void()> use;
      const char* where;
    } kUses[] = {
        {[&] { LinuxSerial(name.path, "/nonexistent").Send(1, "atdt5551234\r\n"); }, "com1"},
        {[&] { LinuxPrinter(name.path).Write("printed\r\n\f"); }, "printer"},
    };
    for (const auto& use : kUses) {
      try {
        use.use();
        ADD_FAILURE() << "the file was written";
      } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Device fault: " + name.path + ": the program's data file " + addresses);
        EXPECT_EQ(error.where(), use.where);
      }
      EXPECT_EQ(test_support::ReadBytes(addresses), record);
    }
  }

  // A data file not yet there is one as soon as the printer would create it; another plain file
  // is a printer like any other.
  const std::string modem = scratch.File("com.dat");
  EXPECT_THROW(LinuxPrinter(modem).Write("printed"), FatalError);
  EXPECT_EQ(test_support::ReadBytes(modem), "");
  const std::string other = scratch.File("printout.txt");
  LinuxPrinter printer(other);
  printer.Write("printed");
  printer.EndJob();
  EXPECT_EQ(test_support::ReadBytes(other), "printed");
  NoteProgramDataFiles({});
}

}  // namespace
}  // namespace platform
