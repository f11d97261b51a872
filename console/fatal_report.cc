// The fatal error report: what went wrong and where, written at the bottom of the screen.
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/attribute.h"

namespace console {
namespace {

using enum platform::Colour;

// The text in lines of at most `width` columns, broken at blanks; a word longer than a line is
// cut where the line ends.
std::vector<std::string_view> ReportLines(std::string_view text, std::size_t width) {
  std::vector<std::string_view> lines;
  while (text.size() > width) {
    const std::size_t blank = text.rfind(' ', width);
    const std::size_t end = blank == std::string_view::npos || blank == 0 ? width : blank;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
    if (text.starts_with(' ')) text.remove_prefix(1);
  }
  lines.push_back(text);
  return lines;
}

}  // namespace

void ShowFatalReport(Console& console, const platform::FatalError& error) {
  std::string report = error.what();
  if (!error.where().empty()) report += " in " + error.where();
  console.SetColour(kLightGrey, kBlack);
  console.MoveCursor(console.screen().Rows(), 1);
  console.WriteLine();
  // Broken at blanks rather than run on into the next row in the middle of a word.
  for (const std::string_view line :
       ReportLines(report, static_cast<std::size_t>(console.screen().Columns()))) {
    console.WriteLine(line);
  }
  console.WriteText("Hit any key to return to system");
  // A key typed before the report appeared must not dismiss it unseen.
  console.FlushTypeAhead();
  console.WaitKey();
}

}  // namespace console
