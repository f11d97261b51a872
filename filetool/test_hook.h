// A test hook: the tool stops itself at a named moment of a write, so that a test can run a rival
// writer there or kill the tool at exactly that instant.
#pragma once

#include <string_view>

namespace filetool {

// Test hook only: when MAPLECARDS_FILE_STOP_AT names `point` (a comma-separated list of "opened",
// "locked", "before-rename", "renamed"), the process stops itself with SIGSTOP there and goes on
// when it is continued. Without the variable it does nothing.
void StopHereForTests(std::string_view point);

}  // namespace filetool
