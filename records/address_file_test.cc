// Tests of address.dat on real files: counting, reading, appending, rewriting and every failure.
#include "records/address_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/fatal_error.h"
#include "testing/scratch_files.h"

namespace records {
namespace {

using test_support::ExitCodeOf;
using test_support::FatalErrorInChild;
using test_support::HeldLock;
using test_support::ReadBytes;
using test_support::TestDirectory;
using test_support::WriteBytes;

// The tests write the length out themselves, so the sizes they expect do not move along with
// kRecordLength if the record layout changes.
constexpr std::int64_t kLength = 174;

// Bytes of every value, so nothing passes by being blank.
std::string Filler(std::size_t size, int seed) {
  std::string bytes(size, ' ');
  // 7 and 256 share no factor, so a value comes back only after 256 bytes, and neighbouring
  // records differ: with seed 3 record 1 starts 3, 10, 17 and record 2 starts at 197 (174 * 7 + 3,
  // modulo 256). Bytes shifted by a whole record are therefore noticed.
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 256);
  return bytes;
}

// The fields not set here keep their defaults, so two records made from the same name encode to
// the same bytes. The tests rely on that when they compare whole file images.
AddressRecord NamedRecord(const std::string& name) {
  AddressRecord record;
  record.payee = name;
  record.relation = kFriend;
  record.date = "03-03-1995";
  return record;
}

// Each test gets its own fixture, and so its own directory and a closed RecordState. The tests
// drive the functions through `state` and then judge the file by its raw bytes, read separately
// through the path.
class AddressFileTest : public ::testing::Test {
 protected:
  // The default path is relative to the current directory; this must be set before the first open,
  // or the test would work on a file there.
  AddressFileTest() { state.path = dir.File("address.dat"); }

  void Append(const AddressRecord& record) {
    // The record number must be taken after this open: it sets recordCount under the lock, and the
    // lock stays held until the close, so no other append can make the number stale. A file of 348
    // bytes gives recordCount 2, and record 3 goes to offset 348.
    OpenAddressFile(state, Access::kAppend);
    state.currentRecord = record;
    WriteRecord(state, state.recordCount + 1);
    CloseAddressFile(state);
  }

  // ftruncate lengthens the file with zero bytes without writing them, so a file of 32767 records
  // (5,701,458 bytes) costs next to nothing. A failed ASSERT here leaves this helper, not the test
  // that called it.
  void MakeSparseFile(std::int64_t length) {
    const int fd = open(state.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
    close(fd);
  }

  std::int64_t FileSize() { return static_cast<std::int64_t>(std::filesystem::file_size(state.path)); }

  // Declared before `state`, so it is destroyed after it: the data file is closed before its
  // directory object goes.
  TestDirectory dir;
  RecordState state;
};

TEST_F(AddressFileTest, OpeningCreatesAnEmptyFileInEveryAccess) {
  for (Access access : {Access::kRead, Access::kReadWrite, Access::kAppend}) {
    std::filesystem::remove(state.path);
    // A stale count, which shows that the open sets recordCount even for an empty file.
    state.recordCount = 99;
    OpenAddressFile(state, access);
    EXPECT_TRUE(state.file.IsOpen());
    EXPECT_EQ(state.recordCount, 0);
    CloseAddressFile(state);
    EXPECT_FALSE(state.file.IsOpen());
    ASSERT_TRUE(std::filesystem::exists(state.path));
    EXPECT_EQ(FileSize(), 0);
  }
  CloseAddressFile(state);  // closing a closed file does nothing
}

TEST_F(AddressFileTest, AppendsAtTheEndAndRewritesOnlyTheRecordInPlace) {
  for (const char* name : {"ONE", "TWO", "THREE"}) Append(NamedRecord(name));
  ASSERT_EQ(FileSize(), 3 * kLength);
  const std::string before = ReadBytes(state.path);

  OpenAddressFile(state);
  EXPECT_EQ(state.recordCount, 3);
  // The edit remembers the bytes of record 3, but record 2 is the one rewritten. Without
  // remembered bytes for that number, the rewrite asks only that the file still reach into the
  // record: 522 bytes against the 175 needed.
  ReadRecord(state, 3);
  EXPECT_EQ(state.currentRecord, NamedRecord("THREE"));
  state.currentRecord = NamedRecord("CHANGED");
  WriteRecord(state, 2);
  CloseAddressFile(state);

  const std::string after = ReadBytes(state.path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(0, 174), before.substr(0, 174));
  EXPECT_EQ(after.substr(174, 174), EncodeRecord(NamedRecord("CHANGED")));
  EXPECT_EQ(after.substr(348), before.substr(348));
}

TEST_F(AddressFileTest, EachAccessWritesOnlyWhatItMay) {
  Append(NamedRecord("ONE"));
  state.currentRecord = NamedRecord("TWO");
  OpenAddressFile(state, Access::kRead);
  EXPECT_THROW(WriteRecord(state, 1), platform::FatalError);
  // No close is needed in between, because OpenAddressFile closes what is open before it opens
  // again.
  OpenAddressFile(state, Access::kReadWrite);
  EXPECT_THROW(WriteRecord(state, 2), platform::FatalError);  // an append needs the lock
  // This number and the append above are refused before the lock is taken or a byte is written,
  // which is why the file can be compared with its first content at the end.
  EXPECT_THROW(WriteRecord(state, 0), platform::FatalError);
  CloseAddressFile(state);
  EXPECT_THROW(WriteRecord(state, 1), platform::FatalError);
  EXPECT_THROW(ReadRecord(state, 1), platform::FatalError);
  EXPECT_EQ(ReadBytes(state.path), EncodeRecord(NamedRecord("ONE")));
}

TEST_F(AddressFileTest, APartialRecordReadsAsItsBytesPaddedWithBlanks) {
  const std::string bytes = Filler(174 + 100, 3);
  WriteBytes(state.path, bytes);
  OpenAddressFile(state, Access::kRead);
  // The 100 bytes after the first whole record count as a record here, while leftovers of 10 and
  // 50 bytes do not count for reading in the test of the full file.
  ASSERT_EQ(state.recordCount, 2);
  ReadRecord(state, 2);
  EXPECT_EQ(EncodeRecord(state.currentRecord), bytes.substr(174) + std::string(74, ' '));
}

TEST_F(AddressFileTest, AnAppendAfterAPartialRecordKeepsEveryByteOfIt) {
  // The leftovers lie on both sides of half a record (87 bytes) and near both ends, since an
  // append must treat a part of any length alike. For {2, 86} the file has 434 bytes: the new
  // record is number 4 at offset 522, so 88 blanks go in first and the file ends at 696.
  const struct {
    std::int64_t whole;
    std::int64_t rest;
  } kCases[] = {{0, 10}, {2, 86}, {2, 87}, {1, 87}, {1, 88}, {3, 173}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.whole) + " whole records and " + std::to_string(c.rest) + " bytes");
    const std::string old =
        Filler(static_cast<std::size_t>(c.whole * kLength + c.rest), static_cast<int>(c.rest));
    WriteBytes(state.path, old);
    OpenAddressFile(state, Access::kAppend);
    // An append counts even 10 leftover bytes as a record; otherwise the new record would be
    // written over them.
    EXPECT_EQ(state.recordCount, c.whole + 1);
    state.currentRecord = NamedRecord("NEW");
    WriteRecord(state, state.recordCount + 1);
    CloseAddressFile(state);
    const std::string expected =
        old + std::string(static_cast<std::size_t>(kLength - c.rest), ' ') + EncodeRecord(NamedRecord("NEW"));
    EXPECT_EQ(ReadBytes(state.path), expected);
    OpenAddressFile(state, Access::kRead);
    // The padding has made the partial record whole, so a plain reading count now agrees with the
    // append's count plus one.
    EXPECT_EQ(state.recordCount, c.whole + 2);
    CloseAddressFile(state);
  }
}

TEST_F(AddressFileTest, ADirectoryNamedAddressDatIsFatal) {
  std::filesystem::create_directory(state.path);
  for (Access access : {Access::kRead, Access::kReadWrite, Access::kAppend}) {
    try {
      OpenAddressFile(state, access);
      ADD_FAILURE() << "opened a directory";
    } catch (const platform::FatalError& error) {
      EXPECT_EQ(error.where(), "OpenAddressFile");
      // This is the message of the failed open itself; the later check of the file kind would say
      // "Not a regular file".
      EXPECT_EQ(std::string(error.what()), "Is a directory: " + state.path);
    }
    // The open works on a local AddressFile and moves it into the state as its last step, so a
    // throw leaves the state closed.
    EXPECT_FALSE(state.file.IsOpen());
  }
}

TEST_F(AddressFileTest, AReadOnlyFileIsFatalForWritingAndUnchanged) {
  Append(NamedRecord("ONE"));
  const std::string before = ReadBytes(state.path);
  ASSERT_EQ(chmod(state.path.c_str(), 0444), 0);
  // The child below may run as another user, who needs search permission on the directory to reach
  // the file at all.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  for (Access access : {Access::kReadWrite, Access::kAppend}) {
    // The change of user cannot be undone, so it happens in a child. The group goes first, because
    // a process that has given up root may no longer change it.
    const std::string error = FatalErrorInChild([&] {
      // Root may write any file, so the child gives up root first.
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) throw std::runtime_error("setuid");
      OpenAddressFile(state, access);
      state.currentRecord = NamedRecord("TWO");
      WriteRecord(state, 1);
    });
    // Both accesses open for reading and writing, so the refusal comes from the open and
    // WriteRecord is never reached.
    EXPECT_EQ(error, "OpenAddressFile: Permission denied: " + state.path);
  }
  EXPECT_EQ(FatalErrorInChild([&] {
              if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                throw std::runtime_error("setuid");
              // Opening with O_CREAT needs no write permission when the file already exists, so
              // reading still works.
              OpenAddressFile(state, Access::kRead);
              ReadRecord(state, 1);
            }),
            "");
  EXPECT_EQ(ReadBytes(state.path), before);
}

// A file-size limit makes writes fail as a full disk does, with nothing or only part written.
TEST_F(AddressFileTest, AFailedWriteIsFatalAndLeavesTheFileAsItWas) {
  // The limit is a file size counted from the start of the file. In "append after a partial
  // record" the file has 224 bytes and the limit is 448: all 124 blanks and 100 bytes of the
  // record fit, and the cut must go back to 224, not to 348. In "rewriting a partial record" bytes
  // 174 to 293 are overwritten before the failure, so the old 100 bytes must be put back and the
  // file cut to 274.
  const struct {
    const char* what;
    std::string old;
    std::int32_t record;
    std::int64_t limit;
    const char* where;
  } kCases[] = {
      {"append, nothing fits", Filler(2 * 174, 1), 3, 2 * 174, "WriteRecord"},
      {"append, part fits", Filler(2 * 174, 2), 3, 2 * 174 + 100, "WriteRecord"},
      {"padding a partial record", Filler(174 + 50, 3), 3, 174 + 60, "WriteRecord"},
      {"append after a partial record", Filler(174 + 50, 5), 3, 2 * 174 + 100, "WriteRecord"},
      {"rewriting a partial record", Filler(174 + 100, 4), 2, 174 + 120, "WriteRecord"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    WriteBytes(state.path, c.old);
    const std::string error = FatalErrorInChild([&] {
      // By default this signal ends the process; ignored, it lets the write fail with EFBIG, which
      // WriteRecord can then handle.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(c.limit), static_cast<rlim_t>(c.limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit");
      // Record 2 is the rewrite case. It is saved without a ReadRecord first, which is enough
      // while the file is not replaced.
      OpenAddressFile(state, c.record == 2 ? Access::kReadWrite : Access::kAppend);
      state.currentRecord = NamedRecord("NEW");
      WriteRecord(state, c.record);
    });
    EXPECT_EQ(error, std::string(c.where) + ": File size limit reached: " + state.path + ": File too large");
    EXPECT_EQ(ReadBytes(state.path), c.old);
  }
}

TEST_F(AddressFileTest, MoreRecordsThanTheCountHoldsIsFatalAndWritesNothing) {
  // The 88 leftover bytes count as a record, which makes 32768, one more than kMaxRecords. The
  // append is refused too, since that check comes before its count is capped.
  MakeSparseFile(174 * 32767 + 88);
  for (Access access : {Access::kRead, Access::kReadWrite, Access::kAppend}) {
    try {
      OpenAddressFile(state, access);
      ADD_FAILURE() << "opened a file of 32768 records";
    } catch (const platform::FatalError& error) {
      EXPECT_EQ(error.where(), "OpenAddressFile");
      EXPECT_NE(std::string(error.what()).find("more than 32767 records"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(state.file.IsOpen());
  }
  EXPECT_EQ(FileSize(), 174 * 32767 + 88);
}

// The append's count reaches 32767 in three ways: exactly; with 50 leftover bytes, which make
// 32768 and are capped; and with 32766 whole records plus 10 leftover bytes.
TEST_F(AddressFileTest, AFileOfTheMostRecordsOpensFullForAnAppend) {
  const struct {
    std::int64_t length;
    std::int32_t readCount;
  } kCases[] = {{174 * 32767, 32767}, {174 * 32767 + 50, 32767}, {174 * 32766 + 10, 32766}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    MakeSparseFile(c.length);
    OpenAddressFile(state, Access::kRead);
    EXPECT_EQ(state.recordCount, c.readCount);
    OpenAddressFile(state, Access::kAppend);
    EXPECT_EQ(state.recordCount, kMaxRecords);
    // The number is recordCount + 1 on a file opened for adding, so the kMaxRecords limit alone
    // stops this write.
    EXPECT_THROW(WriteRecord(state, kMaxRecords + 1), platform::FatalError);
    CloseAddressFile(state);
    EXPECT_EQ(FileSize(), c.length);
  }
}

// Two instances adding at the same moment both keep every record they added.
TEST_F(AddressFileTest, TwoProcessesAppendingLoseNothing) {
  constexpr int kEach = 150;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    if (children[child] == 0) {
      // The read below ends only when no process holds the write end any more, so each child must
      // close its own copy.
      close(gate[1]);
      char go;
      // Nothing is ever written to the pipe: the read returns 0 at the end of the stream, and only
      // a negative result is an error.
      if (read(gate[0], &go, 1) < 0) _exit(3);
      try {
        for (int i = 0; i < kEach; ++i)
          Append(NamedRecord("CHILD " + std::to_string(child) + " #" + std::to_string(i)));
      } catch (...) {
        _exit(4);
      }
      // _exit skips the destructors and the test runner's own ending, which belong to the parent.
      _exit(0);
    }
  }
  close(gate[0]);
  close(gate[1]);  // both children start at once
  for (pid_t pid : children) EXPECT_EQ(ExitCodeOf(pid), 0);

  const std::string bytes = ReadBytes(state.path);
  ASSERT_EQ(bytes.size(), 2u * kEach * 174);
  std::map<std::string, int> seen;
  for (std::size_t at = 0; at < bytes.size(); at += 174)
    ++seen[DecodeRecord(bytes.substr(at, 174)).payee.str()];
  // The size alone would not show a record written twice in place of another; 300 different names
  // do.
  EXPECT_EQ(seen.size(), 2u * kEach);
}

// A compacted copy put in place under the same name (as the companion file tool does).
void ReplaceFile(const std::string& path, const std::string& bytes) {
  // The rename gives the name to a new inode in one step, while descriptors already open stay on
  // the old one. That difference is what the writer looks for once it has the lock.
  WriteBytes(path + ".new", bytes);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
}

TEST_F(AddressFileTest, AnAddWaitingForTheLockAppendsToTheFileThatReplacedTheOldOne) {
  Append(NamedRecord("OLD"));
  const int holder = open(state.path.c_str(), O_RDWR);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(holder);  // the lock stays with the parent's descriptor
    close(ready[0]);
    close(ready[1]);  // tells the parent the add is about to wait for the lock
    try {
      Append(NamedRecord("ADDED"));
    } catch (...) {
      _exit(4);
    }
    _exit(0);
  }
  close(ready[1]);
  char none;
  ASSERT_EQ(read(ready[0], &none, 1), 0);
  close(ready[0]);
  usleep(100 * 1000);  // lets the add reach its wait; the outcome does not depend on it
  // The replacement comes before the lock is released. The other way round, the add could finish
  // in the old file and vanish with it. Here the child gets the lock on the old file, finds that
  // the path names another, and opens again.
  ReplaceFile(state.path, EncodeRecord(NamedRecord("COMPACTED")));
  close(holder);
  ASSERT_EQ(ExitCodeOf(child), 0);
  const std::string bytes = ReadBytes(state.path);
  ASSERT_EQ(bytes.size(), 2u * 174);
  EXPECT_EQ(DecodeRecord(bytes.substr(0, 174)).payee.str().substr(0, 9), "COMPACTED");
  EXPECT_EQ(DecodeRecord(bytes.substr(174, 174)).payee.str().substr(0, 5), "ADDED");
}

// What another program did to the file between the edit's read of record 2 and its save.
struct ChangeDuringEdit {
  const char* what;
  std::string (*after)(const std::string& before);  // the file's bytes afterwards
  bool replaced;        // put in place as a new file under the same name, else changed in place
  const char* refusal;  // what the refusal says; none: the card is saved
};

std::string Named(std::initializer_list<const char*> names) {
  std::string bytes;
  for (const char* name : names) bytes += EncodeRecord(NamedRecord(name));
  return bytes;
}

const ChangeDuringEdit kChangesDuringEdit[] = {
    {"cut short of the record", [](const std::string&) { return Named({"ONE"}); }, false,
     "record 2 cut off by another program"},
    {"cut inside the record", [](const std::string& b) { return b.substr(0, 174 + 100); }, false,
     "record 2 cut off by another program"},
    {"the card saved by another program",
     [](const std::string&) {
       return Named({"ONE", "TWO!", "THREE"});
     },
     false, "record 2 changed by another program"},
    {"cut after the record", [](const std::string& b) { return b.substr(0, 2 * 174); }, false, nullptr},
    {"another card appended", [](const std::string& b) { return b + Named({"FOUR"}); }, false, nullptr},
    {"another card saved",
     [](const std::string&) {
       return Named({"ONE!", "TWO", "THREE!"});
     },
     false, nullptr},
    {"replaced by a copy with a card appended", [](const std::string& b) { return b + Named({"FOUR"}); },
     true, nullptr},
    {"replaced by a copy with the card moved",
     [](const std::string&) {
       return Named({"ZERO", "ONE", "TWO"});
     },
     true, "replaced, record 2 moved or changed"},
    {"replaced by a copy with the card changed",
     [](const std::string&) {
       return Named({"ONE", "SOMEONE ELSE", "THREE"});
     },
     true, "replaced, record 2 moved or changed"},
    {"replaced by a copy without the card", [](const std::string&) { return Named({"ONE"}); }, true,
     "replaced, record 2 moved or changed"},
};

TEST_F(AddressFileTest, ARewriteGoesOnlyWhereTheEditedCardStillIs) {
  for (const ChangeDuringEdit& c : kChangesDuringEdit) {
    SCOPED_TRACE(c.what);
    const std::string before = Named({"ONE", "TWO", "THREE"});
    WriteBytes(state.path, before);
    OpenAddressFile(state, Access::kReadWrite);
    ReadRecord(state, 2);
    const std::string after = c.after(before);
    if (c.replaced) {
      ReplaceFile(state.path, after);
    } else {
      ASSERT_EQ(truncate(state.path.c_str(), 0), 0);
      const int fd = open(state.path.c_str(), O_WRONLY);
      ASSERT_EQ(write(fd, after.data(), after.size()), static_cast<ssize_t>(after.size()));
      close(fd);
    }
    state.currentRecord.city = "CHANGED";
    std::string expected = after;
    try {
      WriteRecord(state, 2);
      EXPECT_EQ(c.refusal, nullptr) << "the card was written over what is there now";
      expected.replace(174, 174, EncodeRecord(state.currentRecord));
    } catch (const platform::FatalError& error) {
      ASSERT_NE(c.refusal, nullptr) << error.what();
      EXPECT_EQ(error.where(), "WriteRecord");
      EXPECT_EQ(std::string(error.what()),
                "Not saved: " + state.path + (c.replaced ? " " : ": ") + c.refusal);
    }
    CloseAddressFile(state);
    EXPECT_EQ(ReadBytes(state.path), expected) << "the other program's bytes are kept";
  }
}

// A partial last record that another program's add made whole with blanks is still the record read.
TEST_F(AddressFileTest, ARewriteOfAPartialRecordGoesOnAfterAnAddMadeItWhole) {
  const std::string before = Named({"ONE"}) + Named({"TWO"}).substr(0, 100);
  WriteBytes(state.path, before);
  OpenAddressFile(state, Access::kReadWrite);
  ReadRecord(state, 2);
  RecordState adder;
  adder.path = state.path;
  OpenAddressFile(adder, Access::kAppend);
  adder.currentRecord = NamedRecord("ADDED");
  WriteRecord(adder, adder.recordCount + 1);
  CloseAddressFile(adder);
  state.currentRecord.city = "CHANGED";
  WriteRecord(state, 2);
  CloseAddressFile(state);
  EXPECT_EQ(ReadBytes(state.path), Named({"ONE"}) + EncodeRecord(state.currentRecord) + Named({"ADDED"}));
}

TEST_F(AddressFileTest, AWriterHandsTheTimeToItsWaitWhileAnotherProgramHoldsTheLock) {
  for (Access access : {Access::kAppend, Access::kReadWrite}) {
    SCOPED_TRACE(access == Access::kAppend ? "add" : "edit");
    WriteBytes(state.path, Named({"ONE"}));
    HeldLock other(state.path);
    int waits = 0;
    const LockWait wait = [&] {
      // Each failed try for the lock calls the wait once, so a release in the third call makes the
      // fourth try succeed and the count stays at 3.
      if (++waits == 3) other.Release();
    };
    state.currentRecord = NamedRecord("SAVED");
    if (access == Access::kAppend) {
      OpenAddressFile(state, access, wait);
      WriteRecord(state, 2);
    } else {
      // This open takes no lock and succeeds while the other holder has it. An edit locks only in
      // WriteRecord, so the wait is passed there; an add locks in its open.
      OpenAddressFile(state, access);
      ReadRecord(state, 1);
      // Set again because ReadRecord has just overwritten currentRecord.
      state.currentRecord = NamedRecord("SAVED");
      WriteRecord(state, 1, wait);
    }
    CloseAddressFile(state);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(ReadBytes(state.path), access == Access::kAppend ? Named({"ONE", "SAVED"}) : Named({"SAVED"}));
  }
}

// Another writer that puts a new copy in place each time this one waits, many times over: the
// card goes into the file the name holds at last, or nowhere, never into a copy already replaced.
TEST_F(AddressFileTest, AWriterNeverSavesIntoACopyReplacedWhileItWaited) {
  for (Access access : {Access::kAppend, Access::kReadWrite}) {
    for (const int replacements : {3, 12}) {
      SCOPED_TRACE(std::string(access == Access::kAppend ? "add, " : "edit, ") +
                   std::to_string(replacements) + " replacements");
      const std::string before = Named({"ONE", "TWO"});
      WriteBytes(state.path, before);
      OpenAddressFile(state, Access::kReadWrite);
      ReadRecord(state, 2);
      auto other = std::make_unique<HeldLock>(state.path);
      int done = 0;
      const LockWait wait = [&] {
        if (done++ == replacements) {
          other->Release();
          return;
        }
        ReplaceFile(state.path, before);
        auto next = std::make_unique<HeldLock>(state.path);  // the new copy, locked as the tool does
        other = std::move(next);
      };
      state.currentRecord = NamedRecord("SAVED");
      std::string expected = before;
      bool saved = true;
      try {
        if (access == Access::kAppend) {
          OpenAddressFile(state, access, wait);
          WriteRecord(state, 3);
          expected += EncodeRecord(state.currentRecord);
        } else {
          WriteRecord(state, 2, wait);
          expected.replace(174, 174, EncodeRecord(state.currentRecord));
        }
      } catch (const platform::FatalError& error) {
        saved = false;
        EXPECT_EQ(std::string(error.what()),
                  "Not saved: " + state.path + " kept being replaced by another program");
      }
      CloseAddressFile(state);
      other.reset();
      EXPECT_TRUE(saved || replacements > 3) << "a few replacements are waited out";
      EXPECT_EQ(ReadBytes(state.path), saved ? expected : before);
    }
  }
}

}  // namespace
}  // namespace records
