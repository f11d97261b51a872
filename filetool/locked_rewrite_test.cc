// Tests of the locked rewrite: what the replaced file keeps, the lock while `committed` runs, and
// that a failure or a refusal changes nothing.
#include "filetool/locked_rewrite.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "filetool/diagnostics.h"
#include "filetool/test_support.h"
#include "testing/scratch_files.h"

namespace filetool {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::WriteBytes;

// The cases set up an address file in a scratch directory, rewrite it, mostly through Append, and
// compare its bytes, its status and the directory's names, so a stray copy shows as well as a
// wrong result. What a process cannot take back, such as giving up root or its descriptors, is
// done in a forked child that answers by exit status or through a file. The two cases about owners
// need root and skip themselves without it.
constexpr uid_t kNobody = 65534;

// Uses lstat, so a symlink is reported as itself and not as its target; FollowsASymlinkAndKeepsIt
// depends on that.
struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Appends the text to whatever the file holds.
bool Append(const std::string& path, const std::string& text) {
  // The callback must return the file's whole new content, not just the added part.
  return RewriteLocked(path, [&](std::string_view current) { return std::string(current) + text; });
}

// Runs the body as the user nobody in a forked child; the child's exit status (0 when it went well).
int AsNobody(const std::function<int()>& body) {
  // Failed expectations inside the child would stay in its own memory, so the body has to report
  // through its return value.
  const pid_t child = fork();
  if (child == 0) {
    // Groups go before the user: once the uid is no longer root's, the process may not change
    // them. Setting the real, effective and saved ids together leaves no way back.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0) {
      _exit(100);
    }
    _exit(body());
  }
  return test_support::ExitCodeOf(child);
}

TEST(RewriteLocked, CreatesAMissingFileAndReplacesItWhole) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  // A starting value other than empty tells a callback given no bytes from one that never ran.
  std::string seen = "not called";
  EXPECT_TRUE(RewriteLocked(path, [&](std::string_view current) {
    seen = current;
    return std::string("ONE");
  }));
  EXPECT_EQ(seen, "");
  EXPECT_TRUE(Append(path, "TWO"));
  EXPECT_EQ(ReadBytes(path), "ONETWO");
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat"));
}

TEST(RewriteLocked, ChangesNothingWhenTheChangeGivesNothingOrFails) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "OLD");
  // A rewrite renames a new file into place, so an unchanged inode rules out a replacement with
  // the same bytes.
  const ino_t before = StatusOf(path).st_ino;
  bool committed = false;
  EXPECT_FALSE(RewriteLocked(
      path, [](std::string_view) { return std::nullopt; }, [&] { committed = true; }));
  EXPECT_EQ(testing::ErrorOf([&] {
              RewriteLocked(path,
                            [](std::string_view) -> std::optional<std::string> { throw ToolError("no"); });
            }),
            "no");
  EXPECT_FALSE(committed);
  EXPECT_EQ(ReadBytes(path), "OLD");
  EXPECT_EQ(StatusOf(path).st_ino, before) << "not even replaced by a copy";
  EXPECT_EQ(testing::ErrorOf([&] {
              RewriteExistingLocked(directory.File("missing.dat"), [](std::string_view) { return "X"; });
            }),
            directory.File("missing.dat") + ": No such file or directory");
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat"));
}

TEST(RewriteLocked, RunsCommittedOnTheNewFileStillLocked) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "OLD");
  std::string seen;
  int lockError = 0;
  EXPECT_TRUE(RewriteLocked(
      path, [](std::string_view) { return std::string("NEW"); },
      [&] {
        seen = ReadBytes(path);
        // Whoever opens the file the name gives now waits, as the program's add would.
        const int fd = open(path.c_str(), O_RDONLY);
        // A flock lock belongs to the open file description, so this second open conflicts even
        // within one process. LOCK_NB is essential: the rewrite lets go only after this callback
        // returns, so a blocking call would wait forever.
        lockError = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        close(fd);
      }));
  EXPECT_EQ(seen, "NEW");
  EXPECT_EQ(lockError, EWOULDBLOCK);
}

TEST(RewriteLocked, FollowsASymlinkAndKeepsIt) {
  testing::TestDirectory directory;
  std::filesystem::create_directory(directory.path() / "books");
  const std::string real = directory.File("books/mine.dat");
  WriteBytes(real, "OLD");
  const std::string link = directory.File("address.dat");
  // The relative target counts from the link's own directory, not the working directory, and
  // FileNamedBy has to resolve it the same way.
  ASSERT_EQ(symlink("books/mine.dat", link.c_str()), 0);
  EXPECT_TRUE(Append(link, "+NEW"));
  EXPECT_TRUE(S_ISLNK(StatusOf(link).st_mode));
  EXPECT_EQ(ReadBytes(real), "OLD+NEW");
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat", "books"));
  EXPECT_EQ(FileNamedBy(link), real);
  EXPECT_EQ(FileNamedBy(real), real);
}

TEST(RewriteLocked, SaysOnceThatTheFilesOtherNamesKeepTheOldFile) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "OLD");
  for (const char* other : {"other.dat", "third.dat"}) {
    ASSERT_EQ(link(path.c_str(), directory.File(other).c_str()), 0);
  }
  std::ostringstream err;
  EXPECT_FALSE(RewriteLocked(
      path, [](std::string_view) { return std::nullopt; }, {}, err));
  EXPECT_EQ(err.str(), "") << "a file left as it is keeps its names";
  EXPECT_TRUE(RewriteLocked(
      path, [](std::string_view current) { return std::string(current) + "+NEW"; }, {}, err));
  EXPECT_EQ(err.str(),
            "maplecards-file: \"" + path +
                "\" has 2 other names (hard links), which keep the old file; only this name holds the "
                "change\n");
  EXPECT_EQ(ReadBytes(path), "OLD+NEW");
  EXPECT_EQ(ReadBytes(directory.File("other.dat")), "OLD");
  EXPECT_EQ(ReadBytes(directory.File("third.dat")), "OLD");
}

TEST(RewriteLocked, RemovesTheCopyAKilledRewriteLeftBehind) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "OLD");
  WriteBytes(path + ".new-a1B2c3", "HALF");
  // Shares the .new- prefix but has a different ending, so the cleanup may not go by the prefix
  // alone.
  WriteBytes(path + ".new-keep", "NOT OURS");
  EXPECT_TRUE(Append(path, "+NEW"));
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat", "address.dat.new-keep"));
}

// With descriptors for the file and its copy but none for the directory, the rename that could not
// be made lasting is never made: the caller is told the file is unchanged, and it is.
TEST(RewriteLocked, ADirectoryThatCannotBeOpenedToSyncChangesNothing) {
  testing::TestDirectory directory;
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "OLD");
  const pid_t child = fork();
  if (child == 0) {
    // A lower limit does not close what is already open, so inherited descriptors go first. With a
    // limit of 5 the highest usable number is 4: the locked file and the copy take 3 and 4, and
    // opening the directory fails.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    // 0 to 2, the locked file and its new copy.
    const rlimit limit{5, 5};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(10);
    const std::string error = testing::ErrorOf([&] { Append(path, "+NEW"); });
    _exit(error.find("; it was left as it was") != std::string::npos ? 0 : error == "no error" ? 1 : 2);
  }
  EXPECT_EQ(test_support::ExitCodeOf(child), 0) << "1: rewritten, 2: another error";
  EXPECT_EQ(ReadBytes(path), "OLD");
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("address.dat"));
}

TEST(RewriteLocked, KeepsTheOwnerGroupAndModeOfAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  testing::TestDirectory directory;
  ASSERT_EQ(chmod(directory.path().c_str(), 0755), 0);
  const std::string path = directory.File("address.dat");
  WriteBytes(path, "OLD");
  ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_TRUE(Append(path, "+NEW"));
  const struct stat status = StatusOf(path);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(status.st_gid, kNobody);
  // The mask drops the file type bits: 0100600 becomes 0600.
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  EXPECT_EQ(AsNobody([&] { return ReadBytes(path) == "OLD+NEW" ? 0 : 1; }), 0) << "its owner can read it";
}

TEST(RewriteLocked, AnUnprivilegedUserRewritesOwnFilesAndRefusesToTakeOverOthers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  testing::TestDirectory directory;
  // Renaming a copy into place needs write permission on the directory, not just on the file.
  ASSERT_EQ(chmod(directory.path().c_str(), 0777), 0);
  const std::string own = directory.File("own.dat");
  const std::string shared = directory.File("shared.dat");
  WriteBytes(own, "OWN");
  ASSERT_EQ(chown(own.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(own.c_str(), 0640), 0);
  WriteBytes(shared, "ROOTS");
  // Any user may open and write this file, so the refusal below comes from its ownership and not
  // from a denied open.
  ASSERT_EQ(chmod(shared.c_str(), 0666), 0);

  EXPECT_EQ(AsNobody([&] { return Append(own, "+NEW") ? 0 : 1; }), 0);
  EXPECT_EQ(ReadBytes(own), "OWN+NEW");
  EXPECT_EQ(StatusOf(own).st_uid, kNobody);
  EXPECT_EQ(StatusOf(own).st_mode & 07777, 0640u);

  const std::string refusal = directory.File("refusal");
  // An exit status cannot carry the message, so the child leaves it in a file for the parent.
  EXPECT_EQ(AsNobody([&] {
              WriteBytes(refusal, testing::ErrorOf([&] { Append(shared, "+TAKEN"); }));
              return 0;
            }),
            0);
  EXPECT_EQ(ReadBytes(refusal), shared +
                                    ": it belongs to user 0 and group 0, which this user cannot give its "
                                    "new copy; it was left as it was");
  EXPECT_EQ(ReadBytes(shared), "ROOTS");
  EXPECT_EQ(StatusOf(shared).st_uid, 0u);
  EXPECT_THAT(testing::NamesIn(directory), ElementsAre("own.dat", "refusal", "shared.dat"));
}

}  // namespace
}  // namespace filetool
