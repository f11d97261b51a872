// The name-and-telephone list: one 54-character line a record, with a form feed every page.
#include <cstdint>

#include "print/report_parts.h"
#include "print/reports.h"

namespace print {
namespace {

// linesOnPage reaching this ejects the page: 57 names under the two heading lines on the first
// page, 59 after the form-feed line on every later one.
constexpr int kPageEnd = 60;

}  // namespace

void PrintPhoneList(console::Console& console, records::RecordState& state) {
  StartDatedReport(console, state, "NAMES AND PHONE LIST PRINTED: ");
  console.PrinterWriteLine(RuledLine('_'));
  int linesOnPage = 3;
  for (std::int32_t r = 1; r <= state.recordCount; ++r) {
    records::ReadRecord(state, r);
    const records::AddressRecord& record = state.currentRecord;
    console.PrinterWriteLine(record.payee.str() + " *** (" + record.area.str() + ")-" + record.prenum.str() +
                             "-" + record.phone.str());
    if (++linesOnPage == kPageEnd) {
      console.PrinterWriteLine(kFormFeed);
      linesOnPage = 1;
    }
  }
  EndDatedReport(console, state);
}

}  // namespace print
