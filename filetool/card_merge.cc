// One card file as its content lines, byte for byte, and a record's change merged into it.
#include "filetool/card_merge.h"

#include <functional>
#include <sstream>

#include "filetool/card_normaliser.h"
#include "filetool/diagnostics.h"
#include "filetool/plain_text.h"
#include "filetool/vcard_reader.h"

namespace filetool {
namespace {

// The physical line at `at` with its line end, or what is left of the text.
std::string_view PhysicalLine(std::string_view bytes, std::size_t at) {
  const std::size_t end = bytes.find('\n', at);
  return bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
}

std::string_view WithoutLineEnd(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// The content line without its folds and its line end.
std::string Unfolded(std::string_view raw) {
  std::string text;
  bool first = true;
  for (std::size_t at = 0; at < raw.size();) {
    std::string_view line = PhysicalLine(raw, at);
    at += line.size();
    line = WithoutLineEnd(line);
    if (!first && !line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    text.append(line);
    first = false;
  }
  return text;
}

// The part before the value: group, name and parameters.
std::string_view Head(std::string_view unfolded) { return unfolded.substr(0, unfolded.find(':')); }

std::string PropertyName(std::string_view unfolded) {
  std::string_view name = Head(unfolded);
  name = name.substr(0, name.find(';'));
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
  return Upper(Trimmed(name));
}

// A view into the line, never into a temporary: callers keep what they need of it.
std::string_view Value(std::string_view unfolded) {
  const std::size_t colon = unfolded.find(':');
  return colon == std::string_view::npos ? std::string_view() : unfolded.substr(colon + 1);
}

// "item1." of "item1.TEL;TYPE=cell:...", or nothing.
std::string_view Group(std::string_view raw) {
  std::string_view name = Head(raw);
  name = name.substr(0, name.find(';'));
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(0, dot + 1);
}

bool IsBlankLine(std::string_view line) { return Trimmed(WithoutLineEnd(line)).empty(); }

// The parts of a record that a card keeps in properties of their own.
enum class Part { kName, kAddress, kTelephone, kRelation, kComment, kDate };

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
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:X\r\n" + std::string(WithoutLineEnd(raw)) + "\r\nEND:VCARD\r\n";
  return StoredCardOf(card, records::kFriend, "01-01-2000").record;
}

// The card being rewritten: its content lines as texts, with their names.
class EditedCard {
 public:
  explicit EditedCard(const CardText& card) {
    for (const ContentLine& line : card.lines) lines_.push_back({std::string(line.raw), line.name});
  }

  // The first line of the name for which `pick` holds, or of the name at all when none does.
  std::optional<std::size_t> Find(std::string_view name,
                                  const std::function<bool(std::string_view)>& pick = {}) const {
    std::optional<std::size_t> first;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].name != name) continue;
      if (!pick || pick(lines_[i].text)) return i;
      if (!first) first = i;
    }
    return first;
  }

  // Puts `replacement` (a whole content line, or nothing) in place of line `at`, keeping its
  // group; without `at` the replacement goes before END:VCARD.
  void Replace(std::optional<std::size_t> at, const std::optional<std::string>& replacement,
               std::string_view name) {
    if (!at) {
      if (replacement) lines_.insert(lines_.end() - 1, {*replacement, std::string(name)});
      return;
    }
    if (!replacement) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
      return;
    }
    const std::string group(Group(lines_[*at].text));
    lines_[*at].text = group + *replacement;
  }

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
  struct Line {
    std::string text;
    std::string name;
  };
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
    const bool quotedPrintable = Upper(Head(first)).find("QUOTED-PRINTABLE") != std::string::npos;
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
  try {
    VcardReader reader(in);
    const std::optional<Card> read = reader.Next();
    if (read) return StoreCard(*read, relation, date);
  } catch (const ToolError& error) {
    return {std::nullopt, {error.what()}, {}};
  }
  return {std::nullopt, {"no card"}, {}};
}

std::string MergeRecordIntoCard(std::string_view card, const std::optional<records::AddressRecord>& oldRecord,
                                const records::AddressRecord& newRecord, std::string_view recordCard) {
  const CardText text = SplitCard(card);
  const CardText written = SplitCard(recordCard);
  const auto writtenLine = [&](std::string_view name) -> std::optional<std::string> {
    for (const ContentLine& line : written.lines) {
      if (line.name == name) return std::string(line.raw);
    }
    return std::nullopt;
  };
  const auto changed = [&](Part part) { return !oldRecord || PartChanged(part, *oldRecord, newRecord); };
  // The ADR or TEL that gave the old record its fields.
  const auto holdsOld = [&](Part part) -> std::function<bool(std::string_view)> {
    if (!oldRecord) return {};
    return [&, part](std::string_view raw) {
      const std::optional<records::AddressRecord> record = RecordOfProperty(raw);
      return record && !PartChanged(part, *record, *oldRecord);
    };
  };

  EditedCard edited(text);
  const auto replaceFirst = [&](std::string_view name,
                                const std::function<bool(std::string_view)>& pick = {}) {
    edited.Replace(edited.Find(name, pick), writtenLine(name), name);
  };
  if (changed(Part::kName)) {
    replaceFirst("FN");
    replaceFirst("N");
  }
  if (changed(Part::kAddress)) replaceFirst("ADR", holdsOld(Part::kAddress));
  if (changed(Part::kTelephone)) {
    replaceFirst("TEL", holdsOld(Part::kTelephone));
    replaceFirst(kTelephoneProperty);
  }
  if (changed(Part::kComment)) replaceFirst("NOTE");
  if (changed(Part::kRelation)) {
    edited.RemoveRelationCategories();
    edited.Replace(std::nullopt, writtenLine("CATEGORIES"), "CATEGORIES");
  }
  if (changed(Part::kDate)) {
    const std::optional<std::size_t> at = edited.Find("REV");
    edited.RemoveAll("REV", at);
    replaceFirst("REV");
  }
  replaceFirst(kRecordProperty);

  const std::size_t begin = static_cast<std::size_t>(text.lines.front().raw.data() - card.data());
  const std::size_t end =
      static_cast<std::size_t>(text.lines.back().raw.data() + text.lines.back().raw.size() - card.data());
  return edited.Text(card.substr(0, begin), card.substr(end));
}

}  // namespace filetool
