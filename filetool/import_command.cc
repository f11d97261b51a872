// import: cards from standard input appended to the address file, all of them or none.
#include "filetool/import_command.h"

#include <ios>
#include <memory>

#include "filetool/card_normaliser.h"
#include "filetool/csv_reader.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_rewrite.h"
#include "filetool/record_scan.h"
#include "filetool/vcard_reader.h"
#include "records/address_record.h"

namespace filetool {

bool ImportCards(const ImportOptions& options, std::istream& in, std::ostream& err) {
  std::unique_ptr<CardReader> reader;
  if (options.format == CardFormat::kCsv) {
    reader = std::make_unique<CsvReader>(in);
  } else {
    reader = std::make_unique<VcardReader>(in);
  }
  const std::string file = QuoteName(options.path);
  const std::string unchanged = "; " + file + " is unchanged";

  std::string bytes;
  std::int64_t accepted = 0;
  std::int64_t skipped = 0;
  std::int64_t unnamed = 0;  // stored as friends for want of a relationship
  try {
    while (const std::optional<Card> card = reader->Next()) {
      const StoredCard stored = StoreCard(*card, options.relation.value_or(records::kFriend), options.date);
      for (const std::string& message : stored.messages) Warn(err, message);
      if (!stored.unstored.empty() && !options.quiet) Warn(err, stored.unstored);
      if (!stored.record) {
        ++skipped;
        continue;
      }
      if (!stored.relationNamed && !options.relation) ++unnamed;
      if (++accepted > kMaxRecords) {
        throw ToolError(AtLine(card->line, "more than " + std::to_string(kMaxRecords) +
                                               " cards, more than any address file can hold"));
      }
      bytes += records::EncodeRecord(*stored.record);
    }
  } catch (const ToolError& error) {
    throw ToolError("standard input: " + std::string(error.what()) + unchanged);
  } catch (const std::ios_base::failure& error) {
    // A read error (a file buffer throws it) is no end of input: the cards read so far are no import.
    throw ToolError("standard input: " + error.code().message() + unchanged);
  }
  if (unnamed > 0) {
    Warn(err, std::to_string(unnamed) + (unnamed == 1 ? " card" : " cards") +
                  " named no relationship: stored as friend; --relation chooses");
  }
  const std::string skippedText = skipped == 0 ? "" : "; " + std::to_string(skipped) + " skipped";
  if (accepted == 0) {
    Warn(err, "no cards imported" + skippedText + unchanged);
    return skipped == 0;
  }

  RequireWarningsWritten(err);
  std::int64_t held = 0;
  std::int64_t partialBytes = 0;
  RewriteLocked(options.path, [&](std::string_view current) -> std::optional<std::string> {
    const FileShape shape = ShapeOf(static_cast<std::int64_t>(current.size()));
    held = shape.HeldRecords();
    partialBytes = shape.partialBytes;
    if (held + accepted > kMaxRecords) {
      throw ToolError(file + " holds " + std::to_string(held) + " records and has room for " +
                      std::to_string(std::max<std::int64_t>(0, kMaxRecords - held)) + " more, not " +
                      std::to_string(accepted) + unchanged);
    }
    std::string next(current);
    AppendRecords(next, bytes);
    return next;
  });
  if (partialBytes != 0) {
    Warn(err, file + " ended in a partial record of " + std::to_string(partialBytes) +
                  " bytes; it is now record " + std::to_string(held) + ", padded with blanks");
  }
  const std::string numbers =
      accepted == 1 ? "record " + std::to_string(held + 1)
                    : "records " + std::to_string(held + 1) + " to " + std::to_string(held + accepted);
  Warn(err, "imported " + std::to_string(accepted) + (accepted == 1 ? " card as " : " cards as ") + numbers +
                skippedText);
  return true;
}

}  // namespace filetool
