// Benchmark of maplecards-file over a full address file of 32,767 records: export and import in
// both formats beside a plain read of the file; sync with a vdir beside plain reads of the file
// and of the card files, and a plain write of those.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "filetool/check_command.h"
#include "filetool/export_command.h"
#include "filetool/field_rules.h"
#include "filetool/import_command.h"
#include "filetool/locked_file.h"
#include "filetool/record_scan.h"
#include "filetool/sync_command.h"
#include "filetool/sync_state.h"
#include "records/address_record.h"
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace filetool {
namespace {

// A full address file in a scratch directory, made once for every benchmark.
class FullFile {
 public:
  FullFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "maplecards-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    directory_ = pattern;
    std::ofstream(Path(), std::ios::binary) << test_support::BenchmarkBook();
  }
  ~FullFile() { std::filesystem::remove_all(directory_); }

  std::string Path() const { return (directory_ / "address.dat").string(); }
  std::string Scratch() const { return (directory_ / "import.dat").string(); }

 private:
  std::filesystem::path directory_;
};

const FullFile& File() {
  static const FullFile file;
  return file;
}

std::string Exported(CardFormat format) {
  std::ostringstream out;
  std::ostringstream err;
  ExportRecords({format, std::nullopt, File().Path()}, out, err);
  return out.str();
}

void BM_PlainRead(benchmark::State& state) {
  for (auto _ : state) {
    const LockedFile file = LockedFile::Open(File().Path(), Access::kRead);
    std::int64_t friends = 0;
    ForEachRecord(file, [&](std::int64_t, std::string_view bytes) {
      friends += records::DecodeRecord(bytes).relation.view() == records::kFriend;
    });
    benchmark::DoNotOptimize(friends);
  }
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

void BM_Check(benchmark::State& state) {
  for (auto _ : state) {
    std::ostringstream out;
    benchmark::DoNotOptimize(CheckFile(File().Path(), out));
  }
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

void BM_Export(benchmark::State& state, CardFormat format) {
  for (auto _ : state) benchmark::DoNotOptimize(Exported(format));
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// The export into a file through 1 MiB of buffer, as the command writes its standard output.
void BM_ExportIntoFile(benchmark::State& state) {
  const std::string path = File().Scratch() + ".vcf";
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    std::ofstream out;
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(path, std::ios::binary | std::ios::trunc);
    std::ostringstream err;
    ExportRecords({CardFormat::kVcard, std::nullopt, File().Path()}, out, err);
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// The floor of that export: the address file read in 64 KiB blocks and the export's bytes
// written to a file in 64 KiB blocks.
void BM_PlainReadAndWriteOfTheExport(benchmark::State& state) {
  const std::string exported = Exported(CardFormat::kVcard);
  const std::string path = File().Scratch() + ".copy";
  constexpr std::size_t kBlock = 64 * 1024;
  for (auto _ : state) {
    benchmark::DoNotOptimize(test_support::ReadInBlocks(File().Path()));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t at = 0; at < exported.size(); at += kBlock) {
      out.write(exported.data() + at, static_cast<std::streamsize>(std::min(kBlock, exported.size() - at)));
    }
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// Reads, stores and appends every card to an empty file, synced to disk as a real import is.
void BM_Import(benchmark::State& state, CardFormat format) {
  const std::string text = Exported(format);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(File().Scratch());
    std::istringstream in(text);
    std::ostringstream err;
    state.ResumeTiming();
    ImportCards({format, std::nullopt, File().Scratch(), "12-24-2026"}, in, err);
  }
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// A copy of the full file beside its vdir, for the sync alone (export reads a sync's state).
class SyncScratch {
 public:
  SyncScratch() : directory_(std::filesystem::path(File().Path()).parent_path() / "sync") {
    std::filesystem::create_directories(directory_);
    std::filesystem::copy_file(File().Path(), Path(), std::filesystem::copy_options::overwrite_existing);
  }
  std::string Path() const { return (directory_ / "address.dat").string(); }
  std::string Cards() const { return (directory_ / "cards").string(); }
  // Back to no sync at all.
  void Forget() const {
    std::filesystem::remove_all(Cards());
    std::filesystem::remove(StatePathFor(Path()));
  }
  void Sync() const {
    std::ostringstream err;
    if (!SyncWithFolder({Cards(), Path(), Prefer::kNeither, "12-24-2026"}, err)) std::abort();
  }

 private:
  std::filesystem::path directory_;
};

const SyncScratch& Scratch() {
  static const SyncScratch scratch;
  return scratch;
}

// The first sync with an empty folder: a card file for every record.
void BM_SyncFirst(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Scratch().Forget();
    state.ResumeTiming();
    Scratch().Sync();
  }
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// A sync when nothing changed on either side: both read whole, nothing written.
void BM_SyncNothingToDo(benchmark::State& state) {
  Scratch().Forget();
  Scratch().Sync();
  for (auto _ : state) Scratch().Sync();
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// Every card file of the synced folder opened and read, as any reader of a vdir must.
void BM_PlainReadOfTheCards(benchmark::State& state) {
  if (!std::filesystem::exists(StatePathFor(Scratch().Path()))) Scratch().Sync();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Scratch().Cards())) {
      bytes += test_support::ReadBytes(entry.path()).size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

// The card files of the first sync written into a fresh folder, plainly: no temporary names, no sync.
void BM_PlainWriteOfTheCards(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> cards;
  if (!std::filesystem::exists(StatePathFor(Scratch().Path()))) Scratch().Sync();
  for (const auto& entry : std::filesystem::directory_iterator(Scratch().Cards())) {
    cards.emplace_back(entry.path().filename(), test_support::ReadBytes(entry.path()));
  }
  const std::filesystem::path folder = std::filesystem::path(Scratch().Cards()).parent_path() / "written";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    state.ResumeTiming();
    for (const auto& [name, bytes] : cards) std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * kMaxRecords);
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Check)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, vcard, CardFormat::kVcard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, csv, CardFormat::kCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIntoFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadAndWriteOfTheExport)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, vcard, CardFormat::kVcard)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, csv, CardFormat::kCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncNothingToDo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadOfTheCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteOfTheCards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace filetool
