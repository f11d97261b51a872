// The UID a record's card carries: the same for the same record in every export of a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace filetool {

// A UID made from the record's 174 bytes and how many identical records come before it in the
// file (0 for the first), so that two identical records still get two cards. Its form is a
// UUID (8-4-4-4-12 lower-case hex), which is also a safe file name.
std::string ContentUid(std::string_view recordBytes, int occurrence);

// ContentUid for each record of a file, in order, counting the identical ones.
std::vector<std::string> ContentUids(const std::vector<std::string_view>& records);

}  // namespace filetool
