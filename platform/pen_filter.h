// Lean colour changes for curses' output: the pen (colours, video attributes, character set) is
// sent only when a character needs it, and then only what differs from the pen the terminal has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// curses sends the foreground and the background as two sequences whenever the colour pair
// changes, even when only one of them does, and ends every update by resetting the attributes,
// which the next update then sets again; no option of it changes either. This filter takes the
// bytes curses writes for an ECMA-48 terminal (SGR "ESC [ ... m" and "ESC ( c") and passes
// everything else through unchanged: a change of the pen is only noted, and before the next byte
// that draws or erases, the terminal gets one SGR with the parameters that differ.
//
// Bytes that do not depend on the pen (cursor motion, CR, backspace, bell, cursor visibility)
// go through without it. An SGR it cannot follow (direct colours, unknown parameters) sends the
// pen and the sequence as they are, and from then on everything passes through unchanged.
class PenFilter {
 public:
  // Appends to `out` what the terminal needs for `bytes`; a sequence cut at the end waits for
  // the rest in the next call.
  void Filter(std::string_view bytes, std::string& out);
  // Sends the pen that curses asked for last (before the program leaves the terminal).
  void Finish(std::string& out);
  // The terminal's pen is not known any more (another program or a reset had it).
  void Forget() { sent_ = Pen{}; }
  // Everything passes through unchanged from now on.
  void PassThrough(std::string& out);

 private:
  static constexpr int kDefault = -1;
  struct Pen {
    bool known = false;
    int foreground = kDefault;  // colour number, or kDefault
    int background = kDefault;
    std::uint16_t attributes = 0;  // bit n: SGR n (1 bold ... 9 crossed out)
    char charset = 0;  // G0 as ESC ( sets it; 0 not known
    friend bool operator==(const Pen&, const Pen&) = default;
  };

  void Byte(char c, std::string& out);
  void Sequence(std::string& out);
  bool ApplySgr(std::string_view parameters);
  void SendPen(std::string& out);

  bool passThrough_ = false;
  std::string pending_;  // an escape sequence not yet complete
  Pen wanted_{true};
  Pen sent_;
};

}  // namespace platform
