// Runs a program on a pseudo-terminal inside libvterm and reads back what it shows.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace pty {

// One screen cell as the terminal emulator shows it, with the colours turned back into PC colours.
struct ShownCell {
  char32_t ch = U' ';
  int foreground = 7;  // 0-15; bright through a bright colour index or bold
  int background = 0;  // 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool defaultColours = true;  // the terminal's default colours, no colour set
  // The emulator's own colour indexes, for checks of the escapes sent: -1 its default colour,
  // -2 a direct (RGB) colour. Eight-colour terminals show bright as bold over index 0-7.
  int foregroundIndex = -1;
  int backgroundIndex = -1;
};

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
  std::string Row(int row, int column = 1, int length = -1) const;
  ShownCell Cell(int row, int column) const;
  // Every row, one a line, for failure messages.
  std::string Dump() const;

  bool AltScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }
  // The cursor's shape as the emulator took it (VTERM_PROP_CURSORSHAPE_*) and whether it blinks.
  int CursorShape() const { return cursorShape_; }
  bool CursorBlinks() const { return cursorBlink_; }
  int MouseMode() const { return mouseMode_; }
  int Bells() const { return bells_; }
  // The window title (or icon name) the program last set; empty when it never set one.
  const std::string& Title() const { return title_; }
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
  friend struct SessionCallbacks;

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  termios initial_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  bool altScreen_ = false;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  bool cursorBlink_ = false;
  int mouseMode_ = 0;
  int bells_ = 0;
  std::string title_;
  std::size_t outputBytes_ = 0;
  bool recordOutput_ = false;
  std::string recorded_;
};

// Whether two termios settings agree in every flag and in VMIN and VTIME.
bool SameTermios(const termios& a, const termios& b);

// The process state letter from /proc (R, S, T ...), or '?'.
char ProcessState(pid_t pid);

}  // namespace pty
