// The dial command line that sends "atdt" and a local telephone number to the modem's port.
#include "modem/dial_command.h"

namespace modem {
namespace {

// Only digits and blanks may reach the command line, so nothing stored in a record can change
// what the command does or where it goes.
bool DigitsAndBlanks(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> BuildDialCommand(std::string_view prenum, std::string_view phone,
                                            std::string_view modemPort) {
  if (!DigitsAndBlanks(prenum) || !DigitsAndBlanks(phone) || (modemPort != "1" && modemPort != "2")) {
    return std::nullopt;
  }
  std::string command = "echo atdt";
  command.append(prenum).append(phone).append(" > com").append(modemPort);
  return command;
}

}  // namespace modem
