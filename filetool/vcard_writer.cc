// The records as vCard cards: 4.0 (RFC 6350) for phones and mail clients, 3.0 for older readers.
#include "filetool/vcard_writer.h"

#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

constexpr std::size_t kFoldAt = 75;

// UTF-8 text as a vCard text value: \ , ; escaped, a line break as \n.
std::string Escaped(std::string_view utf8) {
  std::string value;
  for (const char c : utf8) {
    if (c == '\r') continue;
    if (c == '\n') {
      value.append("\\n");
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

// A field as a vCard text value: padding trimmed, UTF-8, escaped.
std::string TextValue(std::string_view field) { return Escaped(Cp437ToUtf8(TrimPadding(field))); }

// Appends a content line, folded so that no line is longer than 75 bytes and no UTF-8 character
// is split between two lines.
void AppendLine(std::string& out, std::string_view line) {
  std::size_t room = kFoldAt;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0u) == 0x80u) --cut;
    out.append(line.substr(0, cut));
    out.append("\r\n ");
    line.remove_prefix(cut);
    room = kFoldAt - 1;
  }
  out.append(line);
  out.append("\r\n");
}

bool IsDigits(std::string_view text, std::size_t count) {
  return text.size() == count && IsDigitsValue(text);
}

// An area code that dials: three digits, not all zero.
bool IsDialledArea(std::string_view area) { return IsDigits(area, 3) && area != "000"; }

void AppendTelephone(std::string& out, const records::AddressRecord& record, VcardVersion version) {
  const TelephoneParts parts = TelephonePartsOf(record);
  bool exact = false;
  const std::string text = TelephoneText(parts, exact);
  if (!text.empty()) {
    const std::string_view relation = record.relation;
    // abook and phones file a number by home or work; one typed only voice is dropped.
    const std::string type = relation == records::kFriend     ? "home,voice"
                             : relation == records::kBusiness ? "work,voice"
                                                              : "voice";
    const bool uri = text.starts_with('+');
    if (version == VcardVersion::k3) {
      AppendLine(out, "TEL;TYPE=" + Upper(type) + ":" + Escaped(text));
    } else {
      AppendLine(out, (uri ? "TEL;VALUE=uri;TYPE=" + type + ":tel:" : "TEL;VALUE=text;TYPE=" + type + ":") +
                          Escaped(text));
    }
  }
  if (!exact) {
    AppendLine(out, std::string(kTelephoneProperty) + ":" + Escaped(parts.area) + ";" +
                        Escaped(parts.prenum) + ";" + Escaped(parts.phone));
  }
}

}  // namespace

TelephoneParts TelephonePartsOf(const records::AddressRecord& record) {
  return {Cp437ToUtf8(TrimPadding(record.area)), Cp437ToUtf8(TrimPadding(record.prenum)),
          Cp437ToUtf8(TrimPadding(record.phone))};
}

std::string TelephoneText(const TelephoneParts& parts, bool& exact) {
  const bool noArea = parts.area == records::kUnknownArea;
  const bool fullLocal = IsDigits(parts.prenum, 3) && IsDigits(parts.phone, 4);
  if (fullLocal && IsDialledArea(parts.area)) {
    exact = true;
    return "+1-" + parts.area + "-" + parts.prenum + "-" + parts.phone;
  }
  exact = noArea && (fullLocal || (parts.prenum.empty() && parts.phone.empty()));
  std::string local = parts.prenum + (parts.prenum.empty() || parts.phone.empty() ? "" : "-") + parts.phone;
  if (local.empty()) return {};
  return noArea || parts.area.empty() ? local : "(" + parts.area + ") " + local;
}

std::string VcardOf(const records::AddressRecord& record, std::int64_t recordNumber, std::string_view uid,
                    VcardVersion version) {
  std::string out =
      version == VcardVersion::k3 ? "BEGIN:VCARD\r\nVERSION:3.0\r\n" : "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  const std::string name = TextValue(record.payee);
  AppendLine(out, "FN:" + name);
  // The record keeps one name, which cannot be told into given and family names.
  AppendLine(out, "N:" + name + ";;;;");

  const std::string street = TextValue(record.address);
  const std::string city = TextValue(record.city);
  const std::string state = TextValue(record.state);
  const std::string zip = TextValue(record.zip);
  if (!(street + city + state + zip).empty()) {
    AppendLine(out, "ADR:;;" + street + ";" + city + ";" + state + ";" + zip + ";");
  }
  AppendTelephone(out, record, version);

  const std::string_view relation = record.relation;
  if (relation == records::kFriend) out.append("CATEGORIES:friend\r\n");
  if (relation == records::kBusiness) out.append("CATEGORIES:business\r\n");
  const std::string comment = TextValue(record.comment);
  if (!comment.empty()) AppendLine(out, "NOTE:" + comment);

  // REV is a timestamp; the record keeps only the day, so the time is midnight, local time.
  const std::string_view date = record.date;
  if (IsDateText(date)) {
    const std::string_view year = date.substr(6, 4);
    const std::string_view month = date.substr(0, 2);
    const std::string_view day = date.substr(3, 2);
    out.append("REV:").append(year);
    if (version == VcardVersion::k3) {
      out.append("-").append(month).append("-").append(day).append("T00:00:00\r\n");
    } else {
      out.append(month).append(day).append("T000000\r\n");
    }
  }
  AppendLine(out, "UID:" + Escaped(uid));
  out.append(kRecordProperty).append(":").append(std::to_string(recordNumber)).append("\r\n");
  out.append("END:VCARD\r\n");
  return out;
}

}  // namespace filetool
