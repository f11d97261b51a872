// The one way every writer of maplecards-file changes the address file.
#include "filetool/locked_rewrite.h"

#include "filetool/diagnostics.h"
#include "filetool/locked_file.h"
#include "filetool/test_hook.h"
#include "records/file_rewrite.h"

namespace filetool {
namespace {

bool Rewrite(const std::string& path, bool createMissing,
             const std::function<std::optional<std::string>(std::string_view current)>& change,
             const std::function<void()>& committed, std::ostream& err) {
  records::RewriteOptions options;
  options.createMissing = createMissing;
  options.stage = StopHereForTests;
  // The other names go on naming the old file, which a user who linked it may not expect.
  options.otherNames = [&](std::uint64_t others) {
    Warn(err, QuoteName(path) + " has " +
                  (others == 1 ? "another name (a hard link), which keeps"
                               : std::to_string(others) + " other names (hard links), which keep") +
                  " the old file; only this name holds the change");
  };
  return InToolWords([&] { return records::RewriteLocked(path, change, committed, options); });
}

}  // namespace

bool RewriteLocked(const std::string& path,
                   const std::function<std::optional<std::string>(std::string_view current)>& change,
                   const std::function<void()>& committed, std::ostream& err) {
  return Rewrite(path, true, change, committed, err);
}

bool RewriteExistingLocked(const std::string& path,
                           const std::function<std::optional<std::string>(std::string_view current)>& change,
                           const std::function<void()>& committed, std::ostream& err) {
  return Rewrite(path, false, change, committed, err);
}

}  // namespace filetool
