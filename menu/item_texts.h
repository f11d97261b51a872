// The two forms of an item text: as stored in the table, and prepared for the box during a call.
#pragma once

#include <string>
#include <string_view>

namespace menu {

// The text without leading and trailing blanks; inner blanks stay.
std::string TrimmedText(std::string_view text);

// One blank, the trimmed text cut to width - 1 characters, blanks up to width characters in all;
// so hot-key position p names character p + 1.
std::string PreparedText(std::string_view text, int width);

// A separator's text starts with "~"; blanks before it carry no meaning.
bool IsSeparatorText(std::string_view text);

}  // namespace menu
