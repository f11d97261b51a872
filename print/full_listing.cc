// The full listing: every record in four lines, nine records a page, under a dated heading.
#include <cstdint>
#include <string>

#include "print/report_parts.h"
#include "print/reports.h"

namespace print {
namespace {

constexpr int kRecordsPerPage = 9;

// The "_" line and the three lines of record number r; the fixed field widths make the last two
// exactly 80 characters.
void PrintListingRecord(console::Console& console, const records::AddressRecord& record, std::int32_t r) {
  console.PrinterWriteLine(RuledLine('_'));
  console.PrinterWrite(record.payee);
  console.PrinterTab(40);
  console.PrinterWrite("RELATION-->");
  console.PrinterWrite(record.relation);
  console.PrinterTab(70);
  console.PrinterWriteLine("REC#" + console::NumberText(r));
  console.PrinterWriteLine(record.address.str() + " " + record.city.str() + ", " + record.state.str() + "  " +
                           record.zip.str() + "  ****  PHONE: (" + record.area.str() + ")-" +
                           record.prenum.str() + "-" + record.phone.str());
  console.PrinterWriteLine("CMT: " + record.comment.str() + record.date.str());
}

}  // namespace

void PrintFullListing(console::Console& console, records::RecordState& state) {
  StartDatedReport(console, state, "FULL ADDRESS FILE PRINTED ON: ");
  int recordsOnPage = 0;
  for (std::int32_t r = 1; r <= state.recordCount; ++r) {
    records::ReadRecord(state, r);
    PrintListingRecord(console, state.currentRecord, r);
    if (++recordsOnPage == kRecordsPerPage) {
      console.PrinterWriteLine(RuledLine('='));
      console.PrinterWriteLine(kFormFeed);
      recordsOnPage = 0;
    }
  }
  EndDatedReport(console, state);
}

}  // namespace print
