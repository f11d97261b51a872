// Positional writes that go on until every byte is written, for the files that hold the cards.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Writes every byte from `offset` on; 0 when done, else the errno of the failure (ENOSPC when
// the system takes no more bytes without saying why).
int WriteAllAt(int fd, std::string_view bytes, std::int64_t offset);

}  // namespace platform
