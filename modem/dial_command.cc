// What F10 dials: the modem's command line or a dialler's tel: URI, and a dialler's failure.
#include "modem/dial_command.h"

#include <cerrno>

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

// The digits of a telephone field as the digit editor leaves it (digits from the left, then
// blanks); nothing for anything else.
std::optional<std::string_view> FieldDigits(std::string_view field) {
  const std::size_t last = field.find_last_not_of(' ');
  const std::string_view digits =
      last == std::string_view::npos ? std::string_view() : field.substr(0, last + 1);
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return digits;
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

std::optional<std::string> BuildTelUri(std::string_view area, std::string_view prenum,
                                       std::string_view phone) {
  const std::optional<std::string_view> prefix = FieldDigits(prenum);
  const std::optional<std::string_view> line = FieldDigits(phone);
  if (!prefix || !line || (prefix->empty() && line->empty())) return std::nullopt;
  std::string uri = "tel:";
  if (const std::optional<std::string_view> code = FieldDigits(area); code && code->size() == 3) {
    uri.append("+1-").append(*code).append("-");
  }
  uri.append(*prefix);
  if (!prefix->empty() && !line->empty()) uri.append("-");
  return uri.append(*line);
}

std::optional<std::string> DialFailureText(std::string_view program, const platform::DialOutcome& outcome) {
  using Kind = platform::DialOutcome::Kind;
  std::string how;
  switch (outcome.kind) {
    case Kind::kTaken:
      return std::nullopt;
    case Kind::kFailed:
      how = ": exit status " + std::to_string(outcome.code);
      break;
    case Kind::kKilled:
      how = ": ended by signal " + std::to_string(outcome.code);
      break;
    case Kind::kNotStarted:
      how = outcome.code == ENOENT   ? ": not found"
            : outcome.code == EACCES ? ": permission denied"
                                     : ": not started, error " + std::to_string(outcome.code);
      break;
  }
  std::string_view name = program.substr(program.find_last_of('/') + 1);
  name = name.substr(0, kDialNoticeWidth - how.size());
  return std::string(name) + how;
}

}  // namespace modem
