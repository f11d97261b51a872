// Cards from vCard files as phones and mail clients write them: versions 2.1, 3.0 and 4.0.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/card.h"

namespace filetool {

// Reads FN (or N), every ADR and TEL with its types and preference, CATEGORIES, NOTE, ORG and REV
// of each card, and this program's own telephone fields; unfolds folded lines and quoted-printable soft
// breaks, decodes quoted-printable values, text in any CHARSET iconv knows, and text that is not UTF-8 as
// Windows-1252. Other properties are passed over and named in the card's `unstored`.
class VcardReader : public CardReader {
 public:
  explicit VcardReader(std::istream& in) : in_(in) {}
  std::optional<Card> Next() override;

 private:
  // The next unfolded content line and the number of the line it starts on; false at the end.
  bool NextContentLine(std::string& line, std::size_t& lineNumber);
  // The next line as written, without its line end; false at the end.
  bool NextPhysicalLine(std::string& line);

  std::istream& in_;
  std::size_t linesRead_ = 0;
  // Whether a card has said that text of the file is not UTF-8: said once a file.
  bool windows1252Noted_ = false;
  bool peeked_ = false;
  std::string peekedLine_;
};

// One content line's value as the reader takes it: quoted-printable and the character set
// undone, in UTF-8, still escaped; nothing for a base64 value or a line without ':'.
std::optional<std::string> DecodedValueOf(std::string_view contentLine);

// A text value split at its unescaped separators, each part with \n \, \; \\ undone.
std::vector<std::string> UnescapedComponents(std::string_view value, char separator);

}  // namespace filetool
