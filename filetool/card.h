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

// The preference of a number or address that names none; PREF=1 is the most preferred.
inline constexpr int kNoPreference = 101;

// What a card's number or address is typed as: the vCard TYPE values, a CSV column's kind.
struct CardTypes {
  bool home = false;
  bool work = false;
  bool cell = false;
  bool noVoice = false;  // a fax or a pager
};

// One of a card's telephone numbers, as written ("+1 (212) 555-0123", "tel:+1-212-555-0123").
struct CardTelephone {
  std::string number;
  CardTypes types;
  int preference = kNoPreference;
  // Its place among the card's TEL properties, from 1; 0 in a CSV file.
  std::size_t ordinal = 0;
  // This program's own telephone fields, written with this number (X-MAPLECARDS-TELEPHONE).
  std::optional<TelephoneParts> exact;
  // What the report names when another number is taken ("\"Mobile Phone\""); empty when the
  // reader has counted it among what the card holds.
  std::string reportedAs;
};

// One of a card's addresses: street (with the extended address and post office box), city,
// state, postal code and country.
struct CardAddress {
  std::string street;
  std::string city;
  std::string state;
  std::string zip;
  std::string country;
  CardTypes types;
  int preference = kNoPreference;
  std::size_t ordinal = 0;  // among the card's ADR properties, as for a telephone
  std::string reportedAs;
};

// Which of a card's TEL and which of its ADR properties a record holds: their ordinals, from 1;
// 0 for none.
struct HeldProperties {
  std::size_t telephone = 0;
  std::size_t address = 0;

  friend bool operator==(const HeldProperties&, const HeldProperties&) = default;
};

struct Card {
  // The input line the card starts on, for every message about it.
  std::size_t line = 0;
  std::string name;
  // Every address and number in the card's order; the record takes one of each (StoreCard).
  std::vector<CardAddress> addresses;
  std::vector<CardTelephone> telephones;
  // The three telephone fields apart (this program's own CSV columns, or its own vCard property
  // on a card without TEL), used before any number.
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
