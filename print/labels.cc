// Mailing labels: name, street, city and state, ZIP code and two empty lines a label.
#include <cstdint>
#include <string_view>

#include "print/report_parts.h"
#include "print/reports.h"

namespace print {
namespace {

constexpr int kLabelColumn = 26;

bool Selected(const records::AddressRecord& record, LabelFilter filter) {
  switch (filter) {
    case LabelFilter::kFriends:
      return record.relation.view() == records::kFriend;
    case LabelFilter::kBusiness:
      return record.relation.view() == records::kBusiness;
    case LabelFilter::kAll:
      break;
  }
  return true;
}

void PrintLabelLine(console::Console& console, std::string_view text) {
  console.PrinterTab(kLabelColumn);
  console.PrinterWriteLine(text);
}

}  // namespace

void PrintLabels(console::Console& console, records::RecordState& state, LabelFilter filter) {
  ShowPrintingMessage(console);
  records::OpenAddressFile(state, records::Access::kRead);
  for (std::int32_t r = 1; r <= state.recordCount; ++r) {
    records::ReadRecord(state, r);
    const records::AddressRecord& record = state.currentRecord;
    if (!Selected(record, filter)) continue;
    PrintLabelLine(console, record.payee);
    PrintLabelLine(console, record.address);
    // The city keeps its trailing blanks before the comma.
    PrintLabelLine(console, record.city.str() + ", " + record.state.str());
    PrintLabelLine(console, record.zip);
    console.PrinterWriteLine();
    console.PrinterWriteLine();
  }
  console.PrinterEndJob();
}

}  // namespace print
