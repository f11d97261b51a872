// Runs the terminal probe on a pseudo-terminal inside libvterm and reads back what it shows.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace probe {

struct ProbeOptions {
  std::vector<std::string> args;  // after the program name
  std::vector<std::string> env;   // NAME=value, added to the test's environment
  int rows = 25;
  int columns = 80;
};

// The probe on the slave side of a pty; the master's output goes into a VTerm. The test keeps the
// slave open too, to look at its termios.
class ProbeSession {
 public:
  explicit ProbeSession(const ProbeOptions& options);
  ~ProbeSession();
  ProbeSession(const ProbeSession&) = delete;
  ProbeSession& operator=(const ProbeSession&) = delete;

  void Send(std::string_view bytes);
  void Resize(int rows, int columns);
  void Signal(int signalNumber);

  // Feeds the probe's output to the emulator until the condition holds or the time is up.
  bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool WaitForText(int row, int column, std::u32string_view text);
  // The exit code, or 128 + the signal; nullopt when it still runs after the timeout.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // 1-based, as the program counts.
  VTermScreenCell Cell(int row, int column) const;
  std::u32string Row(int row) const;
  // Every row, for failure messages.
  std::string Dump() const;

  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  int MouseMode() const { return mouseMode_; }
  int Bells() const { return bells_; }
  pid_t pid() const { return pid_; }
  termios SlaveTermios() const;
  const termios& InitialTermios() const { return initial_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* user);
  static int OnBell(void* user);
  // Reads what the master has within the wait and feeds it to the emulator.
  void Pump(std::chrono::milliseconds wait);

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  termios initial_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  int rows_;
  int columns_;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int mouseMode_ = 0;
  int bells_ = 0;
};

// Whether two termios settings agree in every flag and in VMIN and VTIME.
bool SameTermios(const termios& a, const termios& b);

}  // namespace probe
