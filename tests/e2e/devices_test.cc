// The real program with a printer that fails, a modem port that is missing, refuses or blocks, and
// a dialler program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct PrinterFault {
  const char* name;
  const char* printer;  // MAPLECARDS_PRINTER; empty for the spooler
  const char* wrapper;
  const char* words;
};

void PrintTo(const PrinterFault& c, std::ostream* out) { *out << c.name; }

// A spooler that takes the job and fails as lp does where no printer is set up.
constexpr std::string_view kFailingLp =
    "#!/bin/sh\ncat > /dev/null\necho 'lp: Error - No default destination.' >&2\nexit 1\n";

const PrinterFault kPrinterFaults[] = {
    {"MissingDirectory", "/nonexistent/dir/file", "", "Device fault: /nonexistent/dir/file: "},
    {"DeviceFull", "/dev/full", "", "Device fault: /dev/full: "},
    {"NoSpoolerOnPath", "", "env PATH=/nonexistent", "Printer spooler not found: lp"},
    {"SpoolerFails", "", "env PATH=\"$PWD/bin:$PATH\"", "lp: Error - No default destination. in printer"},
};

class PrinterFaults : public ::testing::TestWithParam<PrinterFault> {};

TEST_P(PrinterFaults, GiveTheFatalReport) {
  const PrinterFault& c = GetParam();
  const std::string dir = MakeScratchDir(std::string("printer_") + c.name);
  const std::string records = Records(2);
  WriteFile(dir + "/address.dat", records);
  fs::create_directory(dir + "/bin");
  WriteFile(dir + "/bin/lp", kFailingLp);
  fs::permissions(dir + "/bin/lp", fs::perms::owner_all);
  PtySession s(WrappedOptions(dir, c.wrapper, {std::string("MAPLECARDS_PRINTER=") + c.printer}));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  s.Send("p");
  ASSERT_TRUE(Shows(s, 7, 33, "GENERAL PRINTOUTS"));
  s.Send("a");
  ExpectFatalReport(s, dir, c.words);
  EXPECT_EQ(ReadFile(dir + "/address.dat"), records);
}

INSTANTIATE_TEST_SUITE_P(EveryWayAPrinterFails, PrinterFaults, ::testing::ValuesIn(kPrinterFaults),
                         [](const ::testing::TestParamInfo<PrinterFault>& param) {
                           return param.param.name;
                         });

// A pseudo-terminal whose other side nobody reads, its output queue full to the brim.
class FullTerminal {
 public:
  FullTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
    termios raw{};
    tcgetattr(slave_, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
    // The kernel moves written bytes on to the other side's buffer a moment later, which makes
    // room again: it is full only when several looks in a row find none.
    const std::string block(4096, 'z');
    for (int quietLooks = 0; quietLooks < 5;) {
      bool wrote = false;
      while (write(slave_, block.data(), block.size()) > 0) wrote = true;
      if (errno != EAGAIN) return;
      quietLooks = wrote ? 0 : quietLooks + 1;
      pollfd room{slave_, POLLOUT, 0};
      poll(&room, 1, 20);
    }
    full_ = true;
  }
  ~FullTerminal() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }
  FullTerminal(const FullTerminal&) = delete;
  FullTerminal& operator=(const FullTerminal&) = delete;

  bool full() const { return full_; }
  std::string path() const { return ttyname(slave_); }

  // Starts reading the other side at last: whether `text` comes after what filled it.
  bool ReadUntil(std::string_view text) {
    std::string got;
    char buffer[4096];
    for (pollfd ready{master_, POLLIN, 0}; poll(&ready, 1, 10000) > 0;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      got.append(buffer, static_cast<std::size_t>(n));
      if (got.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  bool full_ = false;
};

struct ModemFault {
  const char* name;
  const char* port;  // MAPLECARDS_COM1; empty for the full terminal
};

void PrintTo(const ModemFault& c, std::ostream* out) { *out << c.name; }

const ModemFault kModemFaults[] = {
    {"Missing", "/nonexistent/dir/ttyS0"},
    {"RefusesWriting", "/dev/full"},
    {"IsADirectory", "/"},
    {"NeverTakesTheBytes", ""},
};

class ModemFaults : public ::testing::TestWithParam<ModemFault> {};

TEST_P(ModemFaults, TheDialSequenceRunsAndTheBrowseGoesOn) {
  const ModemFault& c = GetParam();
  const std::string dir = MakeScratchDir(std::string("modem_") + c.name);
  std::optional<FullTerminal> terminal;
  std::string port = c.port;
  if (port.empty()) {
    terminal.emplace();
    ASSERT_TRUE(terminal->full()) << "the pseudo-terminal did not fill up";
    port = terminal->path();
  }
  WriteFile(dir + "/address.dat", Record("JOHN SMITH") + Record("MARY PLAICE"));
  WriteFile(dir + "/com.dat", "1\r\n");
  PtySession s(ProgramOptions(dir, {}, {"MAPLECARDS_COM1=" + port}));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(SearchEveryCard(s));
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 1 of 2 "));
  s.Send(kF10);
  ASSERT_TRUE(Shows(s, 23, 31, "DIALING...       "));
  s.Send("x");  // cuts the five seconds short and, after the last two, asks for the next card
  ASSERT_TRUE(Shows(s, 23, 31, "Pickup Phone Now "));
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 2 of 2 "));
  ASSERT_TRUE(Shows(s, 10, 9, "MARY PLAICE"));
  s.Send(" ");
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
  EXPECT_FALSE(fs::exists("/nonexistent")) << "a missing port is never created";
}

INSTANTIATE_TEST_SUITE_P(EveryWayAPortFails, ModemFaults, ::testing::ValuesIn(kModemFaults),
                         [](const ::testing::TestParamInfo<ModemFault>& param) { return param.param.name; });

TEST(ModemPort, APortThatTakesTheBytesLateGetsThemWhileTheScreenSaysDialing) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  FullTerminal terminal;
  ASSERT_TRUE(terminal.full()) << "the pseudo-terminal did not fill up";
  WriteFile(dir + "/address.dat", Record("JOHN SMITH"));
  WriteFile(dir + "/com.dat", "1\r\n");
  PtySession s(ProgramOptions(dir, {}, {"MAPLECARDS_COM1=" + terminal.path()}));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(SearchEveryCard(s));
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 1 of 1 "));
  s.Send(kF10);
  ASSERT_TRUE(Shows(s, 23, 31, "DIALING...       "));
  // The program is still waiting for room in the port: reading makes it.
  EXPECT_TRUE(terminal.ReadUntil("atdt5551234\r\n"));
  s.Send("x");
  ASSERT_TRUE(Shows(s, 23, 31, "Pickup Phone Now "));
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
}

// A dialler of the test's own: it records its arguments and whether it could reach the terminal,
// says something on every output it has, and fails from its second call on.
constexpr std::string_view kRecordingDialler =
    "#!/bin/sh\n"
    "{ echo \"$#|$1\"\n"
    "  [ -t 0 ] && echo stdin-terminal\n"
    "  ( : </dev/tty ) 2>/dev/null && echo has-terminal\n"
    "} >> dialled\n"
    "echo NOISE; echo NOISE >&2; echo NOISE 2>/dev/null >/dev/tty\n"
    "[ -e called ] && exit 7\n"
    "touch called\n";

TEST(Dialler, F10GivesItTheNumberOffTheTerminalAndAFailureShowsOnTheCard) {
  const std::string dir = MakeScratchDir(CurrentTestName());
  WriteFile(dir + "/address.dat", Record("JOHN SMITH"));
  WriteFile(dir + "/call-phone", kRecordingDialler);
  fs::permissions(dir + "/call-phone", fs::perms::owner_all);
  // No com.dat: the dialler needs no port.
  PtySession s(ProgramOptions(dir, {}, {"MAPLECARDS_DIALER=" + dir + "/call-phone"}));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  ASSERT_TRUE(SearchEveryCard(s));
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 1 of 1 "));
  s.Send(kF10);
  ASSERT_TRUE(Shows(s, 23, 31, "Pickup Phone Now "));
  ASSERT_TRUE(Shows(s, 23, 31, "F10 to Dial Modem"));
  EXPECT_EQ(ReadFile(dir + "/dialled"), "1|tel:+1-860-555-1234\n");
  s.Send(kF10);
  ASSERT_TRUE(Shows(s, 22, 25, "call-phone: exit status 7     "));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.Row(row).find("NOISE"), std::string::npos) << s.Dump();
  s.Send(" ");
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);
  EXPECT_EQ(ReadFile(dir + "/dialled"), "1|tel:+1-860-555-1234\n1|tel:+1-860-555-1234\n");
  EXPECT_FALSE(fs::exists(dir + "/com1.out"));
}

// The program's own terminal or its address file named as the modem port or the printer,
// directly or by a link.
struct RefusedDeviceCase {
  const char* name;
  const char* setting;
  bool printer;
  const char* fault;  // after "Device fault: " and the path
};

void PrintTo(const RefusedDeviceCase& c, std::ostream* out) { *out << c.name; }

const RefusedDeviceCase kRefusedDeviceCases[] = {
    {"PortIsDevTty", "MAPLECARDS_COM1=/dev/tty", false, "the program's own terminal"},
    {"PortIsALinkToTheTerminal", "MAPLECARDS_COM1=/dev/stdin", false, "the program's own terminal"},
    {"PrinterIsDevTty", "MAPLECARDS_PRINTER=/dev/tty", true, "the program's own terminal"},
    {"PrinterIsALinkToTheTerminal", "MAPLECARDS_PRINTER=/dev/stdout", true, "the program's own terminal"},
    {"PortIsTheAddressFile", "MAPLECARDS_COM1=address.dat", false, "the program's data file address.dat"},
    {"PrinterIsTheAddressFile", "MAPLECARDS_PRINTER=./address.dat", true,
     "the program's data file address.dat"},
};

class RefusedDevice : public ::testing::TestWithParam<RefusedDeviceCase> {};

TEST_P(RefusedDevice, IsADeviceFaultThatLeavesTheFilesAndTheTerminalAsTheyWere) {
  const RefusedDeviceCase& c = GetParam();
  const std::string dir = MakeScratchDir(std::string("refused_device_") + c.name);
  WriteFile(dir + "/address.dat", Record("JOHN SMITH"));
  WriteFile(dir + "/com.dat", "1\r\n");
  PtySession s(ProgramOptions(dir, {}, {c.setting}));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  if (c.printer) {
    s.Send("p");
    ASSERT_TRUE(Shows(s, 7, 33, "GENERAL PRINTOUTS"));
    s.Send("a");
  } else {
    ASSERT_TRUE(SearchEveryCard(s));
    ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 1 of 1 "));
    s.Send(kF10);
  }
  const std::string_view setting(c.setting);
  const std::string path(setting.substr(setting.find('=') + 1));
  ExpectFatalReport(s, dir, "Device fault: " + path + ": " + c.fault);
  EXPECT_EQ(ReadFile(dir + "/address.dat"), Record("JOHN SMITH"));
}

INSTANTIATE_TEST_SUITE_P(AsPortOrPrinter, RefusedDevice, ::testing::ValuesIn(kRefusedDeviceCases),
                         [](const ::testing::TestParamInfo<RefusedDeviceCase>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace e2e
