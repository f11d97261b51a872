// Fuzz target: any bytes as address.dat open, count and read in every access mode; an add makes a
// partial trailing record whole without changing a byte that was there, and appends after it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fatal_error.h"
#include "records/address_file.h"
#include "testing/scratch_files.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzing::Check;
using records::Access;
using records::kRecordLength;

// Every append is synced to disk: the runs point TMPDIR at memory (/dev/shm) where there is one.
const std::string& DataFile() {
  static const test_support::TestDirectory directory;
  static const std::string path = directory.File("address.dat");
  return path;
}

void WriteFile(const std::string& bytes) { test_support::WriteBytes(DataFile(), bytes); }
std::string ReadFile() { return test_support::ReadBytes(DataFile()); }

// Opens the input as the data file and reads every record; each must be the file's bytes at its
// place, the missing end of a partial record read as blanks.
records::RecordState OpenAndReadAll(const std::string& input, Access access) {
  WriteFile(input);
  records::RecordState state;
  state.path = DataFile();
  records::OpenAddressFile(state, access);
  for (std::int32_t n = 1; n <= state.recordCount; ++n) {
    records::ReadRecord(state, n);
    const std::size_t offset = static_cast<std::size_t>(n - 1) * kRecordLength;
    const std::string expected = offset < input.size() ? input.substr(offset, kRecordLength) : std::string();
    Check(state.currentRecord == records::DecodeRecord(expected), "a record reads as the bytes at its place");
  }
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto length = static_cast<std::int64_t>(size);
  const std::int64_t whole = length / static_cast<std::int64_t>(kRecordLength);
  if (records::CountRecords(length) > records::kMaxRecords) {
    try {
      OpenAndReadAll(input, Access::kRead);
      Check(false, "a file of more records than the count can hold is refused");
    } catch (const platform::FatalError&) {
    }
    return 0;
  }

  {
    records::RecordState state = OpenAndReadAll(input, Access::kRead);
    Check(state.recordCount == records::CountRecords(length), "reading counts length / 174, rounded");
  }
  Check(ReadFile() == input, "reading changes nothing");

  {
    records::RecordState state = OpenAndReadAll(input, Access::kReadWrite);
    Check(state.recordCount == records::CountRecords(length), "editing counts length / 174, rounded");
    // A whole record written back as it was read leaves the file as it was.
    if (whole >= 1) {
      records::ReadRecord(state, static_cast<std::int32_t>(whole));
      records::WriteRecord(state, static_cast<std::int32_t>(whole));
    }
  }
  Check(ReadFile() == input, "rewriting a record with what it holds changes nothing");

  records::RecordState state = OpenAndReadAll(input, Access::kAppend);
  const std::int64_t held =
      (length + static_cast<std::int64_t>(kRecordLength) - 1) / static_cast<std::int64_t>(kRecordLength);
  Check(state.recordCount == std::min<std::int64_t>(held, records::kMaxRecords),
        "adding counts a partial record as one");
  if (held >= records::kMaxRecords) return 0;  // a full file is left as it is
  Check(ReadFile() == input, "opening for an add changes nothing");

  state.currentRecord = records::DecodeRecord(input.substr(0, kRecordLength));
  records::WriteRecord(state, state.recordCount + 1);
  records::CloseAddressFile(state);
  const std::string added = ReadFile();
  const std::size_t wholeLength = static_cast<std::size_t>(held) * kRecordLength;
  Check(added.size() == wholeLength + kRecordLength,
        "a new record goes after every byte already in the file");
  Check(added.compare(0, size, input) == 0, "adding changes no byte that was there");
  Check(added.find_first_not_of(' ', size) >= wholeLength, "a partial record is made whole with blanks");
  Check(added.substr(wholeLength) == records::EncodeRecord(state.currentRecord),
        "the new record is written whole");
  return 0;
}
