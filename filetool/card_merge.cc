// One card file as its content lines, byte for byte, and a record's change merged into it.
#include "filetool/card_merge.h"

#include <functional>
#include <sstream>

#include "filetool/card_normaliser.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"
#include "filetool/vcard_reader.h"

namespace filetool {
namespace {

// The physical line at `at` with its line end, or what is left of the text.
std::string_view PhysicalLine(std::string_view bytes, std::size_t at) {
  // The count includes the newline itself: for "A\r\nB" at 0, `end` is 2 and the result is the
  // three bytes "A\r\n". Callers add the result's size to `at` to reach the next line, so a
  // dropped byte here would shift every later line.
  const std::size_t end = bytes.find('\n', at);
  return bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
}

// The newline goes first because the carriage return stands before it. At most one of each is
// removed, so "a\r\r\n" keeps one "\r".
std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// A line whose value is quoted-printable, where a '=' at the end joins the next line (as the
// reader tells it).
bool IsQuotedPrintable(std::string_view firstLine) {
  return Upper(firstLine.substr(0, firstLine.find(':'))).find("QUOTED-PRINTABLE") != std::string::npos;
}

// The content line without its folds, its quoted-printable soft line breaks and its line end.
std::string Unfolded(std::string_view raw) {
  const bool quotedPrintable = IsQuotedPrintable(raw);
  std::string text;
  bool first = true;
  for (std::size_t at = 0; at < raw.size();) {
    std::string_view line = WithoutLineEnd(PhysicalLine(raw, at));
    at += PhysicalLine(raw, at).size();
    const bool softBreak = !first && quotedPrintable && text.ends_with('=');
    if (softBreak) {
      text.pop_back();
    } else if (!first && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      line.remove_prefix(1);
    }
    text.append(line);
    first = false;
  }
  return text;
}

// Where the value of a content line begins: after the first ':' outside double quotes (a
// parameter value may hold one); npos for a line without.
std::size_t ValueStart(std::string_view unfolded) {
  bool quoted = false;
  for (std::size_t i = 0; i < unfolded.size(); ++i) {
    if (unfolded[i] == '"') quoted = !quoted;
    if (unfolded[i] == ':' && !quoted) return i + 1;
  }
  return std::string_view::npos;
}

// The part before the value: group, name and parameters.
std::string_view Head(std::string_view unfolded) {
  const std::size_t start = ValueStart(unfolded);
  return start == std::string_view::npos ? unfolded : unfolded.substr(0, start - 1);
}

// Parameters are cut off before the dot is looked for, so a dot in a parameter value cannot pass
// for a group: "item1.tel;TYPE=a.b:555" gives "item1.tel" and then "TEL". A line with no colon is
// treated as all head.
std::string PropertyName(std::string_view unfolded) {
  std::string_view name = Head(unfolded);
  name = name.substr(0, name.find(';'));
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return Upper(Trimmed(name));
}

// A view into the line, never into a temporary: callers keep what they need of it.
std::string_view Value(std::string_view unfolded) {
  const std::size_t start = ValueStart(unfolded);
  return start == std::string_view::npos ? std::string_view() : unfolded.substr(start);
}

bool IsBlankLine(std::string_view line) { return Trimmed(WithoutLineEnd(line)).empty(); }

// Splits at `separator` where no backslash escapes it; the parts keep their escapes.
std::vector<std::string> EscapedParts(std::string_view value, char separator) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == separator) {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(value[i]);
    if (value[i] == '\\' && i + 1 < value.size()) parts.back().push_back(value[++i]);
  }
  return parts;
}

std::string Joined(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i)
    text.append(i == 0 ? "" : std::string(1, separator)) += parts[i];
  return text;
}

// UTF-8 text as one component of a text value.
std::string EscapedComponent(std::string_view utf8) {
  std::string value;
  for (const char c : utf8) {
    if (c == '\\' || c == ',' || c == ';') value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

// A content line folded at 75 bytes, no UTF-8 character split, and ended.
std::string Folded(std::string_view line) {
  constexpr std::size_t kFoldAt = 75;
  std::string folded;
  for (std::size_t room = kFoldAt; line.size() > room; room = kFoldAt - 1) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0u) == 0x80u) --cut;
    folded.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
  }
  return folded.append(line).append("\r\n");
}

bool IsEncodingParameter(std::string_view key, std::string_view parameter) {
  if (key == "ENCODING") return true;
  const std::string bare = Upper(parameter);
  return key.empty() && (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT");
}

// The content line with a new value and its group and parameters as they were, but for those
// that describe how the old value was written: the encoding goes (the value is written as it
// is), a character set becomes UTF-8, and the VALUE type becomes `valueType` when one is given.
std::string WithValue(std::string_view raw, std::string_view value,
                      std::optional<std::string_view> valueType = std::nullopt) {
  const std::string unfolded = Unfolded(raw);
  std::string line;
  bool quoted = false;
  bool typed = false;
  std::size_t start = 0;
  const std::string_view head = Head(unfolded);
  for (std::size_t i = 0; i <= head.size(); ++i) {
    if (i < head.size() && head[i] == '"') quoted = !quoted;
    if (i < head.size() && (head[i] != ';' || quoted)) continue;
    const std::string_view parameter = head.substr(start, i - start);
    const std::size_t equals = parameter.find('=');
    const std::string key = equals == std::string_view::npos ? "" : Upper(parameter.substr(0, equals));
    if (start == 0) {
      line.append(parameter);  // the group and the name
    } else if (key == "CHARSET") {
      line.append(";").append(parameter.substr(0, equals)).append("=UTF-8");
    } else if (key == "VALUE" && valueType) {
      line.append(";").append(parameter.substr(0, equals)).append("=").append(*valueType);
      typed = true;
    } else if (!IsEncodingParameter(key, parameter)) {
      line.append(";").append(parameter);
    }
    start = i + 1;
  }
  if (valueType && !typed) line.append(";VALUE=").append(*valueType);
  return Folded(line.append(":").append(value));
}

// The parts of a record that a card keeps in properties of their own.
enum class Part { kName, kAddress, kTelephone, kRelation, kComment, kDate };

// Serves two questions: whether the record changed between old and new, and whether a property
// read back on its own holds the old record's part. The address counts as one part because a
// single ADR carries all four fields.
bool PartChanged(Part part, const records::AddressRecord& a, const records::AddressRecord& b) {
  switch (part) {
    case Part::kName:
      return a.payee != b.payee;
    case Part::kAddress:
      return a.address != b.address || a.city != b.city || a.state != b.state || a.zip != b.zip;
    case Part::kTelephone:
      return a.area != b.area || a.prenum != b.prenum || a.phone != b.phone;
    case Part::kRelation:
      return a.relation != b.relation;
    case Part::kComment:
      return a.comment != b.comment;
    case Part::kDate:
      return a.date != b.date;
  }
  return true;
}

// The record a card of this one property gives, as an import would store it.
std::optional<records::AddressRecord> RecordOfProperty(std::string_view raw) {
  // FN:X gives the card a name, and the relationship and date passed below are fillers too: the
  // caller compares only the part that the property itself supplies. Folds inside `raw` stay, and
  // only its last line end is replaced.
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:X\r\n" + std::string(WithoutLineEnd(raw)) + "\r\nEND:VCARD\r\n";
  return StoredCardOf(card, records::kFriend, "01-01-2000").record;
}

// A TEL line with the number of the record's card (`writtenLine` its TEL), in the form the line
// had: a tel: URI stays one where the number can be.
std::string WithNumber(std::string_view raw, std::string_view writtenLine) {
  std::string number(Value(Unfolded(writtenLine)));
  if (StartsWithNoCase(number, "tel:")) number.erase(0, 4);
  const std::string unfolded = Unfolded(raw);
  const bool uri = StartsWithNoCase(Value(unfolded), "tel:");
  if (uri && number.starts_with('+')) return WithValue(raw, "tel:" + number);
  return WithValue(raw, number, uri ? std::optional<std::string_view>("text") : std::nullopt);
}

// An ADR line with the parts of the record's card (`writtenLine` its ADR) that changed from `old`
// to `now`; the post office box, extended address and country stay. The street the record holds
// is the card's street, extended address and post office box joined (and cut to the field's
// width): a new one that still ends with what the last two showed of it keeps them, any other
// takes their place.
std::string WithAddress(std::string_view raw, std::string_view writtenLine,
                        const std::optional<records::AddressRecord>& old, const records::AddressRecord& now) {
  const std::optional<std::string> decoded = DecodedValueOf(Unfolded(raw));
  std::vector<std::string> parts = EscapedParts(decoded.value_or(""), ';');
  const std::vector<std::string> fresh = EscapedParts(Value(Unfolded(writtenLine)), ';');
  if (parts.size() < 6) parts.resize(6);
  const auto take = [&](auto field, std::size_t part) {
    if (!old || (*old).*field != now.*field) parts[part] = part < fresh.size() ? fresh[part] : "";
  };
  if (!old || old->address != now.address) {
    const auto text = [&](std::size_t part) { return UnescapedComponents(parts[part], ';').front(); };
    std::string shown = TextAsStored(JoinNonBlank({text(2), text(1), text(0)}, ", "));
    shown.resize(std::min(shown.size(), records::kAddress.width));
    // What the extended address and post office box showed in the record's street.
    const std::string_view tail =
        TrimPadding(std::string_view(shown).substr(std::min(shown.size(), TextAsStored(text(2)).size())));
    const std::string_view street = TrimPadding(now.address);
    if (street.ends_with(tail) && street.size() > tail.size()) {
      parts[2] = EscapedComponent(Cp437ToUtf8(TrimPadding(street.substr(0, street.size() - tail.size()))));
    } else {
      parts[0].clear();
      parts[1].clear();
      take(&records::AddressRecord::address, 2);
    }
  }
  take(&records::AddressRecord::city, 3);
  take(&records::AddressRecord::state, 4);
  take(&records::AddressRecord::zip, 5);
  return WithValue(raw, Joined(parts, ';'));
}

// The card being rewritten: its content lines as texts, with their names.
class EditedCard {
 public:
  // The texts are copied, so edits leave the original bytes alone; the merge still needs those for
  // what surrounds the card.
  explicit EditedCard(const CardText& card) {
    for (const ContentLine& line : card.lines) lines_.push_back({std::string(line.raw), line.name});
  }

  // The first line of the name for which `pick` holds, or of the name at all when none does.
  std::optional<std::size_t> Find(std::string_view name,
                                  const std::function<bool(std::string_view)>& pick = {}) const {
    // Remembers the fallback while the search for a picked line goes on. With TEL lines for 860
    // and 212 and a pick for 212 the second is returned; if neither fits, the first.
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].name != name) continue;
      if (!pick || pick(lines_[i].text)) return i;
      if (!first) first = i;
    }
    return first;
  }

  // The line of the `ordinal`th property of the name, counted from 1 as the reader counts them
  // (lines with a value); nothing for 0 or past the last.
  std::optional<std::size_t> Nth(std::string_view name, std::size_t ordinal) const {
    for (std::size_t i = 0; i < lines_.size() && ordinal > 0; ++i) {
      if (IsProperty(i, name) && --ordinal == 0) return i;
    }
    return std::nullopt;
  }

  // The ordinal of line `at` among the properties of its name, 0 for no line.
  std::size_t OrdinalOf(std::optional<std::size_t> at) const {
    if (!at) return 0;
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i <= *at; ++i) ordinal += IsProperty(i, lines_[*at].name) ? 1 : 0;
    return ordinal;
  }

  // Puts `replacement` (a whole content line, or nothing) at line `at`: its text as `rewrite`
  // makes it from the old line and the replacement, with the group the old line has; without
  // `at` the replacement goes before END:VCARD. Returns where it is now.
  std::optional<std::size_t> Put(
      std::optional<std::size_t> at, const std::optional<std::string>& replacement, std::string_view name,
      const std::function<std::string(std::string_view, std::string_view)>& rewrite) {
    if (!at) {
      if (!replacement) return std::nullopt;
      lines_.insert(lines_.end() - 1, {*replacement, std::string(name)});
      return lines_.size() - 2;
    }
    if (!replacement) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
      return std::nullopt;
    }
    lines_[*at].text = rewrite(lines_[*at].text, *replacement);
    return at;
  }

  // Runs from the back so that an erase does not shift the indices still to be visited. Removing a
  // line before `except` would shift that one, so pass the first line of the name; an empty
  // `except` removes them all.
  void RemoveAll(std::string_view name, std::optional<std::size_t> except) {
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (lines_[i].name == name && i != except)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  // Takes friend and business out of every CATEGORIES, dropping a property left empty.
  void RemoveRelationCategories() {
    for (std::size_t i = lines_.size(); i-- > 0;) {
      if (lines_[i].name != "CATEGORIES") continue;
      const std::string unfolded = Unfolded(lines_[i].text);
      std::string kept;
      bool removed = false;
      std::size_t start = 0;
      const std::string_view value = Value(unfolded);
      for (std::size_t at = 0; at <= value.size(); ++at) {
        if (at < value.size() && value[at] == '\\') {
          ++at;
          continue;
        }
        if (at < value.size() && value[at] != ',') continue;
        const std::string_view category = value.substr(start, at - start);
        start = at + 1;
        if (EqualsNoCase(Trimmed(category), "friend") || EqualsNoCase(Trimmed(category), "business")) {
          removed = true;
        } else if (!Trimmed(category).empty()) {
          if (!kept.empty()) kept += ',';
          kept += category;
        }
      }
      if (!removed) continue;
      if (kept.empty()) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        lines_[i].text = std::string(Head(unfolded)) + ":" + kept + "\r\n";
      }
    }
  }

  std::string Text(std::string_view before, std::string_view after) const {
    std::string text(before);
    for (const Line& line : lines_) text += line.text;
    return text.append(after);
  }

 private:
  bool IsProperty(std::size_t i, std::string_view name) const {
    return lines_[i].name == name && ValueStart(Unfolded(lines_[i].text)) != std::string_view::npos;
  }

  struct Line {
    std::string text;
    std::string name;
  };
  // In card order; the last element stays END:VCARD, since nothing is added after it.
  std::vector<Line> lines_;
};

}  // namespace

CardText SplitCard(std::string_view bytes) {
  CardText card;
  bool begun = false;
  bool ended = false;
  std::size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < bytes.size()) {
    const std::size_t start = at;
    std::string_view first = PhysicalLine(bytes, at);
    at += first.size();
    const bool quotedPrintable = IsQuotedPrintable(first);
    bool softBreak = quotedPrintable && WithoutLineEnd(first).ends_with('=');
    while (at < bytes.size()) {
      const std::string_view next = PhysicalLine(bytes, at);
      const bool folded = next[0] == ' ' || next[0] == '\t';
      if (!folded && !softBreak) break;
      softBreak = quotedPrintable && WithoutLineEnd(next).ends_with('=');
      at += next.size();
    }
    const std::string_view raw = bytes.substr(start, at - start);
    if (IsBlankLine(raw)) continue;
    const std::string unfolded = Unfolded(raw);
    const std::string name = PropertyName(unfolded);
    const bool isVcard = EqualsNoCase(Trimmed(Value(unfolded)), "vcard");
    if (ended) {
      throw ToolError(name == "BEGIN" ? "more than one card in the file" : "text after END:VCARD");
    }
    if (!begun) {
      if (name != "BEGIN" || !isVcard) throw ToolError("not a vCard: it does not begin with BEGIN:VCARD");
      begun = true;
    } else if (name == "BEGIN") {
      throw ToolError("a card inside the card");
    } else if (name == "END" && isVcard) {
      ended = true;
    } else if (name == "VERSION") {
      const std::string_view version = Trimmed(Value(unfolded));
      card.version =
          version.starts_with("2.") || version.starts_with("3.") ? VcardVersion::k3 : VcardVersion::k4;
    } else if (name == "UID") {
      const std::string uid(Trimmed(Value(unfolded)));
      if (!card.uid.empty() && uid != card.uid) throw ToolError("two different UIDs");
      card.uid = uid;
    }
    card.lines.push_back({raw, name});
  }
  if (!begun) throw ToolError("not a vCard: the file is empty");
  if (!ended) throw ToolError("the card has no END:VCARD");
  return card;
}

StoredCard StoredCardOf(std::string_view bytes, std::string_view relation, std::string_view date) {
  std::istringstream in{std::string(bytes)};
  StoredCard none;
  try {
    VcardReader reader(in);
    const std::optional<Card> read = reader.Next();
    if (read) return StoreCard(*read, relation, date);
    none.messages = {"no card"};
  } catch (const ToolError& error) {
    none.messages = {error.what()};
  }
  return none;
}

HeldProperties HeldInRecordCard(const records::AddressRecord& record) {
  bool exact = false;
  const bool telephone = !TelephoneText(TelephonePartsOf(record), exact).empty();
  const bool address = !JoinNonBlank({TrimPadding(record.address), TrimPadding(record.city),
                                      TrimPadding(record.state), TrimPadding(record.zip)},
                                     "")
                            .empty();
  return {telephone ? 1u : 0u, address ? 1u : 0u};
}

MergedCard MergeRecordIntoCard(std::string_view card, const std::optional<records::AddressRecord>& oldRecord,
                               const records::AddressRecord& newRecord, std::string_view recordCard,
                               const std::optional<HeldProperties>& held) {
  const CardText text = SplitCard(card);
  const CardText written = SplitCard(recordCard);
  const auto writtenLine = [&](std::string_view name) -> std::optional<std::string> {
    for (const ContentLine& line : written.lines) {
      if (line.name == name) return std::string(line.raw);
    }
    return std::nullopt;
  };
  const auto changed = [&](Part part) { return !oldRecord || PartChanged(part, *oldRecord, newRecord); };
  const auto newValue = [](std::string_view raw, std::string_view writtenRaw) {
    return WithValue(raw, Value(Unfolded(writtenRaw)));
  };

  EditedCard edited(text);
  const auto put = [&](std::string_view name) {
    edited.Put(edited.Find(name), writtenLine(name), name, newValue);
  };
  // The TEL or ADR the record holds: the one the sync's state names, else the one that gave the
  // old record its fields.
  const auto heldLine = [&](std::string_view name, Part part, std::size_t ordinal) {
    if (held) return edited.Nth(name, ordinal);
    if (!oldRecord) return edited.Find(name);
    return edited.Find(name, [&, part](std::string_view raw) {
      const std::optional<records::AddressRecord> record = RecordOfProperty(raw);
      return record && !PartChanged(part, *record, *oldRecord);
    });
  };
  MergedCard merged;
  if (changed(Part::kName)) {
    put("FN");
    put("N");
  }
  std::optional<std::size_t> address = heldLine("ADR", Part::kAddress, held ? held->address : 0);
  if (changed(Part::kAddress)) {
    address =
        edited.Put(address, writtenLine("ADR"), "ADR", [&](std::string_view raw, std::string_view line) {
          return WithAddress(raw, line, oldRecord, newRecord);
        });
  }
  merged.held.address = edited.OrdinalOf(address);
  std::optional<std::size_t> telephone = heldLine("TEL", Part::kTelephone, held ? held->telephone : 0);
  if (changed(Part::kTelephone)) {
    telephone = edited.Put(telephone, writtenLine("TEL"), "TEL", WithNumber);
    put(kTelephoneProperty);
  }
  merged.held.telephone = edited.OrdinalOf(telephone);
  if (changed(Part::kComment)) put("NOTE");
  if (changed(Part::kRelation)) {
    edited.RemoveRelationCategories();
    edited.Put(std::nullopt, writtenLine("CATEGORIES"), "CATEGORIES", newValue);
  }
  if (changed(Part::kDate)) {
    edited.RemoveAll("REV", edited.Find("REV"));
    put("REV");
  }
  put(kRecordProperty);

  const std::size_t begin = static_cast<std::size_t>(text.lines.front().raw.data() - card.data());
  const std::size_t end =
      static_cast<std::size_t>(text.lines.back().raw.data() + text.lines.back().raw.size() - card.data());
  merged.bytes = edited.Text(card.substr(0, begin), card.substr(end));
  return merged;
}

std::string MergeRecordIntoCard(std::string_view card, const std::optional<records::AddressRecord>& oldRecord,
                                const records::AddressRecord& newRecord, std::string_view recordCard) {
  return MergeRecordIntoCard(card, oldRecord, newRecord, recordCard, std::nullopt).bytes;
}

}  // namespace filetool
