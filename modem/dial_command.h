// The dial command line that sends "atdt" and a local telephone number to the modem's port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modem {

// "echo atdt" + prenum + phone + " > com" + modemPort, or nothing when the telephone fields hold
// anything but digits and blanks or the port is not "1" or "2".
std::optional<std::string> BuildDialCommand(std::string_view prenum, std::string_view phone,
                                            std::string_view modemPort);

}  // namespace modem
