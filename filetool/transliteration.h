// Latin letters for names in other alphabets: Cyrillic after ICAO 9303 and Greek after ISO 843.
#pragma once

#include <string>

namespace filetool {

// The Latin letters of a Cyrillic or Greek letter, in upper case ("Ж" ZH, "Θ" TH, "ь" none);
// empty for a character of no such alphabet. `previous` is the character before it: Greek
// upsilon after a vowel of a diphthong (αυ, ευ, ηυ, ου) is U, elsewhere Y.
std::string Transliterated(char32_t c, char32_t previous);

// Whether the character is one of the letters Transliterated knows.
bool IsTransliterated(char32_t c);

}  // namespace filetool
