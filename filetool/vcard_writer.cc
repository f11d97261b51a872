// The records as vCard cards: 4.0 (RFC 6350) for phones and mail clients, 3.0 for older readers.
#include "filetool/vcard_writer.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/text_encoding.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

constexpr std::size_t kFoldAt = 75;

// Appends UTF-8 text as a vCard text value: \ , ; escaped, a line break as \n.
void AppendEscaped(std::string& out, std::string_view utf8) {
  // A table rather than five tests: the tests' branches went wrong on every other hex digit.
  static constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : std::string_view("\r\n\\,;")) special[c] = true;
    return special;
  }();
  const auto plain = [](char c) { return !kSpecial[static_cast<unsigned char>(c)]; };
  while (!utf8.empty()) {
    // The run up to the next character that needs escaping, in one piece.
    std::size_t run = 0;
    while (run < utf8.size() && plain(utf8[run])) ++run;
    out.append(utf8.substr(0, run));
    if (run == utf8.size()) return;
    const char c = utf8[run];
    utf8.remove_prefix(run + 1);
    if (c == '\r') continue;
    if (c == '\n') {
      out.append("\\n");
      continue;
    }
    out.push_back('\\');
    out.push_back(c);
  }
}

std::string Escaped(std::string_view utf8) {
  std::string value;
  AppendEscaped(value, utf8);
  return value;
}

// Appends a field as a vCard text value: padding trimmed, UTF-8, escaped, the same bytes as
// Escaped(Cp437ToUtf8(...)) byte by byte from a table, as both work on one byte at a time.
void AppendTextValue(std::string& out, std::string_view field) {
  static const ByteTable kValues =
      MakeByteTable([](char byte) { return Escaped(Cp437ToUtf8(std::string_view(&byte, 1))); });
  AppendThroughTable(out, TrimPadding(field), kValues);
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

// Ends the content line written to `out` from `start` on, folding it as AppendLine does when it
// is too long (through `scratch`; most lines are not).
void EndLine(std::string& out, std::size_t start, std::string& scratch) {
  if (out.size() - start <= kFoldAt) {
    out.append("\r\n");
    return;
  }
  scratch.assign(out, start);
  out.resize(start);
  AppendLine(out, scratch);
}

bool IsDigits(std::string_view text, std::size_t count) {
  return text.size() == count && IsDigitsValue(text);
}

// An area code that dials: three digits, not all zero.
bool IsDialledArea(std::string_view area) { return IsDigits(area, 3) && area != "000"; }

void AppendTelephone(std::string& out, const records::AddressRecord& record, VcardVersion version,
                     std::string& scratch) {
  const TelephoneParts parts = TelephonePartsOf(record);
  bool exact = false;
  const std::string text = TelephoneText(parts, exact);
  if (!text.empty()) {
    const std::string_view relation = record.relation;
    // abook and phones file a number by home or work; one typed only voice is dropped.
    const bool home = relation == records::kFriend;
    const bool work = relation == records::kBusiness;
    const std::size_t start = out.size();
    if (version == VcardVersion::k3) {
      out.append(home ? "TEL;TYPE=HOME,VOICE:" : work ? "TEL;TYPE=WORK,VOICE:" : "TEL;TYPE=VOICE:");
    } else {
      out.append(text.starts_with('+') ? "TEL;VALUE=uri;TYPE=" : "TEL;VALUE=text;TYPE=");
      out.append(home ? "home,voice" : work ? "work,voice" : "voice");
      out.append(text.starts_with('+') ? ":tel:" : ":");
    }
    AppendEscaped(out, text);
    EndLine(out, start, scratch);
  }
  if (!exact) {
    const std::size_t start = out.size();
    out.append(kTelephoneProperty).append(":");
    AppendEscaped(out, parts.area);
    out.push_back(';');
    AppendEscaped(out, parts.prenum);
    out.push_back(';');
    AppendEscaped(out, parts.phone);
    EndLine(out, start, scratch);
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
  std::string out;
  VcardWriter(version).Append(out, record, recordNumber, uid);
  return out;
}

void VcardWriter::Append(std::string& out, const records::AddressRecord& record, std::int64_t recordNumber,
                         std::string_view uid) {
  out.append(version_ == VcardVersion::k3 ? "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                          : "BEGIN:VCARD\r\nVERSION:4.0\r\n");
  name_.clear();
  AppendTextValue(name_, record.payee);
  std::size_t start = out.size();
  out.append("FN:").append(name_);
  EndLine(out, start, scratch_);
  // The record keeps one name, which cannot be told into given and family names.
  start = out.size();
  out.append("N:").append(name_).append(";;;;");
  EndLine(out, start, scratch_);

  start = out.size();
  out.append("ADR:;;");
  const std::size_t values = out.size();
  AppendTextValue(out, record.address);
  out.push_back(';');
  AppendTextValue(out, record.city);
  out.push_back(';');
  AppendTextValue(out, record.state);
  out.push_back(';');
  AppendTextValue(out, record.zip);
  out.push_back(';');
  // Four semicolons and nothing else: street, city, state and zip are all empty.
  if (out.size() - values == 4) {
    out.resize(start);
  } else {
    EndLine(out, start, scratch_);
  }
  AppendTelephone(out, record, version_, scratch_);

  const std::string_view relation = record.relation;
  if (relation == records::kFriend) out.append("CATEGORIES:friend\r\n");
  if (relation == records::kBusiness) out.append("CATEGORIES:business\r\n");
  start = out.size();
  out.append("NOTE:");
  const std::size_t note = out.size();
  AppendTextValue(out, record.comment);
  if (out.size() == note) {
    out.resize(start);
  } else {
    EndLine(out, start, scratch_);
  }

  // REV is a timestamp; the record keeps only the day, so the time is midnight, local time.
  const std::string_view date = record.date;
  if (IsDateText(date)) {
    const std::string_view year = date.substr(6, 4);
    const std::string_view month = date.substr(0, 2);
    const std::string_view day = date.substr(3, 2);
    out.append("REV:").append(year);
    if (version_ == VcardVersion::k3) {
      out.append("-").append(month).append("-").append(day).append("T00:00:00\r\n");
    } else {
      out.append(month).append(day).append("T000000\r\n");
    }
  }
  start = out.size();
  out.append("UID:");
  AppendEscaped(out, uid);
  EndLine(out, start, scratch_);
  char number[24];
  char* const numberEnd = std::to_chars(number, number + sizeof number, recordNumber).ptr;
  out.append(kRecordProperty)
      .append(":")
      .append(number, static_cast<std::size_t>(numberEnd - number))
      .append("\r\nEND:VCARD\r\n");
}

}  // namespace filetool
