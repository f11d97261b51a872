// The two forms of an item text: as stored in the table, and prepared for the box during a call.
#include "menu/item_texts.h"

#include <algorithm>

namespace menu {

std::string TrimmedText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string PreparedText(std::string_view text, int width) {
  if (width < 1) return {};
  std::string prepared(1, ' ');
  prepared += TrimmedText(text);
  prepared.resize(static_cast<std::size_t>(width), ' ');
  return prepared;
}

bool IsSeparatorText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first != std::string_view::npos && text[first] == '~';
}

}  // namespace menu
