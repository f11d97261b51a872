// Tests of the key decoder: real terminals' sequences, the Esc timing, mouse reports and UTF-8.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Lets the tests check that the decoder never holds more than it should.
struct KeyDecoderPeer {
  // Reads the private buffer through the friend declaration in KeyDecoder. That declaration names
  // platform::KeyDecoderPeer, so the struct has to stay outside the unnamed namespace below or it
  // would be a different type without access.
  static std::size_t PendingSize(const KeyDecoder& decoder) { return decoder.pending_.size(); }
};

namespace {

using namespace std::chrono_literals;
using Keys = std::vector<std::string>;
using Kind = MouseEvent::Kind;

// The braces pick the character-list constructor, which keeps the leading NUL; a C string would
// end there and come out empty. Ext(72) is the two bytes 0 and 72.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

const std::string kUp = Ext(72), kDown = Ext(80), kLeft = Ext(75), kRight = Ext(77);
const std::string kHome = Ext(71), kEnd = Ext(79), kPgUp = Ext(73), kPgDn = Ext(81);
const std::string kIns = Ext(82), kDel = Ext(83);
// The function keys' scan codes come in two runs: F1 to F10 are 59 to 68, while F11 and F12 are
// 133 and 134. So F(5) is 58 + 5 = 63 and F(11) is 122 + 11 = 133.
std::string F(int n) { return Ext(n <= 10 ? 58 + n : 122 + n); }

// A decoder that records what it puts out.
struct Recorder {
  Keys keys;
  std::vector<MouseEvent> events;
  // Both callbacks hold `this`, so a Recorder must stay where it was made; a copy's decoder would
  // still write into the first one's lists.
  KeyDecoder decoder{[this](std::string key) { keys.push_back(std::move(key)); },
                     [this](const MouseEvent& event) { events.push_back(event); }};

  // A literal passed here ends at its first NUL, so input with a zero byte needs a string_view
  // with an explicit length.
  void Feed(std::string_view bytes) {
    for (char byte : bytes) decoder.Add(byte);
  }
};

// Makes raw input readable in a failure message: bytes outside 0x21 to 0x7E, the space included,
// become their decimal value in angle brackets. The input for Up shows as <27>[A.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up would otherwise print as a negative number.
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x21 && b <= 0x7E) {
      out.push_back(c);
    } else {
      out += '<';
      out += std::to_string(b);
      out += '>';
    }
  }
  return out;
}

struct KeyCase {
  std::string_view name;
  std::string_view input;
  Keys expected;
};

// The input gives exactly the expected keys, no mouse report, and leaves nothing held.
void ExpectKeys(const KeyCase& c) {
  SCOPED_TRACE(std::string(c.name) + ": " + Printable(c.input));
  Recorder r;
  r.Feed(c.input);
  EXPECT_EQ(r.keys, c.expected);
  EXPECT_TRUE(r.events.empty());
  // No Timeout is called before this, so an input must end on a finished key or sequence; one that
  // ends in a lone Esc would fail here and belongs in the timing tests.
  EXPECT_FALSE(r.decoder.Pending());
}

TEST(KeyDecoderTest, DecodesTheTerminalsKeys) {
  // Modifiers are parsed but leave no trace in the key: Ctrl+Up, "ESC [ 1 ; 5 A", gives the same
  // kUp as the plain form. Some single bytes are mapped too: line feed becomes Enter, 0x7F becomes
  // backspace and NUL becomes extended key 3. A second Esc settles the first as a key at once,
  // without waiting for the quiet time.
  const KeyCase kCases[] = {
      {"plain", "aZ1 ~", {"a", "Z", "1", " ", "~"}},
      {"plain", "\r\n\t\x03", {"\r", "\r", "\t", "\x03"}},
      {"plain", "\x7f\b", {"\b", "\b"}},
      {"plain", std::string_view("\0", 1), {Ext(3)}},
      {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", {kUp, kDown, kRight, kLeft}},
      {"xterm", "\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kHome, kEnd, kIns, kDel, kPgUp, kPgDn}},
      {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~", {F(1), F(2), F(3), F(4), F(5)}},
      {"xterm", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {F(6), F(7), F(8), F(9), F(10)}},
      {"xterm", "\x1b[23~\x1b[24~", {F(11), F(12)}},
      {"xterm app", "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF", {kUp, kDown, kRight, kLeft, kHome, kEnd}},
      {"xterm mods", "\x1b[1;5A\x1b[1;2B\x1b[1;3H\x1b[1;2P\x1b[1;5S", {kUp, kDown, kHome, F(1), F(4)}},
      {"xterm mods", "\x1b[3;5~\x1b[15;2~\x1b[24;6~", {kDel, F(5), F(12)}},
      {"old xterm mods", "\x1bO5A\x1b[5D", {kUp, kLeft}},
      {"tmux", "\x1b[1~\x1b[4~\x1bOA\x1bOB", {kHome, kEnd, kUp, kDown}},
      {"linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {F(1), F(2), F(3), F(4), F(5)}},
      {"linux", "\x1b[1~\x1b[4~\x1b[A", {kHome, kEnd, kUp}},
      {"rxvt", "\x1b[7~\x1b[8~\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {kHome, kEnd, F(1), F(2), F(3), F(4)}},
      {"rxvt mods", "\x1b[3^\x1b[5@\x1b[a\x1b[d", {kDel, kPgUp, kUp, kLeft}},
      {"alt", "\x1bq\x1bQ\x1bm\x1bZ", {Ext(16), Ext(16), Ext(50), Ext(44)}},
      {"esc esc", "\x1b\x1b[A", {"\x1b", kUp}},
      {"esc esc", "\x1b\x1b\x1bx", {"\x1b", "\x1b", Ext(45)}},
      {"mixed", "ab\x1b[Ac", {"a", "b", kUp, "c"}},
  };
  for (const KeyCase& c : kCases) ExpectKeys(c);
}

TEST(KeyDecoderTest, AltLettersGiveTheirScanCodes) {
  // The PC numbers the letter keys row by row across the keyboard.
  const struct {
    std::string_view row;
    int firstScan;
  } kRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
  for (const auto& row : kRows) {
    for (std::size_t i = 0; i < row.row.size(); ++i) {
      // Each letter is tried in both cases, since Shift must not change the scan code. The place
      // in the row is added to the row's first code: "t" is at index 4, so Alt+T and Alt+t both
      // give 16 + 4 = 20.
      for (char letter : {row.row[i], static_cast<char>(row.row[i] - 'a' + 'A')}) {
        SCOPED_TRACE(std::string("Alt+") + letter);
        Recorder r;
        r.Feed(std::string{'\x1b', letter});
        r.decoder.Timeout(25ms);  // "ESC O" might have been the start of a sequence
        EXPECT_EQ(r.keys, Keys{Ext(row.firstScan + static_cast<int>(i))});
      }
    }
  }
}

TEST(KeyDecoderTest, UnknownAndBrokenSequencesAreSwallowedWhole) {
  // Each input ends with an "x" that must still come through on its own.
  const KeyCase kCases[] = {
      {"bracketed paste start", "\x1b[200~x", {"x"}},
      {"device attributes reply", "\x1b[?1;2cx", {"x"}},
      {"focus in and out", "\x1b[I\x1b[Ox", {"x"}},
      {"no such key", "\x1b[99~x", {"x"}},
      {"too many parameters", "\x1b[1;2;3Ax", {"x"}},
      {"intermediate byte", "\x1b[1 Ax", {"x"}},
      {"no such SS3 key", "\x1bOzx", {"x"}},
      {"no such console key", "\x1b[[Zx", {"x"}},
      {"Alt+1 has no code here", "\x1b\x31x", {"x"}},
      {"Alt+Enter neither", "\x1b\rx", {"x"}},
      {"cut off by Enter", "\x1b[12\rx", {"\r", "x"}},
      {"cut off by a sequence", "\x1b[1\x1b[Bx", {kDown, "x"}},
      {"console key cut off", "\x1b[[\x1b[Ax", {kUp, "x"}},
      {"Alt+O, then a sequence", "\x1bO\x1bOAx", {Ext(24), kUp, "x"}},
      {"SS3 cut off", "\x1bO5\x1b[Cx", {kRight, "x"}},
  };
  for (const KeyCase& c : kCases) ExpectKeys(c);
}

TEST(KeyDecoderTest, LoneEscWaitsForTheQuietTime) {
  Recorder r;
  r.Feed("\x1b");
  EXPECT_TRUE(r.decoder.Pending());
  // One millisecond under kEscapeTime must change nothing; the limit itself, 25, already counts as
  // quiet enough.
  r.decoder.Timeout(24ms);
  EXPECT_TRUE(r.keys.empty());
  EXPECT_TRUE(r.decoder.Pending());
  r.decoder.Timeout(25ms);
  EXPECT_EQ(r.keys, Keys{"\x1b"});
  EXPECT_FALSE(r.decoder.Pending());
  // With nothing held, more quiet must not produce a second Esc.
  r.decoder.Timeout(25ms);
  EXPECT_EQ(r.keys, Keys{"\x1b"});
}

TEST(KeyDecoderTest, SequencesCutShortByTheQuietTimeAreDropped) {
  const std::string_view kCases[] = {
      "\x1b[", "\x1b[1;5", "\x1bO5", "\x1b[[", "\x1b[M", "\x1b[M !", "\x1b[<0;5", "\xc3", "\xe2\x94",
  };
  for (std::string_view input : kCases) {
    SCOPED_TRACE(Printable(input));
    Recorder r;
    r.Feed(input);
    // A quiet time under the limit keeps the partial input, so a sequence that arrives in slow
    // pieces can still be completed.
    r.decoder.Timeout(10ms);
    EXPECT_TRUE(r.decoder.Pending());
    r.decoder.Timeout(25ms);
    EXPECT_FALSE(r.decoder.Pending());
    // "A" is chosen because it would finish several of these prefixes: after "ESC [" it would make
    // Up, and after "ESC [ [" it would make F1. Coming out as a plain letter, it proves that the
    // prefix was forgotten.
    r.Feed("A");
    EXPECT_EQ(r.keys, Keys{"A"});
    EXPECT_TRUE(r.events.empty());
  }
}

TEST(KeyDecoderTest, OverlongSequencesStayBounded) {
  Recorder r;
  r.Feed("\x1b[");
  for (int i = 0; i < 10000; ++i) {
    r.decoder.Add(i % 2 == 0 ? '1' : ';');
    // The bound repeats the decoder's private kMaxPending and has to follow it if that changes. It
    // is checked after every byte, so even a brief overshoot fails.
    ASSERT_LE(KeyDecoderPeer::PendingSize(r.decoder), 64u);
  }
  // A sequence being skipped still counts as pending, so a caller that watches Pending knows to go
  // on reporting quiet time.
  EXPECT_TRUE(r.decoder.Pending());
  r.Feed("Ax");  // the final byte ends the skipped sequence
  EXPECT_EQ(r.keys, Keys{"x"});

  // Cut off by the quiet time, the skipping ends too: a digit typed later is a key.
  r.keys.clear();
  // These 102 bytes run past the 64 that may be held, so the decoder is skipping when the quiet
  // time comes.
  r.Feed("\x1b[" + std::string(100, '9'));
  r.decoder.Timeout(25ms);
  EXPECT_FALSE(r.decoder.Pending());
  r.Feed("7");
  EXPECT_EQ(r.keys, Keys{"7"});
}

struct MouseCase {
  std::string_view name;
  // An owning string rather than a view, because X10() builds its reports at run time and a view
  // of them would dangle.
  std::string input;
  std::vector<MouseEvent> expected;
};

// Row comes before column here, while the reports send column first: "ESC [ < 0 ; 10 ; 5 M" is
// Press(0, 5, 10). The button is 0 for left and 1 for right, though the terminal's code for right
// is 2.
MouseEvent Press(int button, int row, int column) { return {Kind::kPress, button, row, column}; }
MouseEvent Release(int button, int row, int column) { return {Kind::kRelease, button, row, column}; }
MouseEvent Move(int row, int column) { return {Kind::kMove, 0, row, column}; }

// X10 report: each value plus 32 as one byte.
std::string X10(int code, int column, int row) {
  // For code 0, column 10 and row 5 the three bytes are 32, 42 and 37. One byte ends at 255, so
  // 223 is the largest column or row this form can carry.
  return std::string("\x1b[M") + static_cast<char>(code + 32) + static_cast<char>(column + 32) +
         static_cast<char>(row + 32);
}

void ExpectMouse(const MouseCase& c) {
  SCOPED_TRACE(std::string(c.name) + ": " + Printable(c.input));
  Recorder r;
  r.Feed(c.input + "k");  // a key after the report shows it was swallowed whole
  EXPECT_EQ(r.keys, Keys{"k"});
  // Stops this case when the counts differ, since the loop below indexes both lists by the
  // expected size.
  ASSERT_EQ(r.events.size(), c.expected.size());
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    SCOPED_TRACE("event " + std::to_string(i));
    EXPECT_EQ(r.events[i].kind, c.expected[i].kind);
    // A move's button is left out of the comparison; the 0 that Move() fills in is only a
    // placeholder.
    if (c.expected[i].kind != Kind::kMove) {
      EXPECT_EQ(r.events[i].button, c.expected[i].button);
    }
    EXPECT_EQ(r.events[i].row, c.expected[i].row);
    EXPECT_EQ(r.events[i].column, c.expected[i].column);
  }
}

TEST(KeyDecoderTest, SgrMouseReports) {
  // In the code, 4, 8 and 16 are modifier bits, 32 marks motion and 64 the wheel. So 24 is a left
  // button with two modifiers, 35 is motion with no button down, and 96 is a wheel code with the
  // motion bit, dropped as wheel rather than reported as a move. A final M is a press and m a
  // release. Rows and columns outside 1 to 1000 drop the whole report.
  const MouseCase kCases[] = {
      {"left", "\x1b[<0;10;5M\x1b[<0;11;6m", {Press(0, 5, 10), Release(0, 6, 11)}},
      {"right", "\x1b[<2;1;1M\x1b[<2;80;50m", {Press(1, 1, 1), Release(1, 50, 80)}},
      {"modifiers ignored", "\x1b[<4;3;4M\x1b[<24;3;4m", {Press(0, 4, 3), Release(0, 4, 3)}},
      {"motion", "\x1b[<35;80;25M\x1b[<32;3;4M\x1b[<34;3;5M", {Move(25, 80), Move(4, 3), Move(5, 3)}},
      {"middle motion moves", "\x1b[<33;7;8M", {Move(8, 7)}},
      {"middle dropped", "\x1b[<1;3;4M\x1b[<1;3;4m", {}},
      {"wheel dropped", "\x1b[<64;3;4M\x1b[<65;3;4M\x1b[<96;3;4M", {}},
      {"extra buttons dropped", "\x1b[<128;3;4M", {}},
      {"largest cell", "\x1b[<0;1000;1000M", {Press(0, 1000, 1000)}},
      {"out of range", "\x1b[<0;0;5M\x1b[<0;5;0M\x1b[<0;1001;5M\x1b[<0;5;1001M", {}},
      {"huge numbers", "\x1b[<0;99999999999;5M\x1b[<99999;5;5M", {}},
      {"garbled", "\x1b[<0;5M\x1b[<0;5;6;7M\x1b[<;5;6M\x1b[<0;5;6x\x1b[<0;-5;6M", {}},
      {"cut off", "\x1b[<0;5\x1b[<0;2;3M", {Press(0, 3, 2)}},
  };
  for (const MouseCase& c : kCases) ExpectMouse(c);
}

TEST(KeyDecoderTest, X10MouseReports) {
  // Release code 3 does not say which button went up, so the decoder answers with the last one
  // pressed: code 2 followed by 3 gives Release(1). Before any press it falls back to 0, the left
  // button. In the cut-off case Esc is byte 27, below the 32 added to every value, so it cannot be
  // the missing row and starts a new report.
  const MouseCase kCases[] = {
      {"left", X10(0, 10, 5) + X10(3, 11, 6), {Press(0, 5, 10), Release(0, 6, 11)}},
      {"right release", X10(2, 1, 1) + X10(3, 2, 2), {Press(1, 1, 1), Release(1, 2, 2)}},
      {"release unknown", X10(3, 4, 4), {Release(0, 4, 4)}},
      {"motion", X10(35, 9, 9) + X10(32, 8, 9), {Move(9, 9), Move(9, 8)}},
      {"wheel and middle", X10(64, 1, 1) + X10(1, 1, 1), {}},
      {"largest cell", X10(0, 223, 223), {Press(0, 223, 223)}},
      {"out of range", X10(0, 0, 5) + X10(0, 5, 0), {}},
      {"cut off", "\x1b[M !" + X10(0, 2, 3), {Press(0, 3, 2)}},
  };
  for (const MouseCase& c : kCases) ExpectMouse(c);
}

TEST(KeyDecoderTest, Utf8BecomesCodePage437) {
  // The bytes C3 A9 carry U+00E9, which is 0x82 in code page 437. Arrow, note and smiley have
  // places there as well, but at 0x1B, 0x0D and 0x01; passed on, they would act as Esc, Enter and
  // Ctrl+A, so they are dropped. A broken character is dropped alone, and the byte that broke it
  // is decoded afresh.
  const KeyCase kCases[] = {
      {"e acute", "\xc3\xa9", {"\x82"}},
      {"box line", "\xe2\x94\x80", {"\xc4"}},
      {"no-break space", "\xc2\xa0", {"\xff"}},
      {"unmapped", "\xe2\x82\xac\xf0\x9f\x98\x80", {}},
      {"control-range glyphs, not Esc or Enter", "\xe2\x86\x90\xe2\x99\xaa\xe2\x98\xba", {}},
      {"stray continuation", "\x80\xbfz", {"z"}},
      {"overlong", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xafz", {"z"}},
      {"surrogate", "\xed\xa0\x80z", {"z"}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80\xf5\x80\x80\x80z", {"z"}},
      {"not UTF-8", "\xfe\xffz", {"z"}},
      {"cut off", "\xe2\x94x\xc3\x1b[A", {"x", kUp}},
  };
  for (const KeyCase& c : kCases) ExpectKeys(c);
}

TEST(KeyDecoderTest, SurvivesRandomBytes) {
  // Bytes drawn mostly from those that start and continue sequences.
  const std::string kAlphabet = "\x1b\x1b\x1b[[[O<;;;0123456789MmA~^\r\x80\xc3\xe2\xa9\x94";
  // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
  std::mt19937 random(437);
  // The range is 0 to 64 for an alphabet of 32 bytes: a pick below 32 takes that byte, and a
  // higher one draws from all 256 values. Bytes repeated in the alphabet, such as Esc and "[",
  // come up more often.
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(kAlphabet.size()));
  Recorder r;
  for (int i = 0; i < 200000; ++i) {
    const int n = pick(random);
    const char byte = n < static_cast<int>(kAlphabet.size()) ? kAlphabet[static_cast<std::size_t>(n)]
                                                             : static_cast<char>(random() & 0xFF);
    r.decoder.Add(byte);
    ASSERT_LE(KeyDecoderPeer::PendingSize(r.decoder), 64u);
    // The quiet time falls at scattered points in the stream, so it meets the decoder in many
    // half-finished states.
    if (i % 97 == 0) r.decoder.Timeout(25ms);
  }
  for (const std::string& key : r.keys) {
    // Whatever the input, a key is a single character or NUL with a scan code; an empty or longer
    // text would break the form KeyQueue describes.
    ASSERT_TRUE(key.size() == 1 || (key.size() == 2 && key[0] == '\0')) << Printable(key);
  }
  for (const MouseEvent& event : r.events) {
    ASSERT_TRUE(event.row >= 1 && event.row <= 1000 && event.column >= 1 && event.column <= 1000);
    // This holds for moves too, although ExpectMouse does not compare their button.
    ASSERT_TRUE(event.button == 0 || event.button == 1);
  }
  // Clears whatever the last random bytes left behind, so that the Up sequence below starts from
  // an empty decoder and shows that it still works.
  r.decoder.Timeout(25ms);
  EXPECT_FALSE(r.decoder.Pending());
  r.keys.clear();
  r.Feed("\x1b[A");
  EXPECT_EQ(r.keys, Keys{kUp});
}

}  // namespace
}  // namespace platform
