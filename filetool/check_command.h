// check: the record count of the address file and every field that breaks the content rules.
#pragma once

#include <ostream>
#include <string>

namespace filetool {

// Writes the report to `out`; true only for a sound file: whole records, no more than the program
// can open, every field as the add and edit commands store it.
bool CheckFile(const std::string& path, std::ostream& out);

}  // namespace filetool
