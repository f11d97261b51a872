// The records as vCard cards: 4.0 (RFC 6350) for phones and mail clients, 3.0 for older readers.
#include "filetool/vcard_writer.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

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

bool IsDigits(std::string_view text, std::size_t count) {
  return text.size() == count && IsDigitsValue(text);
}

// An area code that dials: three digits, not all zero.
bool IsDialledArea(std::string_view area) { return IsDigits(area, 3) && area != "000"; }

// Digits only, `count` of them: for text without padding, the same as IsDigits.
bool AllDigits(std::string_view text, std::size_t count) {
  if (text.size() != count) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Writing into a buffer with room for the whole card (VcardWriter::MostBytes).
char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The bytes through a table, four bytes copied for each and the pointer moved by its length
// (a table entry has four bytes, so the copy never reads past it; the room has a few to spare).
char* PutThrough(char* out, std::string_view bytes, const ByteTable& table) {
  for (const char byte : bytes) {
    const ByteText& text = table[static_cast<unsigned char>(byte)];
    std::memcpy(out, text.bytes, sizeof text.bytes);
    out += text.length;
  }
  return out;
}

// A text value from a field: UTF-8 and escaped, each byte on its own, as Escaped(Cp437ToUtf8(...)).
const ByteTable& ValueTable() {
  static const ByteTable kValues =
      MakeByteTable([](char byte) { return Escaped(Cp437ToUtf8(std::string_view(&byte, 1))); });
  return kValues;
}

// UTF-8 text escaped as AppendEscaped does it, byte by byte.
const ByteTable& EscapeTable() {
  static const ByteTable kEscapes =
      MakeByteTable([](char byte) { return Escaped(std::string_view(&byte, 1)); });
  return kEscapes;
}

// Ends the content line that starts at `start` and has been written up to `end`, folded so that
// no line is longer than 75 bytes and no UTF-8 character is split between two lines (through
// `scratch`; most lines are not folded); returns the new end.
char* EndLine(char* start, char* end, std::string& scratch) {
  if (end - start <= static_cast<std::ptrdiff_t>(kFoldAt)) return Put(end, "\r\n");
  scratch.assign(start, end);
  std::string_view line = scratch;
  char* out = start;
  std::size_t room = kFoldAt;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0u) == 0x80u) --cut;
    out = Put(Put(out, line.substr(0, cut)), "\r\n ");
    line.remove_prefix(cut);
    room = kFoldAt - 1;
  }
  return Put(Put(out, line), "\r\n");
}

// The TEL line of TelephoneText, and the telephone fields exactly where it cannot say them.
char* PutTelephone(char* out, const records::AddressRecord& record, VcardVersion version,
                   std::string& scratch) {
  const ByteTable& glyphs = Cp437GlyphTable();
  char areaBytes[records::kArea.width * 3 + 4];
  char prenumBytes[records::kPrenum.width * 3 + 4];
  char phoneBytes[records::kPhone.width * 3 + 4];
  const auto utf8 = [&](char* bytes, std::string_view field) {
    return std::string_view(bytes,
                            static_cast<std::size_t>(PutThrough(bytes, TrimPadding(field), glyphs) - bytes));
  };
  const std::string_view area = utf8(areaBytes, record.area);
  const std::string_view prenum = utf8(prenumBytes, record.prenum);
  const std::string_view phone = utf8(phoneBytes, record.phone);

  char textBytes[sizeof areaBytes + sizeof prenumBytes + sizeof phoneBytes + 8];
  char* text = textBytes;
  const bool noArea = area == records::kUnknownArea;
  const bool fullLocal = AllDigits(prenum, 3) && AllDigits(phone, 4);
  bool exact = false;
  if (fullLocal && records::IsAreaCode(area)) {
    exact = true;
    text = Put(Put(Put(Put(Put(Put(text, "+1-"), area), "-"), prenum), "-"), phone);
  } else {
    exact = noArea && (fullLocal || (prenum.empty() && phone.empty()));
    if (!prenum.empty() || !phone.empty()) {
      if (!noArea && !area.empty()) text = Put(Put(Put(text, "("), area), ") ");
      text = Put(text, prenum);
      if (!prenum.empty() && !phone.empty()) *text++ = '-';
      text = Put(text, phone);
    }
  }
  const std::string_view number(textBytes, static_cast<std::size_t>(text - textBytes));
  if (!number.empty()) {
    const std::string_view relation = record.relation;
    // abook and phones file a number by home or work; one typed only voice is dropped.
    const bool home = relation == records::kFriend;
    const bool work = relation == records::kBusiness;
    char* const start = out;
    if (version == VcardVersion::k3) {
      out = Put(out, home ? "TEL;TYPE=HOME,VOICE:" : work ? "TEL;TYPE=WORK,VOICE:" : "TEL;TYPE=VOICE:");
    } else {
      const bool plus = number.starts_with('+');
      out = Put(out, plus ? "TEL;VALUE=uri;TYPE=" : "TEL;VALUE=text;TYPE=");
      out = Put(out, home ? "home,voice" : work ? "work,voice" : "voice");
      out = Put(out, plus ? ":tel:" : ":");
    }
    out = PutThrough(out, number, EscapeTable());
    out = EndLine(start, out, scratch);
  }
  if (!exact) {
    char* const start = out;
    out = Put(Put(out, kTelephoneProperty), ":");
    out = PutThrough(out, area, EscapeTable());
    *out++ = ';';
    out = PutThrough(out, prenum, EscapeTable());
    *out++ = ';';
    out = PutThrough(out, phone, EscapeTable());
    out = EndLine(start, out, scratch);
  }
  return out;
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

std::size_t VcardWriter::MostBytes(std::string_view uid) {
  // The record's 181 bytes of text values are at most three bytes each (both names twice), the
  // telephone lines and the constant text well under a kilobyte; the UID is escaped (twice its
  // bytes at most) and folded (three bytes every 74).
  return 4096 + 3 * uid.size();
}

void VcardWriter::Append(std::string& out, const records::AddressRecord& record, std::int64_t recordNumber,
                         std::string_view uid) {
  buffer_.resize(MostBytes(uid));
  const char* const end = Write(buffer_.data(), record, recordNumber, uid);
  out.append(buffer_.data(), static_cast<std::size_t>(end - buffer_.data()));
}

char* VcardWriter::Write(char* out, const records::AddressRecord& record, std::int64_t recordNumber,
                         std::string_view uid) {
  const ByteTable& values = ValueTable();
  out = Put(out, version_ == VcardVersion::k3 ? std::string_view("BEGIN:VCARD\r\nVERSION:3.0\r\n")
                                              : std::string_view("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
  char name[records::kPayee.width * 3 + 4];
  const auto nameLength =
      static_cast<std::size_t>(PutThrough(name, TrimPadding(record.payee), values) - name);
  const std::string_view nameText(name, nameLength);
  char* start = out;
  out = Put(Put(out, "FN:"), nameText);
  out = EndLine(start, out, scratch_);
  // The record keeps one name, which cannot be told into given and family names.
  start = out;
  out = Put(Put(Put(out, "N:"), nameText), ";;;;");
  out = EndLine(start, out, scratch_);

  start = out;
  out = Put(out, "ADR:;;");
  const char* const adr = out;
  out = PutThrough(out, TrimPadding(record.address), values);
  *out++ = ';';
  out = PutThrough(out, TrimPadding(record.city), values);
  *out++ = ';';
  out = PutThrough(out, TrimPadding(record.state), values);
  *out++ = ';';
  out = PutThrough(out, TrimPadding(record.zip), values);
  *out++ = ';';
  // Four semicolons and nothing else: street, city, state and zip are all empty.
  out = out - adr == 4 ? start : EndLine(start, out, scratch_);
  out = PutTelephone(out, record, version_, scratch_);

  const std::string_view relation = record.relation;
  if (relation == records::kFriend) out = Put(out, "CATEGORIES:friend\r\n");
  if (relation == records::kBusiness) out = Put(out, "CATEGORIES:business\r\n");
  start = out;
  out = Put(out, "NOTE:");
  const char* const note = out;
  out = PutThrough(out, TrimPadding(record.comment), values);
  out = out == note ? start : EndLine(start, out, scratch_);

  // REV is a timestamp; the record keeps only the day, so the time is midnight, local time.
  const std::string_view date = record.date;
  if (IsDateText(date)) {
    const std::string_view year = date.substr(6, 4);
    const std::string_view month = date.substr(0, 2);
    const std::string_view day = date.substr(3, 2);
    out = Put(Put(out, "REV:"), year);
    if (version_ == VcardVersion::k3) {
      out = Put(Put(Put(Put(Put(out, "-"), month), "-"), day), "T00:00:00\r\n");
    } else {
      out = Put(Put(Put(out, month), day), "T000000\r\n");
    }
  }
  start = out;
  out = PutThrough(Put(out, "UID:"), uid, EscapeTable());
  out = EndLine(start, out, scratch_);
  out = Put(Put(out, kRecordProperty), ":");
  out = std::to_chars(out, out + 24, recordNumber).ptr;
  return Put(out, "\r\nEND:VCARD\r\n");
}

}  // namespace filetool
