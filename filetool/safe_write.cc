// Writing a file so that it is either replaced whole and on disk, or not at all.
#include "filetool/safe_write.h"

#include "filetool/locked_file.h"
#include "filetool/test_hook.h"

namespace filetool {

Ownership OwnershipOf(const std::string& path) {
  return InToolWords([&] { return records::OwnershipOf(path); });
}

Ownership OwnershipOf(const struct stat& status) { return records::OwnershipOf(status); }

platform::UniqueFd ReplaceAtomically(const std::string& path, std::string_view bytes, const Ownership& kept) {
  return InToolWords([&] { return records::ReplaceAtomically(path, bytes, kept, StopHereForTests); });
}

}  // namespace filetool
