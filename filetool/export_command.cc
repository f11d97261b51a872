// export: the records of the address file as vCard or CSV on standard output.
#include "filetool/export_command.h"

#include "filetool/csv_writer.h"
#include "filetool/diagnostics.h"
#include "filetool/locked_file.h"
#include "filetool/record_scan.h"
#include "filetool/vcard_writer.h"
#include "records/address_record.h"

namespace filetool {

void ExportRecords(const ExportOptions& options, std::ostream& out, std::ostream& err) {
  const LockedFile file = LockedFile::Open(options.path, Access::kRead);
  const FileShape shape = ShapeOf(file.Length());
  if (options.format == CardFormat::kCsv) out << CsvHeader();
  ForEachRecord(file, [&](std::int64_t number, std::string_view bytes) {
    if (bytes.size() < records::kRecordLength) return;
    const records::AddressRecord record = records::DecodeRecord(bytes);
    if (options.relation && record.relation.view() != *options.relation) return;
    out << (options.format == CardFormat::kVcard ? VcardOf(record, number)
                                                 : CsvRowOf(record, options.safeCsv));
  });
  out.flush();
  if (!out) throw ToolError("standard output: the cards could not be written");
  if (const std::string warning = ShapeWarning(options.path, shape); !warning.empty()) {
    Warn(err, warning + (shape.partialBytes > 0 ? "; the partial record was not exported" : ""));
  }
}

}  // namespace filetool
