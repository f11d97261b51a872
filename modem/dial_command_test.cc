// The dial command line: the exact text, and the checks that keep anything else off it.
#include "modem/dial_command.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace modem
