// The fatal error report: what went wrong and where, written at the bottom of the screen.
#include "console/console.h"
#include "platform/attribute.h"

namespace console {

using enum platform::Colour;

void ShowFatalReport(Console& console, const platform::FatalError& error) {
  std::string line = error.what();
  if (!error.where().empty()) line += " in " + error.where();
  console.SetColour(kLightGrey, kBlack);
  console.MoveCursor(console.screen().Rows(), 1);
  console.WriteLine();
  console.WriteLine(line);
  console.WriteText("Hit any key to return to system");
  // A key typed before the report appeared must not dismiss it unseen.
  console.FlushTypeAhead();
  console.WaitKey();
}

}  // namespace console
