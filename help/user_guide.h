// The user guide: shown on screen in two pages, or sent to the printer.
#pragma once

#include "console/console.h"

namespace help {

// Writes the guide over the main screen from row 6 down in two pages; each page waits for a new
// key press, and both keys stay waiting for the next menu turn to discard.
void ShowUserGuide(console::Console& console);

// Prints the whole guide in 35 lines and a form-feed line, as one printout.
void PrintUserGuide(console::Console& console);

}  // namespace help
