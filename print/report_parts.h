// What the printouts share: the screen message while they print, ruled lines and the frame of
// the two dated reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "records/address_file.h"

namespace print {

inline constexpr std::size_t kLineWidth = 80;
// A line holding only this ejects the page.
inline constexpr std::string_view kFormFeed = "\f";
// What ends every printed line.
inline constexpr std::string_view kLineEnd = console::kPrinterLineEnd;

// ".. Printing .." in blinking light green on black at row 8, column 32; it stays until the main
// screen is rebuilt after the printout.
void ShowPrintingMessage(console::Console& console);

// A full-width printed line of one character.
inline std::string RuledLine(char c) { return std::string(kLineWidth, c); }

// Opens address.dat for reading, shows the message and prints the heading line: the title at
// column 15, then the date and the time.
void StartDatedReport(console::Console& console, records::RecordState& state, std::string_view title);

// The closing "=" line; then the file is closed and the printout handed over as one job.
void EndDatedReport(console::Console& console, records::RecordState& state);

}  // namespace print
