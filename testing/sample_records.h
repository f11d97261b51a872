// Sample records for the tests: records built field by field, the bytes the file should hold for
// them, and an address.dat of chosen records in a scratch directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/address_record.h"
#include "testing/scratch_files.h"

namespace test_support {

// The fields of a record in layout order, before padding.
struct RecordFields {
  std::string payee, address, city, state, zip, area, prenum, phone, relation, comment, date;
};

records::AddressRecord MakeRecord(const RecordFields& fields);

// The text as a field of that width holds it: cut at the width or padded with blanks.
std::string Padded(std::string_view text, std::size_t width);

// The 174 bytes the file should hold for the fields, padded field by field (written out apart
// from EncodeRecord, so that the tests check it).
std::string RecordBytes(const RecordFields& fields);

// A complete record of ordinary text, a friend with a telephone number.
records::AddressRecord SampleRecord();

// The full book the benchmarks time: 32,767 records (as many as the file can hold) of names,
// streets and comments of ordinary length with a blank, a comma, a semicolon and an ampersand
// among them, friends and businesses in turn, every seventh with the area code "XXX".
std::string BenchmarkBook();

// The records one after the other as the file holds them, and back (a partial last record is
// left out).
std::string Encoded(const std::vector<records::AddressRecord>& all);
std::vector<records::AddressRecord> Decoded(const std::string& bytes);

// An address.dat of the given records in a scratch directory that goes when the object does.
class ScratchAddressFile {
 public:
  explicit ScratchAddressFile(const std::vector<records::AddressRecord>& list = {});

  const std::string& path() const { return path_; }
  void Write(const std::vector<records::AddressRecord>& list) const { WriteBytes(path_, Encoded(list)); }
  std::string Bytes() const { return ReadBytes(path_); }

 private:
  TestDirectory dir_;
  std::string path_;
};

}  // namespace test_support
