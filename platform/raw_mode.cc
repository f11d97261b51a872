// Raw mode: the terminal's line discipline set so that every key reaches the program as it comes.
#include "platform/raw_mode.h"

namespace platform {

termios RawMode(const termios& cooked) {
  termios raw = cooked;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  // A line feed only moves the cursor down, so that the renderer may use it.
  raw.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool LineFeedOnlyMoves(int fd) {
  termios output{};
  return ::tcgetattr(fd, &output) == 0 && ((output.c_oflag & OPOST) == 0 || (output.c_oflag & ONLCR) == 0);
}

}  // namespace platform
