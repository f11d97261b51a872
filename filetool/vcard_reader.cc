// Cards from vCard files as phones and mail clients write them: versions 2.1, 3.0 and 4.0.
#include "filetool/vcard_reader.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"
#include "filetool/vcard_writer.h"

namespace filetool {
// What a line is parsed into; the reader keeps one of each for their room.
namespace vcard_lines {

// What the reader does with a property, by its name.
enum class Kind {
  kOther,   // named in the card's report of what the record cannot hold
  kPassed,  // passed over without a word
  kBegin,
  kEnd,
  kFn,
  kN,
  kAdr,
  kTel,
  kCategories,
  kNote,
  kOrg,
  kRev,
  kEmail,            // counted in the report, and the name of a card that has no other
  kTelephoneFields,  // this program's own telephone fields
};

struct Property {
  // The name in upper case: a view into the line, or into `upperName` where it is written in
  // lower case.
  std::string_view name;
  std::string upperName;
  Kind kind = Kind::kOther;
  // The parameters, keys in any case: views into the line, or for a value written in double
  // quotes into `unquoted`.
  std::vector<std::pair<std::string_view, std::string_view>> parameters;
  std::deque<std::string> unquoted;
  // The value as written, a view into the line, or into `decoded` once it is decoded.
  std::string_view value;
  std::string decoded;
};

// A text value split at unescaped separators, when there is one, with its escapes undone (\n \,
// \; and a doubled backslash) in each part: views into the value itself when it has no escape,
// else into `unescaped`, whose room is kept from card to card.
struct Components {
  const std::vector<std::string_view>& Of(std::string_view value,
                                          std::optional<char> separator = std::nullopt);
  std::string_view operator[](std::size_t index) const {
    return index < parts.size() ? parts[index] : std::string_view();
  }

  std::vector<std::string_view> parts;
  std::string unescaped;
};

}  // namespace vcard_lines

struct VcardReader::Scratch {
  vcard_lines::Property property;
  vcard_lines::Components parts;
};

namespace {

using vcard_lines::Components;
using vcard_lines::Kind;
using vcard_lines::Property;

// The kind of each property the reader knows. Passed over without a word: the card's frame, what
// it is kept as, the names and the date that the record does hold, and this program's own.
Kind KindOf(std::string_view name) {
  static constexpr std::pair<std::string_view, Kind> kKinds[] = {
      {"FN", Kind::kFn},
      {"N", Kind::kN},
      {"ADR", Kind::kAdr},
      {"TEL", Kind::kTel},
      {"CATEGORIES", Kind::kCategories},
      {"NOTE", Kind::kNote},
      {"ORG", Kind::kOrg},
      {"REV", Kind::kRev},
      {"EMAIL", Kind::kEmail},
      {kTelephoneProperty, Kind::kTelephoneFields},
      {"BEGIN", Kind::kBegin},
      {"END", Kind::kEnd},
      {"VERSION", Kind::kPassed},
      {"PRODID", Kind::kPassed},
      {"UID", Kind::kPassed},
      {"KIND", Kind::kPassed},
      {"CLIENTPIDMAP", Kind::kPassed},
      {"SORT-STRING", Kind::kPassed},
      {"NAME", Kind::kPassed},
      {"SOURCE", Kind::kPassed},
      {"X-ABLABEL", Kind::kPassed},
      {"X-ABADR", Kind::kPassed},
      {"X-ABUID", Kind::kPassed},
      {"X-ABSHOWAS", Kind::kPassed},
  };
  for (const auto& [known, kind] : kKinds) {
    if (name == known) return kind;
  }
  return name.starts_with("X-MAPLECARDS-") ? Kind::kPassed : Kind::kOther;
}

// Whether the card's report counts the property: those the record holds one of, and the others.
bool IsCounted(Kind kind) {
  return kind == Kind::kAdr || kind == Kind::kTel || kind == Kind::kNote || kind == Kind::kOrg ||
         kind == Kind::kEmail || kind == Kind::kOther;
}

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

// group.NAME;PARAM=VALUE;...:value, as views into the line wherever they can be. Returns false
// for a line without a colon.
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
  property.value = line.substr(colon + 1);
  property.parameters.clear();
  property.unquoted.clear();
  bool first = true;
  ForEachPartOutsideQuotes(line.substr(0, colon), ';', [&](std::string_view part) {
    if (first) {
      first = false;
      if (const std::size_t dot = part.rfind('.'); dot != std::string_view::npos) part.remove_prefix(dot + 1);
      part = Trimmed(part);
      property.name = part;
      if (std::any_of(part.begin(), part.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        property.upperName = Upper(part);
        property.name = property.upperName;
      }
      property.kind = KindOf(property.name);
      return;
    }
    const std::size_t equals = part.find('=');
    std::string_view key = equals == std::string_view::npos ? std::string_view() : part.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? part : part.substr(equals + 1);
    if (value.find('"') != std::string_view::npos) {
      std::string& unquoted = property.unquoted.emplace_back(value);
      std::erase(unquoted, '"');
      value = unquoted;
    }
    if (key.empty()) {
      // vCard 2.1 names encodings and types without a key: TEL;HOME;VOICE;QUOTED-PRINTABLE:...
      const bool encoding = EqualsNoCase(value, "quoted-printable") || EqualsNoCase(value, "base64") ||
                            EqualsNoCase(value, "8bit");
      key = encoding ? "ENCODING" : "TYPE";
    }
    property.parameters.emplace_back(key, value);
  });
  return true;
}

// The value of the first parameter of that key (`lower` in lower case), as written.
std::string_view Parameter(const Property& property, std::string_view lower) {
  for (const auto& [key, value] : property.parameters) {
    if (EqualsNoCase(key, lower)) return value;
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
  CardTypes& t = typed.types;
  for (const auto& [key, value] : property.parameters) {
    const bool number = !value.empty() && value.size() <= 3 &&
                        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (EqualsNoCase(key, "pref") && number && !pref) pref = std::stoi(std::string(value));
    if (!EqualsNoCase(key, "type")) continue;
    ForEachPartOutsideQuotes(value, ',', [&](std::string_view one) {
      t.home = t.home || EqualsNoCase(one, "home");
      t.work = t.work || EqualsNoCase(one, "work");
      t.cell = t.cell || EqualsNoCase(one, "cell") || EqualsNoCase(one, "mobile");
      t.noVoice = t.noVoice || EqualsNoCase(one, "fax") || EqualsNoCase(one, "pager");
      typePref = typePref || EqualsNoCase(one, "pref");
    });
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
    // Both digits must be there: "=C3" gives 12 * 16 + 3 = 0xC3, while "=4" at the end is kept and
    // marked broken.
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
  const auto at = [&] { return AtLine(line, std::string(property.name) + ": "); };
  const std::string_view encoding = Parameter(property, "encoding");
  if (EqualsNoCase(encoding, "b") || EqualsNoCase(encoding, "base64")) {
    notes.push_back(at() + "a base64 value was not read");
    return false;
  }
  std::string& decoded = property.decoded;
  if (EqualsNoCase(encoding, "quoted-printable")) {
    bool broken = false;
    decoded = DecodeQuotedPrintable(property.value, broken);
    property.value = decoded;
    if (broken) notes.push_back(at() + "a broken quoted-printable escape was kept as written");
  }
  const std::string charset = Upper(Parameter(property, "charset"));
  if (!charset.empty() && charset != "UTF-8" && charset != "UTF8") {
    bool lossy = false;
    if (std::optional<std::string> converted = CharsetToUtf8(property.value, charset, lossy)) {
      if (lossy) notes.push_back(at() + "bytes that are not " + QuoteInput(charset) + " were left out");
      decoded = std::move(*converted);
      property.value = decoded;
      return true;
    }
    notes.push_back(at() + "the character set " + QuoteInput(charset) + " is unknown; read as UTF-8");
  }
  if (IsValidUtf8(property.value)) return true;
  if (property.value.data() != decoded.data()) decoded.assign(property.value);
  if (const std::optional<std::string_view> note = Utf8OrWindows1252(decoded, windows1252Noted)) {
    notes.push_back(at() + std::string(*note));
  }
  property.value = decoded;
  return true;
}

}  // namespace

const std::vector<std::string_view>& vcard_lines::Components::Of(std::string_view value,
                                                                 std::optional<char> separator) {
  parts.clear();
  if (value.find('\\') == std::string_view::npos) {
    std::size_t start = 0;
    for (std::size_t at = 0; separator && (at = value.find(*separator, start)) != std::string_view::npos;
         start = at + 1) {
      parts.push_back(value.substr(start, at - start));
    }
    parts.push_back(value.substr(start));
    return parts;
  }
  // Undoing escapes only shortens the text: with room for the whole value, the views stay valid.
  // The bytes between two escapes or separators are appended in one piece.
  unescaped.clear();
  unescaped.reserve(value.size());
  std::size_t partStart = 0;
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' && c != separator) continue;
    unescaped.append(value.substr(run, i - run));
    run = i + 1;
    if (c == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      unescaped.push_back(next == 'n' || next == 'N' ? '\n' : next);
      run = i + 1;
    } else if (c == '\\') {
      run = i;  // a backslash that ends the value stands for itself
    } else {
      parts.emplace_back(unescaped.data() + partStart, unescaped.size() - partStart);
      partStart = unescaped.size();
    }
  }
  unescaped.append(value.substr(std::min(run, value.size())));
  parts.emplace_back(unescaped.data() + partStart, unescaped.size() - partStart);
  return parts;
}

namespace {

// The day of a REV timestamp (19950303T000000, 1995-03-03T00:00:00Z, 1995-03-03 ...) as
// MM-DD-YYYY: the local day when the time is UTC or has an offset, else the day as written.
std::optional<std::string> DateOfTimestamp(std::string_view value) {
  std::size_t t = 0;
  while (t < value.size() && value[t] != 'T' && value[t] != 't') ++t;
  char digitBytes[8];
  std::size_t count = 0;
  for (const char c : value.substr(0, t)) {
    if (c < '0' || c > '9') continue;
    if (count == sizeof digitBytes) return std::nullopt;
    digitBytes[count++] = c;
  }
  if (count != sizeof digitBytes) return std::nullopt;
  const std::string_view digits(digitBytes, sizeof digitBytes);
  std::string date{digits[4], digits[5], '-',       digits[6], digits[7],
                   '-',       digits[0], digits[1], digits[2], digits[3]};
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
  utc.tm_year = std::stoi(std::string(digits.substr(0, 4))) - 1900;
  utc.tm_mon = std::stoi(std::string(digits.substr(4, 2))) - 1;
  utc.tm_mday = std::stoi(std::string(digits.substr(6, 2)));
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

// Limits the names kept for one card, and with them the search in Count and the length of the
// report.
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
    // Where the record has room for one, that one is not reported: two TEL give "1 more TEL", a
    // single NOTE gives nothing, three URL give "3 URL".
    const int dropped = count - (oneTaken ? 1 : 0);
    if (dropped == 0) continue;
    const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
    // The name comes from the file, so one with characters other than A-Z, 0-9 and '-' is quoted
    // in the report.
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
                  Components& parts) {
  if (IsCounted(property.kind)) Count(draft, property.name);
  if (property.kind == Kind::kAdr) ++draft.addressesMet;
  if (property.kind == Kind::kTel) ++draft.telephonesMet;
  if (property.kind == Kind::kOther || property.kind == Kind::kPassed || property.kind == Kind::kBegin ||
      property.kind == Kind::kEnd || !DecodeValue(property, draft.card.notes, line, windows1252Noted)) {
    return;
  }
  const std::string_view value = property.value;
  Card& card = draft.card;
  if (property.kind == Kind::kFn && !draft.hasName) {
    card.name = parts.Of(value).front();
    draft.hasName = !card.name.empty();
  } else if (property.kind == Kind::kN && draft.structuredName.empty()) {
    // Family; given; additional; prefixes; suffixes, written in the order they are spoken.
    parts.Of(value, ';');
    draft.structuredName = JoinNonBlank({parts[3], parts[1], parts[2], parts[0], parts[4]}, " ");
  } else if (property.kind == Kind::kAdr) {
    // Post office box; extended address; street; locality; region; postal code; country.
    parts.Of(value, ';');
    const Typed typed = TypedAs(property);
    card.addresses.push_back({JoinNonBlank({parts[2], parts[1], parts[0]}, ", "),
                              std::string(parts[3]),
                              std::string(parts[4]),
                              std::string(parts[5]),
                              std::string(parts[6]),
                              typed.types,
                              typed.preference,
                              draft.addressesMet,
                              {}});
  } else if (property.kind == Kind::kTel) {
    const Typed typed = TypedAs(property);
    card.telephones.push_back({std::string(parts.Of(value).front()),
                               typed.types,
                               typed.preference,
                               draft.telephonesMet,
                               std::nullopt,
                               {}});
  } else if (property.kind == Kind::kCategories) {
    for (const std::string_view category : parts.Of(value, ',')) {
      if (!card.relation.empty()) card.relation += ',';
      card.relation += category;
    }
  } else if (property.kind == Kind::kNote && !draft.hasComment) {
    card.comment = parts.Of(value).front();
    draft.hasComment = true;
  } else if (property.kind == Kind::kOrg && card.organisation.empty()) {
    // Organisation name; unit; ...: the name alone.
    card.organisation = parts.Of(value, ';').front();
    card.organisationSource = "ORG";
  } else if (property.kind == Kind::kEmail && card.email.empty()) {
    card.email = parts.Of(value).front();
  } else if (property.kind == Kind::kRev) {
    if (std::optional<std::string> date = DateOfTimestamp(value)) {
      card.date = *date;
    } else {
      card.notes.push_back(AtLine(line, "REV: " + QuoteInput(value) + " is not a date; not read"));
    }
  } else if (property.kind == Kind::kTelephoneFields) {
    parts.Of(value, ';');
    draft.exactTelephone =
        TelephoneParts{std::string(parts[0]), std::string(parts[1]), std::string(parts[2])};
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

bool IsBlank(std::string_view line) { return Trimmed(line).empty(); }

bool IsQuotedPrintable(std::string_view line) {
  const std::string_view head = line.substr(0, line.find(':'));
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (LowerAscii(head[at]) == 'q' && StartsWithNoCase(head.substr(at), "quoted-printable")) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> DecodedValueOf(std::string_view contentLine) {
  vcard_lines::Property property;
  if (!ParseProperty(contentLine, property)) return std::nullopt;
  std::vector<std::string> notes;
  bool windows1252Noted = true;
  if (!DecodeValue(property, notes, 0, windows1252Noted)) return std::nullopt;
  return std::string(property.value);
}

std::vector<std::string> UnescapedComponents(std::string_view value, char separator) {
  vcard_lines::Components parts;
  const std::vector<std::string_view>& views = parts.Of(value, separator);
  return {views.begin(), views.end()};
}

VcardReader::VcardReader(std::istream& in, std::size_t linesBefore)
    : in_(in), linesRead_(linesBefore), scratch_(std::make_unique<Scratch>()) {}

VcardReader::~VcardReader() = default;

bool VcardReader::ReadMore() {
  if (ended_) return false;
  constexpr std::size_t kPiece = 128 * 1024;
  // What is not yet taken, and the line being read, move to the front; the buffer grows only for
  // a line longer than it holds.
  const std::size_t keptFrom = std::min(taken_, pinned_);
  const std::size_t kept = read_ - keptFrom;
  if (capacity_ - kept < kPiece) {
    const std::size_t capacity = std::max(2 * capacity_, kept + kPiece);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (kept > 0) std::memcpy(grown.get(), buffer_.get() + keptFrom, kept);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  } else if (kept > 0) {
    std::memmove(buffer_.get(), buffer_.get() + keptFrom, kept);
  }
  taken_ -= keptFrom;
  if (pinned_ != kNotPinned) pinned_ -= keptFrom;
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

bool VcardReader::NextContentLine(std::string_view& line, std::size_t& lineNumber) {
  pinned_ = kNotPinned;
  std::string_view physical;
  if (!NextPhysicalLine(physical)) return false;
  lineNumber = linesRead_;
  // The line stays in the buffer while the lines after it are looked at, unless it is folded.
  pinned_ = static_cast<std::size_t>(physical.data() - buffer_.get());
  const std::size_t length = physical.size();
  const auto pinnedLine = [&] { return std::string_view(buffer_.get() + pinned_, length); };
  const bool quotedPrintable = IsQuotedPrintable(physical);
  bool folded = false;
  while (NextPhysicalLine(physical)) {
    const std::string_view sofar = folded ? std::string_view(line_) : pinnedLine();
    const bool continued = !physical.empty() && (physical[0] == ' ' || physical[0] == '\t');
    const bool softBreak = quotedPrintable && !sofar.empty() && sofar.back() == '=';
    if (!continued && !softBreak) {
      peeked_ = true;
      peekedLine_ = physical;
      break;
    }
    if (!folded) {
      line_.assign(sofar);
      folded = true;
    }
    if (softBreak) line_.pop_back();
    const std::string_view rest = physical.substr(continued && !softBreak ? 1 : 0);
    if (line_.size() + rest.size() > kMaxLineLength) {
      throw ToolError(AtLine(lineNumber, "a line longer than 16 MiB"));
    }
    line_.append(rest);
  }
  line = folded ? std::string_view(line_) : pinnedLine();
  return true;
}

std::optional<Card> VcardReader::Next() {
  std::string_view line;
  std::size_t lineNumber = 0;
  std::optional<CardDraft> draft;
  Property& property = scratch_->property;
  Components& parts = scratch_->parts;
  while (NextContentLine(line, lineNumber)) {
    const bool parsed = ParseProperty(line, property);
    const bool begin = parsed && property.kind == Kind::kBegin;
    const bool end = parsed && property.kind == Kind::kEnd;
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
      TakeProperty(property, *draft, lineNumber, windows1252Noted_, parts);
    }
  }
  if (draft) throw ToolError(AtLine(draft->card.line, "the card has no END:VCARD"));
  return std::nullopt;
}

}  // namespace filetool
