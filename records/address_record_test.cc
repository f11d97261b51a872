// Tests of the 174-byte record layout and of the stored form of typed text.
#include "records/address_record.h"

#include <gtest/gtest.h>

#include <string>

namespace records {
namespace {

// Pins the record layout and the text rules by round trips and small tables. Records are filled
// through field assignment or decoded from raw bytes, then encoded again and compared byte for
// byte, so a wrong offset, width or fill shows up in the output. The stored form of typed text is
// checked on its own, without a record.
TEST(AddressRecordTest, EveryFieldSitsAtItsOffset) {
  AddressRecord record;
  record.payee = std::string(35, 'a');
  record.address = std::string(25, 'b');
  record.city = std::string(14, 'c');
  record.state = "dd";
  record.zip = "eeeee";
  record.area = "fff";
  record.prenum = "ggg";
  record.phone = "hhhh";
  record.relation = "iiiiiiii";
  record.comment = std::string(65, 'j');
  record.date = "kkkkkkkkkk";
  const std::string bytes = EncodeRecord(record);
  ASSERT_EQ(bytes.size(), 174u);
  const struct {
    FieldLayout layout;
    char filler;
  } kFields[] = {{kPayee, 'a'},    {kAddress, 'b'}, {kCity, 'c'},   {kState, 'd'},
                 {kZip, 'e'},      {kArea, 'f'},    {kPrenum, 'g'}, {kPhone, 'h'},
                 {kRelation, 'i'}, {kComment, 'j'}, {kDate, 'k'}};
  // A separate letter per field, filled to its full width, exposes a swapped, shifted or
  // overlapping field.
  for (const auto& field : kFields) {
    SCOPED_TRACE(std::string(1, field.filler));
    EXPECT_EQ(bytes.substr(field.layout.offset, field.layout.width),
              std::string(field.layout.width, field.filler));
  }
}

TEST(AddressRecordTest, AssigningPadsWithBlanksOrCutsAtTheWidth) {
  FixedField<8> relation;
  EXPECT_EQ(relation.view(), "        ");
  relation = "FRIEND";
  EXPECT_EQ(relation.view(), kFriend);
  // Eleven characters go into eight, so the last three are cut.
  relation = "BUSINESSMAN";
  EXPECT_EQ(relation.view(), kBusiness);
  // An empty text must also clear what the field held, leaving no letter of the earlier value.
  relation = "";
  EXPECT_EQ(relation.view(), "        ");
}

TEST(AddressRecordTest, DecodingKeepsEveryByteAndPadsAShortRecord) {
  std::string bytes(174, ' ');
  // 37 is odd, so the 174 values are all different and a moved byte cannot go unnoticed. Byte 145
  // comes out as zero, which proves that decoding does not stop at a NUL.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) % 256);
  EXPECT_EQ(EncodeRecord(DecodeRecord(bytes)), bytes);

  // 70 bytes end inside the city field, which starts at 60: ten of its bytes are kept, and the
  // remaining 104 bytes of the record are blanks.
  const AddressRecord partial = DecodeRecord(bytes.substr(0, 70));
  EXPECT_EQ(EncodeRecord(partial), bytes.substr(0, 70) + std::string(104, ' '));
}

// The backquote, brace, at sign and bracket are the direct neighbours of a, z, A and Z, so they
// catch a range that is off by one.
TEST(AddressRecordTest, StoredTextDropsLeadingBlanksAndUpperCasesOnlyAToZ) {
  const struct {
    std::string typed;
    std::string stored;
  } kCases[] = {
      {"  smith, john", "SMITH, JOHN"},
      {"Main St  ", "MAIN ST  "},
      {"   ", ""},
      {"", ""},
      {"a`z{@[", "A`Z{@["},
      {"\x84"
       "b",
       "\x84"
       "B"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(StoredText(c.typed), c.stored);
  }
}

}  // namespace
}  // namespace records
