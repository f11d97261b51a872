// Runs a program on a pseudo-terminal inside libvterm and reads back what it shows.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/terminal_emulator.h"

namespace pty {

struct SessionOptions {
  std::vector<std::string> argv;  // the program and its arguments
  std::vector<std::string> env;   // NAME=value settings added to (or replacing) the environment
  std::string workdir;
  int rows = 25;
  int columns = 80;
  // Keep the bytes the program writes (RecordedOutput), for a benchmark to write them again.
  bool recordOutput = false;
};

// The program on the slave side of a pty; the master's output goes into a VTerm. The session
// keeps the slave open too, so its termios can be read after the program changed or ended.
class PtySession {
 public:
  explicit PtySession(const SessionOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Bytes typed at the terminal.
  void Send(std::string_view bytes);
  // An xterm SGR mouse report: button 0 left, 2 right; press, release or motion at a 1-based cell.
  void MousePress(int button, int row, int column);
  void MouseRelease(int button, int row, int column);
  void MouseMove(int row, int column, int heldButton = -1);

  // Reads the program's output into the emulator until the condition holds or the time is up.
  bool WaitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until `text` (UTF-8) stands at the row from the column.
  bool WaitForText(int row, int column, std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads output for a while (for checks that something does not happen).
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));

  // The row as UTF-8 text (1-based), from a column for a length.
  std::string Row(int row, int column = 1, int length = -1) const {
    return emulator_->Row(row, column, length);
  }
  ShownCell Cell(int row, int column) const { return emulator_->Cell(row, column); }
  // Every row, one a line, for failure messages.
  std::string Dump() const { return emulator_->Dump(); }
  // What the terminal shows: cells, modes, the cursor.
  const TerminalEmulator& Emulator() const { return *emulator_; }

  bool AltScreen() const { return emulator_->AltScreen(); }
  bool CursorVisible() const { return emulator_->CursorVisible(); }
  // The cursor's shape as the emulator took it (VTERM_PROP_CURSORSHAPE_*) and whether it blinks.
  int CursorShape() const { return emulator_->CursorShape(); }
  bool CursorBlinks() const { return emulator_->CursorBlinks(); }
  int MouseMode() const { return emulator_->MouseMode(); }
  int Bells() const { return emulator_->Bells(); }
  // The window title (or icon name) the program last set; empty when it never set one.
  const std::string& Title() const { return emulator_->Title(); }
  // Bytes the program wrote to the terminal since the counter was last reset.
  std::size_t OutputBytes() const { return outputBytes_; }
  void ResetOutputBytes() { outputBytes_ = 0; }
  // Every byte the program wrote, when the options asked for it.
  const std::string& RecordedOutput() const { return recorded_; }
  // The slave's settings now, and as they were before the program started.
  termios SlaveTermios() const;
  const termios& InitialTermios() const { return initial_; }

  void Resize(int rows, int columns);
  // Sends a signal to the session's process; SignalProgram sends it to the program that the
  // wrapper shell started when there is one.
  void Signal(int signal);
  void SignalProgram(int signal);
  pid_t pid() const { return pid_; }
  // Waits for the program to end; its exit code, 128 + signal when a signal ended it, or
  // nullopt when it is still running after the timeout.
  std::optional<int> WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  void Pump(int timeoutMs);
  // Reads on until the output stops for a moment.
  void Drain();

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  termios initial_{};
  std::unique_ptr<TerminalEmulator> emulator_;
  std::size_t outputBytes_ = 0;
  bool recordOutput_ = false;
  std::string recorded_;
};

// Whether two termios settings agree in every flag and in VMIN and VTIME.
bool SameTermios(const termios& a, const termios& b);

// The process state letter from /proc (R, S, T ...), or '?'.
char ProcessState(pid_t pid);

}  // namespace pty
