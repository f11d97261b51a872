// find: the cards whose field holds a text, by the SEARCH menu's rule, as lines or vCards.
#include "filetool/find_command.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_file.h"
#include "filetool/plain_text.h"
#include "filetool/record_scan.h"
#include "filetool/sync_command.h"
#include "filetool/text_encoding.h"
#include "filetool/vcard_writer.h"
#include "platform/cp437.h"
#include "records/address_record.h"
#include "records/search_rule.h"

namespace filetool {
namespace {

// The text in the record's code page 437, where every character has a byte there; nothing when
// one has none (or is no UTF-8): no field can hold it.
std::optional<std::string> Cp437TextOf(std::string_view utf8) {
  std::string bytes;
  for (std::size_t at = 0; at < utf8.size();) {
    const CodePoint character = DecodeUtf8(utf8, at);
    const std::optional<std::uint8_t> byte =
        character.valid ? platform::UnicodeToCp437(character.value) : std::nullopt;
    if (!byte) return std::nullopt;
    bytes.push_back(static_cast<char>(*byte));
    at += character.length;
  }
  return bytes;
}

// The digits of the card's telephone: area code, prefix and line number in a row.
std::string CardTelephoneDigits(const records::AddressRecord& record) {
  std::string digits;
  for (const std::string_view field : {record.area.view(), record.prenum.view(), record.phone.view()}) {
    for (const char c : field) {
      if (records::IsDigitCharacter(c)) digits.push_back(c);
    }
  }
  return digits;
}

// The SEARCH menu's test for the options' field (not the telephone) and text; nothing when no
// record can match.
std::optional<records::RecordTest> SearchTestFor(const FindOptions& options) {
  const std::optional<std::string> text = Cp437TextOf(options.text);
  if (!text) return std::nullopt;
  using enum records::SearchField;
  switch (options.field) {
    case FindField::kStreet:
      return records::SearchTest(kStreetField, *text);
    case FindField::kCity:
      return records::SearchTest(kCityField, *text);
    case FindField::kState:
      return records::SearchTest(kStateField, *text);
    case FindField::kZip:
      return records::SearchTest(kZipField, *text);
    case FindField::kArea:
      return records::SearchTest(kAreaField, *text);
    case FindField::kRelation:
      return records::SearchTest(EqualsNoCase(*text, "friend") ? kFriendRelation : kBusinessRelation, {});
    default:
      return records::SearchTest(kNameField, *text);
  }
}

// The record number and the eleven fields, tab-separated, each in UTF-8 without the blanks that
// pad it. Every byte goes as its glyph, so a field shows no tab, line end or other control of
// its own (byte 9 is ○, byte 10 ◙) and the line always splits into its twelve parts.
void AppendTsvLine(std::string& out, std::int64_t number, const records::AddressRecord& record) {
  out.append(std::to_string(number));
  for (const std::string_view field : FieldsOf(record)) {
    out.push_back('\t');
    const std::size_t start = out.size();
    AppendCp437AsUtf8(out, field);
    // Byte 0 shows as a blank too.
    while (out.size() > start && out.back() == ' ') out.pop_back();
  }
  out.push_back('\n');
}

}  // namespace

std::optional<FindField> FindFieldNamed(std::string_view word) {
  constexpr std::pair<std::string_view, FindField> kNames[] = {
      {"name", FindField::kName},         {"street", FindField::kStreet}, {"city", FindField::kCity},
      {"state", FindField::kState},       {"zip", FindField::kZip},       {"area", FindField::kArea},
      {"relation", FindField::kRelation}, {"phone", FindField::kPhone},
  };
  for (const auto& [name, field] : kNames) {
    if (EqualsNoCase(word, name)) return field;
  }
  return std::nullopt;
}

std::optional<FindFormat> FindFormatNamed(std::string_view word) {
  if (EqualsNoCase(word, "tsv")) return FindFormat::kTsv;
  if (EqualsNoCase(word, "vcard")) return FindFormat::kVcard;
  return std::nullopt;
}

std::string FindTextFault(const FindOptions& options) {
  if (options.field == FindField::kRelation && !EqualsNoCase(options.text, "friend") &&
      !EqualsNoCase(options.text, "business")) {
    return "the TEXT of --field relation is friend or business, not " + QuoteInput(options.text);
  }
  if (options.field == FindField::kPhone && TelephoneDigitsOf(options.text).empty()) {
    return "--field phone looks for digits, and " + QuoteInput(options.text) + " has none";
  }
  return {};
}

std::string TelephoneDigitsOf(std::string_view typed) {
  std::string digits;
  for (const char c : typed) {
    if (records::IsDigitCharacter(c)) digits.push_back(c);
  }
  if (digits.size() == 11 && digits.front() == '1') digits.erase(0, 1);
  return digits;
}

bool FindCards(const FindOptions& options, std::ostream& out, std::ostream& err) {
  const LockedFile file = LockedFile::Open(options.path, Access::kRead);
  const std::string bytes = file.ReadAll();
  const FileShape shape = ShapeOf(static_cast<std::int64_t>(bytes.size()));
  const std::vector<std::string_view> whole = WholeRecords(bytes);
  const bool phone = options.field == FindField::kPhone;
  const std::string digits = phone ? TelephoneDigitsOf(options.text) : std::string();
  const std::optional<records::RecordTest> test = phone ? std::nullopt : SearchTestFor(options);
  bool found = false;
  if (phone || test) {
    // The export's UIDs: the sync's for the records it knows, the content UIDs for the others.
    const std::vector<std::string> uids = options.format == FindFormat::kVcard
                                              ? RecordUids(whole, SyncStateBeside(options.path, err))
                                              : std::vector<std::string>();
    std::string cards;
    records::AddressRecord record;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      records::DecodeRecordInto(whole[i], record);
      const bool matched = phone ? CardTelephoneDigits(record).find(digits) != std::string::npos
                                 : records::Matches(*test, whole[i]);
      if (!matched || IsBlankRecord(record)) continue;
      found = true;
      const auto number = static_cast<std::int64_t>(i + 1);
      if (options.format == FindFormat::kVcard) {
        cards.append(VcardOf(record, number, uids[i], VcardVersion::k4));
      } else {
        AppendTsvLine(cards, number, record);
      }
    }
    out.write(cards.data(), static_cast<std::streamsize>(cards.size()));
  }
  out.flush();
  if (!out) throw ToolError("standard output: the cards could not be written");
  if (const std::string warning = ShapeWarning(options.path, shape); !warning.empty()) {
    Warn(err, warning + (shape.partialBytes > 0 ? "; the partial record was not searched" : ""));
  }
  return found;
}

}  // namespace filetool
