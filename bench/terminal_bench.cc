// The terminal figures of MAPLECARDS, each beside its limit: idle CPU, start-up time, bytes sent
// per update and peak memory, measured on the real program on a pseudo-terminal inside libvterm,
// and where Debian's abook is installed, the same figures of abook on the same books.
// Prints one figure a line, tab-separated: name, measured, limit, goal (the most measured / limit
// may be; 0 for none), unit, what it is, and abook's figure or "-".
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/screen_trace.h"
#include "platform/scripted_devices.h"
#include "records/address_file.h"
#include "records/address_record.h"
#include "tests/e2e/e2e_support.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kBlue = 1;
constexpr int kStartRuns = 21;
constexpr int kMemoryRuns = 7;
// What showing a first screen on this xterm takes before its cells: the alternate screen
// (smcup of xterm-256color), mouse reporting on (any motion, SGR reports) and the cursor hidden.
constexpr std::string_view kFirstScreenSetUp = "\x1b[?1049h\x1b[22;0;0t\x1b[?1003h\x1b[?1006h\x1b[?25l";
constexpr int kIdleSeconds = 5;
// Long enough for the rest of an update (and the refusal tones) to arrive.
constexpr auto kQuiet = 300ms;

constexpr const char* kAbook = "/usr/bin/abook";

bool HaveAbook() { return access(kAbook, X_OK) == 0; }

// abook's figure, or none.
using Peer = std::optional<double>;

void Print(std::string_view name, double measured, double limit, double goal, std::string_view unit,
           std::string_view what, Peer abook = std::nullopt) {
  const std::string peer = abook ? std::to_string(*abook) : "-";
  std::printf("%.*s\t%g\t%g\t%g\t%.*s\t%.*s\t%s\n", static_cast<int>(name.size()), name.data(), measured,
              limit, goal, static_cast<int>(unit.size()), unit.data(), static_cast<int>(what.size()),
              what.data(), peer.c_str());
  std::fflush(stdout);
}

[[noreturn]] void Fail(std::string_view what, const e2e::PtySession& session) {
  std::fprintf(stderr, "terminal_bench: %.*s; the screen:\n%s", static_cast<int>(what.size()), what.data(),
               session.Dump().c_str());
  std::exit(1);
}

void Expect(e2e::PtySession& session, const std::function<bool()>& condition, std::string_view what) {
  if (!session.WaitUntil(condition)) Fail(what, session);
}

e2e::SessionOptions Options(const std::string& dir, const std::string& program,
                            std::vector<std::string> args = {}) {
  e2e::SessionOptions options;
  options.argv = {program};
  for (std::string& arg : args) options.argv.push_back(std::move(arg));
  options.workdir = dir;
  options.env = e2e::ProgramEnvironment(dir);
  options.env.push_back("HOME=" + dir);
  return options;
}

// abook on its own address book and an empty configuration in the folder.
e2e::SessionOptions AbookOptions(const std::string& dir) {
  std::ofstream(dir + "/abookrc", std::ios::trunc).flush();
  return Options(dir, kAbook, {"--config", dir + "/abookrc", "--datafile", dir + "/addressbook"});
}

// The same book as address.dat for abook: name, street, city, state, ZIP, telephone, note.
void WriteBooks(const std::string& dir, int records) {
  std::ofstream file(dir + "/address.dat", std::ios::binary | std::ios::trunc);
  std::ofstream abook(dir + "/addressbook", std::ios::trunc);
  abook << "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n";
  records::AddressRecord record;
  record.city = "PLAINVILLE";
  record.relation = records::kFriend;
  for (int n = 1; n <= records; ++n) {
    record.payee = "NAME " + std::to_string(n);
    file << records::EncodeRecord(record);
    abook << "[" << n - 1 << "]\nname=NAME " << n << "\ncity=PLAINVILLE\nnotes=FRIEND\n\n";
  }
}

// A screen that no longer changes, as the test of a start that has ended.
std::string SettledScreen(const e2e::SessionOptions& options) {
  e2e::PtySession session(options);
  session.Settle(kQuiet);
  return session.Dump();
}

// The bar as the first full screen shows it: every title, HELP highlighted.
bool BarShown(const e2e::PtySession& session) {
  return session.Row(5) == e2e::kMenuBar && session.Cell(5, 3).background == kBlue;
}

bool Highlighted(const e2e::PtySession& session, int row, int column, std::string_view text) {
  return session.Row(row, column, static_cast<int>(text.size())) == text &&
         session.Cell(row, column).background == kBlue;
}

// utime + stime of a process, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 1));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// The peak resident set (VmHWM) of a process, in KiB.
long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long IdleTicks(e2e::PtySession& session) {
  session.Settle(kQuiet);
  const long before = CpuTicks(session.pid());
  session.Settle(std::chrono::seconds(kIdleSeconds));
  return CpuTicks(session.pid()) - before;
}

void MeasureIdle(const std::string& dir) {
  e2e::PtySession session(Options(dir, MAPLECARDS_BINARY));
  Expect(
      session, [&] { return BarShown(session); }, "no menu bar");
  Print("idle_menu", static_cast<double>(IdleTicks(session)), 0, 0, "ticks",
        "CPU ticks (utime+stime) in " + std::to_string(kIdleSeconds) + " s waiting at the menu (" +
            std::to_string(sysconf(_SC_CLK_TCK)) + " a second)");
  session.Send("a");
  Expect(
      session, [&] { return Highlighted(session, 7, 12, "Enter New Address"); }, "no ADDRESS box");
  session.Send("e");
  Expect(
      session, [&] { return session.Row(8, 30, 21) == "   ADD NEW ADDRESS   "; }, "no add card");
  Print("idle_editor", static_cast<double>(IdleTicks(session)), 0, 0, "ticks",
        "CPU ticks in " + std::to_string(kIdleSeconds) + " s waiting in the name field of the add card");
}

// Milliseconds from exec to the screen that `ready` recognises.
double StartOnce(const e2e::SessionOptions& options,
                 const std::function<bool(const e2e::PtySession&)>& ready) {
  const Clock::time_point start = Clock::now();
  e2e::PtySession session(options);
  Clock::time_point shown{};
  Expect(
      session,
      [&] {
        if (!ready(session)) return false;
        shown = Clock::now();
        return true;
      },
      "the first screen did not come");
  return std::chrono::duration<double, std::milli>(shown - start).count();
}

double Median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
  return times[times.size() / 2];
}

// A program to start and the test of its first screen.
struct Start {
  e2e::SessionOptions options;
  std::function<bool(const e2e::PtySession&)> ready;
};

// The median start of each, their starts taken in turn, so that a change in the machine's load
// falls on all of them alike.
std::vector<double> MedianStarts(const std::vector<Start>& starts) {
  std::vector<std::vector<double>> times(starts.size());
  for (int run = 0; run < kStartRuns; ++run) {
    for (std::size_t p = 0; p < starts.size(); ++p)
      times[p].push_back(StartOnce(starts[p].options, starts[p].ready));
  }
  std::vector<double> medians;
  for (const std::vector<double>& t : times) medians.push_back(Median(t));
  return medians;
}

// The first full screen's bytes, written again by cat to a pseudo-terminal of the same size.
e2e::SessionOptions ReplayOptions(const std::string& dir) {
  e2e::SessionOptions recording = Options(dir, MAPLECARDS_BINARY);
  recording.recordOutput = true;
  e2e::PtySession session(recording);
  Expect(
      session, [&] { return BarShown(session); }, "no menu bar");
  session.Settle(kQuiet);
  std::ofstream(dir + "/first-screen.bytes", std::ios::binary | std::ios::trunc) << session.RecordedOutput();
  return Options(dir, "/bin/cat", {dir + "/first-screen.bytes"});
}

// abook and the test of its settled screen on the book in the folder, where abook is installed.
std::vector<Start> AbookStart(const std::string& dir) {
  if (!HaveAbook()) return {};
  const std::string screen = SettledScreen(AbookOptions(dir));
  return {{AbookOptions(dir), [screen](const e2e::PtySession& s) { return s.Dump() == screen; }}};
}

// The median starts of the program and of what it is measured beside (cat's replay of its first
// screen, abook), taken in turn; abook's is none where it is not installed.
struct Starts {
  double program = 0;
  double replay = 0;
  Peer abook;
};

Starts MeasureStarts(const std::string& dir, bool withReplay) {
  std::vector<Start> starts = {{Options(dir, MAPLECARDS_BINARY), BarShown}};
  if (withReplay) starts.push_back({ReplayOptions(dir), BarShown});
  const std::vector<Start> abook = AbookStart(dir);
  starts.insert(starts.end(), abook.begin(), abook.end());
  const std::vector<double> medians = MedianStarts(starts);
  Starts result{medians[0], withReplay ? medians[1] : 0, std::nullopt};
  if (!abook.empty()) result.abook = medians.back();
  return result;
}

void MeasureStart(const std::string& dir) {
  WriteBooks(dir, 0);
  const Starts empty = MeasureStarts(dir, true);
  Print("start_to_full_screen", empty.program, empty.replay, 1.2, "ms",
        "exec to the complete bar with an empty book, median of " + std::to_string(kStartRuns) +
            " starts taken in turn with cat's and abook's; limit: cat writing the same bytes to the "
            "same pseudo-terminal; abook: exec to its settled screen",
        empty.abook);

  WriteBooks(dir, records::kMaxRecords);
  const Starts full = MeasureStarts(dir, false);
  Print("start_full_book", full.program, empty.replay, 0, "ms",
        "the same start beside a book of " + std::to_string(records::kMaxRecords) +
            " records (MAPLECARDS opens the file per command, abook reads it all at start); limit, for "
            "scale only: cat's replay of the empty book's screen",
        full.abook);
  WriteBooks(dir, 0);
}

// The bytes that reach the terminal for one key, until its update is complete and quiet.
std::size_t KeyBytes(e2e::PtySession& session, std::string_view key, const std::function<bool()>& done,
                     std::string_view what) {
  session.ResetOutputBytes();
  session.Send(key);
  Expect(session, done, what);
  session.Settle(kQuiet);
  return session.OutputBytes();
}

void MeasureUpdates(const std::string& dir) {
  const std::vector<std::string> keys = {"s", platform::testing::KeyText(platform::testing::Key::kDown),
                                         std::string(e2e::kEsc), "h"};
  const std::vector<std::size_t> floor =
      bench::MinimalBytesPerKey(bench::TraceUpdates(keys, dir), keys.size());

  e2e::PtySession session(Options(dir, MAPLECARDS_BINARY));
  Expect(
      session, [&] { return BarShown(session); }, "no menu bar");
  session.Settle(kQuiet);
  Print("bytes_first_screen", static_cast<double>(session.OutputBytes()),
        static_cast<double>(floor[0] + kFirstScreenSetUp.size()), 1.15, "bytes",
        "the first full screen (banner and bar), set-up sequences included; limit: its cells, the alternate "
        "screen, "
        "mouse reporting on and the cursor hidden");
  const std::size_t open = KeyBytes(
      session, "s", [&] { return Highlighted(session, 8, 23, "Name"); }, "no SEARCH box");
  Print("bytes_open_search", static_cast<double>(open), static_cast<double>(floor[1]), 1.15, "bytes",
        "S opens the SEARCH box; limit: the cells of its zoom steps, box and bar");
  const std::size_t move = KeyBytes(
      session, e2e::kDown, [&] { return Highlighted(session, 9, 23, "Street"); },
      "the highlight did not move");
  Print("bytes_highlight_move", static_cast<double>(move), static_cast<double>(floor[2]), 1.15, "bytes",
        "Down in the SEARCH box (at most 100 bytes); limit: the cells that change (two item rows, their hot "
        "keys)");
  session.Send(e2e::kEsc);
  Expect(
      session, [&] { return session.Row(8, 23, 4) != "Name"; }, "the SEARCH box did not close");
  session.Settle(kQuiet);
  const std::size_t help = KeyBytes(
      session, "h", [&] { return Highlighted(session, 22, 4, "VIEW Users Guide"); }, "no HELP box");
  Print("bytes_open_help", static_cast<double>(help), static_cast<double>(floor[4]), 1.15, "bytes",
        "H opens the HELP box; limit: the cells of its zoom steps, box and bar");
}

// VmHWM once the program shows its first screen and has settled, the median of a few starts:
// how much of the shared libraries a start maps varies with the page cache.
long PeakAtStart(const e2e::SessionOptions& options,
                 const std::function<bool(const e2e::PtySession&)>& ready) {
  std::vector<long> peaks;
  for (int run = 0; run < kMemoryRuns; ++run) {
    e2e::PtySession session(options);
    Expect(
        session, [&] { return ready(session); }, "the first screen did not come");
    session.Settle(kQuiet);
    peaks.push_back(PeakKilobytes(session.pid()));
  }
  std::nth_element(peaks.begin(), peaks.begin() + kMemoryRuns / 2, peaks.end());
  return peaks[kMemoryRuns / 2];
}

Peer AbookPeak(const std::string& dir) {
  if (!HaveAbook()) return std::nullopt;
  const std::string screen = SettledScreen(AbookOptions(dir));
  return static_cast<double>(
      PeakAtStart(AbookOptions(dir), [&](const e2e::PtySession& s) { return s.Dump() == screen; }));
}

void MeasurePeakMemory(const std::string& dir) {
  WriteBooks(dir, 0);
  const long menu = PeakAtStart(Options(dir, MAPLECARDS_BINARY), BarShown);
  // Its limit is abook's: without abook there is no figure to print (the scan's limit still needs it).
  if (const Peer abookEmpty = AbookPeak(dir)) {
    Print("peak_memory_menu", static_cast<double>(menu), *abookEmpty, 0.9, "KiB",
          "VmHWM at the menu with an empty book; limit: abook's VmHWM at its first screen with an empty book",
          abookEmpty);
  }

  WriteBooks(dir, records::kMaxRecords);
  e2e::PtySession session(Options(dir, MAPLECARDS_BINARY));
  Expect(
      session, [&] { return BarShown(session); }, "no menu bar");
  session.Settle(kQuiet);
  session.Send("s");
  Expect(
      session, [&] { return Highlighted(session, 8, 23, "Name"); }, "no SEARCH box");
  session.Send("n");
  Expect(
      session, [&] { return session.Row(10, 3, 5) == "NAME:"; }, "no name caption");
  session.Settle(kQuiet);
  session.Send(" \r");
  Expect(
      session, [&] { return session.Row(8, 31, 9) == " RECORD #"; }, "no browse after the scan");
  Print("peak_memory_scan", static_cast<double>(PeakKilobytes(session.pid())),
        static_cast<double>(menu + 512), 1, "KiB",
        "VmHWM after a Space+Enter name search over " + std::to_string(records::kMaxRecords) +
            " records; limit: VmHWM at the menu with an empty book + 512 KiB; abook: at its first screen "
            "with the same book",
        AbookPeak(dir));
  WriteBooks(dir, 0);
}

}  // namespace

// With arguments, only the groups they name (start, updates, idle, memory), for work on one figure.
int main(int argc, char** argv) {
  // The colours are measured as a colour terminal shows them.
  unsetenv("NO_COLOR");
  const std::vector<std::string_view> groups(argv + 1, argv + argc);
  const auto wanted = [&](std::string_view group) {
    return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
  };
  const std::string dir = e2e::MakeScratchDir("terminal_bench");
  if (wanted("start")) MeasureStart(dir);
  if (wanted("updates")) MeasureUpdates(dir);
  if (wanted("idle")) MeasureIdle(dir);
  if (wanted("memory")) MeasurePeakMemory(dir);
  std::filesystem::remove_all(dir);
  return 0;
}
