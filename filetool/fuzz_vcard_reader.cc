// Fuzz target: any bytes as a vCard import must give cards or a ToolError, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "filetool/card_normaliser.h"
#include "filetool/diagnostics.h"
#include "filetool/vcard_reader.h"
#include "records/address_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  filetool::VcardReader reader(in);
  try {
    while (const auto card = reader.Next()) {
      const filetool::StoredCard stored = filetool::StoreCard(*card, records::kFriend, "01-02-2026");
      if (stored.record && records::EncodeRecord(*stored.record).size() != records::kRecordLength) {
        __builtin_trap();
      }
    }
  } catch (const filetool::ToolError&) {
  }
  return 0;
}
