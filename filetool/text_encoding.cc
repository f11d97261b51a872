// UTF-8 for the outside world: record bytes (code page 437) out as UTF-8, and UTF-8 read back in.
#include "filetool/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

namespace filetool {

// Turns text into UTF-8 from code page 437, Windows-1252 or a named character set, and decodes and
// checks UTF-8 one character at a time. Code page 437 goes through a table of 256 replacements
// built on first use, so runs of plain ASCII are copied whole. IsValidUtf8 steps through
// DecodeUtf8, and its verdict decides in Utf8OrWindows1252 whether a text is reread. DecodeUtf8
// reads the byte at `pos` at once, so `pos` must be below the text's size.
CodePoint DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    // The lead byte's low bits start the value: for C3 A9, 0xC3 & 0x1F is 3, then 3 << 6 | 0x29 is
    // 0xE9, é.
    length = 2, value = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, smallest = 0x10000;
  } else {
    return {};
  }
  // The bytes left must cover the sequence, or the loop would read past the end.
  if (text.size() - pos < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0u) != 0x80u) return {};
    value = (value << 6) | (next & 0x3Fu);
  }
  // E0 80 AF passes the loop but comes to 0x2F, below 0x800, and is refused here as overlong.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length, true};
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  AppendCp437AsUtf8(out, bytes);
  return out;
}

ByteTable MakeByteTable(std::string (*replacement)(char byte)) {
  ByteTable table{};
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    const std::string text = replacement(byte);
    // A replacement may have at most four bytes: the copy stops there, while `length` records the
    // text's whole size.
    text.copy(table[b].bytes, sizeof table[b].bytes);
    table[b].length = static_cast<std::uint8_t>(text.size());
    table[b].same = text.size() == 1 && text[0] == byte;
  }
  return table;
}

namespace {

// Appends the bytes through the table, the runs of bytes that stand for themselves in one piece.
void AppendThroughTable(std::string& out, std::string_view bytes, const ByteTable& table) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t run = at;
    while (run < bytes.size() && table[static_cast<std::uint8_t>(bytes[run])].same) ++run;
    out.append(bytes.data() + at, run - at);
    // The text ended in a plain run, so there is no byte at `run` to look up.
    if (run == bytes.size()) return;
    const ByteText& text = table[static_cast<std::uint8_t>(bytes[run])];
    out.append(text.bytes, text.length);
    at = run + 1;
  }
}

}  // namespace

const ByteTable& Cp437GlyphTable() {
  // The glyphs of code page 437 are at most three bytes long.
  static const ByteTable kGlyphs = MakeByteTable([](char byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    std::string utf8;
    // Control bytes go through the glyph mapping too, so a line feed comes out as ◙ and not as a
    // line break.
    if (b >= 0x20 && b < 0x7F) {
      utf8.push_back(byte);
    } else {
      AppendUtf8(utf8, platform::Cp437ToUnicode(b));
    }
    return utf8;
  });
  return kGlyphs;
}

void AppendCp437AsUtf8(std::string& out, std::string_view bytes) {
  AppendThroughTable(out, bytes, Cp437GlyphTable());
}

bool IsValidUtf8(std::string_view text) {
  // Most text is ASCII: eight bytes at a time while it is.
  std::size_t ascii = 0;
  for (std::uint64_t word = 0; ascii + 8 <= text.size(); ascii += 8) {
    std::memcpy(&word, text.data() + ascii, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  for (std::size_t pos = ascii; pos < text.size();) {
    const CodePoint cp = DecodeUtf8(text, pos);
    if (!cp.valid) return false;
    pos += cp.length;
  }
  return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  // 0x80 to 0x9F; the rest is ISO 8859-1.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
  };
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // 0x8A takes kHigh[10], U+0160; 0xC7 lies outside the range and is its own code point, U+00C7.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

std::optional<std::string_view> Utf8OrWindows1252(std::string& text, bool& noted) {
  if (IsValidUtf8(text)) return std::nullopt;
  text = Windows1252ToUtf8(text);
  if (noted) return std::nullopt;
  noted = true;
  return kWindows1252Note;
}

std::optional<std::string> CharsetToUtf8(std::string_view bytes, std::string_view charset, bool& lossy) {
  // A name of letters, digits and - _ . : ( ) only: no "//" options, no path.
  const bool plainName =
      !charset.empty() && charset.size() <= 40 && std::all_of(charset.begin(), charset.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.:()").find(c) != std::string_view::npos;
      });
  if (!plainName) return std::nullopt;
  const std::string name(charset);
  const iconv_t converter = ::iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string input(bytes);
  char* in = input.data();
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (true) {
    char* outPos = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = ::iconv(converter, inLeft > 0 ? &in : nullptr, &inLeft, &outPos, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPos - buffer));
    if (done != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (cut short at the end): leave the byte out and go on.
    lossy = true;
    if (inLeft == 0) break;
    ++in;
    --inLeft;
  }
  ::iconv_close(converter);
  // glibc lets some sequences through that UTF-8 does not have (values past U+10FFFF from UTF-8
  // itself): they are left out too, so that what comes back is UTF-8 as the readers take it.
  if (IsValidUtf8(out)) return out;
  lossy = true;
  std::string valid;
  for (std::size_t at = 0; at < out.size();) {
    const CodePoint point = DecodeUtf8(out, at);
    if (point.valid) valid.append(out, at, point.length);
    at += point.length;
  }
  return valid;
}

}  // namespace filetool
