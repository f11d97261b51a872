// What the printouts share: the screen message while they print, ruled lines and the frame of
// the two dated reports.
#include "print/report_parts.h"

#include "platform/attribute.h"

namespace print {

using enum platform::Colour;

void ShowPrintingMessage(console::Console& console) {
  console.SetColour(Blinking(kLightGreen), kBlack);
  console.MoveCursor(8, 32);
  console.WriteLine(".. Printing ..");
  // Printing itself never waits, so without this the message would not reach the terminal before
  // the main screen is rebuilt over it; a slow printer would then look like a hung program.
  console.ShowScreen();
}

void StartDatedReport(console::Console& console, records::RecordState& state, std::string_view title) {
  records::OpenAddressFile(state, records::Access::kRead);
  ShowPrintingMessage(console);
  console.PrinterTab(15);
  console.PrinterWriteLine(std::string(title) + console.DateText() + " AT: " + console.TimeText());
}

void EndDatedReport(console::Console& console, records::RecordState& state) {
  console.PrinterWriteLine(RuledLine('='));
  records::CloseAddressFile(state);
  console.PrinterEndJob();
}

}  // namespace print
