// check: the record count of the address file and every field that breaks the content rules.
#include "filetool/check_command.h"

#include <algorithm>
#include <vector>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_file.h"
#include "filetool/record_scan.h"
#include "filetool/text_encoding.h"
#include "records/address_record.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

// What is wrong with a text field: lower case, a leading blank, characters the editor refuses.
std::vector<std::string> TextFieldFaults(std::string_view field) {
  // An empty result means the field is sound; otherwise the faults stand in the order of the tests
  // below, which is the order the report prints them in.
  std::vector<std::string> faults;
  if (std::any_of(field.begin(), field.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    faults.emplace_back("lower-case letters");
  }
  // The trim keeps a wholly blank field out: "  OSLO" is a fault, eight blanks are not. front()
  // needs a field of at least one character.
  if (field.front() == ' ' && !TrimPadding(field).empty()) faults.emplace_back("a leading blank");
  if (!std::all_of(field.begin(), field.end(), records::IsTextCharacter)) {
    faults.emplace_back("characters the text editor does not accept");
  }
  return faults;
}

std::vector<std::string> FieldFaults(FieldKind kind, std::string_view field) {
  switch (kind) {
    case FieldKind::kText:
      return TextFieldFaults(field);
    case FieldKind::kDigits:
      if (!IsDigitsValue(field)) return {"not digits from the left"};
      break;
    case FieldKind::kArea:
      // A short code is digits with blanks after it, so "5  " passes, while "XX " is neither
      // digits nor the full XXX.
      if (!IsDigitsValue(field) && field != records::kUnknownArea)
        return {"neither digits from the left nor XXX"};
      break;
    case FieldKind::kRelation:
      // The comparison takes in the padding: "FRIENDS " has the right length and still fails.
      if (field != records::kFriend && field != records::kBusiness) {
        return {"neither \"FRIEND  \" nor \"BUSINESS\""};
      }
      break;
    case FieldKind::kDate:
      if (!IsDateText(field)) return {"not a date MM-DD-YYYY"};
      break;
  }
  return {};
}

}  // namespace

bool CheckFile(const std::string& path, std::ostream& out) {
  const LockedFile file = LockedFile::Open(path, Access::kRead);
  const FileShape shape = ShapeOf(file.Length());
  const std::string name = QuoteName(path);
  out << name << ": " << shape.wholeRecords << (shape.wholeRecords == 1 ? " record" : " records") << '\n';
  std::int64_t faults = 0;
  std::int64_t faultyRecords = 0;
  std::int64_t blankRecords = 0;
  ForEachRecord(file, [&](std::int64_t number, std::string_view bytes) {
    if (bytes.size() < records::kRecordLength) return;
    const records::AddressRecord record = records::DecodeRecord(bytes);
    if (IsBlankRecord(record)) ++blankRecords;
    const auto fields = FieldsOf(record);
    bool faulty = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const std::vector<std::string> found = FieldFaults(kFields[i].kind, fields[i]);
      if (found.empty()) continue;
      out << "record " << number << ": " << kFields[i].name << ' '
          << QuoteInput(Cp437ToUtf8(TrimPadding(fields[i]))) << ": ";
      for (std::size_t f = 0; f < found.size(); ++f) out << (f == 0 ? "" : ", ") << found[f];
      out << '\n';
      faults += static_cast<std::int64_t>(found.size());
      faulty = true;
    }
    if (faulty) ++faultyRecords;
  });
  const std::string shapeWarning = ShapeWarning(path, shape);
  if (!shapeWarning.empty()) out << shapeWarning << '\n';
  if (blankRecords > 0) {
    out << name << ": " << blankRecords << " blank " << (blankRecords == 1 ? "record" : "records")
        << " (every text field blank), which compact removes\n";
  }
  if (faults > 0) {
    out << name << ": " << faults << (faults == 1 ? " fault in " : " faults in ") << faultyRecords
        << (faultyRecords == 1 ? " record" : " records") << '\n';
  }
  const bool sound = faults == 0 && shapeWarning.empty();
  if (sound) out << name << ": sound\n";
  return sound;
}

}  // namespace filetool
