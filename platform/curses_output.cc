// Where curses writes: a pipe that the program empties into the terminal after every update,
// through the pen filter, so that colours go out lean.
#include "platform/curses_output.h"

#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/terminal_type.h"

namespace platform {
namespace {

// Far more than curses writes in one update of any screen; Linux lets a user have pipes this
// large.
constexpr int kPipeBytes = 1 << 20;

// Whether the terminal sets colours as ECMA-48 SGR sequences, the ones the filter follows.
bool SetsColoursBySgr() {
  const char* setaf = TerminfoString("setaf");
  if (setaf == nullptr) return false;
  const char* red = ::tiparm(setaf, 1);
  return red != nullptr && std::strcmp(red, "\x1b[31m") == 0;
}

// Whether the terminal knows the ECMA-48 cursor motions the filter may choose instead of curses'
// (steps by a count, and the absolute column and row).
bool MovesByEcmaSequences() {
  // tiparm answers in one buffer of its own: each answer is looked at before the next call.
  const auto gives = [](const char* name, const char* expected) {
    const char* capability = TerminfoString(name);
    if (capability == nullptr) return false;
    const char* text = ::tiparm(capability, 2);
    return text != nullptr && std::strcmp(text, expected) == 0;
  };
  return gives("cuf", "\x1b[2C") && gives("cub", "\x1b[2D") && gives("cuu", "\x1b[2A") &&
         gives("cud", "\x1b[2B") && gives("hpa", "\x1b[3G") && gives("vpa", "\x1b[3d");
}

}  // namespace

void CursesOutput::TakeOver(int cursesFd, int terminalFd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  UniqueFd pipeRead(fds[0]);
  UniqueFd pipeWrite(fds[1]);
  const int capacity = ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);
  if (capacity < kPipeBytes || ::fcntl(fds[0], F_SETFL, O_NONBLOCK) != 0 ||
      ::dup3(fds[1], cursesFd, O_CLOEXEC) < 0) {
    return;
  }
  terminalFd_ = terminalFd;
  pipeRead_ = std::move(pipeRead);
  capacity_ = static_cast<std::size_t>(capacity);
  buffer_.reset(new char[capacity_]);
  termios modes{};
  filter_.SetLineFeedMoves(::tcgetattr(terminalFd, &modes) == 0 &&
                           ((modes.c_oflag & OPOST) == 0 || (modes.c_oflag & ONLCR) == 0));
  motions_ = MovesByEcmaSequences();
  if (!SetsColoursBySgr()) filter_.PassThrough(out_);
}

bool CursesOutput::SendBeforeNextUpdate(std::string_view bytes) {
  if (!pipeRead_.valid()) return false;
  out_.append(bytes);
  return true;
}

void CursesOutput::Send() {
  if (!pipeRead_.valid()) return;
  // Without the size the filter sends every motion as curses wrote it.
  filter_.SetSize(motions_ ? LINES : 0, motions_ ? COLS : 0);
  for (;;) {
    const ssize_t count = ::read(pipeRead_.get(), buffer_.get(), capacity_);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    filter_.Filter(std::string_view(buffer_.get(), static_cast<std::size_t>(count)), out_);
    // A read that did not fill the buffer took everything there was.
    if (static_cast<std::size_t>(count) < capacity_) break;
  }
  filter_.FlushMotion(out_);
  // As curses does, a terminal that takes no more bytes loses them rather than stopping the program.
  if (!out_.empty()) WriteAll(terminalFd_, out_);
  out_.clear();
}

void CursesOutput::Finish() {
  Send();
  if (!pipeRead_.valid()) return;
  filter_.Finish(out_);
  if (!out_.empty()) WriteAll(terminalFd_, out_);
  out_.clear();
}

}  // namespace platform
