// import: cards from standard input appended to the address file, all of them or none.
#include "filetool/import_command.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <ios>
#include <memory>
#include <streambuf>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "filetool/card_normaliser.h"
#include "filetool/card_runs.h"
#include "filetool/csv_reader.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_rewrite.h"
#include "filetool/record_scan.h"
#include "filetool/text_encoding.h"
#include "filetool/vcard_reader.h"
#include "records/address_record.h"

namespace filetool {

namespace {

// The input is read and cut into runs of whole cards a batch at a time; a batch's runs are read
// and stored at once, each by a reader of its own, then taken in order.
constexpr std::size_t kBatch = std::size_t{4} << 20;
constexpr std::size_t kMostReaders = 8;
// A run shorter than this is not worth a thread of its own.
constexpr std::size_t kLeastRun = std::size_t{256} << 10;

// Text in memory as the stream a reader reads (and never writes).
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string_view text) {
    char* const begin = const_cast<char*>(text.data());
    setg(begin, begin, begin + text.size());
  }
};

// The cards of one run as StoreCard stored them, each with the line it starts on, and what ended
// the run early.
struct StoredRun {
  std::vector<std::pair<std::size_t, StoredCard>> cards;
  std::exception_ptr error;
};

// `header`: for CSV after the file's first run, the reader that read the header.
StoredRun StoreRun(std::string_view text, const CardRun& run, const ImportOptions& options,
                   const CsvReader* header) {
  StoredRun stored;
  TextBuffer buffer(text.substr(run.begin, run.end - run.begin));
  std::istream in(&buffer);
  try {
    std::unique_ptr<CardReader> reader;
    if (options.format != CardFormat::kCsv) {
      reader = std::make_unique<VcardReader>(in, run.linesBefore);
    } else if (header != nullptr) {
      reader = std::make_unique<CsvReader>(in, *header, run.linesBefore);
    } else {
      reader = std::make_unique<CsvReader>(in);
    }
    while (const std::optional<Card> card = reader->Next()) {
      stored.cards.emplace_back(card->line,
                                StoreCard(*card, options.relation.value_or(records::kFriend), options.date));
    }
  } catch (...) {
    stored.error = std::current_exception();
  }
  return stored;
}

// Input read into room that is not cleared first (it is read over at once), kept for the batch
// after next.
struct InputText {
  std::string_view View() const { return {bytes.get(), size}; }
  // Holds `tail` and then reads until it holds `more` bytes after it or the input ends; false at
  // its end.
  bool Read(std::string_view tail, std::istream& in, std::size_t more) {
    const std::size_t want = tail.size() + more;
    // The tail may lie in the old room, so it is copied before the room is given up.
    std::unique_ptr<char[]> room = capacity < want ? std::make_unique_for_overwrite<char[]>(want) : nullptr;
    if (!tail.empty()) std::memmove(room ? room.get() : bytes.get(), tail.data(), tail.size());
    if (room) {
      bytes = std::move(room);
      capacity = want;
    }
    size = tail.size();
    while (size < want) {
      const std::streamsize got =
          in.rdbuf()->sgetn(bytes.get() + size, static_cast<std::streamsize>(want - size));
      if (got <= 0) return false;
      size += static_cast<std::size_t>(got);
    }
    return true;
  }

  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

// The CSV header as a reader that has read it, for the readers of the runs after the first.
struct CsvHeader {
  explicit CsvHeader(std::string_view firstRun) : text(firstRun), buffer(text), in(&buffer), reader(in) {
    reader.Next();
  }
  std::string text;
  TextBuffer buffer;
  std::istream in;
  CsvReader reader;
};

}  // namespace

bool ImportCards(const ImportOptions& options, std::istream& in, std::ostream& err) {
  const std::string file = QuoteName(options.path);
  const std::string unchanged = "; " + file + " is unchanged";
  const std::size_t readers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostReaders);

  std::string bytes;
  std::int64_t accepted = 0;
  std::int64_t skipped = 0;
  std::int64_t unnamed = 0;  // stored as friends for want of a relationship
  bool windows1252Noted = false;
  // Each card as it was stored: its messages (the note of text that is not UTF-8 once a file, as
  // one reader of the whole input gives it), then the record.
  const auto take = [&](std::size_t line, const StoredCard& stored) {
    for (const std::string& message : stored.messages) {
      if (message.ends_with(kWindows1252Note)) {
        if (windows1252Noted) continue;
        windows1252Noted = true;
      }
      Warn(err, message);
    }
    if (!stored.unstored.empty() && !options.quiet) Warn(err, stored.unstored);
    if (!stored.record) {
      ++skipped;
      return;
    }
    if (!stored.relationNamed && !options.relation) ++unnamed;
    if (++accepted > kMaxRecords) {
      throw ToolError(AtLine(
          line, "more than " + std::to_string(kMaxRecords) + " cards, more than any address file can hold"));
    }
    bytes += records::EncodeRecord(*stored.record);
  };
  try {
    // A batch: the input from where the last one ended, read up to kBatch more and cut up to its
    // last cut (all of it at the end of the input).
    struct Batch {
      InputText input;
      std::size_t end = 0;
      std::size_t lines = 0;  // in the text up to `end`
      std::vector<CardRun> runs;
      bool last = false;
    };
    // A batch that holds `tail` first, in the room of `spare`.
    const auto prepare = [&](std::string_view tail, InputText spare, bool start) {
      Batch batch;
      batch.input = std::move(spare);
      for (std::size_t more = kBatch;; more += kBatch) {
        // A card longer than the batch: the tail moves within its own room, read again with more.
        batch.last = !batch.input.Read(tail, in, more);
        tail = batch.input.View();
        const CardCuts cuts(tail, options.format, start);
        const CardRun* const last = cuts.Last();
        if (!batch.last && last == nullptr) continue;  // no card ends in what is read yet
        batch.end = batch.last ? tail.size() : last->begin;
        batch.lines = batch.last ? 0 : last->linesBefore;
        batch.runs = cuts.Runs(batch.end, std::clamp<std::size_t>(batch.end / kLeastRun, 1, readers));
        return batch;
      }
    };
    std::unique_ptr<CsvHeader> header;
    std::size_t linesBefore = 0;
    Batch batch = prepare({}, {}, true);
    InputText spare;
    for (bool start = true;; start = false) {
      const std::string_view text = batch.input.View();
      for (CardRun& run : batch.runs) run.linesBefore += linesBefore;
      if (options.format == CardFormat::kCsv && start && (batch.runs.size() > 1 || !batch.last)) {
        header = std::make_unique<CsvHeader>(text.substr(0, batch.runs[0].end));
      }
      const CsvReader* const columns = header ? &header->reader : nullptr;
      // The runs are read while the next batch is read in.
      std::vector<StoredRun> stored(batch.runs.size());
      Batch next;
      {
        std::vector<std::jthread> threads;
        for (std::size_t r = 0; r < batch.runs.size(); ++r) {
          threads.emplace_back([&, r] {
            stored[r] = StoreRun(text, batch.runs[r], options, r == 0 && start ? nullptr : columns);
          });
        }
        if (!batch.last) next = prepare(text.substr(batch.end), std::move(spare), false);
      }
      for (const StoredRun& run : stored) {
        for (const auto& [line, card] : run.cards) take(line, card);
        if (run.error) std::rethrow_exception(run.error);
      }
      if (batch.last) break;
      linesBefore += batch.lines;
      spare = std::move(batch.input);
      batch = std::move(next);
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
  RewriteLocked(
      options.path,
      [&](std::string_view current) -> std::optional<std::string> {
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
      },
      {}, err);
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
