// The full listing: every record in four lines, nine records a page, under a dated heading.
#include <cstdint>
#include <string>
#include <string_view>

#include "print/report_parts.h"
#include "print/reports.h"

namespace print {
namespace {

constexpr int kRecordsPerPage = 9;

// The name line's columns (from 1): its fields have fixed widths, so the blanks before each column
// are fixed too.
constexpr std::size_t kRelationColumn = 40;
constexpr std::size_t kNumberColumn = 70;
constexpr std::string_view kRelationLabel = "RELATION-->";
constexpr std::size_t kBeforeRelation = kRelationColumn - 1 - records::kPayee.width;
constexpr std::size_t kBeforeNumber =
    kNumberColumn - kRelationColumn - kRelationLabel.size() - records::kRelation.width;

// Appends the "_" line and the three lines of record number r, each with its line end; the fixed
// field widths make the last two exactly 80 characters. A listing prints megabytes, so a record
// goes to the printer in one piece rather than field by field.
void AppendListingRecord(std::string& out, const records::AddressRecord& record, std::int32_t r) {
  out.append(kLineWidth, '_').append(kLineEnd);
  out.append(record.payee.view()).append(kBeforeRelation, ' ');
  out.append(kRelationLabel).append(record.relation.view()).append(kBeforeNumber, ' ');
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
