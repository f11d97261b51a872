// Sample records for the tests, and address files made of them.
#include "testing/sample_records.h"

#include <cstdint>

#include "records/card_rules.h"

namespace test_support {

// Builds address records from plain text and turns them into fixed-width bytes by two routes:
// RecordBytes joins padded fields itself, while Encoded and Decoded go through the records codec.
// ScratchAddressFile puts the encoded form on disk.
std::string Padded(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

records::AddressRecord MakeRecord(const RecordFields& f) {
  records::AddressRecord record;
  record.payee = f.payee;
  record.address = f.address;
  record.city = f.city;
  record.state = f.state;
  record.zip = f.zip;
  record.area = f.area;
  record.prenum = f.prenum;
  record.phone = f.phone;
  record.relation = f.relation;
  record.comment = f.comment;
  record.date = f.date;
  return record;
}

// The order of the joins is the layout: the zip starts at byte 76, after 35 + 25 + 14 + 2.
std::string RecordBytes(const RecordFields& f) {
  return Padded(f.payee, 35) + Padded(f.address, 25) + Padded(f.city, 14) + Padded(f.state, 2) +
         Padded(f.zip, 5) + Padded(f.area, 3) + Padded(f.prenum, 3) + Padded(f.phone, 4) +
         Padded(f.relation, 8) + Padded(f.comment, 65) + Padded(f.date, 10);
}

records::AddressRecord SampleRecord() {
  return MakeRecord({"JOHN Q PUBLIC", "12 MAPLE ST", "PLAINVILLE", "CT", "06062", "860", "555", "1234",
                     std::string(records::kFriend), "MET AT THE FAIR", "02-14-1995"});
}

std::string BenchmarkBook() {
  std::string bytes;
  for (std::int64_t n = 1; n <= records::kMaxRecords; ++n) {
    const std::string number = std::to_string(n);
    records::AddressRecord record;
    record.payee = "CARDHOLDER NUMBER " + number + ", JR.";
    record.address = number + " LONG STREET; APT 4";
    record.city = "SPRINGFIELD";
    record.state = "IL";
    record.zip = std::to_string(10000 + n % 90000);
    record.area = n % 7 == 0 ? "XXX" : "217";
    record.prenum = "555";
    record.phone = std::to_string(1000 + n % 9000);
    record.relation = n % 2 == 0 ? records::kFriend : records::kBusiness;
    record.comment = "MET AT THE FAIR (1995) - LIKES COFFEE & TEA: CALL AFTER 6 PM";
    record.date = "03-03-1995";
    bytes += records::EncodeRecord(record);
  }
  return bytes;
}

std::string Encoded(const std::vector<records::AddressRecord>& all) {
  std::string bytes;
  for (const records::AddressRecord& record : all) bytes += records::EncodeRecord(record);
  return bytes;
}

std::vector<records::AddressRecord> Decoded(const std::string& bytes) {
  std::vector<records::AddressRecord> all;
  // Runs only while a whole record remains: at 174 bytes each, 400 bytes give records at 0 and
  // 174, and the last 52 are dropped.
  for (std::size_t at = 0; at + records::kRecordLength <= bytes.size(); at += records::kRecordLength) {
    all.push_back(records::DecodeRecord(std::string_view(bytes).substr(at, records::kRecordLength)));
  }
  return all;
}

// dir_ is declared before path_, so the directory exists when File builds the path; keep that
// order.
ScratchAddressFile::ScratchAddressFile(const std::vector<records::AddressRecord>& list)
    : path_(dir_.File("address.dat")) {
  Write(list);
}

}  // namespace test_support
