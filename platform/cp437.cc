// Code page 437 tables: the glyph of every screen byte as Unicode and as ASCII, and the way back.
#include "platform/cp437.h"

#include <iterator>
#include <unordered_map>

namespace platform {
namespace {

// The PC's glyphs, sixteen bytes a row; 0 and 255 (the no-break space) both show as a blank.
constexpr char32_t kGlyphs[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
    U" !\"#$%&'()*+,-./"
    U"0123456789:;<=>?"
    U"@ABCDEFGHIJKLMNO"
    U"PQRSTUVWXYZ[\\]^_"
    U"`abcdefghijklmno"
    U"pqrstuvwxyz{|}~⌂"
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(std::size(kGlyphs) == 257, "one glyph per byte");

// What each byte looks like on a terminal without UTF-8, sixteen bytes a row: box lines become
// + - |, the light, medium and dark shades . : %, the full block #, its lower half _ and upper
// half " (so that block letters keep their shapes), accented letters their base letter, arrows
// ^ v < >.
constexpr char kAsciiStandIns[] =
    " @@****o#o#o+dd*"  // faces, suits (4 is the mouse pointer), bullets, male, female, notes
    "><|!PS-|^v><L-^v"  // pointers, arrows, pilcrow, section
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"  // 127 is the house
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    ".:%|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_##\""
    "aBGnEoutOOOd8oen"
    "=+><||/~o..vn2# ";
static_assert(std::size(kAsciiStandIns) == 257, "one stand-in per byte");

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t b) { return kGlyphs[b]; }

char Cp437ToAscii(std::uint8_t b) { return kAsciiStandIns[b]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c <= 0x7E) return static_cast<std::uint8_t>(c);
  // Built once from the glyph table; byte 0 is left out so that a blank reads back as 32.
  static const std::unordered_map<char32_t, std::uint8_t> kBytes = [] {
    std::unordered_map<char32_t, std::uint8_t> bytes;
    for (int b = 1; b < 256; ++b) bytes.emplace(kGlyphs[b], static_cast<std::uint8_t>(b));
    return bytes;
  }();
  const auto found = kBytes.find(c);
  if (found == kBytes.end()) return std::nullopt;
  return found->second;
}

void AppendUtf8(std::string& out, char32_t c) {
  const auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

}  // namespace platform
