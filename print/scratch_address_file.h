// For the printout tests and benchmark: an address.dat of chosen records in a scratch directory.
#pragma once

#include <string>
#include <vector>

#include "records/address_record.h"
#include "records/test_directory.h"

namespace print::testing {

// A complete record of ordinary text, a friend with a telephone number.
inline records::AddressRecord SampleRecord() {
  records::AddressRecord record;
  record.payee = "JOHN Q PUBLIC";
  record.address = "12 MAPLE ST";
  record.city = "PLAINVILLE";
  record.state = "CT";
  record.zip = "06062";
  record.area = "860";
  record.prenum = "555";
  record.phone = "1234";
  record.relation = records::kFriend;
  record.comment = "MET AT THE FAIR";
  record.date = "02-14-1995";
  return record;
}

// An address.dat of the given records in a scratch directory that goes when the object does.
class ScratchAddressFile {
 public:
  explicit ScratchAddressFile(const std::vector<records::AddressRecord>& list = {})
      : path_(dir_.File("address.dat")) {
    Write(list);
  }

  const std::string& path() const { return path_; }

  void Write(const std::vector<records::AddressRecord>& list) const {
    std::string bytes;
    for (const records::AddressRecord& record : list) bytes += records::EncodeRecord(record);
    records::testing::WriteBytes(path_, bytes);
  }

  std::string Bytes() const { return records::testing::ReadBytes(path_); }

 private:
  records::testing::TestDirectory dir_;
  std::string path_;
};

}  // namespace print::testing
