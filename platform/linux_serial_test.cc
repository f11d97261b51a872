// The Linux serial ports: bytes reach a file or a terminal device, and a stuck port never hangs.
#include "platform/linux_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "platform/unique_fd.h"
#include "testing/scratch_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Runs LinuxSerial against a real pseudo-terminal and a scratch directory, both made anew for each
// test. Send opens a port by path and closes it again, so the tests hand it slaveName_ and look at
// the result from outside: the bytes come out of master_, the line settings are read through
// slave_. The fixture holds slave_ open throughout, because the master side would report a hang-up
// once the last slave descriptor closed.
class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    master_.Reset(master);
    slave_.Reset(slave);
    slaveName_ = ::ttyname(slave);
  }

  // Collects output until 200 ms pass without more, so a port that sent nothing gives an empty
  // string instead of a hang.
  std::string ReadMaster() {
    std::string bytes;
    char buffer[4096];
    pollfd fd = {master_.get(), POLLIN, 0};
    while (::poll(&fd, 1, 200) > 0) {
      const ssize_t count = ::read(master_.get(), buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }

  test_support::TestDirectory scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const fs::path dir_ = scratch_.path();
  UniqueFd master_;
  UniqueFd slave_;
  std::string slaveName_;
};

TEST_F(SerialTest, PlainFileGetsTheBytesAppendedAndNothingIsCreated) {
  const fs::path com1 = dir_ / "com1";
  test_support::WriteBytes(com1.string(), "old\r\n");
  const fs::path com2 = dir_ / "com2";
  LinuxSerial serial(com1.string(), com2.string());
  serial.Send(1, "atdt5551234\r\n");
  // com2 does not exist and Send opens without O_CREAT, so this call returns quietly; port 3 below
  // is turned away before ports_ is indexed.
  serial.Send(2, "atdt5551234\r\n");
  serial.Send(3, "nowhere");
  EXPECT_EQ(test_support::ReadBytes(com1.string()), "old\r\natdt5551234\r\n");
  EXPECT_FALSE(fs::exists(com2));
}

TEST_F(SerialTest, TerminalDeviceIsSetTo9600Baud8N1RawAndKeepsTheLine) {
  termios before{};
  ::tcgetattr(slave_.get(), &before);
  // Switched on beforehand, so that finding HUPCL clear afterwards shows that Send cleared it.
  before.c_cflag |= HUPCL;
  ::tcsetattr(slave_.get(), TCSANOW, &before);
  LinuxSerial serial("/nonexistent/com1", slaveName_);
  serial.Send(2, "atdt5551234\r\n");
  // With output processing on, the LF would become CR LF and the end would read "\r\r\n".
  EXPECT_EQ(ReadMaster(), "atdt5551234\r\n") << "raw: no CR added before the LF";
  termios line{};
  ASSERT_EQ(::tcgetattr(slave_.get(), &line), 0);
  EXPECT_EQ(::cfgetospeed(&line), static_cast<speed_t>(B9600));
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | HUPCL), 0u);
  EXPECT_EQ(line.c_oflag & OPOST, 0u);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(SerialTest, PortThatNeverTakesTheBytesIsGivenUp) {
  LinuxSerial serial(slaveName_, slaveName_);
  // Far more than the pty holds, and nobody reads the other side.
  const std::string flood(4 * 1024 * 1024, 'x');
  auto sending = std::async(std::launch::async, [&] { serial.Send(1, flood); });
  // The limit is far above kGiveUpTime (2 seconds), so a slow machine does not fail the test.
  EXPECT_EQ(sending.wait_for(std::chrono::seconds(60)), std::future_status::ready)
      << "Send must give up instead of waiting for the port";
}

}  // namespace
}  // namespace platform
