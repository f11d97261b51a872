// The one search rule, through both of its users: the program's SEARCH menu, typed key by key,
// and maplecards-file find, given the same text, find the same cards of the same book.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "filetool/command_line.h"
#include "search/search_records.h"
#include "search/search_test_support.h"

namespace {

class SearchAndFindTest : public search::testing::SearchFixture {
 protected:
  // The record numbers the SEARCH item finds for the typed text (a full field ends without Enter).
  std::vector<std::int32_t> ProgramFinds(int item, const std::string& text, std::size_t width) {
    dev_.terminal.script.clear();
    records_.fieldStatus = "off";
    if (item < 10) dev_.Type(text.size() < width ? text + "\r" : text);
    Search(item);
    return Hits();
  }

  // The record numbers of the lines `maplecards-file find --field FIELD TEXT` writes.
  std::vector<std::int32_t> ToolFinds(const std::string& field, const std::string& text) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status =
        filetool::RunFileTool({"find", "--field", field, "--", text, records_.path}, in, out, err);
    EXPECT_EQ(err.str(), "");
    std::vector<std::int32_t> numbers;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) numbers.push_back(std::stoi(line));
    EXPECT_EQ(status, numbers.empty() ? filetool::kExitFailure : filetool::kExitSuccess);
    return numbers;
  }
};

TEST_F(SearchAndFindTest, BothFindTheSameCardsForTheSameText) {
  struct Case {
    const char* field;  // find's --field
    int item;           // the SEARCH item
    std::size_t width;  // of the field the editor fills
    std::string text;
    std::vector<std::int32_t> found;
  } cases[] = {
      {"name", 2, 35, "smi", {1, 2, 4}},
      {"name", 2, 35, "  Smith ", {1, 2}},  // leading blanks go, the trailing one must meet a blank
      {"name", 2, 35, "SMITHERS CO", {4}},
      {"name", 2, 35, "jane doe", {}},
      {"name", 2, 35, " ", {1, 2, 3, 4, 5}},  // blanks only: the empty text, found everywhere
      {"street", 3, 25, "st", {1, 4}},
      {"street", 3, 25, "12 Maple St", {1}},
      {"city", 4, 14, "ville", {1, 5}},
      {"city", 4, 14, "field ", {3}},          // the blanks that fill the rest of the field
      {"city", 4, 14, "plainville    ", {1}},  // fourteen characters fill the field
      {"city", 4, 14, "n.", {}},
      {"state", 5, 2, "ct", {1, 2, 4}},
      {"state", 5, 2, "a", {3, 5}},
      {"zip", 6, 5, "06", {1, 2, 5}},
      {"zip", 6, 5, "16511", {4}},
      {"area", 7, 3, "86", {1, 2}},  // a short area code is searched as typed, not as XXX
      {"area", 7, 3, "3", {3, 5}},
      {"relation", 10, 0, "friend", {1, 5}},
      {"relation", 11, 0, "business", {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
    WriteBook(search::testing::FixtureBook());
    EXPECT_EQ(ProgramFinds(c.item, c.text, c.width), c.found);
    EXPECT_EQ(ToolFinds(c.field, c.text), c.found);
  }
}

}  // namespace
