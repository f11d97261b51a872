// The records as CSV (RFC 4180): a header row naming the eleven fields, then one row a record.
#pragma once

#include <string>

#include "records/address_record.h"

namespace filetool {

// The header row, CRLF-ended: Name,Street,City,State,Zip,Area Code,Prefix,Line Number,...
std::string CsvHeader();

// One record's row: every value trimmed of its padding, in UTF-8, quoted when it holds a comma, a
// double quote, a line break or a blank at either end. With `guardFormulas` a value that starts
// with = + - @ gets a leading apostrophe, so that a spreadsheet shows it rather than computes it.
std::string CsvRowOf(const records::AddressRecord& record, bool guardFormulas = false);
// The same row appended to `out`; `scratch` holds each value on the way, kept from row to row
// by an export so that a row costs no allocation.
void AppendCsvRow(std::string& out, const records::AddressRecord& record, bool guardFormulas,
                  std::string& scratch);

}  // namespace filetool
