// compact: the address file rewritten without its blank records, perhaps sorted.
#pragma once

#include <ostream>
#include <string>

namespace filetool {

enum class SortKey { kNone, kName, kCity, kZip };

// Drops the records whose every text field is blank and sorts the rest by name, or by city or ZIP
// and then name; ties keep their order. Says first that record numbers will change, keeps the old
// file as `path`.bak and puts the new one in place by an atomic rename, all under the file's lock.
// A file that would come out the same is left alone.
void CompactFile(const std::string& path, SortKey sort, std::ostream& err);

}  // namespace filetool
