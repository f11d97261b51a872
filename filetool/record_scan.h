// Walking the records of an address file, and what its length says about it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/locked_file.h"

namespace filetool {

// The records a file length holds: whole ones, then perhaps the start of one more.
struct FileShape {
  std::int64_t length = 0;
  std::int64_t wholeRecords = 0;
  std::int64_t partialBytes = 0;

  // recordCount as the program computes it (records::CountRecords).
  std::int64_t ProgramCount() const;
  // Whole records and the partial one, as the program's add sees them before it appends.
  std::int64_t HeldRecords() const;
};

FileShape ShapeOf(std::int64_t length);

// The whole records of a file's bytes, in order; a partial trailing record is left out.
std::vector<std::string_view> WholeRecords(std::string_view bytes);

// The records appended to the file's bytes, a partial last record made whole with blanks first as
// the program's add does; nothing changes when there are none.
void AppendRecords(std::string& file, std::string_view appended);

// Calls visit(number, bytes) for every record from 1 on, reading a block at a time; the bytes of a
// partial trailing record are shorter than 174.
void ForEachRecord(const LockedFile& file, const std::function<void(std::int64_t, std::string_view)>& visit);

// A warning for a file the program did not write whole, or nothing: the partial trailing record
// and a count past the 32,767 records the program can open.
std::string ShapeWarning(const std::string& path, const FileShape& shape);

}  // namespace filetool
