// The full listing: every record in four lines, nine records a page, under a dated heading.
#include <cstdint>
#include <string>

#include "print/report_parts.h"
#include "print/reports.h"

namespace print {
namespace {

constexpr int kRecordsPerPage = 9;

// Blanks up to that printer column (from 1) of the line that starts at `lineStart`; the fixed
// field widths keep every line short of the columns it is tabbed to.
void TabTo(std::string& out, std::size_t lineStart, std::size_t column) {
  const std::size_t at = out.size() - lineStart + 1;
  if (column > at) out.append(column - at, ' ');
}

// Appends the "_" line and the three lines of record number r, each with its line end; the fixed
// field widths make the last two exactly 80 characters. A listing prints megabytes, so a record
// goes to the printer in one piece rather than field by field.
void AppendListingRecord(std::string& out, const records::AddressRecord& record, std::int32_t r) {
  out.append(kLineWidth, '_').append(kLineEnd);
  const std::size_t nameLine = out.size();
  out.append(record.payee.view());
  TabTo(out, nameLine, 40);
  out.append("RELATION-->").append(record.relation.view());
  TabTo(out, nameLine, 70);
  out.append("REC#").append(console::NumberText(r)).append(kLineEnd);
  out.append(record.address.view()).append(" ").append(record.city.view()).append(", ");
  out.append(record.state.view()).append("  ").append(record.zip.view()).append("  ****  PHONE: (");
  out.append(record.area.view()).append(")-").append(record.prenum.view()).append("-");
  out.append(record.phone.view()).append(kLineEnd);
  out.append("CMT: ").append(record.comment.view()).append(record.date.view()).append(kLineEnd);
}

}  // namespace

void PrintFullListing(console::Console& console, records::RecordState& state) {
  StartDatedReport(console, state, "FULL ADDRESS FILE PRINTED ON: ");
  int recordsOnPage = 0;
  std::string text;
  for (std::int32_t r = 1; r <= state.recordCount; ++r) {
    records::ReadRecord(state, r);
    text.clear();
    AppendListingRecord(text, state.currentRecord, r);
    if (++recordsOnPage == kRecordsPerPage) {
      text.append(kLineWidth, '=').append(kLineEnd).append(kFormFeed).append(kLineEnd);
      recordsOnPage = 0;
    }
    console.PrinterWrite(text);
  }
  EndDatedReport(console, state);
}

}  // namespace print
