// Fuzz target: any bytes through the charset conversions: every conversion gives valid UTF-8, valid
// UTF-8 is kept as it is, and the decoder agrees with the validity check. The first line of the
// input names the charset for iconv.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filetool/text_encoding.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzing::Check;

constexpr std::size_t kMostBytes = 4096;

// Whether DecodeUtf8 finds only valid characters, each within the text.
bool DecodesWhole(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const filetool::CodePoint point = filetool::DecodeUtf8(text, at);
    Check(point.length >= 1 && at + point.length <= text.size(), "a character lies within the text");
    if (!point.valid) return false;
    at += point.length;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMostBytes) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::string_view charset = input.substr(0, lineEnd);
  const std::string_view bytes =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

  const bool valid = filetool::IsValidUtf8(bytes);
  Check(valid == DecodesWhole(bytes), "the decoder and the validity check agree");
  const std::string glyphs = filetool::Cp437ToUtf8(bytes);
  Check(filetool::IsValidUtf8(glyphs), "code page 437 gives valid UTF-8");
  std::string appended = "x";
  filetool::AppendCp437AsUtf8(appended, bytes);
  Check(appended == "x" + glyphs, "appending gives what converting gives");
  Check(filetool::IsValidUtf8(filetool::Windows1252ToUtf8(bytes)), "Windows-1252 gives valid UTF-8");

  std::string text(bytes);
  bool noted = false;
  filetool::Utf8OrWindows1252(text, noted);
  Check(filetool::IsValidUtf8(text), "a file's text is made valid UTF-8");
  Check(!valid || text == bytes, "valid UTF-8 is kept as it is");
  Check(valid != noted, "the note comes where the text was not UTF-8");

  bool lossy = false;
  if (const std::optional<std::string> converted = filetool::CharsetToUtf8(bytes, charset, lossy)) {
    Check(filetool::IsValidUtf8(*converted), "a charset's text gives valid UTF-8");
  }
  return 0;
}
