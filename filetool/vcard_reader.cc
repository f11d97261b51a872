// Cards from vCard files as phones and mail clients write them: versions 2.1, 3.0 and 4.0.
#include "filetool/vcard_reader.h"

#include <algorithm>
#include <cstring>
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

constexpr int kNoPreference = 101;

struct Property {
  std::string name;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string value;
};

// Calls take(part) for each part of the text between the separators that stand outside double
// quotes.
template <typename Take>
void ForEachPartOutsideQuotes(std::string_view text, char separator, Take take) {
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == separator && !quoted) {
      take(text.substr(start, i - start));
      start = i + 1;
    }
  }
  take(text.substr(start));
}

void AssignUpper(std::string& to, std::string_view text) {
  to.assign(text);
  for (char& c : to) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// group.NAME;PARAM=VALUE;...:value, into a property whose strings are used again line after
// line. Returns false for a line without a colon.
bool ParseProperty(std::string_view line, Property& property) {
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && line.substr(0, colon).find('"') != std::string_view::npos) {
    // A colon inside a quoted parameter value does not end the head.
    bool quoted = false;
    colon = std::string_view::npos;
    for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == ':' && !quoted) colon = i;
    }
  }
  if (colon == std::string_view::npos) return false;
  property.value.assign(line.substr(colon + 1));
  property.parameters.clear();
  bool first = true;
  ForEachPartOutsideQuotes(line.substr(0, colon), ';', [&](std::string_view part) {
    if (first) {
      first = false;
      if (const std::size_t dot = part.rfind('.'); dot != std::string_view::npos) part.remove_prefix(dot + 1);
      AssignUpper(property.name, part);
      return;
    }
    const std::size_t equals = part.find('=');
    std::string key;
    if (equals != std::string_view::npos) AssignUpper(key, part.substr(0, equals));
    std::string value(equals == std::string_view::npos ? part : part.substr(equals + 1));
    std::erase(value, '"');
    if (key.empty()) {
      // vCard 2.1 names encodings and types without a key: TEL;HOME;VOICE;QUOTED-PRINTABLE:...
      const bool encoding = EqualsNoCase(value, "quoted-printable") || EqualsNoCase(value, "base64") ||
                            EqualsNoCase(value, "8bit");
      key = encoding ? "ENCODING" : "TYPE";
    }
    property.parameters.emplace_back(std::move(key), std::move(value));
  });
  return true;
}

std::string Parameter(const Property& property, std::string_view key) {
  for (const auto& [name, value] : property.parameters) {
    if (name == key) return Upper(value);
  }
  return {};
}

// Whether a TYPE parameter names the type, `lower` in lower case.
bool HasType(const Property& property, std::string_view lower) {
  bool found = false;
  for (const auto& [name, value] : property.parameters) {
    if (name != "TYPE") continue;
    ForEachPartOutsideQuotes(value, ',',
                             [&](std::string_view one) { found = found || EqualsNoCase(one, lower); });
  }
  return found;
}

// PREF=1 (4.0) or TYPE=pref (2.1, 3.0) first; the lower the more preferred.
int Preference(const Property& property) {
  const std::string pref = Parameter(property, "PREF");
  const bool number = !pref.empty() && pref.size() <= 3 &&
                      std::all_of(pref.begin(), pref.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (number) return std::stoi(pref);
  return HasType(property, "pref") ? 1 : kNoPreference;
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

// The value made UTF-8 text in place, still escaped; false for a base64 value, which only
// pictures and keys use.
bool DecodeValue(Property& property, std::vector<std::string>& notes, std::size_t line,
                 bool& windows1252Noted) {
  const auto at = [&] { return AtLine(line, property.name + ": "); };
  const std::string encoding = Parameter(property, "ENCODING");
  if (encoding == "B" || encoding == "BASE64") {
    notes.push_back(at() + "a base64 value was not read");
    return false;
  }
  std::string& value = property.value;
  if (encoding == "QUOTED-PRINTABLE") {
    bool broken = false;
    value = DecodeQuotedPrintable(value, broken);
    if (broken) notes.push_back(at() + "a broken quoted-printable escape was kept as written");
  }
  const std::string charset = Parameter(property, "CHARSET");
  if (!charset.empty() && charset != "UTF-8" && charset != "UTF8") {
    bool lossy = false;
    if (std::optional<std::string> converted = CharsetToUtf8(value, charset, lossy)) {
      if (lossy) notes.push_back(at() + "bytes that are not " + QuoteInput(charset) + " were left out");
      value = std::move(*converted);
      return true;
    }
    notes.push_back(at() + "the character set " + QuoteInput(charset) + " is unknown; read as UTF-8");
  }
  if (const std::optional<std::string_view> note = Utf8OrWindows1252(value, windows1252Noted)) {
    notes.push_back(at() + std::string(*note));
  }
  return true;
}

// Splits a text value at unescaped separators, when there is one, and undoes the escapes \n \,
// \; \\ in each part; the parts go into `parts`, whose strings are used again card after card.
const std::vector<std::string>& Components(std::string_view value, std::vector<std::string>& parts,
                                           std::optional<char> separator = std::nullopt) {
  std::size_t count = 1;
  if (parts.empty()) parts.emplace_back();
  parts[0].clear();
  // The bytes between two escapes or separators go into their part in one piece.
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' && c != separator) continue;
    parts[count - 1].append(value.substr(run, i - run));
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      parts[count - 1].push_back(next == 'n' || next == 'N' ? '\n' : next);
    } else if (c == '\\') {
      parts[count - 1].push_back(c);
    } else {
      if (count == parts.size()) parts.emplace_back();
      parts[count++].clear();
    }
    run = i + 1;
  }
  parts[count - 1].append(value.substr(std::min(run, value.size())));
  parts.resize(count);
  return parts;
}

std::string_view Component(const std::vector<std::string>& parts, std::size_t index) {
  return index < parts.size() ? std::string_view(parts[index]) : std::string_view();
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
  int addressPreference = kNoPreference + 1;
  int telephonePreference = kNoPreference + 1000;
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

void Count(CardDraft& draft, std::string_view name) {
  for (auto& [known, count] : draft.seen) {
    if (known == name) {
      ++count;
      return;
    }
  }
  if (draft.seen.size() == kNamesKept) {
    ++draft.othersSeen;
  } else {
    draft.seen.emplace_back(std::string(name), 1);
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

// Takes what the card's record can hold from the property; `parts` holds the value's components
// on the way.
void TakeProperty(Property& property, CardDraft& draft, std::size_t line, bool& windows1252Noted,
                  std::vector<std::string>& parts) {
  const std::string_view name = property.name;
  if (!IsSilentlyPassed(name)) Count(draft, name);
  const bool read = name == "FN" || name == "N" || name == "ADR" || name == "TEL" || name == "CATEGORIES" ||
                    name == "NOTE" || name == "ORG" || name == "REV" || name == kTelephoneProperty;
  if (!read || !DecodeValue(property, draft.card.notes, line, windows1252Noted)) return;
  const std::string& value = property.value;
  Card& card = draft.card;
  if (name == "FN" && !draft.hasName) {
    card.name = Components(value, parts).front();
    draft.hasName = !card.name.empty();
  } else if (name == "N" && draft.structuredName.empty()) {
    // Family; given; additional; prefixes; suffixes, written in the order they are spoken.
    Components(value, parts, ';');
    draft.structuredName = JoinNonBlank({Component(parts, 3), Component(parts, 1), Component(parts, 2),
                                         Component(parts, 0), Component(parts, 4)},
                                        " ");
  } else if (name == "ADR" && Preference(property) < draft.addressPreference) {
    draft.addressPreference = Preference(property);
    Components(value, parts, ';');
    card.street = JoinNonBlank({Component(parts, 2), Component(parts, 1), Component(parts, 0)}, ", ");
    card.city = Component(parts, 3);
    card.state = Component(parts, 4);
    card.zip = Component(parts, 5);
  } else if (name == "TEL") {
    // A fax or pager number is taken only when the card has no other.
    const bool dialsNoVoice = HasType(property, "fax") || HasType(property, "pager");
    const int preference = Preference(property) + (dialsNoVoice ? kNoPreference : 0);
    if (preference < draft.telephonePreference) {
      draft.telephonePreference = preference;
      card.telephone = Components(value, parts).front();
    }
  } else if (name == "CATEGORIES") {
    for (const std::string& category : Components(value, parts, ',')) {
      if (!card.relation.empty()) card.relation += ',';
      card.relation += category;
    }
  } else if (name == "NOTE" && !draft.hasComment) {
    card.comment = Components(value, parts).front();
    draft.hasComment = true;
  } else if (name == "ORG" && card.organisation.empty()) {
    // Organisation name; unit; ...: the name alone.
    card.organisation = Components(value, parts, ';').front();
    card.organisationSource = "ORG";
  } else if (name == "REV") {
    if (std::optional<std::string> date = DateOfTimestamp(value)) {
      card.date = *date;
    } else {
      card.notes.push_back(AtLine(line, "REV: " + QuoteInput(value) + " is not a date; not read"));
    }
  } else if (name == kTelephoneProperty) {
    Components(value, parts, ';');
    draft.exactTelephone = TelephoneParts{std::string(Component(parts, 0)), std::string(Component(parts, 1)),
                                          std::string(Component(parts, 2))};
  }
}

// Ends the card: the name from N when FN gave none, this program's telephone fields when the TEL
// is still the one they were written with (another program may have changed it), the report.
Card Finished(CardDraft& draft) {
  Card& card = draft.card;
  if (!draft.hasName) card.name = draft.structuredName;
  if (draft.exactTelephone) {
    bool exact = false;
    const std::string written = TelephoneText(*draft.exactTelephone, exact);
    std::string_view telephone = card.telephone;
    if (StartsWithNoCase(telephone, "tel:")) telephone.remove_prefix(4);
    if (telephone == written) card.telephoneParts = std::move(draft.exactTelephone);
  }
  card.unstored = Unstored(draft);
  return std::move(card);
}

bool IsBlank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

bool IsQuotedPrintable(std::string_view line) {
  const std::string_view head = line.substr(0, line.find(':'));
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (LowerAscii(head[at]) == 'q' && StartsWithNoCase(head.substr(at), "quoted-printable")) return true;
  }
  return false;
}

}  // namespace

bool VcardReader::ReadMore() {
  if (ended_) return false;
  constexpr std::size_t kPiece = 128 * 1024;
  // What is not yet taken moves to the front; the buffer grows only for a line longer than it holds.
  const std::size_t kept = read_ - taken_;
  if (capacity_ - kept < kPiece) {
    const std::size_t capacity = std::max(2 * capacity_, kept + kPiece);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (kept > 0) std::memcpy(grown.get(), buffer_.get() + taken_, kept);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  } else if (kept > 0) {
    std::memmove(buffer_.get(), buffer_.get() + taken_, kept);
  }
  taken_ = 0;
  read_ = kept;
  const std::streamsize got =
      in_.rdbuf()->sgetn(buffer_.get() + read_, static_cast<std::streamsize>(capacity_ - read_));
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  read_ += static_cast<std::size_t>(got);
  return true;
}

bool VcardReader::NextPhysicalLine(std::string_view& line) {
  if (peeked_) {
    peeked_ = false;
    line = peekedLine_;
    return true;
  }
  const char* end = nullptr;
  for (std::size_t searched = taken_;;) {
    if (read_ > searched)
      end = static_cast<const char*>(std::memchr(buffer_.get() + searched, '\n', read_ - searched));
    if (end != nullptr) break;
    if (read_ - taken_ > kMaxLineLength) throw ToolError(AtLine(linesRead_ + 1, "a line longer than 16 MiB"));
    const std::size_t searchedOfLine = read_ - taken_;
    if (!ReadMore()) break;
    searched = taken_ + searchedOfLine;
  }
  if (end == nullptr && taken_ == read_) return false;
  ++linesRead_;
  const std::size_t stop = end != nullptr ? static_cast<std::size_t>(end - buffer_.get()) : read_;
  if (stop - taken_ > kMaxLineLength) throw ToolError(AtLine(linesRead_, "a line longer than 16 MiB"));
  line = std::string_view(buffer_.get() + taken_, stop - taken_);
  taken_ = end != nullptr ? stop + 1 : stop;
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (linesRead_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  return true;
}

bool VcardReader::NextContentLine(std::string& line, std::size_t& lineNumber) {
  std::string_view physical;
  if (!NextPhysicalLine(physical)) return false;
  lineNumber = linesRead_;
  line.assign(physical);
  const bool quotedPrintable = IsQuotedPrintable(line);
  while (NextPhysicalLine(physical)) {
    const bool folded = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    const bool softBreak = quotedPrintable && !line.empty() && line.back() == '=';
    if (!folded && !softBreak) {
      peeked_ = true;
      peekedLine_ = physical;
      break;
    }
    if (softBreak) line.pop_back();
    const std::string_view rest = physical.substr(folded && !softBreak ? 1 : 0);
    if (line.size() + rest.size() > kMaxLineLength) {
      throw ToolError(AtLine(lineNumber, "a line longer than 16 MiB"));
    }
    line.append(rest);
  }
  return true;
}

std::optional<Card> VcardReader::Next() {
  std::string& line = line_;
  std::size_t lineNumber = 0;
  std::optional<CardDraft> draft;
  Property property;
  while (NextContentLine(line, lineNumber)) {
    const bool parsed = ParseProperty(line, property);
    const bool begin = parsed && property.name == "BEGIN";
    const bool end = parsed && property.name == "END";
    if (!draft) {
      if (IsBlank(line)) continue;
      if (!begin || !EqualsNoCase(Trimmed(property.value), "vcard")) {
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
      TakeProperty(property, *draft, lineNumber, windows1252Noted_, parts_);
    }
  }
  if (draft) throw ToolError(AtLine(draft->card.line, "the card has no END:VCARD"));
  return std::nullopt;
}

}  // namespace filetool
