// The test hooks of the shipped command: none, each call does nothing.
#include "filetool/test_hook.h"

namespace filetool {

// The test build links test_hook.cc, which defines both of these: then this file, a member of
// mc_filetool that nothing else needs, is never taken from the library.
void StopHereForTests(std::string_view) {}
void CountWriteForTests() {}

}  // namespace filetool
