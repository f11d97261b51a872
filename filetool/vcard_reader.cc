// Cards from vCard files as phones and mail clients write them: versions 2.1, 3.0 and 4.0.
#include "filetool/vcard_reader.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

struct Property {
  std::string name;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string value;
};

// Splits at `separator` where it stands outside double quotes.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == separator && !quoted) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

// group.NAME;PARAM=VALUE;...:value. Returns false for a line without a colon.
bool ParseProperty(std::string_view line, Property& property) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return false;
  property.value = line.substr(colon + 1);
  const std::vector<std::string_view> head = SplitOutsideQuotes(line.substr(0, colon), ';');
  std::string_view name = head.front();
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = Upper(Trimmed(name));
  for (std::size_t i = 1; i < head.size(); ++i) {
    const std::string_view parameter = head[i];
    const std::size_t equals = parameter.find('=');
    std::string key = equals == std::string_view::npos ? std::string() : Upper(parameter.substr(0, equals));
    std::string value(equals == std::string_view::npos ? parameter : parameter.substr(equals + 1));
    std::erase(value, '"');
    if (key.empty()) {
      // vCard 2.1 names encodings and types without a key: TEL;HOME;VOICE;QUOTED-PRINTABLE:...
      const std::string upper = Upper(value);
      key = upper == "QUOTED-PRINTABLE" || upper == "BASE64" || upper == "8BIT" ? "ENCODING" : "TYPE";
    }
    property.parameters.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

std::string Parameter(const Property& property, std::string_view key) {
  for (const auto& [name, value] : property.parameters) {
    if (name == key) return Upper(value);
  }
  return {};
}

// What a property is typed as (TYPE=HOME,VOICE; TYPE=cell; the bare HOME of 2.1), and its
// preference: PREF=1 (4.0), else 1 for TYPE=pref (2.1, 3.0); the lower the more preferred.
struct Typed {
  CardTypes types;
  int preference = kNoPreference;
};
Typed TypedAs(const Property& property) {
  Typed typed;
  std::optional<int> pref;
  bool typePref = false;
  for (const auto& [name, value] : property.parameters) {
    const bool number = !value.empty() && value.size() <= 3 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (name == "PREF" && number && !pref) pref = std::stoi(value);
    if (name != "TYPE") continue;
    for (const std::string_view one : SplitOutsideQuotes(value, ',')) {
      const std::string type = Upper(one);
      CardTypes& t = typed.types;
      t.home = t.home || type == "HOME";
      t.work = t.work || type == "WORK";
      t.cell = t.cell || type == "CELL" || type == "MOBILE";
      t.noVoice = t.noVoice || type == "FAX" || type == "PAGER";
      typePref = typePref || type == "PREF";
    }
  }
  typed.preference = pref ? *pref : typePref ? 1 : kNoPreference;
  return typed;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Quoted-printable: =XX is one byte; a broken escape is kept as written.
std::string DecodeQuotedPrintable(std::string_view text, bool& broken) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      if (text[i] == '=') broken = true;
      bytes.push_back(text[i]);
    }
  }
  return bytes;
}

// The value as UTF-8 text, still escaped; nothing for a base64 value, which only pictures and keys use.
std::optional<std::string> DecodedValue(const Property& property, std::vector<std::string>& notes,
                                        std::size_t line, bool& windows1252Noted) {
  const std::string at = AtLine(line, property.name + ": ");
  const std::string encoding = Parameter(property, "ENCODING");
  if (encoding == "B" || encoding == "BASE64") {
    notes.push_back(at + "a base64 value was not read");
    return std::nullopt;
  }
  std::string value = property.value;
  if (encoding == "QUOTED-PRINTABLE") {
    bool broken = false;
    value = DecodeQuotedPrintable(value, broken);
    if (broken) notes.push_back(at + "a broken quoted-printable escape was kept as written");
  }
  const std::string charset = Parameter(property, "CHARSET");
  if (!charset.empty() && charset != "UTF-8" && charset != "UTF8") {
    bool lossy = false;
    if (std::optional<std::string> converted = CharsetToUtf8(value, charset, lossy)) {
      if (lossy) notes.push_back(at + "bytes that are not " + QuoteInput(charset) + " were left out");
      return converted;
    }
    notes.push_back(at + "the character set " + QuoteInput(charset) + " is unknown; read as UTF-8");
  }
  if (const std::optional<std::string_view> note = Utf8OrWindows1252(value, windows1252Noted)) {
    notes.push_back(at + std::string(*note));
  }
  return value;
}

// Splits a text value at unescaped separators, when there is one, and undoes the escapes \n \, \;
// \\ in each part.
std::vector<std::string> Components(std::string_view value, std::optional<char> separator = std::nullopt) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      parts.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
    } else if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  return parts;
}

std::string Component(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? parts[index] : std::string();
}

// Properties that say nothing a user would miss: the card's frame, what it is kept as, and the
// names and the date that the record does hold.
bool IsSilentlyPassed(std::string_view name) {
  static constexpr std::string_view kPassed[] = {
      "BEGIN", "END",    "VERSION",   "PRODID",     "UID",          "REV",
      "FN",    "N",      "KIND",      "CATEGORIES", "CLIENTPIDMAP", "SORT-STRING",
      "NAME",  "SOURCE", "X-ABLABEL", "X-ABADR",    "X-ABUID",      "X-ABSHOWAS"};
  for (const std::string_view passed : kPassed) {
    if (name == passed) return true;
  }
  return name.starts_with("X-MAPLECARDS-");
}

// The day of a REV timestamp (19950303T000000, 1995-03-03T00:00:00Z, 1995-03-03 ...) as
// MM-DD-YYYY: the local day when the time is UTC or has an offset, else the day as written.
std::optional<std::string> DateOfTimestamp(std::string_view value) {
  const std::size_t t = std::min(value.find_first_of("Tt"), value.size());
  std::string digits;
  for (const char c : value.substr(0, t)) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  if (digits.size() != 8) return std::nullopt;
  std::string date = digits.substr(4, 2) + "-" + digits.substr(6, 2) + "-" + digits.substr(0, 4);
  if (!IsDateText(date)) return std::nullopt;
  std::string_view time = t < value.size() ? value.substr(t + 1) : std::string_view();
  const std::size_t zone = std::min(time.find_first_of("Zz+-"), time.size());
  if (zone == time.size()) return date;
  std::string clock;
  for (const char c : time.substr(0, zone)) {
    if (c >= '0' && c <= '9') clock.push_back(c);
  }
  std::string offset;
  for (const char c : time.substr(zone + 1)) {
    if (c >= '0' && c <= '9') offset.push_back(c);
  }
  if (clock.size() < 4 ||
      (time[zone] != 'Z' && time[zone] != 'z' && offset.size() != 2 && offset.size() != 4)) {
    return date;
  }
  std::tm utc{};
  utc.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
  utc.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
  utc.tm_mday = std::stoi(digits.substr(6, 2));
  utc.tm_hour = std::stoi(clock.substr(0, 2));
  utc.tm_min = std::stoi(clock.substr(2, 2));
  std::time_t instant = ::timegm(&utc);
  if (!offset.empty()) {
    const int minutes =
        std::stoi(offset.substr(0, 2)) * 60 + (offset.size() == 4 ? std::stoi(offset.substr(2)) : 0);
    instant -= (time[zone] == '-' ? -1 : 1) * minutes * 60;
  }
  std::tm local{};
  if (::localtime_r(&instant, &local) == nullptr) return date;
  return DateTextOf(local);
}

// What a card collects while its lines are read.
struct CardDraft {
  Card card;
  std::string structuredName;
  // The ADR and TEL properties met so far, read or not: the ordinals a sync's merge counts.
  std::size_t addressesMet = 0;
  std::size_t telephonesMet = 0;
  bool hasName = false;
  bool hasComment = false;
  // This program's exact telephone fields, and the TEL they were written with.
  std::optional<TelephoneParts> exactTelephone;
  // Every property not passed silently, by name in the order met, with how often it came; past
  // kNamesKept names only counted.
  std::vector<std::pair<std::string, int>> seen;
  int othersSeen = 0;
};

constexpr std::size_t kNamesKept = 16;

void Count(CardDraft& draft, const std::string& name) {
  for (auto& [known, count] : draft.seen) {
    if (known == name) {
      ++count;
      return;
    }
  }
  if (draft.seen.size() == kNamesKept) {
    ++draft.othersSeen;
  } else {
    draft.seen.emplace_back(name, 1);
  }
}

// The properties the record could not hold, as the card's report names them: "EMAIL", "2 URL",
// "1 more TEL" where one was taken.
std::vector<std::string> Unstored(const CardDraft& draft) {
  std::vector<std::string> items;
  for (const auto& [name, count] : draft.seen) {
    const bool oneTaken = name == "ADR" || name == "TEL" || name == "NOTE" || name == "ORG";
    const int dropped = count - (oneTaken ? 1 : 0);
    if (dropped == 0) continue;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    const std::string shown = plain ? name : QuoteInput(name);
    if (oneTaken) {
      items.push_back(std::to_string(dropped) + " more " + shown);
    } else {
      items.push_back(dropped == 1 ? shown : std::to_string(dropped) + " " + shown);
    }
  }
  if (draft.othersSeen > 0) items.push_back(std::to_string(draft.othersSeen) + " other properties");
  return items;
}

void TakeProperty(const Property& property, CardDraft& draft, std::size_t line, bool& windows1252Noted) {
  const std::string& name = property.name;
  if (!IsSilentlyPassed(name)) Count(draft, name);
  if (name == "ADR") ++draft.addressesMet;
  if (name == "TEL") ++draft.telephonesMet;
  const bool read = name == "FN" || name == "N" || name == "ADR" || name == "TEL" || name == "CATEGORIES" ||
                    name == "NOTE" || name == "ORG" || name == "REV" || name == "EMAIL" ||
                    name == kTelephoneProperty;
  if (!read) return;
  const std::optional<std::string> value = DecodedValue(property, draft.card.notes, line, windows1252Noted);
  if (!value) return;
  Card& card = draft.card;
  if (name == "FN" && !draft.hasName) {
    card.name = Components(*value).front();
    draft.hasName = !card.name.empty();
  } else if (name == "N" && draft.structuredName.empty()) {
    // Family; given; additional; prefixes; suffixes, written in the order they are spoken.
    const std::vector<std::string> parts = Components(*value, ';');
    draft.structuredName = JoinNonBlank({Component(parts, 3), Component(parts, 1), Component(parts, 2),
                                         Component(parts, 0), Component(parts, 4)},
                                        " ");
  } else if (name == "ADR") {
    // Post office box; extended address; street; locality; region; postal code; country.
    const std::vector<std::string> parts = Components(*value, ';');
    const Typed typed = TypedAs(property);
    card.addresses.push_back(
        {JoinNonBlank({Component(parts, 2), Component(parts, 1), Component(parts, 0)}, ", "),
         Component(parts, 3),
         Component(parts, 4),
         Component(parts, 5),
         Component(parts, 6),
         typed.types,
         typed.preference,
         draft.addressesMet,
         {}});
  } else if (name == "TEL") {
    const Typed typed = TypedAs(property);
    card.telephones.push_back(
        {Components(*value).front(), typed.types, typed.preference, draft.telephonesMet, std::nullopt, {}});
  } else if (name == "CATEGORIES") {
    for (const std::string& category : Components(*value, ',')) {
      card.relation += (card.relation.empty() ? "" : ",") + category;
    }
  } else if (name == "NOTE" && !draft.hasComment) {
    card.comment = Components(*value).front();
    draft.hasComment = true;
  } else if (name == "ORG" && card.organisation.empty()) {
    // Organisation name; unit; ...: the name alone.
    card.organisation = Components(*value, ';').front();
    card.organisationSource = "ORG";
  } else if (name == "EMAIL" && card.email.empty()) {
    card.email = Components(*value).front();
  } else if (name == "REV") {
    if (std::optional<std::string> date = DateOfTimestamp(*value)) {
      card.date = *date;
    } else {
      card.notes.push_back(AtLine(line, "REV: " + QuoteInput(*value) + " is not a date; not read"));
    }
  } else if (name == kTelephoneProperty) {
    const std::vector<std::string> parts = Components(*value, ';');
    draft.exactTelephone = TelephoneParts{Component(parts, 0), Component(parts, 1), Component(parts, 2)};
  }
}

// Ends the card: the name from N when FN gave none, this program's telephone fields with the TEL
// that is still the one they were written with (another program may have changed it), or alone
// on a card without TEL, the report.
Card Finished(CardDraft& draft) {
  Card& card = draft.card;
  if (!draft.hasName) card.name = draft.structuredName;
  if (draft.exactTelephone) {
    bool exact = false;
    const std::string written = TelephoneText(*draft.exactTelephone, exact);
    if (written.empty() && card.telephones.empty()) card.telephoneParts = std::move(draft.exactTelephone);
    for (CardTelephone& telephone : card.telephones) {
      std::string_view number = telephone.number;
      if (StartsWithNoCase(number, "tel:")) number.remove_prefix(4);
      if (!written.empty() && number == written) {
        telephone.exact = std::move(draft.exactTelephone);
        break;
      }
    }
  }
  card.unstored = Unstored(draft);
  return std::move(card);
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool IsQuotedPrintable(std::string_view line) {
  const std::size_t colon = line.find(':');
  return Upper(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

}  // namespace

std::optional<std::string> DecodedValueOf(std::string_view contentLine) {
  Property property;
  if (!ParseProperty(contentLine, property)) return std::nullopt;
  std::vector<std::string> notes;
  bool windows1252Noted = true;
  return DecodedValue(property, notes, 0, windows1252Noted);
}

std::vector<std::string> UnescapedComponents(std::string_view value, char separator) {
  return Components(value, separator);
}

bool VcardReader::NextPhysicalLine(std::string& line) {
  if (peeked_) {
    peeked_ = false;
    line = std::move(peekedLine_);
    return true;
  }
  line.clear();
  std::streambuf* buffer = in_.rdbuf();
  int c = buffer->sbumpc();
  if (c == std::char_traits<char>::eof()) return false;
  ++linesRead_;
  while (c != std::char_traits<char>::eof() && c != '\n') {
    if (line.size() == kMaxLineLength) throw ToolError(AtLine(linesRead_, "a line longer than 16 MiB"));
    line.push_back(static_cast<char>(c));
    c = buffer->sbumpc();
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (linesRead_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  return true;
}

bool VcardReader::NextContentLine(std::string& line, std::size_t& lineNumber) {
  if (!NextPhysicalLine(line)) return false;
  lineNumber = linesRead_;
  const bool quotedPrintable = IsQuotedPrintable(line);
  std::string next;
  while (NextPhysicalLine(next)) {
    const bool folded = !next.empty() && (next[0] == ' ' || next[0] == '\t');
    const bool softBreak = quotedPrintable && !line.empty() && line.back() == '=';
    if (!folded && !softBreak) {
      peeked_ = true;
      peekedLine_ = std::move(next);
      break;
    }
    if (softBreak) line.pop_back();
    const std::string_view rest = std::string_view(next).substr(folded && !softBreak ? 1 : 0);
    if (line.size() + rest.size() > kMaxLineLength) {
      throw ToolError(AtLine(lineNumber, "a line longer than 16 MiB"));
    }
    line.append(rest);
  }
  return true;
}

std::optional<Card> VcardReader::Next() {
  std::string line;
  std::size_t lineNumber = 0;
  std::optional<CardDraft> draft;
  while (NextContentLine(line, lineNumber)) {
    Property property;
    const bool parsed = ParseProperty(line, property);
    const bool begin = parsed && property.name == "BEGIN";
    const bool end = parsed && property.name == "END";
    if (!draft) {
      if (IsBlank(line)) continue;
      if (!begin || Upper(Trimmed(property.value)) != "VCARD") {
        throw ToolError(AtLine(lineNumber, "not a vCard: BEGIN:VCARD expected, found " + QuoteInput(line)));
      }
      draft.emplace();
      draft->card.line = lineNumber;
      continue;
    }
    if (begin) {
      throw ToolError(
          AtLine(lineNumber, "a card inside the card of line " + std::to_string(draft->card.line)));
    }
    if (end) return Finished(*draft);
    if (!parsed && !IsBlank(line)) {
      draft->card.notes.push_back(AtLine(lineNumber, "a line without ':' was not read"));
    } else if (parsed) {
      TakeProperty(property, *draft, lineNumber, windows1252Noted_);
    }
  }
  if (draft) throw ToolError(AtLine(draft->card.line, "the card has no END:VCARD"));
  return std::nullopt;
}

}  // namespace filetool
