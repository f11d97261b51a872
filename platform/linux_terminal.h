// The program's terminal on Linux: waits for keys, mouse reports and time, shows the text screen.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"
#include "platform/key_decoder.h"
#include "platform/terminal_renderer.h"
#include "platform/terminal_session.h"

namespace platform {

// Whether a terminal of this TERM reports the mouse the way xterm does.
bool TermReportsMouse(std::string_view term);

// What is wrong while the terminal is smaller than the text mode needs, naming both sizes.
std::string TooSmallMessage(int rowsNeeded, TerminalSize size);

// Reads the terminal's bytes itself (poll, then read) and decodes them: keys go into the key
// queue, mouse reports to the mouse driver. Every wait first sends the screen's changes.
//
// While the terminal is smaller than 80 columns by the text mode's rows, waits and sleeps hold
// the program on a notice naming both sizes until the terminal is large enough, then repaint
// and go on. Keys and mouse reports that arrive meanwhile are dropped, except Esc, which ends
// the program: FatalError(TooSmallMessage, "SetTextMode"); every later wait throws it again at
// once while the terminal stays too small, so that the fatal report cannot wait on it.
class LinuxTerminal : public Terminal {
 public:
  struct Options {
    // The monochrome scheme even where the terminal has colours (the BW switch).
    bool monochrome = false;
  };

  // Takes over the controlling terminal; throws FatalError when there is none. NO_COLOR set
  // (not empty) in the environment asks for the monochrome scheme too.
  LinuxTerminal(TextScreen& screen, KeyQueue& keys, MouseDriverEmulation& mouse, Options options);

  void Wait(std::optional<Duration> timeout) override;
  void Sleep(Duration duration) override;
  void DiscardPendingInput() override;
  void SetTextMode(int rows) override;
  bool IsMonochrome() const override { return session_.Mode() == ColourMode::kMonochrome; }

  // The bell rings with the next update of the display.
  void RingBell() { ++pendingBells_; }
  // Leaves the terminal as it was found (idempotent); waits after it throw FatalError.
  void Restore() noexcept { session_.Restore(); }

 private:
  using Clock = std::chrono::steady_clock;
  // Where decoded input goes.
  enum class InputUse { kDeliver, kDiscard, kNoticeOnly };

  void CheckActive() const;
  // Acts on resizes and continues noted by the signal handlers.
  void TakeSignals();
  bool TooSmall() const { return size_.columns < TextScreen::kColumns || size_.rows < modeRows_; }
  // Holds the program on the notice while the terminal is too small.
  void WaitUntilLargeEnough();
  // Reads and decodes what the terminal holds; the number of bytes read.
  std::size_t ReadInput(InputUse use);
  // Resolves a partial sequence once the escape time has passed without a byte.
  void ResolveQuietSequence(InputUse use);
  // One block in poll on the self-pipe and (when `withInput`) the terminal, at most until the
  // deadline or the end of a partial sequence's escape time; then reads what came.
  void PollOnce(bool withInput, std::optional<Clock::time_point> deadline, InputUse use);
  void Render();

  TextScreen& screen_;
  KeyQueue& keys_;
  MouseDriverEmulation& mouse_;
  TerminalSession session_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  InputUse use_ = InputUse::kDeliver;  // for the decoder's callbacks
  int delivered_ = 0;                  // keystrokes and mouse reports delivered in this wait
  bool escapeWhileTooSmall_ = false;
  Clock::time_point lastByte_{};
  TerminalSize size_;
  int modeRows_;
  int pendingBells_ = 0;
  bool needsRender_ = true;
};

}  // namespace platform
