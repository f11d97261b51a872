// The records as vCard 4.0 cards (RFC 6350), for phones and mail clients.
#include "filetool/vcard_writer.h"

#include "filetool/field_rules.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

constexpr std::size_t kFoldAt = 75;

// A field as a vCard text value: padding trimmed, UTF-8, with \ , ; escaped.
std::string TextValue(std::string_view field) {
  std::string value;
  for (const char c : Cp437ToUtf8(TrimPadding(field))) {
    if (c == '\\' || c == ',' || c == ';') value.push_back('\\');
    value.push_back(c);
  }
  return value;
}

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

std::string Trimmed(std::string_view field) { return std::string(TrimPadding(field)); }

}  // namespace

std::string VcardOf(const records::AddressRecord& record, std::int64_t recordNumber) {
  std::string out = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  AppendLine(out, "FN:" + TextValue(record.payee));

  const std::string street = TextValue(record.address);
  const std::string city = TextValue(record.city);
  const std::string state = TextValue(record.state);
  const std::string zip = TextValue(record.zip);
  if (!(street + city + state + zip).empty()) {
    AppendLine(out, "ADR:;;" + street + ";" + city + ";" + state + ";" + zip + ";");
  }

  const std::string area = Trimmed(record.area);
  const std::string prenum = Trimmed(record.prenum);
  const std::string phone = Trimmed(record.phone);
  const std::string local = TextValue(prenum + (prenum.empty() || phone.empty() ? "" : "-") + phone);
  if (!local.empty()) {
    const bool withArea = area.size() == 3 && IsDigitsValue(area);
    AppendLine(out, withArea ? "TEL;VALUE=uri;TYPE=voice:tel:+1-" + area + "-" + local
                             : "TEL;VALUE=text;TYPE=voice:" + local);
  }

  const std::string_view relation = record.relation;
  if (relation == records::kFriend) out.append("CATEGORIES:friend\r\n");
  if (relation == records::kBusiness) out.append("CATEGORIES:business\r\n");
  const std::string comment = TextValue(record.comment);
  if (!comment.empty()) AppendLine(out, "NOTE:" + comment);

  // REV is a timestamp; the record keeps only the day, so the time is midnight, local time.
  const std::string_view date = record.date;
  if (IsDateText(date)) {
    out.append("REV:")
        .append(date.substr(6, 4))
        .append(date.substr(0, 2))
        .append(date.substr(3, 2))
        .append("T000000\r\n");
  }
  out.append(kRecordProperty).append(":").append(std::to_string(recordNumber)).append("\r\n");
  out.append("END:VCARD\r\n");
  return out;
}

}  // namespace filetool
