// Fuzz target: any bytes as a card file through the sync's merge: split, stored as a record, a change
// of that record merged in, split again; the merged card is one card with the same UID and version,
// and merging the same record once more changes nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filetool/card_merge.h"
#include "filetool/diagnostics.h"
#include "filetool/vcard_writer.h"
#include "records/address_record.h"
#include "testing/sample_records.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzing::Check;

// A card file of every kind of property fits; longer inputs only slow the run down.
constexpr std::size_t kMostBytes = 2048;

// The record with the part that `which` picks changed, as an edit in the program would change it.
records::AddressRecord Changed(records::AddressRecord record, std::uint8_t which) {
  switch (which % 7) {
    case 0:
      record.payee = "CHANGED NAME";
      break;
    case 1:
      record.city = "NEWINGTON";
      break;
    case 2:
      record.prenum = "666";
      record.phone = "";
      break;
    case 3:
      record.relation = record.relation.view() == records::kFriend ? records::kBusiness : records::kFriend;
      break;
    case 4:
      record.comment = "CHANGED, ; COMMENT";
      break;
    case 5:
      record.date = "12-31-2026";
      break;
    default:
      break;  // nothing but the record number
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMostBytes) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  filetool::CardText card;
  try {
    card = filetool::SplitCard(bytes);
  } catch (const filetool::ToolError&) {
    return 0;
  }
  const std::optional<records::AddressRecord> old =
      filetool::StoredCardOf(bytes, records::kFriend, "01-02-2026").record;
  const records::AddressRecord changed =
      Changed(old.value_or(test_support::SampleRecord()), size == 0 ? 0 : data[size - 1]);
  const std::string recordCard = filetool::VcardOf(changed, 7, card.uid, card.version);
  const std::string merged = filetool::MergeRecordIntoCard(bytes, old, changed, recordCard);
  filetool::CardText again;
  try {
    again = filetool::SplitCard(merged);
  } catch (const filetool::ToolError&) {
    Check(false, "a merged card is one card");
  }
  Check(again.uid == card.uid, "a merged card keeps its UID");
  Check(again.version == card.version, "a merged card keeps its version");
  Check(filetool::MergeRecordIntoCard(merged, changed, changed, recordCard) == merged,
        "merging a record that did not change changes nothing");
  return 0;
}
