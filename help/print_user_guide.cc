// The user guide on the printer: the title, the five sections between empty lines, one printout.
#include <string>
#include <string_view>

#include "help/user_guide.h"
#include "help/user_guide_text.h"

namespace help {
namespace {

// Sends the guide to the printer line by line and then ends the job, which makes it one printout.
// An error thrown by a printer call passes straight through, so the job is not ended.
constexpr std::size_t kLineWidth = 80;

template <typename Lines>
void PrintLines(console::Console& console, const Lines& lines) {
  for (std::string_view line : lines) console.PrinterWriteLine(line);
}

}  // namespace

void PrintUserGuide(console::Console& console) {
  // Columns count from 1: the title starts in column 25, after 24 blanks.
  console.PrinterTab(25);
  console.PrinterWriteLine(kGuideTitle);
  console.PrinterWriteLine(std::string(kLineWidth, '-'));
  PrintLines(console, kEnteringSection);
  console.PrinterWriteLine();
  PrintLines(console, kSearchingSection);
  console.PrinterWriteLine();
  PrintLines(console, kEditingSection);
  console.PrinterWriteLine();
  PrintLines(console, kModemSection);
  console.PrinterWriteLine();
  PrintLines(console, kPrintoutsSection);
  console.PrinterWriteLine(std::string(kLineWidth, '='));
  console.PrinterWriteLine("\f");
  // Must come last, so that the form feed belongs to the same job.
  console.PrinterEndJob();
}

}  // namespace help
