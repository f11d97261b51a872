// An imported card stored as the add command stores a typed one: the field normalising of imports.
#include "filetool/card_normaliser.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <tuple>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"
#include "filetool/transliteration.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

constexpr std::size_t kChangesShown = 5;

// Base letters of U+00C0 to U+017F, sixteen a row; '*' is a letter of two ('Æ' AE), '.' none.
constexpr std::string_view kBaseLetters =
    "AAAAAA*CEEEEIIII"   // U+00C0
    "DNOOOOO.OUUUUY**"   // U+00D0: × has none; Þ, ß
    "AAAAAA*CEEEEIIII"   // U+00E0
    "DNOOOOO.OUUUUY*Y"   // U+00F0: ÷ has none; þ
    "AAAAAACCCCCCCCDD"   // U+0100
    "DDEEEEEEEEEEGGGG"   // U+0110
    "GGGGHHHHIIIIIIII"   // U+0120
    "II**JJKKKLLLLLLL"   // U+0130: Ĳ ĳ
    "LLLNNNNNNNNNOOOO"   // U+0140
    "OO**RRRRRRSSSSSS"   // U+0150: Œ œ
    "SSTTTTTTUUUUUUUU"   // U+0160
    "UUUUWWYYYZZZZZZS";  // U+0170
static_assert(kBaseLetters.size() == 0x180 - 0xC0);

std::string BaseLetters(char32_t c) {
  const char base = kBaseLetters[c - 0xC0];
  if (base == '.') return {};
  if (base != '*') return std::string(1, base);
  switch (c) {
    case 0xC6:
    case 0xE6:
      return "AE";
    case 0xDE:
    case 0xFE:
      return "TH";
    case 0xDF:
      return "SS";
    case 0x132:
    case 0x133:
      return "IJ";
    default:
      return "OE";  // U+0152, U+0153
  }
}

bool IsSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// What the text editor would have let the user type for the character: itself, a stand-in or nothing.
std::string TextStandIn(char32_t c) {
  if (c < 0x80 && records::IsTextCharacter(static_cast<char>(c))) return std::string(1, static_cast<char>(c));
  if (IsSpace(c)) return " ";
  if (c == '_' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212) return "-";
  switch (c) {
    case '[':
    case '{':
    case '<':
      return "(";
    case ']':
    case '}':
    case '>':
      return ")";
    case '\\':
    case '|':
      return "/";
    default:
      break;
  }
  if (c >= 0xC0 && c < 0x180) return BaseLetters(c);
  return {};
}

// One character of the input as a message names it.
std::string Describe(std::string_view utf8, std::size_t pos, const CodePoint& cp) {
  char text[24];
  if (!cp.valid) {
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned char>(utf8[pos]));
  } else if (cp.value == '\n') {
    return "a line break";
  } else if (!IsShownAsItself(cp.value) || IsSpace(cp.value)) {
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp.value));
  } else {
    return QuoteInput(utf8.substr(pos, cp.length));
  }
  return text;
}

// The changes one field needed, written as one message.
class FieldChanges {
 public:
  void Add(std::string change) {
    if (std::find(changes_.begin(), changes_.end(), change) != changes_.end()) return;
    if (changes_.size() < kChangesShown) {
      changes_.push_back(std::move(change));
    } else {
      ++more_;
    }
  }
  void Cut(std::size_t width) { cutWidth_ = width; }

  const std::vector<std::string>& List() const { return changes_; }
  bool Empty() const { return changes_.empty() && cutWidth_ == 0; }

  void Report(std::vector<std::string>& messages, std::size_t line, std::string_view field) const {
    if (Empty()) return;
    std::string message = AtLine(line, std::string(field) + ": ");
    for (std::size_t i = 0; i < changes_.size(); ++i) message += (i == 0 ? "" : ", ") + changes_[i];
    if (more_ > 0) message += " and " + std::to_string(more_) + " more";
    if (cutWidth_ > 0) {
      message +=
          std::string(changes_.empty() ? "" : "; ") + "cut to " + std::to_string(cutWidth_) + " characters";
    }
    messages.push_back(std::move(message));
  }

 private:
  std::vector<std::string> changes_;
  std::size_t more_ = 0;
  std::size_t cutWidth_ = 0;
};

// Cuts a stored text to the field's width; only losing more than blanks is a change.
std::string CutToWidth(std::string text, std::size_t width, FieldChanges& changes) {
  if (text.size() > width) {
    if (!TrimPadding(std::string_view(text).substr(width)).empty()) changes.Cut(width);
    text.resize(width);
  }
  return text;
}

std::string StoredTextField(std::string_view utf8, std::size_t width, FieldChanges& changes) {
  // Most text is made only of characters the text editor takes as they are: nothing to replace.
  const auto typedAsItIs = [](char c) {
    return static_cast<unsigned char>(c) < 0x80 && records::IsTextCharacter(c);
  };
  if (std::all_of(utf8.begin(), utf8.end(), typedAsItIs))
    return CutToWidth(records::StoredText(utf8), width, changes);
  std::string typed;
  bool transliterated = false;
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (utf8.substr(pos, 2) == "\r\n") ++pos;  // one line break, one blank
    const CodePoint cp = DecodeUtf8(utf8, pos);
    if (cp.valid && IsTransliterated(cp.value)) {
      typed += Transliterated(cp.value, previous);
      transliterated = true;
      previous = cp.value;
      pos += cp.length;
      continue;
    }
    previous = cp.valid ? cp.value : 0;
    const std::string standIn = cp.valid ? TextStandIn(cp.value) : std::string();
    if (!cp.valid || standIn != utf8.substr(pos, cp.length)) {
      const std::string was = Describe(utf8, pos, cp);
      if (standIn.empty()) {
        changes.Add(was + " dropped");
      } else {
        changes.Add(was + " became " + (standIn == " " ? std::string("a blank") : "\"" + standIn + "\""));
      }
    }
    typed += standIn;
    pos += cp.length;
  }
  std::string stored = records::StoredText(typed);
  if (transliterated) changes.Add(QuoteInput(utf8) + " transliterated as \"" + stored + "\"");
  return CutToWidth(std::move(stored), width, changes);
}

// The digits of a text; any other character but the blank is a change.
std::string DigitsOf(std::string_view utf8, FieldChanges& changes) {
  std::string digits;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = DecodeUtf8(utf8, pos);
    if (cp.valid && cp.value >= '0' && cp.value <= '9') {
      digits.push_back(static_cast<char>(cp.value));
    } else if (!(cp.valid && IsSpace(cp.value)) && cp.value != ' ') {
      changes.Add(Describe(utf8, pos, cp) + " dropped");
    }
    pos += cp.length;
  }
  return digits;
}

// The add command's rule: an area code survives only as three digits not all zero.
std::string StoredArea(const std::string& digits, FieldChanges& changes) {
  if (records::IsAreaCode(digits)) return digits;
  if (!digits.empty())
    changes.Add("area code \"" + digits + "\" stored as " + std::string(records::kUnknownArea));
  return std::string(records::kUnknownArea);
}

// The runs of digits of a number, as its writer grouped them: "(212) 555-0147" is 212, 555, 0147.
std::vector<std::string> DigitGroups(std::string_view number) {
  std::vector<std::string> groups;
  bool inGroup = false;
  for (const char c : number) {
    const bool digit = c >= '0' && c <= '9';
    if (digit && !inGroup) groups.emplace_back();
    if (digit) groups.back().push_back(c);
    inGroup = digit;
  }
  return groups;
}

// A whole telephone number split as a North American one. Written in groups of at most three,
// three and four digits (after a country code 1), the groups are the area code, the prefix and the
// line number; otherwise the last four digits are the line number, the three before the prefix and
// the three before those the area code. The number ends at a letter or ';' (an extension).
// Nothing for a number of another country: a + and a country code other than 1, or more digits
// than the three fields hold.
std::optional<TelephoneParts> SplitTelephone(std::string_view utf8, FieldChanges& changes) {
  std::size_t end = 0;
  const auto isLetter = [](char c) { return LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z'; };
  while (end < utf8.size() && utf8[end] != ';' && !isLetter(utf8[end])) ++end;
  std::string number;
  for (const char c : utf8.substr(0, end)) {
    if (std::string_view("+-()./ ").find(c) == std::string_view::npos) number.push_back(c);
  }
  FieldChanges numberChanges;
  std::string digits = DigitsOf(number, numberChanges);
  const std::string_view written = Trimmed(utf8.substr(0, end));
  const std::size_t firstDigit = written.find_first_of("0123456789");
  const bool otherCountry =
      written.starts_with('+') && firstDigit != std::string_view::npos && written[firstDigit] != '1';
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  if (otherCountry || digits.size() > 10) return std::nullopt;
  for (const std::string& change : numberChanges.List()) changes.Add(change);
  if (!TrimPadding(utf8.substr(end)).empty()) changes.Add("the text after the number dropped");

  std::vector<std::string> groups = DigitGroups(utf8.substr(0, end));
  if (groups.size() == 4 && groups[0] == "1") groups.erase(groups.begin());
  const std::size_t n = groups.size();
  if ((n == 2 || n == 3) && groups[n - 1].size() <= 4 && groups[n - 2].size() <= 3 && groups[0].size() <= 3) {
    return TelephoneParts{n == 3 ? groups[0] : std::string(), groups[n - 2], groups[n - 1]};
  }
  const auto take = [&digits](std::size_t count) {
    const std::size_t from = digits.size() - std::min(count, digits.size());
    std::string part = digits.substr(from);
    digits.resize(from);
    return part;
  };
  TelephoneParts parts;
  parts.phone = take(4);
  parts.prenum = take(3);
  parts.area = take(3);
  return parts;
}

// A whole number without "tel:" and the blanks around it.
std::string_view WrittenNumber(std::string_view utf8) {
  utf8 = Trimmed(utf8);
  if (StartsWithNoCase(utf8, "tel:")) utf8.remove_prefix(4);
  return utf8;
}

// The three fields as this program keeps them apart: kept as they are, a short area code too.
TelephoneParts GivenParts(const TelephoneParts& given, FieldChanges& changes) {
  TelephoneParts parts;
  const bool noArea = Trimmed(given.area).empty() || EqualsNoCase(Trimmed(given.area), "xxx");
  parts.area = noArea ? std::string(records::kUnknownArea)
                      : CutToWidth(DigitsOf(given.area, changes), records::kArea.width, changes);
  if (parts.area.empty()) parts.area = records::kUnknownArea;
  parts.prenum = CutToWidth(DigitsOf(given.prenum, changes), records::kPrenum.width, changes);
  parts.phone = CutToWidth(DigitsOf(given.phone, changes), records::kPhone.width, changes);
  return parts;
}

// The fields a whole number gives, with the changes it needs; nothing for another country's.
std::optional<TelephoneParts> SplitNumber(std::string_view number, FieldChanges& changes) {
  std::optional<TelephoneParts> parts = SplitTelephone(number, changes);
  if (parts) parts->area = StoredArea(parts->area, changes);
  return parts;
}

// The card's numbers or addresses in the order the record takes them: by the first of `rank`
// (what comes last whatever the card prefers), then the card's preference, then the kind that
// fits the relationship (home for a friend, work for a business card), then the second of
// `rank`, then the card's own order.
template <typename T, typename Rank>
std::vector<const T*> Ranked(const std::vector<T>& items, bool business, Rank rank) {
  std::vector<const T*> ranked;
  ranked.reserve(items.size());
  for (const T& item : items) ranked.push_back(&item);
  const auto key = [&](const T* item) {
    const bool fits = business ? item->types.work : item->types.home;
    return std::tuple(rank(*item).first, item->preference, fits ? 0 : 1, rank(*item).second, item);
  };
  std::sort(ranked.begin(), ranked.end(), [&](const T* a, const T* b) { return key(a) < key(b); });
  return ranked;
}

// The number the record takes, and the fields it gives with their changes (nothing for a number
// of another country, or for given fields).
struct TelephoneChoice {
  const CardTelephone* telephone = nullptr;
  std::optional<TelephoneParts> split;
  FieldChanges changes;
};

// Of the card's numbers, the first one the record can hold exactly (fax and pager numbers last,
// mobile ones after those that fit), else the first it holds with a change (an extension
// dropped), else the first: another country's, which goes to the comment.
TelephoneChoice ChosenTelephone(const std::vector<CardTelephone>& telephones, bool business) {
  TelephoneChoice chosen;
  int chosenTier = 3;
  const auto rank = [](const CardTelephone& telephone) {
    return std::pair(telephone.types.noVoice ? 1 : 0, telephone.types.cell ? 0 : 1);
  };
  for (const CardTelephone* telephone : Ranked(telephones, business, rank)) {
    if (WrittenNumber(telephone->number).empty()) continue;
    TelephoneChoice choice{telephone, std::nullopt, {}};
    int tier = 2;
    if (telephone->exact) {
      tier = 0;
    } else if ((choice.split = SplitNumber(WrittenNumber(telephone->number), choice.changes))) {
      tier = choice.changes.Empty() ? 0 : 1;
    }
    if (tier < chosenTier) {
      chosen = std::move(choice);
      chosenTier = tier;
    }
    if (tier == 0) break;
  }
  return chosen;
}

const CardAddress* ChosenAddress(const std::vector<CardAddress>& addresses, bool business) {
  const auto rank = [](const CardAddress& address) {
    const bool shown = !JoinNonBlank({address.street, address.city, address.state, address.zip}, "").empty();
    return std::pair(shown ? 0 : 1, 0);
  };
  const std::vector<const CardAddress*> ranked = Ranked(addresses, business, rank);
  return ranked.empty() ? nullptr : ranked.front();
}

// Puts the text at the end of the comment where the field has room (or finds it there already,
// from an earlier import of the card); how the report says it.
std::string KeptInComment(records::AddressRecord& record, std::string_view utf8) {
  FieldChanges ignored;
  const std::string kept = StoredTextField(utf8, record.comment.width(), ignored);
  const std::string comment(TrimPadding(record.comment));
  if (!kept.empty() && comment.find(kept) != std::string::npos) return "kept in the comment";
  const std::string joined = comment + (comment.empty() ? "" : " ") + kept;
  if (joined.size() > record.comment.width()) return "no room for it in the comment, not stored";
  record.comment = joined;
  return "kept in the comment";
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The ZIP field of a postal code: up to five digits as the program stores them, or the first five
// of a ZIP+4; nothing for any other code (Canada's H2X 1K4), which is never cut down to its digits.
std::optional<std::string> ZipOf(std::string_view code) {
  code = Trimmed(code);
  if (code.size() <= records::kZip.width && AllDigits(code)) return std::string(code);
  const bool zipPlusFour = (code.size() == 9 || (code.size() == 10 && (code[5] == '-' || code[5] == ' '))) &&
                           AllDigits(code.substr(0, 5)) && AllDigits(code.substr(code.size() - 4));
  if (zipPlusFour) return std::string(code.substr(0, 5));
  return std::nullopt;
}

void StoreZip(records::AddressRecord& record, std::string_view code, FieldChanges& changes) {
  if (const std::optional<std::string> zip = ZipOf(code)) {
    record.zip = *zip;
    if (zip->size() < Trimmed(code).size())
      changes.Add("the ZIP+4 code " + QuoteInput(Trimmed(code)) + " stored as \"" + *zip + "\"");
    return;
  }
  changes.Add(QuoteInput(Trimmed(code)) + " is not a ZIP code; " + KeptInComment(record, Trimmed(code)));
}

constexpr std::string_view kEmailStandIn = "e-mail address";

// Names a card that has no name by its e-mail address, else by its telephone number as written;
// what named it, or nothing when it has neither.
std::string_view NameStandIn(const Card& card, const std::string& telephone, records::AddressRecord& record,
                             std::vector<std::string>& messages) {
  const std::pair<std::string_view, std::string_view> standIns[] = {{kEmailStandIn, card.email},
                                                                    {"telephone number", telephone}};
  for (const auto& [what, text] : standIns) {
    FieldChanges changes;
    const std::string name = StoredTextField(text, record.payee.width(), changes);
    if (TrimPadding(name).empty()) continue;
    record.payee = name;
    messages.push_back(AtLine(card.line, "Name: none given; the " + std::string(what) + " " +
                                             QuoteInput(text) + " stored in its place"));
    changes.Report(messages, card.line, "Name");
    return what;
  }
  return {};
}

// The reader lists "EMAIL" or "3 EMAIL" as not stored; one of them became the name.
void CountEmailAsStored(std::vector<std::string>& unstored) {
  for (auto item = unstored.begin(); item != unstored.end(); ++item) {
    if (*item == "EMAIL") {
      unstored.erase(item);
      return;
    }
    int count = 0;
    const auto [end, error] = std::from_chars(item->data(), item->data() + item->size(), count);
    if (error == std::errc() && std::string_view(end, item->data() + item->size()) == " EMAIL") {
      *item = std::to_string(count - 1) + " more EMAIL";
      return;
    }
  }
}

}  // namespace

std::string TextAsStored(std::string_view utf8) {
  FieldChanges ignored;
  return StoredTextField(utf8, std::string::npos, ignored);
}

std::optional<std::string_view> RelationNamed(std::string_view text) {
  while (!text.empty()) {
    // Categories are separated by commas (vCard), semicolons (Outlook) or " ::: " (Google).
    const std::size_t end = std::min(text.find_first_of(",;:"), text.size());
    std::string_view word = Trimmed(text.substr(0, end));
    if (word.starts_with("* ")) word = Trimmed(word.substr(2));  // Google's "* myContacts"
    if (EqualsNoCase(word, "friend") || EqualsNoCase(word, "friends")) return records::kFriend;
    if (EqualsNoCase(word, "business")) return records::kBusiness;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return std::nullopt;
}

StoredCard StoreCard(const Card& card, std::optional<std::string_view> relationForUnnamed,
                     std::string_view date) {
  StoredCard stored;
  stored.messages = card.notes;
  std::vector<std::string>& messages = stored.messages;

  std::optional<std::string_view> relation = RelationNamed(card.relation);
  stored.relationNamed = relation.has_value();
  if (!relation && !Trimmed(card.relation).empty()) {
    messages.push_back(AtLine(
        card.line, "Relationship: " + QuoteInput(card.relation) + " names neither friend nor business"));
  }
  if (!relation) relation = relationForUnnamed;
  if (!relation) {
    messages.push_back(
        AtLine(card.line, "skipped: the card names no relationship (--relation friend|business stores it)"));
    return stored;
  }

  records::AddressRecord record;
  const auto text = [&](auto& field, std::string_view value, std::string_view name) {
    FieldChanges changes;
    field = StoredTextField(value, field.width(), changes);
    changes.Report(messages, card.line, name);
  };

  // The name; a card whose name the field cannot hold at all (or that has none) takes its
  // organisation, and without one a name that is there but cannot be held skips the card.
  FieldChanges nameChanges;
  record.payee = StoredTextField(card.name, record.payee.width(), nameChanges);
  bool organisationUsed = false;
  if (TrimPadding(record.payee).empty()) {
    const bool nameGiven = !Trimmed(card.name).empty();
    FieldChanges organisationChanges;
    const std::string organisation =
        StoredTextField(card.organisation, record.payee.width(), organisationChanges);
    if (!TrimPadding(organisation).empty()) {
      record.payee = organisation;
      organisationUsed = true;
      messages.push_back(AtLine(
          card.line, "Name: " +
                         (nameGiven ? QuoteInput(card.name) + " has no letter the name field can hold"
                                    : std::string("none given")) +
                         "; the organisation " + QuoteInput(card.organisation) + " stored in its place"));
      organisationChanges.Report(messages, card.line, "Name");
    } else if (nameGiven) {
      messages.push_back(AtLine(card.line, "skipped: the name " + QuoteInput(card.name) +
                                               " has no character the name field can hold, and the card "
                                               "names no organisation"));
      return stored;
    }
  } else {
    nameChanges.Report(messages, card.line, "Name");
  }
  const bool business = *relation == records::kBusiness;
  std::vector<std::string> unstored = card.unstored;
  const CardAddress* address = ChosenAddress(card.addresses, business);
  if (address) {
    text(record.address, address->street, "Street");
    text(record.city, address->city, "City");
    text(record.state, address->state, "State");
    stored.held.address = address->ordinal;
    if (!Trimmed(address->country).empty()) {
      unstored.push_back("country " + QuoteInput(Trimmed(address->country)));
    }
  }
  text(record.comment, card.comment, "Comment");
  if (address && !Trimmed(address->zip).empty()) {
    FieldChanges zipChanges;
    StoreZip(record, address->zip, zipChanges);
    zipChanges.Report(messages, card.line, "Zip");
  }

  TelephoneChoice choice =
      card.telephoneParts ? TelephoneChoice() : ChosenTelephone(card.telephones, business);
  FieldChanges& telephoneChanges = choice.changes;
  const CardTelephone* chosen = choice.telephone;
  TelephoneParts parts{std::string(records::kUnknownArea), "", ""};
  // The number as written, which names a card that has nothing else.
  std::string telephone;
  if (card.telephoneParts) {
    parts = GivenParts(*card.telephoneParts, telephoneChanges);
    const bool area = !EqualsNoCase(Trimmed(card.telephoneParts->area), records::kUnknownArea);
    telephone = JoinNonBlank(
        {area ? card.telephoneParts->area : "", card.telephoneParts->prenum, card.telephoneParts->phone},
        "-");
  } else if (chosen) {
    telephone = WrittenNumber(chosen->number);
    if (chosen->exact) {
      parts = GivenParts(*chosen->exact, telephoneChanges);
    } else if (choice.split) {
      parts = std::move(*choice.split);
    } else {
      // Another country's number: no made-up area code, prefix and line, but the whole number in
      // the comment when there is room.
      telephoneChanges.Add(QuoteInput(telephone) + " is not a North American number; " +
                           KeptInComment(record, telephone));
    }
    if (chosen->exact || choice.split) stored.held.telephone = chosen->ordinal;
  }
  record.area = parts.area;
  record.prenum = parts.prenum;
  record.phone = parts.phone;
  telephoneChanges.Report(messages, card.line, "Telephone");
  // What the record did not take of a file whose columns name each.
  for (const CardAddress& other : card.addresses) {
    if (&other != address && !other.reportedAs.empty()) unstored.push_back(other.reportedAs);
  }
  for (const CardTelephone& other : card.telephones) {
    if (&other != chosen && !other.reportedAs.empty()) unstored.push_back(other.reportedAs);
  }

  // A record whose text fields are all blank reads as deleted, and a sync would delete its card:
  // such a card is named by its e-mail address or its telephone number, or not stored.
  const std::string_view standIn =
      IsBlankRecord(record) ? NameStandIn(card, telephone, record, messages) : std::string_view();
  if (IsBlankRecord(record)) {
    messages.push_back(AtLine(card.line,
                              "skipped: the card has no name, organisation, e-mail address or telephone "
                              "number, and nothing else the record shows"));
    return stored;
  }

  record.relation = *relation;
  record.date = date;
  if (IsDateText(card.date)) {
    record.date = card.date;
  } else if (!Trimmed(card.date).empty()) {
    messages.push_back(AtLine(
        card.line, "Date: " + QuoteInput(card.date) + " is not MM-DD-YYYY; the day of the import stored"));
  }

  if (standIn == kEmailStandIn) CountEmailAsStored(unstored);
  // An organisation that only repeats the name (as phones write a firm's card) loses nothing.
  const bool organisationLost = !organisationUsed && !Trimmed(card.organisation).empty() &&
                                Lower(Trimmed(card.organisation)) != Lower(Trimmed(card.name));
  if (organisationLost) unstored.push_back(card.organisationSource);
  if (!unstored.empty()) {
    std::string list;
    for (std::size_t i = 0; i < unstored.size(); ++i) list += (i == 0 ? "" : ", ") + unstored[i];
    stored.unstored = AtLine(card.line, "not stored, the record has no field for it: " + list);
  }
  stored.record = record;
  return stored;
}

}  // namespace filetool
