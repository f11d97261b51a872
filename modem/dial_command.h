// What F10 dials: the modem's command line with "atdt" and the local number, or the tel: URI a
// dialler program gets; and what a dialler that went wrong says on the card.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace modem {

// "echo atdt" + prenum + phone + " > com" + modemPort, or nothing when the telephone fields hold
// anything but digits and blanks or the port is not "1" or "2".
std::optional<std::string> BuildDialCommand(std::string_view prenum, std::string_view phone,
                                            std::string_view modemPort);

// The number as a tel: URI from the card's telephone fields: "tel:+1-212-555-1234", or without
// an area code (XXX, fewer than three digits, none) "tel:555-1234". Nothing when the prefix or
// the line number holds anything but digits from the left and then blanks, or both are blank:
// only digits, "+" and "-" ever reach the dialler, whatever it hands the number to.
std::optional<std::string> BuildTelUri(std::string_view area, std::string_view prenum,
                                       std::string_view phone);

// The width of the message row's text under a found card: the prompt it stands in for.
inline constexpr std::size_t kDialNoticeWidth = 30;

// What a dialler run that went wrong says, naming the program (its last path part) and how it
// ended: "call-phone: exit status 1"; at most kDialNoticeWidth characters, the name cut to make
// room. Nothing when it took the number.
std::optional<std::string> DialFailureText(std::string_view program, const platform::DialOutcome& outcome);

}  // namespace modem
