// The figures of maplecards-file: each command run as a whole process, as a user types it, on a
// book of 32,767 records, beside its floor (bench/io_floor doing only the I/O the command cannot
// avoid) timed in the same run. The runs of the command and of its floor alternate, the one
// first and then the other, and each figure is the median of its runs, so that a change in the
// machine's load falls on both alike.
// Prints one figure a line, tab-separated, as terminal_bench does: name, measured, limit, goal,
// unit, what it is, and "-" (no peer). A word on the command line measures only the figures
// whose names start with it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/address_record.h"
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kQuickRuns = 15;
constexpr int kSyncRuns = 5;

// A process as the shell starts it: its folder, standard input and output (empty: /dev/null).
struct Process {
  std::vector<std::string> argv;
  fs::path dir;
  fs::path in;
  fs::path out;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "file_command_bench: %s\n", what.c_str());
  std::exit(1);
}

void Redirect(const fs::path& path, int flags, int target) {
  const int fd = ::open(path.empty() ? "/dev/null" : path.c_str(), flags, 0644);
  if (fd < 0 || ::dup2(fd, target) < 0) _exit(126);
  ::close(fd);
}

// The milliseconds from the fork to the end of the process; a failing process ends the benchmark.
double Run(const Process& process) {
  std::vector<char*> argv;
  for (const std::string& arg : process.argv) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t child = ::fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    if (::chdir(process.dir.c_str()) != 0) _exit(126);
    Redirect(process.in, O_RDONLY, STDIN_FILENO);
    Redirect(process.out, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    Redirect({}, O_WRONLY, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) Fail("waitpid failed");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& arg : process.argv) line += " " + arg;
    Fail("failed (status " + std::to_string(status) + "):" + line);
  }
  return ms;
}

// Makes the file system durable, so that no run pays for the writes of the set-up before it.
void Settle(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0 || ::syncfs(fd) != 0) Fail("syncfs failed on " + dir.string());
  ::close(fd);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Timed {
  double command = 0;
  double floor = 0;
};

// `runs` runs of each, in turn, the one and then the other first; `setUp` runs before each.
Timed Alternate(int runs, const std::function<void()>& setUp, const Process& command, const Process& floor) {
  std::vector<double> commandTimes, floorTimes;
  for (int i = 0; i < 2 * runs; ++i) {
    const bool commandNow = (i % 2 == 0) == (i / 2 % 2 == 0);
    setUp();
    (commandNow ? commandTimes : floorTimes).push_back(Run(commandNow ? command : floor));
  }
  return {Median(commandTimes), Median(floorTimes)};
}

// Only the figures whose names start with this (the command line's first word), or all.
std::string_view wanted;

// Measures one figure and prints it.
void Figure(const std::string& name, int runs, const std::function<void()>& setUp, const Process& command,
            const Process& floor, double goal, const std::string& what) {
  if (!name.starts_with(wanted)) return;
  const Timed timed = Alternate(runs, setUp, command, floor);
  std::printf("%s\t%.1f\t%.1f\t%g\tms\t%s\t-\n", name.c_str(), timed.command, timed.floor, goal,
              what.c_str());
  std::fflush(stdout);
}

std::string Size(const fs::path& path) { return std::to_string(fs::file_size(path)); }

void Remove(const fs::path& path) { fs::remove_all(path); }

// The card files of a folder as io_floor's unpack takes them.
void Pack(const fs::path& cards, const fs::path& pack) {
  std::ofstream out(pack, std::ios::binary);
  for (const fs::directory_entry& entry : fs::directory_iterator(cards)) {
    const std::string bytes = test_support::ReadBytes(entry.path());
    out << entry.path().filename().string() << '\n' << bytes.size() << '\n' << bytes;
  }
}

// The card file that carries the given record number.
fs::path CardOfRecord(const fs::path& cards, std::int64_t number) {
  const std::string line = "X-MAPLECARDS-RECORD:" + std::to_string(number) + "\r\n";
  for (const fs::directory_entry& entry : fs::directory_iterator(cards)) {
    if (test_support::ReadBytes(entry.path()).find(line) != std::string::npos) return entry.path();
  }
  Fail("no card file of record " + std::to_string(number));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) wanted = argv[1];
  const test_support::TestDirectory scratch;
  const fs::path root = scratch.path();
  const std::string tool = MAPLECARDS_FILE;
  const std::string floor = IO_FLOOR;
  const fs::path book = root / "book";
  fs::create_directories(book);
  test_support::WriteBytes((book / "address.dat").string(), test_support::BenchmarkBook());
  const std::string bookSize = Size(book / "address.dat");
  const auto none = [] {};

  // Export: the cards into a file. Floor: address.dat read, as many bytes written.
  for (const std::string format : {"vcard", "csv"}) {
    const fs::path cards = root / ("cards." + format);
    Run({{tool, "export", "--format", format}, book, {}, cards});
    const Process command{{tool, "export", "--format", format}, book, {}, root / "out"};
    const Process io{{floor, "read", "address.dat", "write", "-", Size(cards)}, book, {}, root / "out"};
    Figure("file_export_" + format, kQuickRuns, none, command, io, 1.5,
           "maplecards-file export --format " + format + " > FILE of the 32,767 records (" +
               std::to_string(fs::file_size(cards) / 1000 / 1000) +
               " MB); limit: io_floor reading address.dat and writing as many bytes to FILE");
  }

  // Import: the cards into a new address.dat. Floor: the cards read, as many bytes as the file
  // then holds written to a new file and made durable, as every writer of the file must.
  const fs::path imports = root / "import";
  fs::create_directories(imports);
  for (const std::string format : {"vcard", "csv"}) {
    const fs::path cards = root / ("cards." + format);
    const Process command{{tool, "import", "--format", format}, imports, cards, {}};
    const Process io{{floor, "read", "-", "write", "written.dat", bookSize, "fsync"}, imports, cards, {}};
    const auto setUp = [&] {
      Remove(imports / "address.dat");
      Remove(imports / "written.dat");
      Settle(imports);
    };
    Figure(
        "file_import_" + format, kQuickRuns, setUp, command, io, 5,
        "maplecards-file import --format " + format +
            " < FILE into a new address.dat, FILE the export of the "
            "32,767 records; limit: io_floor reading FILE, writing as many bytes as address.dat then holds "
            "to a "
            "new file and syncing it (the durable write every writer of the file makes)");
  }

  // The first sync into an empty folder. Floor: address.dat read, the same card files created
  // with their bytes, one syncfs.
  if (!std::string_view("file_sync").starts_with(wanted.substr(0, 9))) return 0;
  const fs::path syncs = root / "sync";
  fs::create_directories(syncs);
  fs::copy_file(book / "address.dat", syncs / "address.dat");
  const fs::path cards = syncs / "cards";
  const fs::path floorCards = syncs / "floor-cards";
  const auto empty = [&] {
    Remove(cards);
    Remove(floorCards);
    Remove(syncs / "address.dat.sync");
    fs::create_directories(cards);
    fs::create_directories(floorCards);
    Settle(syncs);
  };
  empty();
  const Process sync{{tool, "sync", "cards"}, syncs, {}, {}};
  Run(sync);
  Pack(cards, root / "cards.pack");
  Figure(
      "file_sync_first", kSyncRuns, empty, sync,
      {{floor, "read", "address.dat", "unpack", (root / "cards.pack").string(), "floor-cards", "syncfs", "."},
       syncs,
       {},
       {}},
      1.5,
      "maplecards-file sync DIR, DIR an empty folder, for the 32,767 records; limit: io_floor reading "
      "address.dat, creating the same card files with their bytes and one syncfs at the end");

  // A sync with nothing to do. Floor: address.dat read, each card file's metadata asked.
  empty();
  Run(sync);
  Figure("file_sync_nothing_to_do", kSyncRuns, none, sync,
         {{floor, "read", "address.dat", "stat-each", "cards"}, syncs, {}, {}}, 2,
         "maplecards-file sync DIR after a sync, nothing changed; limit: io_floor reading address.dat and "
         "asking the metadata of each of the 32,767 card files");

  // A sync after record 1's comment and another record's card file changed. Floor: that of a sync
  // with nothing to do, the changed card read, one card file and the address file written, one
  // syncfs.
  const fs::path changedCard = CardOfRecord(cards, 2);
  const std::string cardSize = Size(changedCard);
  int round = 0;
  const auto changeEachSide = [&] {
    ++round;
    std::string bytes = test_support::ReadBytes((syncs / "address.dat").string());
    records::AddressRecord first =
        records::DecodeRecord(std::string_view(bytes).substr(0, records::kRecordLength));
    first.comment = "CHANGED HERE IN ROUND " + std::to_string(round);
    bytes.replace(0, records::kRecordLength, records::EncodeRecord(first));
    test_support::WriteBytes((syncs / "address.dat").string(), bytes);
    std::string card = test_support::ReadBytes(changedCard.string());
    const std::size_t note = card.find("\r\nNOTE:") + 2;
    card.replace(note, card.find("\r\n", note) - note,
                 "NOTE:Changed there in round " + std::to_string(round));
    test_support::WriteBytes(changedCard.string(), card);
    Remove(floorCards / "changed.vcf");
    Remove(syncs / "written.dat");
    Settle(syncs);
  };
  Figure("file_sync_one_each_side", kSyncRuns, changeEachSide, sync,
         {{floor, "read", "address.dat", "stat-each", "cards", "read", changedCard.string(), "write",
           "floor-cards/changed.vcf", cardSize, "write", "written.dat", bookSize, "syncfs", "."},
          syncs,
          {},
          {}},
         0,
         "maplecards-file sync DIR after record 1 changed in the file and another record's card file in DIR; "
         "limit: io_floor as for nothing to do, then reading the changed card, writing one card file and the "
         "address file's bytes, one syncfs");
  return 0;
}
