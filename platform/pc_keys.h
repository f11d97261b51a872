// PC keystrokes by name: the ordinary keys the program tests for and the scan codes of the extended keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Ordinary keys as ReadKey gives them: one character.
inline constexpr char kEnterChar = 13;
inline constexpr char kEscChar = 27;
inline constexpr char kBackspaceChar = 8;
inline constexpr char kTabChar = 9;
inline constexpr std::string_view kEnterKey = "\r";
inline constexpr std::string_view kEscKey = "\x1b";
inline constexpr std::string_view kBackspaceKey = "\b";

// The scan code that follows the NUL of an extended key.
enum class Scan : std::uint8_t {
  kCtrlAt = 3,  // Ctrl-@, which the PC gives as an extended key
  kAltQ = 16,
  kAltW,
  kAltE,
  kAltR,
  kAltT,
  kAltY,
  kAltU,
  kAltI,
  kAltO,
  kAltP,
  kAltA = 30,
  kAltS,
  kAltD,
  kAltF,
  kAltG,
  kAltH,
  kAltJ,
  kAltK,
  kAltL,
  kAltZ = 44,
  kAltX,
  kAltC,
  kAltV,
  kAltB,
  kAltN,
  kAltM,
  kF1 = 59,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kHome = 71,
  kUp = 72,
  kPgUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPgDn = 81,
  kIns = 82,
  kDel = 83,
  kF11 = 133,
  kF12 = 134,
};

// The scan code as the character that carries it in a keystroke.
constexpr char ScanChar(Scan scan) { return static_cast<char>(scan); }

// The keystroke of an extended key: NUL, then the scan code.
inline std::string ExtendedKey(Scan scan) { return std::string{'\0', ScanChar(scan)}; }

// A keystroke's key value: the code of its first character plus 256 times the code of the second
// (0 when there is none), so an extended key's value is 256 times its scan code.
constexpr int KeyValue(std::string_view keystroke) {
  const int first = keystroke.empty() ? 0 : static_cast<unsigned char>(keystroke[0]);
  const int second = keystroke.size() < 2 ? 0 : static_cast<unsigned char>(keystroke[1]);
  return first + 256 * second;
}
constexpr int KeyValue(Scan scan) { return 256 * static_cast<int>(scan); }

// The scan code of Alt with a letter, either case; none for other characters.
constexpr std::optional<Scan> AltLetterScan(char letter) {
  // Indexed by the letter a to z; the codes follow the rows of the keyboard.
  constexpr std::array<Scan, 26> kAltLetters = {
      Scan::kAltA, Scan::kAltB, Scan::kAltC, Scan::kAltD, Scan::kAltE, Scan::kAltF, Scan::kAltG,
      Scan::kAltH, Scan::kAltI, Scan::kAltJ, Scan::kAltK, Scan::kAltL, Scan::kAltM, Scan::kAltN,
      Scan::kAltO, Scan::kAltP, Scan::kAltQ, Scan::kAltR, Scan::kAltS, Scan::kAltT, Scan::kAltU,
      Scan::kAltV, Scan::kAltW, Scan::kAltX, Scan::kAltY, Scan::kAltZ,
  };
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
  if (letter < 'a' || letter > 'z') return std::nullopt;
  return kAltLetters[static_cast<std::size_t>(letter - 'a')];
}

}  // namespace platform
