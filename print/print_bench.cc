// Benchmark of the full listing of a file of 32,767 records beside a plain read of the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux_printer.h"
#include "platform/scripted_devices.h"
#include "print/reports.h"
#include "testing/sample_records.h"

namespace print {
namespace {

// The same 32,767 records for every benchmark of the run.
std::vector<records::AddressRecord> FullList() {
  std::vector<records::AddressRecord> list(records::kMaxRecords, test_support::SampleRecord());
  for (int r = 1; r <= records::kMaxRecords; ++r) list[r - 1].payee = "NAME " + std::to_string(r);
  return list;
}

const test_support::ScratchAddressFile& File() {
  static const test_support::ScratchAddressFile file(FullList());
  return file;
}

constexpr std::size_t kBlock = 64 * 1024;

// An empty file at the path, between runs of a benchmark that appends to it.
void EmptyFile(const std::string& path) {
  close(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

void BM_PrintFullListing(benchmark::State& run) {
  platform::testing::ScriptedDevices rig;
  console::Console console(rig.devices());
  records::RecordState state;
  state.path = File().path();
  for (auto _ : run) {
    rig.printer.bytes.clear();
    PrintFullListing(console, state);
    benchmark::DoNotOptimize(rig.printer.bytes.data());
  }
  run.counters["printed_bytes"] = static_cast<double>(rig.printer.bytes.size());
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_PrintFullListing)->Unit(benchmark::kMillisecond);

// The same listing through the real printer into a file, as MAPLECARDS_PRINTER names one.
void BM_PrintFullListingIntoFile(benchmark::State& run) {
  platform::testing::ScriptedDevices rig;
  const std::string out = File().path() + ".printed";
  platform::LinuxPrinter printer(out);
  platform::Devices devices{rig.screen, rig.terminal, rig.keys, rig.mouse,
                            rig.clock,  rig.speaker,  printer,  rig.serial};
  console::Console console(devices);
  records::RecordState state;
  state.path = File().path();
  for (auto _ : run) {
    run.PauseTiming();
    EmptyFile(out);
    run.ResumeTiming();
    PrintFullListing(console, state);
  }
  unlink(out.c_str());
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_PrintFullListingIntoFile)->Unit(benchmark::kMillisecond);

// What the listing's output costs at least: its bytes written into a file in 64 KiB blocks.
void BM_PlainSequentialWrite(benchmark::State& run) {
  platform::testing::ScriptedDevices rig;
  console::Console console(rig.devices());
  records::RecordState state;
  state.path = File().path();
  PrintFullListing(console, state);
  const std::string_view printed = rig.printer.bytes;
  const std::string out = File().path() + ".written";
  for (auto _ : run) {
    run.PauseTiming();
    EmptyFile(out);
    run.ResumeTiming();
    const int fd = open(out.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    for (std::size_t at = 0; at < printed.size(); at += kBlock) {
      if (write(fd, printed.data() + at, std::min(kBlock, printed.size() - at)) < 0)
        run.SkipWithError("write");
    }
    close(fd);
  }
  unlink(out.c_str());
  run.counters["written_bytes"] = static_cast<double>(printed.size());
}
BENCHMARK(BM_PlainSequentialWrite)->Unit(benchmark::kMillisecond);

// Every record through ReadRecord, as the listing reads them, without printing.
void BM_ReadEveryRecord(benchmark::State& run) {
  records::RecordState state;
  state.path = File().path();
  for (auto _ : run) {
    records::OpenAddressFile(state, records::Access::kRead);
    for (std::int32_t r = 1; r <= state.recordCount; ++r) {
      records::ReadRecord(state, r);
      benchmark::DoNotOptimize(state.currentRecord);
    }
    records::CloseAddressFile(state);
  }
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_ReadEveryRecord)->Unit(benchmark::kMillisecond);

// The floor: the whole file read sequentially in large blocks.
void BM_PlainSequentialRead(benchmark::State& run) {
  std::string block(kBlock, '\0');
  for (auto _ : run) {
    const int fd = open(File().path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      run.SkipWithError("cannot open the address file");
      break;
    }
    std::size_t total = 0;
    for (ssize_t n; (n = read(fd, block.data(), block.size())) > 0;) total += static_cast<std::size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
  run.SetItemsProcessed(run.iterations() * records::kMaxRecords);
}
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace print
