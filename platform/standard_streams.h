// Standard input, output and error opened on /dev/null where a program was started without them.
#pragma once

namespace platform {

// Must run first in main, before any other file is opened: a descriptor 0, 1 or 2 left closed by
// the caller would otherwise be handed to the next open, and messages meant for standard error
// would land in that file. Returns false when /dev/null itself cannot be opened.
bool OpenMissingStandardStreams();

}  // namespace platform
