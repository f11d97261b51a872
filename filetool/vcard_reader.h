// Cards from vCard files as phones and mail clients write them: versions 2.1, 3.0 and 4.0.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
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
  // `linesBefore`: how many lines of the file come before `in`, for a reader of a later part of it
  // (which starts between two cards).
  explicit VcardReader(std::istream& in, std::size_t linesBefore = 0);
  ~VcardReader() override;
  std::optional<Card> Next() override;

 private:
  // The next unfolded content line and the number of the line it starts on, as a view that holds
  // until the next call; false at the end.
  bool NextContentLine(std::string_view& line, std::size_t& lineNumber);
  // The next line as written, without its line end, as a view into the input read so far that
  // holds until the next call; false at the end.
  bool NextPhysicalLine(std::string_view& line);
  // Reads more of the input after what is not yet taken; false at its end.
  bool ReadMore();

  std::istream& in_;
  // The input is read in large pieces: bytes `taken_` to `read_` of the buffer are read and not
  // yet taken as lines.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t taken_ = 0;
  std::size_t read_ = 0;
  // Where the content line being read starts, kept in the buffer while the lines after it are
  // looked at.
  static constexpr std::size_t kNotPinned = static_cast<std::size_t>(-1);
  std::size_t pinned_ = kNotPinned;
  bool ended_ = false;
  std::size_t linesRead_ = 0;
  // Whether a card has said that text of the file is not UTF-8: said once a file.
  bool windows1252Noted_ = false;
  bool peeked_ = false;
  std::string_view peekedLine_;
  // The content line when it was folded, unfolded.
  std::string line_;
  // What a line is parsed into, kept from card to card.
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
};

// One content line's value as the reader takes it: quoted-printable and the character set
// undone, in UTF-8, still escaped; nothing for a base64 value or a line without ':'.
std::optional<std::string> DecodedValueOf(std::string_view contentLine);

// A text value split at its unescaped separators, each part with \n \, \; \\ undone.
std::vector<std::string> UnescapedComponents(std::string_view value, char separator);

}  // namespace filetool
