// The dial command line: the exact text, and the checks that keep anything else off it.
#include "modem/dial_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

namespace modem {
namespace {

// The two fields are joined as they stand, with no separator and no trimming. Three blanks and
// four blanks therefore leave seven blanks after "atdt", and an eighth comes from " > com".
TEST(BuildDialCommand, GivesTheEchoLineForDigitsAndBlanksOnPortOneOrTwo) {
  struct Case {
    const char* prenum;
    const char* phone;
    const char* port;
    const char* command;
  } cases[] = {
      {"555", "1234", "1", "echo atdt5551234 > com1"},
      {"555", "1234", "2", "echo atdt5551234 > com2"},
      {"   ", "    ", "1", "echo atdt        > com1"},
      {"12 ", "9   ", "2", "echo atdt12 9    > com2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prenum) + "|" + c.phone + "|" + c.port);
    EXPECT_EQ(BuildDialCommand(c.prenum, c.phone, c.port), c.command);
  }
}

// Each row spoils one of the three arguments and keeps the other two valid, so a failure points at
// a single check. The port is compared whole: " 1", "1 " and "12" contain a valid digit and are
// still refused. The "\x80" literal stands apart from "234" because a hex escape would otherwise
// take those digits in as well.
TEST(BuildDialCommand, RefusesAnythingElseInTheFieldsOrThePort) {
  struct Case {
    const char* prenum;
    const char* phone;
    const char* port;
  } cases[] = {
      {"555", "1234", ""},
      {"555", "1234", "3"},
      {"555", "1234", "0"},
      {"555", "1234", " 1"},
      {"555", "1234", "1 "},
      {"555", "1234", "1,2"},
      {"555", "1234", "1; touch x"},
      {"555", "1234", "$(reboot)"},
      {"555", "1234", "12"},
      {"5;5", "1234", "1"},
      {"555", "12&4", "1"},
      {"55>", "1234", "1"},
      {"555", "123\n", "1"},
      {"ABC", "1234", "1"},
      {"555",
       "\x80"
       "234",
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prenum) + "|" + c.phone + "|" + c.port);
    EXPECT_EQ(BuildDialCommand(c.prenum, c.phone, c.port), std::nullopt);
  }
}

TEST(BuildTelUri, GivesTheNumberWithItsAreaCodeOrWithoutOne) {
  struct Case {
    const char* area;
    const char* prenum;
    const char* phone;
    std::optional<std::string> uri;
  } cases[] = {
      {"212", "555", "1234", "tel:+1-212-555-1234"},
      {"XXX", "555", "1234", "tel:555-1234"},
      {"   ", "555", "1234", "tel:555-1234"},
      {"86 ", "555", "1234", "tel:555-1234"},  // a short area code is no area code
      {"212", "555", "    ", "tel:+1-212-555"},
      {"   ", "   ", "12  ", "tel:12"},
      {"2;2", "555", "1234", "tel:555-1234"},  // an area code of anything else is left out
      // Nothing to dial, or fields that are not digit fields: nothing reaches the dialler.
      {"212", "   ", "    ", std::nullopt},
      {"212", "5 5", "1234", std::nullopt},
      {"212", "555", "12;4", std::nullopt},
      {"212", "555", "$(x)", std::nullopt},
      {"212", " 55", "1234", std::nullopt},
      {"212", "555", "123\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.area) + "|" + c.prenum + "|" + c.phone);
    EXPECT_EQ(BuildTelUri(c.area, c.prenum, c.phone), c.uri);
  }
}

TEST(DialFailureText, NamesTheDiallerAndHowItEndedWithinThePromptsWidth) {
  using Kind = platform::DialOutcome::Kind;
  struct Case {
    std::string program;
    platform::DialOutcome outcome;
    std::optional<std::string> text;
  } cases[] = {
      {"call-phone", {Kind::kTaken, 0}, std::nullopt},
      {"call-phone", {Kind::kFailed, 1}, "call-phone: exit status 1"},
      {"/home/ann/bin/call-phone", {Kind::kFailed, 255}, "call-phone: exit status 255"},
      {"call-phone", {Kind::kKilled, 9}, "call-phone: ended by signal 9"},
      {"call-phone", {Kind::kNotStarted, ENOENT}, "call-phone: not found"},
      {"call-phone", {Kind::kNotStarted, EACCES}, "call-phone: permission denied"},
      {"dial", {Kind::kNotStarted, E2BIG}, "dial: not started, error " + std::to_string(E2BIG)},
      // Cut to the 30 characters of the prompt it stands in for.
      {"linphone-call-through-the-provider", {Kind::kFailed, 2}, "linphone-call-t: exit status 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(DialFailureText(c.program, c.outcome), c.text);
  }
}

}  // namespace
}  // namespace modem
