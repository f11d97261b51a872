// Latin letters for names in other alphabets: Cyrillic after ICAO 9303 and Greek after ISO 843.
#include "filetool/transliteration.h"

#include <array>
#include <string_view>

namespace filetool {
namespace {

// U+0400 to U+042F; the lower-case letters U+0430 to U+044F are those of U+0410 on, and U+0450
// to U+045F those of U+0400 on.
// "" is a letter with no Latin letters (the soft sign).
constexpr std::array<std::string_view, 48> kCyrillic = {
    "E", "E", "D", "G", "IE", "DZ", "I",  "I",  "J",  "LJ",   "NJ", "C", "K", "I", "U",  "DZ",  // U+0400
    "A", "B", "V", "G", "D",  "E",  "ZH", "Z",  "I",  "I",    "K",  "L", "M", "N", "O",  "P",   // U+0410
    "R", "S", "T", "U", "F",  "KH", "TS", "CH", "SH", "SHCH", "IE", "Y", "",  "E", "IU", "IA",  // U+0420
};

// U+0386 to U+03CE; "." is a code point that is no letter.
constexpr std::array<std::string_view, 73> kGreek = {
    "A", ".", "E", "I", "I", ".", "O", ".",  "Y",  "O", "I",                      // U+0386
    "A", "V", "G", "D", "E", "Z", "I", "TH", "I",  "K", "L", "M", "N", "X", "O",  // U+0391
    "P", "R", ".", "S", "T", "Y", "F", "CH", "PS", "O", "I", "Y",                 // U+03A0
    "A", "E", "I", "I", "Y",                                                      // U+03AC
    "A", "V", "G", "D", "E", "Z", "I", "TH", "I",  "K", "L", "M", "N", "X", "O",  // U+03B1
    "P", "R", "S", "S", "T", "Y", "F", "CH", "PS", "O", "I", "Y", "O", "Y", "O",  // U+03C0
};

std::string_view Cyrillic(char32_t c) {
  if (c >= 0x400 && c < 0x430) return kCyrillic[c - 0x400];
  if (c >= 0x430 && c < 0x450) return kCyrillic[c - 0x430 + 16];
  if (c >= 0x450 && c < 0x460) return kCyrillic[c - 0x450];
  if (c == 0x490 || c == 0x491) return "G";  // Ukrainian ghe with upturn
  return ".";
}

std::string_view Greek(char32_t c) { return c >= 0x386 && c <= 0x3CE ? kGreek[c - 0x386] : "."; }

// Upsilon, also with an accent; with a diaeresis it stands apart from the vowel before it.
bool IsUpsilon(char32_t c) { return c == 0x3A5 || c == 0x3C5 || c == 0x38E || c == 0x3CD; }

// Alpha, epsilon, eta and omicron without an accent: the vowels of the diphthongs αυ, ευ, ηυ, ου.
bool OpensDiphthong(char32_t c) {
  for (const char32_t vowel : {0x391, 0x3B1, 0x395, 0x3B5, 0x397, 0x3B7, 0x39F, 0x3BF}) {
    if (c == vowel) return true;
  }
  return false;
}

}  // namespace

std::string Transliterated(char32_t c, char32_t previous) {
  if (const std::string_view latin = Cyrillic(c); latin != ".") return std::string(latin);
  if (IsUpsilon(c) && OpensDiphthong(previous)) return "U";
  if (const std::string_view latin = Greek(c); latin != ".") return std::string(latin);
  return {};
}

bool IsTransliterated(char32_t c) { return Cyrillic(c) != "." || Greek(c) != "."; }

}  // namespace filetool
