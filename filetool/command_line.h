// The command line of maplecards-file: its commands and options, and the exit status.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/card.h"
#include "filetool/compact_command.h"
#include "filetool/find_command.h"
#include "filetool/sync_plan.h"

namespace filetool {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A command line that names no known command or option, or misses one.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Command { kHelp, kVersion, kExport, kImport, kCheck, kCompact, kSync, kFind };

struct Invocation {
  Command command = Command::kHelp;
  std::optional<CardFormat> format;
  // "FRIEND  " or "BUSINESS".
  std::optional<std::string_view> relation;
  SortKey sort = SortKey::kNone;
  // sync: the folder, and which side settles a conflict.
  std::string dir;
  Prefer prefer = Prefer::kNeither;
  bool allowDeletes = false;
  // import: leave out the reports of what a card held that the record has no field for.
  bool quiet = false;
  // find: the field, the format and the text (its path is `path`).
  FindOptions find;
  std::string path = "address.dat";
  bool safeCsv = false;
};

// The arguments after the program name; throws UsageError.
Invocation ParseCommandLine(const std::vector<std::string>& args);

// Runs the command and returns the exit status: 0 done, 1 failed, 2 wrong usage.
int RunFileTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace filetool
