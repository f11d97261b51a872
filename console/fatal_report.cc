// The fatal error report: what went wrong and where, written at the bottom of the screen.
#include "console/console.h"

namespace console {

void ShowFatalReport(Console& console, const platform::FatalError& error) {
  std::string line = error.what();
  if (!error.where().empty()) line += " in " + error.where();
  console.SetColour(7, 0);
  console.MoveCursor(console.screen().Rows(), 1);
  console.WriteLine();
  console.WriteLine(line);
  console.WriteText("Hit any key to return to system");
  // A key typed before the report appeared must not dismiss it unseen.
  console.FlushTypeAhead();
  console.WaitKey();
}

}  // namespace console
