// A test hook: the tool stops itself at a named moment of a write, so that a test can run a rival
// writer there or kill the tool at exactly that instant.
#pragma once

#include <string_view>

namespace filetool {

// The shipped command has these hooks empty (no_test_hook.cc, in mc_filetool), so that nothing in
// its environment can stop or kill it; only the test build of the command, maplecards-file-for-tests,
// links test_hook.cc in their place.

// Test hook only: when MAPLECARDS_FILE_STOP_AT names `point` (a comma-separated list of "opened",
// "locked", "before-rename", "renamed", and the sync's "cards-written", before its card files take
// their names), the process stops itself with SIGSTOP there and goes on when it is continued.
// Without the variable it does nothing.
void StopHereForTests(std::string_view point);

// Test hook only: called after every write a sync makes (a card file renamed or removed, the
// address file, the state file). When MAPLECARDS_SYNC_STOP_AFTER is N, the N-th call kills the
// process with SIGKILL, as a power cut or `kill -9` would at that moment.
void CountWriteForTests();

}  // namespace filetool
