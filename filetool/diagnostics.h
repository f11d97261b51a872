// How maplecards-file speaks: the one error type, warnings under its name, and input quoted safely.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace filetool {

inline constexpr std::string_view kProgramName = "maplecards-file";

// A file, input or limit failure; the command line reports it once and exits 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline void Warn(std::ostream& err, std::string_view text) { err << kProgramName << ": " << text << '\n'; }

// A writer calls this before it changes the file: what it could not tell the user, it does not do.
inline void RequireWarningsWritten(std::ostream& err) {
  if (!err.flush()) throw ToolError("standard error: the messages could not be written; nothing was changed");
}

// A message about a line of the input: "line 12: what".
inline std::string AtLine(std::size_t line, std::string_view what) {
  return "line " + std::to_string(line) + ": " + std::string(what);
}

// Input text in double quotes for a message: control, format and broken characters written as
// \u{...} or \x.., so that no input can move the cursor or colour the user's terminal; long texts cut.
std::string QuoteInput(std::string_view utf8);

// The same, whole however long: for a file's name, which a message must give in full.
std::string QuoteName(std::string_view utf8);

// True for a character that a terminal shows as itself (no control, format or bidi character).
bool IsShownAsItself(char32_t c);

}  // namespace filetool
