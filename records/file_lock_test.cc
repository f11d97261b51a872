// Tests of the lock protocol's failures: each is of the kind its callers word, with the file and why.
#include "records/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "testing/scratch_files.h"

namespace records {
namespace {

TEST(OpenLocked, SaysOfEachFailureItsKindTheFileAndWhy) {
  test_support::TestDirectory dir;
  std::filesystem::create_directory(dir.File("folder"));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  using Kind = ProtocolError::Kind;
  const struct {
    const char* name;
    int flags;
    Kind kind;
    int error;
    const char* why;
  } kCases[] = {
      {"missing", O_RDWR, Kind::kSystem, ENOENT, "No such file or directory"},
      {"folder", O_RDWR, Kind::kSystem, EISDIR, "Is a directory"},
      {"folder", O_RDONLY, Kind::kNotRegularFile, 0, "not a regular file"},
      {"fifo", O_RDONLY | O_NONBLOCK, Kind::kNotRegularFile, 0, "not a regular file"},
  };
  for (const auto& c : kCases) {
    const std::string path = dir.File(c.name);
    SCOPED_TRACE(path);
    try {
      OpenLocked(path, c.flags, LockKind::kExclusive, 1);
      ADD_FAILURE() << "opened";
    } catch (const ProtocolError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.path(), path);
      EXPECT_EQ(error.error(), c.error);
      EXPECT_EQ(std::string(error.what()), path + ": " + c.why);
    }
  }
}

}  // namespace
}  // namespace records
