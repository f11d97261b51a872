// For the printout tests and benchmark: an address.dat of chosen records in a scratch directory.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/address_record.h"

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

// The directory and everything in it go when the object does.
class ScratchAddressFile {
 public:
  explicit ScratchAddressFile(const std::vector<records::AddressRecord>& list = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "maplecards_print_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch directory: " + pattern);
    dir_ = pattern;
    path_ = (dir_ / "address.dat").string();
    Write(list);
  }
  ~ScratchAddressFile() { std::filesystem::remove_all(dir_); }
  ScratchAddressFile(const ScratchAddressFile&) = delete;
  ScratchAddressFile& operator=(const ScratchAddressFile&) = delete;

  const std::string& path() const { return path_; }

  void Write(const std::vector<records::AddressRecord>& list) const {
    std::ofstream file(path_, std::ios::binary);
    for (const records::AddressRecord& record : list) file << records::EncodeRecord(record);
  }

  std::string Bytes() const {
    std::ifstream file(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

}  // namespace print::testing
