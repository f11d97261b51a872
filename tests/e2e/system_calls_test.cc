// The system calls both programs make, seen through strace: nothing asked of the kernel in vain
// for each key, one fstat for each open of the address file, and an export in large writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

// One traced call: "PID name(arguments) = result".
struct Call {
  int pid = 0;
  std::string name;
  std::string arguments;
  std::string result;
};

// The completed calls of a trace written with -f -y, in order (calls split by a signal or by
// another process or thread are left out: the programs here make few calls at once).
std::vector<Call> ReadTrace(const std::string& path) {
  static const std::regex kLine(R"(^(\d+)\s+(\w+)\((.*)\)\s+=\s+(.*)$)");
  std::vector<Call> calls;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, kLine)) calls.push_back({std::stoi(m[1]), m[2], m[3], m[4]});
  }
  return calls;
}

// strace before a program; where the programs are built with LeakSanitizer, it is off, since it
// cannot look at a process that is being traced.
const std::string kStrace = "env ASAN_OPTIONS=detect_leaks=0 strace";

// The calls of the process that executed `program`.
std::vector<Call> CallsOf(const std::vector<Call>& calls, const std::string& program) {
  int pid = 0;
  for (const Call& call : calls) {
    if (call.name == "execve" && call.arguments.find(program) != std::string::npos && call.result == "0") {
      pid = call.pid;
    }
  }
  // The program's own calls, and those of the threads it starts (clone returns a thread's id).
  std::set<int> own = {pid};
  std::vector<Call> ownCalls;
  for (const Call& call : calls) {
    if (!own.contains(call.pid)) continue;
    ownCalls.push_back(call);
    if (call.name.starts_with("clone") && call.arguments.find("CLONE_THREAD") != std::string::npos) {
      own.insert(std::atoi(call.result.c_str()));
    }
  }
  return ownCalls;
}

// What fstat said of the address file, and how often it was opened.
struct FileLooks {
  int opens = 0;
  int fstats = 0;
};

FileLooks AddressFileLooks(const std::vector<Call>& calls) {
  FileLooks looks;
  for (const Call& call : calls) {
    const bool ours = call.arguments.find("address.dat") != std::string::npos;
    if (!ours || call.result.starts_with("-1")) continue;
    if (call.name == "openat") ++looks.opens;
    // fstat shows as newfstatat on the descriptor with an empty path.
    if (call.name == "fstat" ||
        (call.name == "newfstatat" && call.arguments.find(">, \"\"") != std::string::npos)) {
      ++looks.fstats;
    }
  }
  return looks;
}

TEST(SystemCalls, KeysCostNoEmptyReadsAndEachOpenOfTheFileOneFstat) {
  if (!OnPath("strace")) GTEST_SKIP() << "strace is not installed";
  const std::string dir = MakeScratchDir(CurrentTestName());
  WriteFile(dir + "/address.dat", Records(3));
  const std::string trace = dir + "/trace";
  PtySession s(
      WrappedOptions(dir, kStrace + " -f -y -o " + trace + " -e trace=execve,openat,read,fstat,newfstatat"));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  // Keys in the SEARCH box, a search that finds every card and its browse, then quitting.
  s.Send("s");
  ASSERT_TRUE(Shows(s, 8, 23, "Name"));
  for (std::string_view key : {kDown, kDown, kUp}) {
    s.Send(key);
    s.Settle();
  }
  s.Send(kEsc);
  ASSERT_TRUE(AtTop(s));
  ASSERT_TRUE(SearchEveryCard(s));
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 1 of 3"));
  s.Send("x");
  ASSERT_TRUE(Shows(s, 8, 31, " RECORD # 2 of 3"));
  s.Send(kEsc);
  ASSERT_TRUE(AtTop(s));
  QuitAndExpectRestored(s, dir);

  const std::vector<Call> calls = CallsOf(ReadTrace(trace), MAPLECARDS_BINARY);
  ASSERT_FALSE(calls.empty()) << ReadFile(trace);
  int keyReads = 0;
  int emptyReads = 0;
  for (const Call& call : calls) {
    if (call.name != "read") continue;
    // The signal pipe is read only when poll found it readable.
    EXPECT_EQ(call.result.find("EAGAIN"), std::string::npos) << call.arguments;
    if (call.arguments.find("/dev/pts/") == std::string::npos) continue;
    ++(call.result == "0" ? emptyReads : keyReads);
  }
  // Twelve sends of keys, and the type-ahead discarded at each of the four menu turns (the start,
  // after Esc in the box, after the search, after the browse), where a read may find nothing. A
  // read that asked again after every key would make it sixteen.
  EXPECT_GT(keyReads, 4);
  EXPECT_LE(emptyReads, 4);
  const FileLooks looks = AddressFileLooks(calls);
  EXPECT_EQ(looks.opens, 2);  // the scan, and the browse
  EXPECT_EQ(looks.fstats, looks.opens);
}

// The start reads the terminal's description once, and the first screen reaches the terminal in
// one write, the mouse set-up with it (the bar's hot keys are in another colour).
TEST(SystemCalls, TheStartReadsTerminfoOnceAndSendsTheFirstScreenInOneWrite) {
  if (!OnPath("strace")) GTEST_SKIP() << "strace is not installed";
  const std::string dir = MakeScratchDir(CurrentTestName());
  const std::string trace = dir + "/trace";
  PtySession s(WrappedOptions(dir, kStrace + " -f -y -s 4096 -o " + trace + " -e trace=execve,openat,write"));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  QuitAndExpectRestored(s, dir);

  const std::vector<Call> calls = CallsOf(ReadTrace(trace), MAPLECARDS_BINARY);
  ASSERT_FALSE(calls.empty()) << ReadFile(trace);
  int terminfoOpens = 0;
  const Call* firstWrite = nullptr;
  for (const Call& call : calls) {
    if (call.name == "openat" && call.arguments.find("terminfo/") != std::string::npos &&
        !call.result.starts_with("-1")) {
      ++terminfoOpens;
    }
    if (call.name == "write" && call.arguments.find("/dev/pts/") != std::string::npos &&
        firstWrite == nullptr) {
      firstWrite = &call;
    }
  }
  EXPECT_EQ(terminfoOpens, 1);
  ASSERT_NE(firstWrite, nullptr);
  EXPECT_NE(firstWrite->arguments.find("[?1003h"), std::string::npos) << firstWrite->arguments;
  EXPECT_NE(firstWrite->arguments.find("ODEM-SETUP"), std::string::npos) << firstWrite->arguments;
}

TEST(SystemCalls, ExportWritesInLargePiecesAndLooksAtTheFileOnce) {
  if (!OnPath("strace")) GTEST_SKIP() << "strace is not installed";
  const std::string dir = MakeScratchDir(CurrentTestName());
  constexpr int kCards = 5000;
  WriteFile(dir + "/address.dat", Records(kCards));
  const std::string command =
      "cd " + dir + " && " + std::string(kStrace) +
      " -f -y -o trace -e trace=execve,clone,clone3,openat,write,writev,fstat,newfstatat " +
      MAPLECARDS_FILE_BINARY + " export --format vcard > cards.vcf";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string cards = ReadFile(dir + "/cards.vcf");
  ASSERT_NE(cards.find("CARD 5000"), std::string::npos);

  const std::vector<Call> calls = CallsOf(ReadTrace(dir + "/trace"), MAPLECARDS_FILE_BINARY);
  int writes = 0;
  for (const Call& call : calls) {
    if ((call.name == "write" || call.name == "writev") && call.arguments.starts_with("1<")) ++writes;
  }
  // 1 MiB at a time, where 8 KiB took one write each.
  EXPECT_GE(writes, 1);
  EXPECT_LE(writes, static_cast<int>(cards.size() / (1 << 20)) + 1);
  const FileLooks looks = AddressFileLooks(calls);
  EXPECT_EQ(looks.opens, 1);
  EXPECT_EQ(looks.fstats, 1);
}

}  // namespace
}  // namespace e2e
