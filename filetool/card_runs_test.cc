// A large import read by several readers at once: the cuts between runs, and the import of inputs
// of many runs, with messages and errors, as the one reader of the whole input gives them.
#include "filetool/card_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "filetool/card_normaliser.h"
#include "filetool/csv_reader.h"
#include "filetool/diagnostics.h"
#include "filetool/import_command.h"
#include "filetool/test_support.h"
#include "filetool/text_encoding.h"
#include "filetool/vcard_reader.h"
#include "filetool/vcard_writer.h"
#include "records/card_rules.h"

namespace filetool {
namespace {

constexpr const char* kToday = "12-24-2026";

std::vector<std::size_t> CutsOf(std::string_view text, CardFormat format) {
  const CardCuts cuts(text, format, true);
  std::vector<std::size_t> at;
  for (const CardRun& run : cuts.Runs(text.size(), text.size())) at.push_back(run.begin);
  return at;
}

TEST(CardCuts, FallOnlyWhereTheReaderStandsBetweenCards) {
  const std::string card = "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n";
  const struct {
    std::string text;
    CardFormat format;
    std::vector<std::size_t> cuts;
  } kCases[] = {
      {card + card + card, CardFormat::kVcard, {0, card.size(), 2 * card.size()}},
      // A soft break carries the END line into a quoted-printable value; a fold carries on END.
      {"BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nEND:VCARD\r\n" + card, CardFormat::kVcard, {0}},
      {"BEGIN:VCARD\r\nEND:VCARD\r\n X\r\n" + card, CardFormat::kVcard, {0}},
      {"begin:vcard\nend:vcard\n" + card, CardFormat::kVcard, {0, 22}},
      // CSV: after the first card only, never inside a quoted value, CR, LF and CRLF ends alike.
      {"Name\r\nA\r\nB\rC\nD", CardFormat::kCsv, {0, 9, 11, 13}},
      {"Name\n\"A\nB\"\nC\n\"x\"\"\ny\"\nD", CardFormat::kCsv, {0, 11, 13, 21}},
      {"\n  \nName\nA\nB", CardFormat::kCsv, {0, 11}},
      {"Name\nA\"b\nC", CardFormat::kCsv, {0, 9}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CutsOf(c.text, c.format), c.cuts);
  }
}

// Where two long texts first differ, for a failure message that stays short.
std::string FirstDifference(std::string_view a, std::string_view b) {
  const std::size_t at = static_cast<std::size_t>(
      std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first - a.begin());
  return "at byte " + std::to_string(at) + ": \"" + std::string(a.substr(at, 80)) + "\" against \"" +
         std::string(b.substr(at, 80)) + "\"";
}

struct Imported {
  std::string file;
  std::string err;
};

Imported Import(const std::string& text, CardFormat format) {
  const testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  std::istringstream in(text);
  std::ostringstream err;
  try {
    ImportCards({format, std::nullopt, path, kToday}, in, err);
  } catch (const ToolError& error) {
    err << "error: " << error.what();
  }
  return {std::filesystem::exists(path) ? testing::ReadBytes(path) : "", err.str()};
}

// What the one reader of the whole input gives, in the words of the import.
Imported ReadAlone(const std::string& text, CardFormat format) {
  std::istringstream in(text);
  std::unique_ptr<CardReader> reader;
  if (format == CardFormat::kCsv) {
    reader = std::make_unique<CsvReader>(in);
  } else {
    reader = std::make_unique<VcardReader>(in);
  }
  Imported alone;
  std::ostringstream err;
  std::int64_t cards = 0;
  std::int64_t unnamed = 0;
  try {
    while (const std::optional<Card> card = reader->Next()) {
      const StoredCard stored = StoreCard(*card, records::kFriend, kToday);
      for (const std::string& message : stored.messages) Warn(err, message);
      if (!stored.unstored.empty()) Warn(err, stored.unstored);
      if (stored.record) {
        alone.file += records::EncodeRecord(*stored.record);
        ++cards;
        if (!stored.relationNamed) ++unnamed;
      }
    }
    if (unnamed > 0) {
      Warn(err, std::to_string(unnamed) + (unnamed == 1 ? " card" : " cards") +
                    " named no relationship: stored as friend; --relation chooses");
    }
  } catch (const ToolError& error) {
    alone.file.clear();
    err << "error: standard input: " << error.what();
  }
  alone.err = err.str();
  return alone;
}

// A book of `count` cards that ask every reader for messages: names to transliterate, Windows-1252
// text now and then (noted once a file), folded and quoted-printable lines, cards that name no
// relationship (stored as friends), and in CSV values with commas, double quotes and line breaks.
std::string Book(CardFormat format, int count) {
  std::string text = format == CardFormat::kCsv ? "Name,Street,Relationship,Comment,Email\r\n" : "";
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    const std::string name = i % 97 == 0       ? "Jos\xC3\xA9 M\xC3\xBCller " + n
                             : i % 1000 == 500 ? "Caf\xE9 " + n
                                               : "Card " + n;
    const std::string relation = i % 89 == 0 ? "" : "friend";
    const std::string comment = std::string(i % 7 == 0 ? 90 : 50, 'c');
    if (format == CardFormat::kCsv) {
      text += "\"" + name + ", Jr.\",\"" + n + " Long St\nApt 4\"," + relation + ",\"say \"\"hi\"\" " +
              comment + comment + "\"," + n + "@example.org" + (i % 3 == 0 ? "\r" : "\r\n");
      if (i % 500 == 0) text += "\r\n";
    } else {
      text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nN:;" + name +
              ";;;\r\nCATEGORIES:" + relation + "\r\nNOTE:" + comment.substr(0, 40) + "\r\n " +
              comment.substr(40) + "\r\nADR;ENCODING=QUOTED-PRINTABLE:;;" + n +
              " Long=\r\n St;City;IL;62701;\r\nEMAIL:" + n + "@example.org\r\nEND:VCARD\r\n";
    }
  }
  return text;
}

// Over 4 MiB, so that the input comes in more than one batch and each batch in several runs.
constexpr int kCards = 30000;

TEST(ImportInRuns, GivesWhatTheOneReaderOfTheWholeInputGives) {
  for (const CardFormat format : {CardFormat::kVcard, CardFormat::kCsv}) {
    SCOPED_TRACE(format == CardFormat::kCsv ? "csv" : "vcard");
    const std::string book = Book(format, kCards);
    ASSERT_GT(book.size(), std::size_t{5} << 20);
    const Imported alone = ReadAlone(book, format);
    const Imported imported = Import(book, format);
    EXPECT_TRUE(imported.file == alone.file) << FirstDifference(imported.file, alone.file);
    const std::string said = imported.err.substr(0, imported.err.rfind("maplecards-file: imported"));
    EXPECT_TRUE(said == alone.err) << FirstDifference(said, alone.err);
    EXPECT_EQ(imported.err.find(kWindows1252Note), imported.err.rfind(kWindows1252Note));
  }
}

// A card longer than a batch (a photo of 6 MB) is read whole, with the cards around it.
TEST(ImportInRuns, TakesACardLongerThanABatch) {
  const std::string photo = "BEGIN:VCARD\r\nFN:Photo\r\nCATEGORIES:friend\r\nPHOTO;ENCODING=b:" +
                            std::string(std::size_t{6} << 20, 'A') + "\r\nEND:VCARD\r\n";
  const std::string book = Book(CardFormat::kVcard, 100) + photo + Book(CardFormat::kVcard, 100);
  const Imported alone = ReadAlone(book, CardFormat::kVcard);
  const Imported imported = Import(book, CardFormat::kVcard);
  EXPECT_TRUE(imported.file == alone.file) << FirstDifference(imported.file, alone.file);
  // The photo's card and each hundred, one of which names no relationship and is a friend.
  EXPECT_EQ(imported.file.size(), 201 * records::kRecordLength);
}

// The first error in the input ends the import, named as the one reader names it, wherever the
// runs fall; past the most cards a file holds, the card that is one too many is named.
TEST(ImportInRuns, EndsAtTheFirstErrorAsTheOneReaderDoes) {
  std::string vcards = Book(CardFormat::kVcard, kCards);
  vcards.insert(vcards.find("BEGIN:VCARD", vcards.size() / 3 * 2), "BEGIN:VCARD\r\nFN:Unended\r\n");
  std::string rows = Book(CardFormat::kCsv, kCards);
  rows.insert(rows.find('\n', rows.size() / 3 * 2) + 1, "\"never closed\r\n");
  for (const auto& [text, format] :
       {std::pair(vcards, CardFormat::kVcard), std::pair(rows, CardFormat::kCsv)}) {
    const Imported alone = ReadAlone(text, format);
    const Imported imported = Import(text, format);
    EXPECT_EQ(imported.file, "");
    EXPECT_TRUE(imported.err.starts_with(alone.err + ";")) << FirstDifference(imported.err, alone.err);
    EXPECT_TRUE(imported.err.ends_with("address.dat\" is unchanged"));
  }
  const std::string card = VcardOf(testing::Record("A"), 1, "u", VcardVersion::k4);
  std::string many;
  for (int i = 0; i <= records::kMaxRecords; ++i) many += card;
  const auto linesBefore = records::kMaxRecords * std::count(card.begin(), card.end(), '\n');
  EXPECT_NE(Import(many, CardFormat::kVcard)
                .err.find("line " + std::to_string(linesBefore + 1) + ": more than 32767 cards"),
            std::string::npos);
}

}  // namespace
}  // namespace filetool
