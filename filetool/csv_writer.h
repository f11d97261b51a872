// The records as CSV (RFC 4180): a header row naming the eleven fields, then one row a record.
#pragma once

#include <cstddef>
#include <string>

#include "records/address_record.h"

namespace filetool {

// The header row, CRLF-ended: Name,Street,City,State,Zip,Area Code,Prefix,Line Number,...
std::string CsvHeader();

// One record's row: every value trimmed of its padding, in UTF-8, quoted when it holds a comma, a
// double quote, a line break or a blank at either end. With `guardFormulas` a value that starts
// with = + - @ gets a leading apostrophe, so that a spreadsheet shows it rather than computes it.
std::string CsvRowOf(const records::AddressRecord& record, bool guardFormulas = false);

// The most bytes a row can take: 181 bytes of fields at most three bytes of UTF-8 each, every one
// a double quote doubled, and the quotes, apostrophes, commas and CRLF, with room to spare for
// the last chunk a value is copied in.
inline constexpr std::size_t kMostCsvRowBytes = 4096;
// The same row written at `out`, which has room for kMostCsvRowBytes; returns its end. `scratch`
// holds a value that is not plain ASCII on the way, kept from row to row by an export.
char* WriteCsvRow(char* out, const records::AddressRecord& record, bool guardFormulas, std::string& scratch);

}  // namespace filetool
