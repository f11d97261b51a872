// Tests of the vCard 4.0 and 3.0 cards that export writes.
#include "filetool/vcard_writer.h"

#include <gtest/gtest.h>

#include "filetool/field_rules.h"
#include "filetool/test_support.h"
#include "filetool/text_encoding.h"

namespace filetool {
namespace {

// Writes records with VcardOf and checks the text, first as whole cards in both versions, then as
// single content lines picked out of a card after a field or two of testing::Record has been
// changed. The sweeps over byte values and telephone shapes work out what they expect with
// Cp437ToUtf8, TelephonePartsOf and TelephoneText, one string at a time, while VcardWriter fills a
// buffer by chunks and tables. A change to the telephone rules therefore has to be made in both
// TelephoneText and PutTelephone, or these tests fail.
constexpr std::string_view kUid = "0f8b2c1e-1d2e-8a3b-9c4d-5e6f7a8b9c0d";

std::string Card4(const records::AddressRecord& record, std::int64_t number = 1) {
  return VcardOf(record, number, kUid, VcardVersion::k4);
}

// A value as a vCard text value: \ , ; escaped, a line break as \n.
std::string EscapedForTest(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// The content line that starts with `name`, unfolded, without its CRLF; empty when there is none.
std::string LineOf(const std::string& card, std::string_view name) {
  // The name has to follow a CRLF, so text inside a value is not taken for a property; the card's
  // first line cannot be found this way.
  std::size_t at = card.find(std::string("\r\n") + std::string(name));
  if (at == std::string::npos) return {};
  at += 2;
  std::string line;
  while (true) {
    const std::size_t end = card.find("\r\n", at);
    line += card.substr(at, end - at);
    if (card[end + 2] != ' ') return line;
    at = end + 3;
  }
}

TEST(VcardOf, WritesEveryFieldOfAFullRecord) {
  EXPECT_EQ(Card4(testing::Record("JOHN SMITH"), 12),
            "BEGIN:VCARD\r\n"
            "VERSION:4.0\r\n"
            "FN:JOHN SMITH\r\n"
            "N:SMITH;JOHN;;;\r\n"
            "ADR;TYPE=home:;;12 MAIN ST;SPRINGFIELD;IL;62701;\r\n"
            "TEL;VALUE=uri;TYPE=home,voice:tel:+1-217-555-0134\r\n"
            "CATEGORIES:friend\r\n"
            "NOTE:MET AT THE FAIR\r\n"
            "REV:19950303T000000\r\n"
            "UID:0f8b2c1e-1d2e-8a3b-9c4d-5e6f7a8b9c0d\r\n"
            "X-MAPLECARDS-RECORD:12\r\n"
            "END:VCARD\r\n");
}

TEST(VcardOf, WritesVersion3ForOlderReaders) {
  records::AddressRecord record = testing::Record("ACME", "BOSTON", "02110", records::kBusiness);
  EXPECT_EQ(VcardOf(record, 2, kUid, VcardVersion::k3),
            "BEGIN:VCARD\r\n"
            "VERSION:3.0\r\n"
            "FN:ACME\r\n"
            "N:ACME;;;;\r\n"
            "ADR;TYPE=WORK:;;12 MAIN ST;BOSTON;IL;02110;\r\n"
            "TEL;TYPE=WORK,VOICE:+1-217-555-0134\r\n"
            "CATEGORIES:business\r\n"
            "NOTE:MET AT THE FAIR\r\n"
            "REV:1995-03-03T00:00:00\r\n"
            "UID:0f8b2c1e-1d2e-8a3b-9c4d-5e6f7a8b9c0d\r\n"
            "X-MAPLECARDS-RECORD:2\r\n"
            "END:VCARD\r\n");
}

// Phones sort and show a card by N: the family name and the given names apart.
TEST(VcardOf, TellsTheFamilyNameFromTheGivenNames) {
  struct {
    std::string payee;
    std::string n;
  } const kCases[] = {
      {"JOHN SMITH", "N:SMITH;JOHN;;;"},
      {"MARY ANN SMITH", "N:SMITH;MARY ANN;;;"},
      {"SMITH, BOB", "N:SMITH;BOB;;;"},
      {"SMITH,BOB", "N:SMITH;BOB;;;"},
      {"SMITH, JR.; BOB", "N:SMITH;JR.\\; BOB;;;"},
      {"CHER", "N:CHER;;;;"},
      {"", "N:;;;;"},
      {"  BOB  SMITH", "N:SMITH;BOB;;;"},
      {"O;NEIL", "N:O\\;NEIL;;;;"},
      {"JOS\x82 GARC\x82"
       "A",
       "N:GARCéA;JOSé;;;"},
      {"ANN\tLEE", "N:ANN○LEE;;;;"},  // byte 9 is the PC's ○, no blank
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.payee);
    EXPECT_EQ(LineOf(Card4(testing::Record(c.payee)), "N:"), c.n);
  }
}

TEST(VcardOf, TypesTheAddressByTheRelationship) {
  records::AddressRecord record = testing::Record("A");
  EXPECT_EQ(LineOf(Card4(record), "ADR"), "ADR;TYPE=home:;;12 MAIN ST;SPRINGFIELD;IL;62701;");
  EXPECT_EQ(LineOf(VcardOf(record, 1, kUid, VcardVersion::k3), "ADR"),
            "ADR;TYPE=HOME:;;12 MAIN ST;SPRINGFIELD;IL;62701;");
  record.relation = records::kBusiness;
  EXPECT_EQ(LineOf(Card4(record), "ADR"), "ADR;TYPE=work:;;12 MAIN ST;SPRINGFIELD;IL;62701;");
  record.relation = "OTHER";  // no program wrote it, but a file may hold it
  EXPECT_EQ(LineOf(Card4(record), "ADR"), "ADR:;;12 MAIN ST;SPRINGFIELD;IL;62701;");
  record.address = record.city = record.state = record.zip = "";
  EXPECT_EQ(LineOf(Card4(record), "ADR"), "") << "no address, no ADR";
}

TEST(VcardOf, WritesTheTelephoneFieldsExactlyWhereTheTelCannot) {
  struct {
    std::string_view area, prenum, phone;
    std::string tel;    // the TEL line, or empty for none
    std::string exact;  // the X-MAPLECARDS-TELEPHONE line, or empty for none
  } const kCases[] = {
      {"217", "555", "0134", "TEL;VALUE=uri;TYPE=home,voice:tel:+1-217-555-0134", ""},
      {"XXX", "555", "0134", "TEL;VALUE=text;TYPE=home,voice:555-0134", ""},
      {"XXX", "   ", "    ", "", ""},
      {"217", "555", "    ", "TEL;VALUE=text;TYPE=home,voice:(217) 555", "X-MAPLECARDS-TELEPHONE:217;555;"},
      {"XXX", "   ", "0134", "TEL;VALUE=text;TYPE=home,voice:0134", "X-MAPLECARDS-TELEPHONE:XXX;;0134"},
      {"21 ", "555", "0134", "TEL;VALUE=text;TYPE=home,voice:(21) 555-0134",
       "X-MAPLECARDS-TELEPHONE:21;555;0134"},
      {"000", "555", "0134", "TEL;VALUE=text;TYPE=home,voice:(000) 555-0134",
       "X-MAPLECARDS-TELEPHONE:000;555;0134"},
      {"217", "   ", "    ", "", "X-MAPLECARDS-TELEPHONE:217;;"},
      {"217", "55 ", "12  ", "TEL;VALUE=text;TYPE=home,voice:(217) 55-12",
       "X-MAPLECARDS-TELEPHONE:217;55;12"},
  };
  // An area of XXX means unknown, so "555-0134" alone says everything and needs no second line.
  // With only 0134 the TEL cannot show which field the digits came from, so the fields are written
  // too. An area without a number gives the fields line and no TEL. The area 000 is all digits but
  // does not dial, so it is put in brackets like a short one.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.area) + "|" + std::string(c.prenum) + "|" + std::string(c.phone));
    records::AddressRecord record = testing::Record("A");
    record.area = c.area;
    record.prenum = c.prenum;
    record.phone = c.phone;
    const std::string card = Card4(record);
    const auto line = [&card](std::string_view property) {
      // The CRLF in front ties the match to the start of a line, so that "TEL" is not found inside
      // X-MAPLECARDS-TELEPHONE. Nothing is unfolded here: the lines of these cases stay well under
      // 75 bytes.
      const std::size_t at = card.find("\r\n" + std::string(property));
      return at == std::string::npos ? std::string()
                                     : card.substr(at + 2, card.find("\r\n", at + 2) - at - 2);
    };
    EXPECT_EQ(line("TEL"), c.tel);
    EXPECT_EQ(line("X-MAPLECARDS-TELEPHONE"), c.exact);
  }
}

TEST(VcardOf, EscapesTextAndWritesCodePage437AsUtf8) {
  // The name is 18 bytes. With SSE2 the first 16 are printable and go out in runs between the
  // three escaped characters; the last two hold the byte 0x82 and go through the table.
  records::AddressRecord record = testing::Record("SMITH, JR.; \\ JOS\x82");
  const std::string card = VcardOf(record, 1, "a,b\r\nc", VcardVersion::k4);
  EXPECT_NE(card.find("\r\nFN:SMITH\\, JR.\\; \\\\ JOSé\r\n"), std::string::npos) << card;
  // In a UID the CR is dropped and the LF becomes a backslash and n, so the value stays on one
  // content line.
  EXPECT_NE(card.find("\r\nUID:a\\,b\\nc\r\n"), std::string::npos) << "a UID cannot break the card";
  record.area = "1;\x82";  // no program wrote it, but a file may hold it
  // In a record field this byte is a glyph of code page 437 and not a line break, so it is
  // expected as ◙, unlike the LF of the UID above.
  record.phone = "\n";
  EXPECT_NE(VcardOf(record, 1, kUid, VcardVersion::k4).find("\r\nX-MAPLECARDS-TELEPHONE:1\\;é;555;◙\r\n"),
            std::string::npos);
}

TEST(VcardOf, FoldsLongLinesWithoutSplittingACharacter) {
  records::AddressRecord record = testing::Record("A");
  // "NOTE:" and the 59 letters take 64 bytes and the six é another 12, so the line has 76. A cut
  // after 75 would fall inside the last é, which starts at offset 74; EndLine steps back to there.
  record.comment = std::string(59, 'C') + std::string(6, '\x82');  // each é is two bytes in UTF-8
  const std::string card = Card4(record);
  const std::size_t note = card.find("NOTE:");
  const std::string expected = "NOTE:" + std::string(59, 'C') + "éééééé";
  std::string unfolded;
  std::size_t at = note;
  while (true) {
    const std::size_t end = card.find("\r\n", at);
    ASSERT_LE(end - at, 75u) << "a content line is longer than 75 bytes";
    unfolded += card.substr(at, end - at);
    // Only a continuation line starts with a blank. Reading two bytes past the line's end is
    // within the card, as more lines follow the note.
    if (card[end + 2] != ' ') break;
    // Skips the CRLF and the blank, which belong to the fold and not to the text.
    at = end + 3;
  }
  EXPECT_EQ(unfolded, expected);
  EXPECT_EQ(card.substr(note + 74, 3), "\r\n ") << "the fold falls before the é that would cross byte 75";
}

// Every byte value at the start, inside and at the end of a field's chunks, and a UID of every
// printable character: the text fields go 16 bytes at a time where they are plain ASCII and
// through the tables elsewhere, and both must write the same value.
TEST(VcardOf, WritesEveryByteOfATextFieldAsItsGlyphEscaped) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    SCOPED_TRACE(b);
    // The byte fills the first chunk of 16, begins the second at offset 16 and ends the field at
    // offset 19, after two plain letters. The comment does the same over three chunks, with a
    // comma before the last byte.
    records::AddressRecord record = testing::Record(std::string(17, byte) + "AB" + byte);
    record.comment = "C" + std::string(40, byte) + "," + byte;
    const std::string card = Card4(record);
    // TrimPadding matters when the byte is a blank: the writer drops blanks at the end of a field,
    // so the expected value must lose them too.
    EXPECT_EQ(LineOf(card, "FN:"), "FN:" + EscapedForTest(Cp437ToUtf8(TrimPadding(record.payee))));
    EXPECT_EQ(LineOf(card, "NOTE:"), "NOTE:" + EscapedForTest(Cp437ToUtf8(TrimPadding(record.comment))));
  }
  std::string uid;
  // These 95 characters include the comma, semicolon and backslash, so PutValue finds a chunk that
  // is not plain and sends the whole UID through the table.
  for (char c = ' '; c < 0x7F; ++c) uid.push_back(c);
  EXPECT_EQ(LineOf(VcardOf(testing::Record("A"), 1, uid, VcardVersion::k4), "UID:"),
            "UID:" + EscapedForTest(uid));
}

TEST(VcardOf, WritesTelephoneTextForEveryShapeOfNumber) {
  for (const std::string_view area : {"217", "000", "XXX", "   ", "21 ", "1;\x82"}) {
    for (const std::string_view prenum : {"555", "55 ", "   ", "5,5"}) {
      for (const std::string_view phone : {"0134", "013 ", "    "}) {
        SCOPED_TRACE(std::string(area) + "|" + std::string(prenum) + "|" + std::string(phone));
        records::AddressRecord record = testing::Record("A");
        record.area = area;
        record.prenum = prenum;
        record.phone = phone;
        // TelephoneText works from the trimmed UTF-8 parts and is the measure here for both ways
        // through PutTelephone, the one for ten digits and the general one.
        const TelephoneParts parts = TelephonePartsOf(record);
        bool exact = false;
        const std::string text = TelephoneText(parts, exact);
        const std::string card = Card4(record);
        const std::string tel = LineOf(card, "TEL;");
        if (text.empty()) {
          EXPECT_EQ(tel, "");
        } else if (text.starts_with('+')) {
          // TelephoneText starts with a plus only for a full number with an area that dials, and
          // only such a number is written as a URI.
          EXPECT_EQ(tel, "TEL;VALUE=uri;TYPE=home,voice:tel:" + EscapedForTest(text));
        } else {
          EXPECT_EQ(tel, "TEL;VALUE=text;TYPE=home,voice:" + EscapedForTest(text));
        }
        const std::string fields = LineOf(card, kTelephoneProperty);
        if (exact) {
          EXPECT_EQ(fields, "");
        } else {
          // Each part is escaped on its own, so the semicolon inside the area "1;é" cannot be
          // taken for one that separates the fields.
          EXPECT_EQ(fields, std::string(kTelephoneProperty) + ":" + EscapedForTest(parts.area) + ";" +
                                EscapedForTest(parts.prenum) + ";" + EscapedForTest(parts.phone));
        }
      }
    }
  }
}

// A card's UID comes from the vdir, where another program may have written any bytes: a long
// one, one that is not UTF-8 (continuation bytes alone, leads without them, bytes no UTF-8 holds),
// line breaks. Each is written whole, within the card's room, in lines of at most 75 bytes.
TEST(VcardOf, WritesAUidOfAnyBytesAndLength) {
  const std::string kUids[] = {
      std::string(3000, ','),
      std::string(200, '\x80'),
      "\xF0" + std::string(300, '\xBF'),
      std::string(500, '\xC3'),
      std::string(250, '\xFF') + std::string(250, '\x80'),
      std::string(100, '\n') + "\xE2\x82",
      std::string(70, 'a') + "\xE2\x82\xAC" + std::string(200, '\xA0'),
  };
  for (const std::string& uid : kUids) {
    SCOPED_TRACE(uid.substr(0, 8));
    const std::string card = VcardOf(testing::Record("A"), 7, uid, VcardVersion::k4);
    EXPECT_LE(card.size(), VcardWriter::MostBytes(uid));
    EXPECT_EQ(LineOf(card, "UID:"), "UID:" + EscapedForTest(uid));
    EXPECT_TRUE(card.ends_with("\r\nX-MAPLECARDS-RECORD:7\r\nEND:VCARD\r\n"));
    for (std::size_t at = 0, end = 0; (end = card.find("\r\n", at)) != std::string::npos; at = end + 2) {
      EXPECT_LE(end - at, 75u);
    }
  }
}

TEST(VcardOf, WritesRevOnlyForARealDate) {
  records::AddressRecord record = testing::Record("A");
  // The first has the right shape but names a day that does not exist, the second is a blank
  // field, and the third has the year first, which is not the record's order.
  for (const std::string_view date : {"02-30-1995", "          ", "1995-03-03"}) {
    SCOPED_TRACE(date);
    record.date = date;
    EXPECT_EQ(Card4(record).find("REV:"), std::string::npos);
  }
}

}  // namespace
}  // namespace filetool
