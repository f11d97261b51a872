// The real program when address.dat or com.dat cannot be written: the fatal report, every record kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
constexpr const char* kFileSizeLimit = "prlimit --fsize=1024:1024";
// A 64 KiB file system of its own, filled up but for the pages address.dat already has; what the
// program left in address.dat is copied back out when it ends.
constexpr const char* kOnFullDisk = "unshare -m --propagation private sh on_full_disk.sh";
constexpr std::string_view kFullDiskScript =
    "mkdir disk && mount -t tmpfs -o size=64k tmpfs disk || exit 99\n"
    "cp --sparse=always address.dat disk/address.dat && cd disk || exit 99\n"
    "dd if=/dev/zero of=filler bs=4096 2>/dev/null\n"
    "\"$@\"\n"
    "code=$?\n"
    "cp address.dat ../address.dat\n"
    "exit $code\n";

enum class Action { kAdd, kEdit, kSearch, kModemPort1 };

struct FileFault {
  const char* name;
  void (*prepare)(const std::string& dir);
  const char* wrapper;
  Action action;
  int editRecord;
  const char* words;  // what the report says
};

void PrintTo(const FileFault& c, std::ostream* out) { *out << c.name; }

// Three records in a file of root's with the mode, in a folder that nobody owns and may write.
template <mode_t kMode>
void RootsFileInNobodysFolder(const std::string& dir) {
  WriteFile(dir + "/address.dat", Records(3));
  ASSERT_EQ(chmod((dir + "/address.dat").c_str(), kMode), 0);
  ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
}

// A file as the test sees it afterwards: its bytes, or that it is missing or a directory.
std::string Snapshot(const std::string& path) {
  if (fs::is_directory(path)) return "a directory";
  if (!fs::exists(path)) return "missing";
  return "a file of " + ReadFile(path);
}

const FileFault kFileFaults[] = {
    {"ReadOnlyFile", &RootsFileInNobodysFolder<0444>, kAsNobody, Action::kAdd, 0,
     "Permission denied: address.dat in OpenAddressFile"},
    {"FileWithoutPermission", &RootsFileInNobodysFolder<0>, kAsNobody, Action::kSearch, 0,
     "Permission denied: address.dat in OpenAddressFile"},
    {"FileIsADirectory", [](const std::string& dir) { fs::create_directory(dir + "/address.dat"); }, "",
     Action::kAdd, 0, "Is a directory: address.dat in OpenAddressFile"},
    {"CurrentDirectoryNotWritable", [](const std::string& dir) { chmod(dir.c_str(), 0755); }, kAsNobody,
     Action::kSearch, 0, "Permission denied: address.dat in OpenAddressFile"},
    {"ComDatIsADirectory",
     [](const std::string& dir) {
       WriteFile(dir + "/address.dat", Records(2));
       fs::create_directory(dir + "/com.dat");
     },
     "", Action::kModemPort1, 0, "Is a directory: com.dat in SetModemPort"},
    // 5 records end at byte 870: the sixth would cross the limit of 1024 bytes.
    {"FileSizeLimitDuringAdd", [](const std::string& dir) { WriteFile(dir + "/address.dat", Records(5)); },
     kFileSizeLimit, Action::kAdd, 0, "File size limit reached: address.dat: File too large in WriteRecord"},
    // 4 records and part of one end at byte 746: the blanks that make it whole fit under the limit
    // of 1024 bytes, the new record after them does not.
    {"FileSizeLimitAfterAPartialRecord",
     [](const std::string& dir) { WriteFile(dir + "/address.dat", Records(4) + std::string(50, 'P')); },
     kFileSizeLimit, Action::kAdd, 0, "File size limit reached: address.dat: File too large in WriteRecord"},
    // Record 6 (bytes 870 to 1043) lies across the limit: the rewrite gets part of the way.
    {"FileSizeLimitDuringEdit", [](const std::string& dir) { WriteFile(dir + "/address.dat", Records(6)); },
     kFileSizeLimit, Action::kEdit, 6, "File size limit reached: address.dat: File too large in WriteRecord"},
    // 23 records end 94 bytes before a page boundary: the append fills them and then needs a new page.
    {"DiskFullDuringAdd",
     [](const std::string& dir) {
       WriteFile(dir + "/address.dat", Records(23));
       WriteFile(dir + "/on_full_disk.sh", kFullDiskScript);
     },
     kOnFullDisk, Action::kAdd, 0, "Disk full: address.dat: No space left on device in WriteRecord"},
    // Record 30 lies in a hole of a sparse file: its rewrite needs a page the disk does not have.
    {"DiskFullDuringEdit",
     [](const std::string& dir) {
       WriteFile(dir + "/address.dat", Records(1) + std::string(47 * kRecordBytes, '\0'));
       WriteFile(dir + "/on_full_disk.sh", kFullDiskScript);
     },
     kOnFullDisk, Action::kEdit, 30, "Disk full: address.dat: No space left on device in WriteRecord"},
};

class FileFaults : public ::testing::TestWithParam<FileFault> {};

TEST_P(FileFaults, GiveTheFatalReportAndKeepEveryRecord) {
  const FileFault& c = GetParam();
  const std::string wrapper = c.wrapper;
  if ((wrapper == kAsNobody || wrapper == kOnFullDisk) && geteuid() != 0) GTEST_SKIP() << "needs root";
  const std::string dir = MakeScratchDir(std::string("fault_") + c.name);
  if (wrapper == kOnFullDisk &&
      std::system(("unshare -m --propagation private mount -t tmpfs -o size=4k tmpfs " + dir + " 2>/dev/null")
                      .c_str()) != 0) {
    GTEST_SKIP() << "cannot mount a small file system here";
  }
  c.prepare(dir);
  const std::string before = Snapshot(dir + "/address.dat");

  PtySession s(WrappedOptions(dir, wrapper));
  ASSERT_TRUE(Shows(s, 5, 1, kMenuBar));
  switch (c.action) {
    case Action::kAdd:
      ASSERT_TRUE(OpenAddCard(s));
      ASSERT_TRUE(TypeCard(s, "new card"));
      s.Send("y");
      break;
    case Action::kEdit:
      ASSERT_TRUE(OpenEditCard(s, c.editRecord));
      s.Send(std::string(9, '\r'));
      ASSERT_TRUE(Shows(s, 22, 35, "F or B?"));
      s.Send("b");
      ASSERT_TRUE(Shows(s, 22, 35, "OK? Y/N"));
      s.Send("y");
      break;
    case Action::kSearch:
      ASSERT_TRUE(SearchEveryCard(s));
      break;
    case Action::kModemPort1:
      s.Send("m");
      ASSERT_TRUE(Shows(s, 7, 42, "PORT NUMBER?"));
      s.Send("1");
      break;
  }
  ExpectFatalReport(s, dir, c.words);
  EXPECT_EQ(Snapshot(dir + "/address.dat"), before);
}

INSTANTIATE_TEST_SUITE_P(EveryWayAFileFails, FileFaults, ::testing::ValuesIn(kFileFaults),
                         [](const ::testing::TestParamInfo<FileFault>& param) { return param.param.name; });

}  // namespace
}  // namespace e2e
