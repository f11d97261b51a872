// Scratch directories, file helpers and sample records for the tests of maplecards-file.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "filetool/card.h"
#include "filetool/diagnostics.h"
#include "records/address_record.h"
#include "records/test_directory.h"

namespace filetool::testing {

using records::testing::ReadBytes;
using records::testing::TestDirectory;
using records::testing::WriteBytes;

// The names in the directory, sorted.
inline std::vector<std::string> NamesIn(const TestDirectory& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The message of the ToolError the body throws, or "no error".
inline std::string ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ToolError& error) {
    return error.what();
  }
  return "no error";
}

// Every card a reader of type R gives for the text.
template <typename R>
std::vector<Card> ReadCards(const std::string& text) {
  std::istringstream in(text);
  R reader(in);
  std::vector<Card> cards;
  while (std::optional<Card> card = reader.Next()) cards.push_back(std::move(*card));
  return cards;
}

inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(FILETOOL_TESTDATA) + "/" + name);
}

// A record as the add command stores it.
inline records::AddressRecord Record(std::string_view payee, std::string_view city = "SPRINGFIELD",
                                     std::string_view zip = "62701",
                                     std::string_view relation = records::kFriend) {
  records::AddressRecord record;
  record.payee = payee;
  record.address = "12 MAIN ST";
  record.city = city;
  record.state = "IL";
  record.zip = zip;
  record.area = "217";
  record.prenum = "555";
  record.phone = "0134";
  record.relation = relation;
  record.comment = "MET AT THE FAIR";
  record.date = "03-03-1995";
  return record;
}

inline std::string Encoded(const std::vector<records::AddressRecord>& all) {
  std::string bytes;
  for (const records::AddressRecord& record : all) bytes += records::EncodeRecord(record);
  return bytes;
}

inline std::vector<records::AddressRecord> Decoded(const std::string& bytes) {
  std::vector<records::AddressRecord> all;
  for (std::size_t at = 0; at + records::kRecordLength <= bytes.size(); at += records::kRecordLength) {
    all.push_back(records::DecodeRecord(std::string_view(bytes).substr(at, records::kRecordLength)));
  }
  return all;
}

}  // namespace filetool::testing
