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
#include "filetool/field_rules.h"
#include "filetool/vcard_writer.h"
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

// A record whose text fields are all blank, which compact removes and check finds sound.
inline records::AddressRecord BlankRecord() {
  records::AddressRecord blank = Record("");
  blank.address = blank.city = blank.state = blank.comment = "";
  return blank;
}

// The records as vCard 4.0 cards, numbered from 1, one UID for all.
inline std::string Vcards(const std::vector<records::AddressRecord>& all) {
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i)
    text += VcardOf(all[i], static_cast<std::int64_t>(i + 1), "uid", VcardVersion::k4);
  return text;
}

// The names of the records in an address file's bytes, padding trimmed.
inline std::vector<std::string> Payees(const std::string& bytes) {
  std::vector<std::string> names;
  for (const records::AddressRecord& record : Decoded(bytes)) names.emplace_back(TrimPadding(record.payee));
  return names;
}

}  // namespace filetool::testing
