// What the terminal can do, as terminfo describes TERM: read once, then turned into bytes.
#pragma once

#include <string>

namespace platform {

// The capabilities the renderer and the session use, copied out of the description that
// LoadTerminalDescription loaded; a string the terminal lacks is empty. The strings are
// terminfo's own (parameters and padding not yet worked out): Bytes and Parameters make
// them into what reaches the terminal.
struct TerminalCapabilities {
  // Cursor motion: an absolute position, an absolute column or row, steps by a count, single
  // steps, carriage return, home.
  std::string cup, hpa, vpa, cuf, cub, cuu, cud, cuf1, cub1, cuu1, cud1, cr, home;
  std::string clear;
  // The pen: all attributes off, the attributes that go on one by one, the colours.
  std::string sgr0, bold, dim, blink, rev, smul, setaf, setab, setf, setb, op;
  // The cursor: hidden, normal, very visible, its shape (and the terminal's own shape back).
  std::string civis, cnorm, cvvis, ss, se;
  std::string smcup, rmcup, bel, rmam, smam;
  int colours = 0;          // 0: no colours
  int descriptionRows = 0;  // the size the description gives (0: none)
  int descriptionColumns = 0;
  int ncv = 0;        // the video attributes that cannot go with colours (terminfo's bits)
  bool am = false;    // writing the last column wraps
  bool xenl = false;  // ... only when the next character comes
  bool bce = false;   // erasing fills with the background colour
  bool msgr = false;  // the cursor may move while attributes are on

  // Whether both colours can be set, by their ANSI numbers or by the older ones.
  bool SetsColours() const { return (!setaf.empty() && !setab.empty()) || (!setf.empty() && !setb.empty()); }

  // The capabilities of the description loaded last.
  static TerminalCapabilities FromLoadedDescription();
};

// Loads TERM's description (for the terminal on `fd`, whose output speed padding follows);
// false when TERM is not set or terminfo has no description for it.
bool LoadTerminalDescription(int fd);
// Loads the description of `term` (tests): false when terminfo has none.
bool LoadTerminalDescription(const char* term, int fd);

// A capability without parameters as the terminal gets it: padding worked out.
std::string Bytes(const std::string& capability);
// A capability with one or two parameters as the terminal gets it; empty when it is empty.
std::string Parameters(const std::string& capability, int first, int second = 0);

// terminfo's bits of the video attributes in ncv.
inline constexpr int kNcvUnderline = 2;
inline constexpr int kNcvReverse = 4;
inline constexpr int kNcvBlink = 8;
inline constexpr int kNcvDim = 16;
inline constexpr int kNcvBold = 32;

}  // namespace platform
