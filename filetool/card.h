// A card read from a vCard or CSV file: its values as UTF-8, before they are stored as a record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace filetool {

// The file formats cards travel in: vCard 4.0, vCard 3.0 (read as any vCard) and CSV.
enum class CardFormat { kVcard, kVcard3, kCsv };

// The three telephone fields, as this program's own CSV keeps them apart.
struct TelephoneParts {
  std::string area;
  std::string prenum;
  std::string phone;
};

struct Card {
  // The input line the card starts on, for every message about it.
  std::size_t line = 0;
  std::string name;
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  // A whole number as other programs write it ("+1 (212) 555-0123"), used when there are no parts.
  std::string telephone;
  std::optional<TelephoneParts> telephoneParts;
  // As written: "friend", "BUSINESS", ... or empty when the card names none.
  std::string relation;
  std::string comment;
  // The organisation (vCard ORG, a CSV Company column), the name of a card that has no other.
  std::string organisation;
  // Where the organisation came from ("ORG", a column's name), for the report when it is not used.
  std::string organisationSource;
  // The first e-mail address (vCard EMAIL), the name of a card that has nothing else to show.
  std::string email;
  // The day the card was last changed, MM-DD-YYYY (from a vCard REV or a CSV Date), or empty.
  std::string date;
  // What the card held that a record has no field for ("EMAIL", "PHOTO", "2 more TEL", ...), in
  // the order met; the organisation is added when it is not used as the name.
  std::vector<std::string> unstored;
  // What the reader met but could not read (an unknown character set, a broken escape), each as
  // "line N: ...".
  std::vector<std::string> notes;
};

// A source of cards, one at a time; a broken file throws ToolError naming the line.
class CardReader {
 public:
  virtual ~CardReader() = default;
  // The next card, or nothing at the end of the input.
  virtual std::optional<Card> Next() = 0;
};

// The longest input line (vCard) or row (CSV) a reader takes: enough for a card with a photo.
inline constexpr std::size_t kMaxLineLength = 16 * 1024 * 1024;

}  // namespace filetool
