// Lean updates from curses' output: the pen (colours, video attributes, character set) and the
// cursor are sent only when a character needs them, and then in the fewest bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// curses sends the foreground and the background as two sequences whenever the colour pair
// changes, even when only one of them does; it ends every update by resetting the attributes,
// which the next update then sets again; and it moves the cursor mostly by absolute position.
// No option of it changes that. This filter takes the bytes curses writes for an ECMA-48
// terminal and passes everything through unchanged but SGR ("ESC [ ... m"), the G0 character
// set ("ESC ( c") and cursor motion, which it only notes: before the next byte that draws or
// erases, the terminal gets one SGR with the parameters that differ from its pen (a blank, which
// shows no foreground, leaves the foreground as it is) and the shortest motion from where its
// cursor stands to where curses put it. A motion still pending at the end of an update is sent
// then (FlushMotion).
//
// Bytes that depend on neither (bell, hiding the cursor) go through as they are. An SGR it
// cannot follow (direct colours, unknown parameters) sends the pen and the sequence as they are,
// and from then on everything passes through unchanged.
class OutputFilter {
 public:
  // The terminal's size, for motion: without it (0) every motion goes as curses wrote it.
  void SetSize(int rows, int columns);
  // Whether a line feed only moves the cursor down (the terminal's output does not turn it into
  // carriage return and line feed), so that motion may use it.
  void SetLineFeedMoves(bool moves) { lineFeeds_ = moves; }
  // Appends to `out` what the terminal needs for `bytes`; a sequence cut at the end waits for
  // the rest in the next call.
  void Filter(std::string_view bytes, std::string& out);
  // Sends the cursor motion curses asked for last (the end of an update).
  void FlushMotion(std::string& out);
  // Sends the motion and the pen that curses asked for last (before the program leaves).
  void Finish(std::string& out);
  // The terminal's pen and cursor are not known any more (another program or a reset had them).
  void Forget();
  // Everything passes through unchanged from now on.
  void PassThrough(std::string& out);

 private:
  static constexpr int kDefault = -1;
  struct Pen {
    bool known = false;
    int foreground = kDefault;  // colour number, or kDefault
    int background = kDefault;
    std::uint16_t attributes = 0;  // bit n: SGR n (1 bold ... 9 crossed out)
    char charset = 0;              // G0 as ESC ( sets it; 0 not known
  };
  struct Cursor {
    bool known = false;
    int row = 1;
    int column = 1;
    friend bool operator==(const Cursor&, const Cursor&) = default;
  };

  void Byte(char c, std::string& out);
  void Sequence(std::string& out);
  bool ApplySgr(std::string_view parameters);
  // Notes a motion of curses' cursor; false when it cannot be followed.
  bool ApplyMotion(std::string_view parameters, char final);
  // The pen and the cursor before something that draws (`blank`: only blanks) or erases.
  void SendState(std::string& out, bool blank);
  void SendPen(std::string& out, bool blank);
  // Passes the pending sequence through after the state, with the cursor unknown after it.
  void PassSequence(std::string& out, bool cursorStays);

  bool passThrough_ = false;
  int rows_ = 0;
  int columns_ = 0;
  bool lineFeeds_ = false;
  bool fullScrollRegion_ = true;
  std::string pending_;     // an escape sequence not yet complete
  std::vector<int> codes_;  // an SGR's parameters, kept between sequences for their room
  Pen wanted_{true};
  Pen sent_;
  Cursor wantedCursor_;
  Cursor sentCursor_;
};

}  // namespace platform
