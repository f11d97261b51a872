// Where curses writes: a pipe that the program empties into the terminal after every update,
// through the pen filter, so that colours go out lean.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/output_filter.h"
#include "platform/unique_fd.h"

namespace platform {

// Without a pipe large enough for any update (curses blocks on a full one, and the program
// empties it only after the update), curses goes on writing to the terminal and Send does nothing.
class CursesOutput {
 public:
  CursesOutput() = default;
  CursesOutput(const CursesOutput&) = delete;
  CursesOutput& operator=(const CursesOutput&) = delete;

  // Once curses is set up on the terminal (it asks the descriptor it writes to for the window
  // size and the terminal modes), that descriptor, `cursesFd`, becomes the pipe's writing end.
  // The filter is used for a terminal whose colours are ECMA-48 SGR sequences, and its motions
  // for one that has the ECMA-48 cursor motions.
  void TakeOver(int cursesFd, int terminalFd);

  // Bytes of the program's own to go out in front of the next update, in the same write; false
  // when curses writes straight to the terminal (no pipe), and nothing was kept.
  bool SendBeforeNextUpdate(std::string_view bytes);
  // Hands what curses has written to the terminal.
  void Send();
  // Send, and then the pen curses asked for last: the terminal is left as curses meant to.
  void Finish();
  // The terminal's pen is not known any more (it was reset outside curses).
  void Forget() { filter_.Forget(); }

 private:
  int terminalFd_ = -1;
  UniqueFd pipeRead_;
  std::size_t capacity_ = 0;
  bool motions_ = false;            // the filter may choose the cursor motions
  std::unique_ptr<char[]> buffer_;  // capacity_ bytes, touched only as far as an update fills it
  OutputFilter filter_;
  std::string out_;
};

}  // namespace platform
