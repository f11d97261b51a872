// The program's terminal on Linux: waits for keys, mouse reports and time, shows the text screen.
#include "platform/linux_terminal.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/fatal_error.h"
#include "platform/pc_keys.h"

namespace platform {
namespace {

using std::chrono::milliseconds;

// A wait as poll takes it: whole milliseconds, rounded up so that a wake-up is never early.
int PollMilliseconds(std::chrono::steady_clock::duration wait) {
  if (wait <= wait.zero()) return 0;
  const auto ms = std::chrono::ceil<milliseconds>(wait).count();
  return static_cast<int>(std::min<decltype(ms)>(ms, 24 * 60 * 60 * 1000));
}

bool NoColorWanted() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor != nullptr && noColor[0] != '\0';
}

[[noreturn]] void ThrowTerminalFault(int error) {
  throw FatalError("Device fault: terminal: " + ErrnoText(error), "terminal");
}

}  // namespace

bool TermReportsMouse(std::string_view term) {
  // Terminals that speak xterm's mouse protocol; the Linux console, the DEC terminals and dumb
  // ones do not.
  static constexpr std::array<std::string_view, 16> kFamilies = {
      "xterm",   "screen", "tmux",  "rxvt",   "vte",     "alacritty", "kitty", "foot",
      "konsole", "gnome",  "putty", "mintty", "wezterm", "iterm",     "st-",   "mlterm"};
  for (std::string_view family : kFamilies) {
    if (term.substr(0, family.size()) == family) return true;
  }
  return term == "st";
}

std::string TooSmallMessage(int rowsNeeded, TerminalSize size) {
  return "MAPLECARDS needs a terminal of " + std::to_string(TextScreen::kColumns) + " x " +
         std::to_string(rowsNeeded) + "; this one is " + std::to_string(size.columns) + " x " +
         std::to_string(size.rows) + ".";
}

LinuxTerminal::LinuxTerminal(TextScreen& screen, KeyQueue& keys, MouseDriverEmulation& mouse, Options options)
    : screen_(screen),
      keys_(keys),
      mouse_(mouse),
      session_(options.monochrome || NoColorWanted()),
      renderer_(session_.Capabilities(), {session_.Mode(), session_.Utf8(), session_.LineFeedMoves()}),
      decoder_(
          [this](std::string key) {
            if (use_ == InputUse::kDeliver) {
              keys_.Push(std::move(key));
              ++delivered_;
            } else if (use_ == InputUse::kNoticeOnly && key == kEscKey) {
              escapeWhileTooSmall_ = true;
            }
          },
          [this](const MouseEvent& event) {
            // A terminal that TERM did not promise a mouse for has shown that it has one.
            mouse_.SetPresent(true);
            if (use_ == InputUse::kNoticeOnly) return;
            mouse_.Feed(event);
            if (use_ == InputUse::kDeliver) ++delivered_;
          }),
      size_(session_.UpdateSize()),
      modeRows_(screen.Rows()) {
  const char* term = std::getenv("TERM");
  mouse_.SetPresent(term != nullptr && TermReportsMouse(term));
  renderer_.SendBeforeNextUpdate(session_.StartBytes());
}

void LinuxTerminal::Wait(std::optional<Duration> timeout) {
  CheckActive();
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = Clock::now() + std::chrono::ceil<Clock::duration>(*timeout);
  delivered_ = 0;
  needsRender_ = true;
  for (bool first = true;; first = false) {
    TakeSignals();
    if (TooSmall()) WaitUntilLargeEnough();
    if (!first && (delivered_ > 0 || (deadline && Clock::now() >= *deadline))) return;
    if (needsRender_) Render();
    PollOnce(true, deadline, InputUse::kDeliver);
  }
}

void LinuxTerminal::Sleep(Duration duration) {
  CheckActive();
  const Clock::time_point deadline = Clock::now() + std::chrono::ceil<Clock::duration>(duration);
  needsRender_ = true;
  for (;;) {
    TakeSignals();
    if (TooSmall()) WaitUntilLargeEnough();
    if (needsRender_) Render();
    if (Clock::now() >= deadline) return;
    PollOnce(false, deadline, InputUse::kDeliver);
  }
}

void LinuxTerminal::DiscardPendingInput() {
  CheckActive();
  ReadInput(InputUse::kDiscard);
  ResolveQuietSequence(InputUse::kDiscard);
}

void LinuxTerminal::SetTextMode(int rows) {
  CheckActive();
  modeRows_ = rows;
  TakeSignals();
  if (TooSmall()) {
    session_.RequestSize(rows, TextScreen::kColumns);
    // A terminal that grants the request resizes within moments.
    const Clock::time_point deadline = Clock::now() + milliseconds(300);
    while (TooSmall() && Clock::now() < deadline) {
      PollOnce(false, deadline, InputUse::kDeliver);
      TakeSignals();
    }
  }
  WaitUntilLargeEnough();
  renderer_.Invalidate();
  needsRender_ = true;
}

void LinuxTerminal::CheckActive() const {
  if (!session_.Active()) throw FatalError("The terminal has been restored", "terminal");
}

void LinuxTerminal::TakeSignals() {
  const SignalNews news = session_.TakeSignals();
  if (news.continued) {
    // The stop gave the display away: it is taken back whole.
    session_.Resume();
    renderer_.SendBeforeNextUpdate(session_.StartBytes());
  }
  if (news.resized || news.continued) {
    size_ = session_.UpdateSize();
    renderer_.Invalidate();
    needsRender_ = true;
  }
}

void LinuxTerminal::WaitUntilLargeEnough() {
  if (!TooSmall()) return;
  // Esc was the answer once already (the fatal report waits on a terminal still too small).
  if (escapeWhileTooSmall_) throw FatalError(TooSmallMessage(modeRows_, size_), "SetTextMode");
  while (TooSmall()) {
    session_.Write(renderer_.Notice(TooSmallMessage(modeRows_, size_) + " Enlarge it, or press Esc to quit.",
                                    size_.rows, size_.columns));
    PollOnce(true, std::nullopt, InputUse::kNoticeOnly);
    if (escapeWhileTooSmall_) throw FatalError(TooSmallMessage(modeRows_, size_), "SetTextMode");
    TakeSignals();
  }
  escapeWhileTooSmall_ = false;
  renderer_.Invalidate();
  needsRender_ = true;
}

std::size_t LinuxTerminal::ReadInput(InputUse use) {
  use_ = use;
  std::size_t total = 0;
  std::array<char, 4096> buffer;
  for (;;) {
    // The terminal is in raw mode with VMIN 0: read returns at once with what is there.
    const ssize_t count = ::read(session_.InputFd(), buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) break;
    if (count < 0) ThrowTerminalFault(errno);
    if (count == 0) break;
    lastByte_ = Clock::now();
    total += static_cast<std::size_t>(count);
    for (ssize_t i = 0; i < count; ++i) decoder_.Add(buffer[static_cast<std::size_t>(i)]);
    // A read that did not fill the buffer took everything there was: asking again would only
    // cost a read that returns nothing, for every key.
    if (static_cast<std::size_t>(count) < buffer.size()) break;
  }
  use_ = InputUse::kDeliver;
  return total;
}

void LinuxTerminal::ResolveQuietSequence(InputUse use) {
  if (!decoder_.Pending()) return;
  const auto quiet = std::chrono::duration_cast<milliseconds>(Clock::now() - lastByte_);
  if (quiet < KeyDecoder::kEscapeTime) return;
  use_ = use;
  decoder_.Timeout(quiet);
  use_ = InputUse::kDeliver;
}

void LinuxTerminal::PollOnce(bool withInput, std::optional<Clock::time_point> deadline, InputUse use) {
  std::optional<Clock::time_point> wakeAt = deadline;
  if (withInput && decoder_.Pending()) {
    const Clock::time_point escapeEnd = lastByte_ + KeyDecoder::kEscapeTime;
    if (!wakeAt || escapeEnd < *wakeAt) wakeAt = escapeEnd;
  }
  std::array<pollfd, 2> fds = {{{session_.WakeFd(), POLLIN, 0}, {session_.InputFd(), POLLIN, 0}}};
  const int timeoutMs = wakeAt ? PollMilliseconds(*wakeAt - Clock::now()) : -1;
  const int ready = ::poll(fds.data(), withInput ? 2 : 1, timeoutMs);
  if (ready < 0) {
    if (errno == EINTR) return;
    ThrowTerminalFault(errno);
  }
  if (fds[0].revents != 0) session_.DrainWake();
  if (!withInput) return;
  if (fds[1].revents != 0) {
    const std::size_t count = ReadInput(use);
    // A terminal that has gone stays readable without bytes; waiting on it would spin.
    if (count == 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      throw FatalError("Terminal hung up", "terminal");
    }
  }
  ResolveQuietSequence(use);
}

void LinuxTerminal::Render() {
  session_.Write(renderer_.Render(screen_, mouse_, pendingBells_, size_.rows, size_.columns));
  pendingBells_ = 0;
  needsRender_ = false;
}

}  // namespace platform
