// The records as vCard cards: 4.0 (RFC 6350) for phones and mail clients, 3.0 for older readers.
#include "filetool/vcard_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "filetool/field_rules.h"
#include "filetool/plain_text.h"
#include "filetool/record_chunks.h"
#include "filetool/text_encoding.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

constexpr std::size_t kFoldAt = 75;

// UTF-8 text as a vCard text value: \ , ; escaped, a line break as \n, CR dropped. Used only to
// make the byte tables the writer works from.
std::string Escaped(std::string_view utf8) {
  std::string value;
  for (const char c : utf8) {
    if (c == '\r') continue;
    if (c == '\n') {
      value += "\\n";
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') value += '\\';
    value += c;
  }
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

#if defined(__SSE2__)
// Stores the chunk at `from` whole and moves the pointer by the bytes up to `end` only.
char* StoreChunk(char* out, const char* from, const char* end) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), LoadChunk(from));
  return out + (end - from);
}

// Bit masks of the bytes of a chunk: printable ASCII, and the \ , ; among them that a text value
// escapes.
struct ChunkBytes {
  unsigned printable;
  unsigned escaped;
};
ChunkBytes Classify(__m128i chunk) { return {PrintableBits(chunk), BitsOf(chunk, '\\', ',', ';')}; }
#endif

// Text as a text value through ValueTable or EscapeTable (which write printable ASCII as it is
// and \ , ; with a backslash before), from text that can be read a chunk past its end: a chunk
// of printable ASCII is stored whole, a run at a time between the bytes that take a backslash,
// and only other chunks go through the table. The room has a chunk to spare for the stores.
char* PutPaddedValue(char* out, std::string_view text, const ByteTable& table) {
#if defined(__SSE2__)
  for (std::size_t at = 0; at < text.size(); at += kChunk) {
    const char* from = text.data() + at;
    const char* const end = from + std::min(kChunk, text.size() - at);
    const unsigned counted = LowBits(static_cast<std::size_t>(end - from));
    const ChunkBytes bytes = Classify(LoadChunk(from));
    if ((bytes.printable & counted) != counted) {
      out = PutThrough(out, std::string_view(from, static_cast<std::size_t>(end - from)), table);
      continue;
    }
    for (unsigned escaped = bytes.escaped & counted; escaped != 0; escaped &= escaped - 1) {
      const char* const special = text.data() + at + std::countr_zero(escaped);
      out = StoreChunk(out, from, special);
      *out++ = '\\';
      *out++ = *special;
      from = special + 1;
    }
    out = StoreChunk(out, from, end);
  }
  return out;
#else
  return PutThrough(out, text, table);
#endif
}

// The same for text that cannot be read past its end (a UID): when it is a chunk or more of plain
// bytes, as content UIDs are, it is copied in whole chunks, the last one ending with the text
// (and so overlapping the one before); other text goes through the table.
char* PutValue(char* out, std::string_view text, const ByteTable& table) {
#if defined(__SSE2__)
  if (text.size() >= kChunk) {
    const std::size_t last = text.size() - kChunk;
    const auto plainChunk = [&](std::size_t at) {
      const ChunkBytes bytes = Classify(LoadChunk(text.data() + at));
      return bytes.printable == LowBits(kChunk) && bytes.escaped == 0;
    };
    bool plain = plainChunk(last);
    for (std::size_t at = 0; plain && at < last; at += kChunk) plain = plainChunk(at);
    if (plain) {
      for (std::size_t at = 0; at < last; at += kChunk) std::memcpy(out + at, text.data() + at, kChunk);
      std::memcpy(out + last, text.data() + last, kChunk);
      return out + text.size();
    }
  }
#endif
  return PutThrough(out, text, table);
}

// A text value from a field: UTF-8 and escaped, each byte on its own, as Escaped(Cp437ToUtf8(...)).
const ByteTable& ValueTable() {
  static const ByteTable kValues =
      MakeByteTable([](char byte) { return Escaped(Cp437ToUtf8(std::string_view(&byte, 1))); });
  return kValues;
}

// UTF-8 text escaped as Escaped does it, byte by byte.
const ByteTable& EscapeTable() {
  static const ByteTable kEscapes =
      MakeByteTable([](char byte) { return Escaped(std::string_view(&byte, 1)); });
  return kEscapes;
}

// Where a line longer than `room` bytes is cut: before the UTF-8 character that a cut at `room`
// would split, else at `room`. A UID may hold any bytes, and bytes that make no character are cut
// anywhere: a cut moves back three bytes at most, which MostBytes counts on.
std::size_t CutAt(std::string_view line, std::size_t room) {
  std::size_t lead = room;
  while (room - lead < 3 && (static_cast<unsigned char>(line[lead]) & 0xC0u) == 0x80u) --lead;
  const auto byte = static_cast<unsigned char>(line[lead]);
  const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  return lead + length > room ? lead : room;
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
    const std::size_t cut = CutAt(line, room);
    out = Put(Put(out, line.substr(0, cut)), "\r\n ");
    line.remove_prefix(cut);
    room = kFoldAt - 1;
  }
  return Put(Put(out, line), "\r\n");
}

// Whether the ten bytes at `bytes`, which can be read a chunk on, are all digits.
bool TenDigits(const char* bytes) {
#if defined(__SSE2__)
  // One compare for the ten: the telephone fields are checked on every card.
  const __m128i chunk = LoadChunk(bytes);
  const auto digits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpgt_epi8(chunk, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(chunk, _mm_set1_epi8('9' + 1)))));
  return (digits & LowBits(10)) == LowBits(10);
#else
  return AllDigits(std::string_view(bytes, 10), 10);
#endif
}

// The TEL property up to its value.
char* PutTelName(char* out, std::string_view relation, VcardVersion version, bool uri) {
  // abook and phones file a number by home or work; one typed only voice is dropped.
  const bool home = relation == records::kFriend;
  const bool work = relation == records::kBusiness;
  if (version == VcardVersion::k3) {
    return Put(out, home ? "TEL;TYPE=HOME,VOICE:" : work ? "TEL;TYPE=WORK,VOICE:" : "TEL;TYPE=VOICE:");
  }
  out = Put(out, uri ? "TEL;VALUE=uri;TYPE=" : "TEL;VALUE=text;TYPE=");
  out = Put(out, home ? "home,voice" : work ? "work,voice" : "voice");
  return Put(out, uri ? ":tel:" : ":");
}

// The ADR property up to its value, typed home or work as the TEL is.
std::string_view AdrName(std::string_view relation, VcardVersion version) {
  const bool v3 = version == VcardVersion::k3;
  if (relation == records::kFriend) return v3 ? "ADR;TYPE=HOME:" : "ADR;TYPE=home:";
  if (relation == records::kBusiness) return v3 ? "ADR;TYPE=WORK:" : "ADR;TYPE=work:";
  return "ADR:";
}

// A name as N tells it: the last word the family name and the words before it the given names,
// or, in a name with a comma ("SMITH, BOB"), the family name first.
struct NameParts {
  std::string_view family;
  std::string_view given;
};
NameParts NamePartsOf(std::string_view name) {
  // Blanks only: every other byte of a record is a character of its own (byte 9 is the PC's ○).
  const auto unpadded = [](std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(' ') - first + 1);
  };
  if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
    return {unpadded(name.substr(0, comma)), unpadded(name.substr(comma + 1))};
  }
  name = unpadded(name);
  const std::size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return {name, {}};
  return {name.substr(blank + 1), unpadded(name.substr(0, blank))};
}

// The TEL line of TelephoneText, and the telephone fields exactly where it cannot say them.
char* PutTelephone(char* out, const PaddedRecord& record, std::string_view relation, VcardVersion version,
                   std::string& scratch) {
  // The usual number, ten digits with an area code that dials, straight from the record: digits
  // are their own glyphs, take no escape and make no line long enough to fold.
  static_assert(records::kPrenum.offset == records::kArea.offset + 3 &&
                records::kPhone.offset == records::kPrenum.offset + 3 && records::kPhone.width == 4);
  const std::string_view digits(record.bytes + records::kArea.offset, 10);
  if (TenDigits(digits.data()) && !digits.starts_with("000")) {
    out = Put(PutTelName(out, relation, version, true), "+1-");
    out =
        Put(Put(Put(Put(Put(out, digits.substr(0, 3)), "-"), digits.substr(3, 3)), "-"), digits.substr(6, 4));
    return Put(out, "\r\n");
  }

  const ByteTable& glyphs = Cp437GlyphTable();
  char areaBytes[records::kArea.width * 3 + 4];
  char prenumBytes[records::kPrenum.width * 3 + 4];
  char phoneBytes[records::kPhone.width * 3 + 4];
  const auto utf8 = [&](char* bytes, records::FieldLayout field) {
    return std::string_view(bytes,
                            static_cast<std::size_t>(PutThrough(bytes, record.Field(field), glyphs) - bytes));
  };
  const std::string_view area = utf8(areaBytes, records::kArea);
  const std::string_view prenum = utf8(prenumBytes, records::kPrenum);
  const std::string_view phone = utf8(phoneBytes, records::kPhone);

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
  const ByteTable& escapes = EscapeTable();
  if (!number.empty()) {
    char* const start = out;
    out = PutTelName(out, relation, version, number.starts_with('+'));
    out = PutThrough(out, number, escapes);
    out = EndLine(start, out, scratch);
  }
  if (!exact) {
    char* const start = out;
    out = Put(Put(out, kTelephoneProperty), ":");
    out = PutThrough(out, area, escapes);
    *out++ = ';';
    out = PutThrough(out, prenum, escapes);
    *out++ = ';';
    out = PutThrough(out, phone, escapes);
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
  std::string out(VcardWriter::MostBytes(uid), '\0');
  const char* const end = VcardWriter(version).Write(out.data(), record, recordNumber, uid);
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

std::size_t VcardWriter::MostBytes(std::string_view uid) {
  // The record's 181 bytes of text values are at most three bytes each (both names twice), the
  // telephone lines and the constant text well under a kilobyte, which leaves far more than the
  // chunk that a text value's last store may write past its end. The UID line: "UID:" and the
  // UID escaped (two bytes a byte at most), and each of its folds adds three bytes to a line that
  // carries at least 71 (CutAt).
  const std::size_t line = 4 + 2 * uid.size();
  return 4096 + line + 3 * (line / (kFoldAt - 1 - 3) + 1);
}

char* VcardWriter::Write(char* out, const records::AddressRecord& record, std::int64_t recordNumber,
                         std::string_view uid) {
  const ByteTable& values = ValueTable();
  out = Put(out, version_ == VcardVersion::k3 ? std::string_view("BEGIN:VCARD\r\nVERSION:3.0\r\n")
                                              : std::string_view("BEGIN:VCARD\r\nVERSION:4.0\r\n"));
  const PaddedRecord fields(record);
  char name[records::kPayee.width * 3 + kChunk];
  const auto nameLength =
      static_cast<std::size_t>(PutPaddedValue(name, fields.Field(records::kPayee), values) - name);
  const std::string_view nameText(name, nameLength);
  char* start = out;
  out = PutPadded(Put(out, "FN:"), nameText);
  out = EndLine(start, out, scratch_);
  start = out;
  const NameParts parts = NamePartsOf(fields.Field(records::kPayee));
  out = PutPaddedValue(Put(out, "N:"), parts.family, values);
  out = Put(PutPaddedValue(Put(out, ";"), parts.given, values), ";;;");
  out = EndLine(start, out, scratch_);

  const std::string_view relation = record.relation;
  start = out;
  out = Put(Put(out, AdrName(relation, version_)), ";;");
  const char* const adr = out;
  out = PutPaddedValue(out, fields.Field(records::kAddress), values);
  *out++ = ';';
  out = PutPaddedValue(out, fields.Field(records::kCity), values);
  *out++ = ';';
  out = PutPaddedValue(out, fields.Field(records::kState), values);
  *out++ = ';';
  out = PutPaddedValue(out, fields.Field(records::kZip), values);
  *out++ = ';';
  // Four semicolons and nothing else: street, city, state and zip are all empty.
  out = out - adr == 4 ? start : EndLine(start, out, scratch_);
  out = PutTelephone(out, fields, relation, version_, scratch_);

  if (relation == records::kFriend) out = Put(out, "CATEGORIES:friend\r\n");
  if (relation == records::kBusiness) out = Put(out, "CATEGORIES:business\r\n");
  start = out;
  out = Put(out, "NOTE:");
  const char* const note = out;
  out = PutPaddedValue(out, fields.Field(records::kComment), values);
  out = out == note ? start : EndLine(start, out, scratch_);

  // REV is a timestamp; the record keeps only the day, so the time is midnight, local time.
  const std::string_view date = record.date;
  // The records of a file share few dates: the last one checked is kept with its verdict.
  if (date != checkedDate_) {
    checkedDate_.assign(date);
    checkedDateIsDate_ = IsDateText(date);
  }
  if (checkedDateIsDate_) {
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
  out = PutValue(Put(out, "UID:"), uid, EscapeTable());
  out = EndLine(start, out, scratch_);
  out = Put(Put(out, kRecordProperty), ":");
  out = std::to_chars(out, out + 24, recordNumber).ptr;
  return Put(out, "\r\nEND:VCARD\r\n");
}

}  // namespace filetool
