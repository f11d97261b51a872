// The tests of maplecards-file: their fixtures, readers and records, over the shared scratch
// files and sample records.
#pragma once

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "filetool/card.h"
#include "filetool/diagnostics.h"
#include "records/address_record.h"
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace filetool::testing {

using test_support::Decoded;
using test_support::Encoded;
using test_support::NamesIn;
using test_support::ReadBytes;
using test_support::TestDirectory;
using test_support::WriteBytes;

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
  return test_support::MakeRecord({std::string(payee), "12 MAIN ST", std::string(city), "IL",
                                   std::string(zip), "217", "555", "0134", std::string(relation),
                                   "MET AT THE FAIR", "03-03-1995"});
}

}  // namespace filetool::testing
