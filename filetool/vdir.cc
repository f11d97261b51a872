// A vdir as vdirsyncer and khard keep it: a folder of .vcf files holding one vCard each.
#include "filetool/vdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <random>

#include "filetool/card_merge.h"
#include "filetool/diagnostics.h"
#include "filetool/locked_file.h"
#include "filetool/plain_text.h"
#include "filetool/sync_state.h"
#include "filetool/test_hook.h"

namespace filetool {
namespace {

// Reads a folder of cards into memory and later puts changed cards back, with the two steps tied
// by a hash of each file's bytes. Scan opens the files relative to the descriptor from the
// constructor and records a hash per card. The caller hands that hash back to Commit, which
// recomputes it through HashOf just before a rename or removal and stops on a difference. New
// bytes wait under marked temporary names, so leftovers from an interrupted Commit are recognised
// and deleted by the next Scan.
constexpr std::string_view kOwnTemporaryMark = ".maplecards-";
constexpr std::string_view kTemporaryExtension = ".tmp";

bool IsMetadataName(std::string_view name) {
  return name == "color" || name == "displayname" || name == "description" || name == "order";
}

// "NAME.maplecards-XXXXXX.tmp": a temporary name readers of the vdir pass over.
std::string TemporaryName(const std::string& fileName) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = fileName + std::string(kOwnTemporaryMark);
  // The array's size counts the closing NUL, so the minus 1 leaves 36 letters and digits to pick
  // from. "a.vcf" becomes "a.vcf.maplecards-", eight picks and ".tmp".
  for (int i = 0; i < 8; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return name.append(kTemporaryExtension);
}

}  // namespace

bool IsCardFileName(std::string_view name) {
  return name.size() > 4 && name.size() <= NAME_MAX && EqualsNoCase(name.substr(name.size() - 4), ".vcf") &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Vdir::Vdir(std::string path) : path_(std::move(path)) {
  // An existing path is accepted whatever it is; O_DIRECTORY below then refuses one that is not a
  // folder.
  if (mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) throw ToolError(SystemErrorText(path_, errno));
  fd_ = platform::UniqueFd(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.valid()) throw ToolError(SystemErrorText(path_, errno));
}

std::string Vdir::Named(const std::string& fileName) const { return QuoteName(path_ + "/" + fileName); }

VdirScan Vdir::Scan() const {
  VdirScan scan;
  const int listed = dup(fd_.get());
  DIR* listing = listed < 0 ? nullptr : fdopendir(listed);
  if (listing == nullptr) {
    if (listed >= 0) close(listed);
    throw ToolError(SystemErrorText(path_, errno));
  }
  rewinddir(listing);
  // A set: the names come out sorted.
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") scan.names.insert(name);
  }
  closedir(listing);

  std::map<std::string, std::vector<std::size_t>> filesOfUid;
  for (const std::string& name : scan.names) {
    const auto problem = [&](std::string_view what) {
      scan.problems.push_back(Named(name) + ": " + std::string(what));
    };
    if (name.ends_with(kTemporaryExtension)) {
      if (name.find(kOwnTemporaryMark) != std::string::npos) unlinkat(fd_.get(), name.c_str(), 0);
      continue;
    }
    if (IsMetadataName(name)) continue;
    const bool isCardName = IsCardFileName(name);
    struct stat status {};
    if (fstatat(fd_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
    if (!isCardName) {
      if (!name.starts_with('.')) scan.notes.push_back(Named(name) + ": not a .vcf file; it was not read");
      continue;
    }
    const auto unreadable = [&](std::string_view what) {
      problem(what);
      scan.unreadableNames.insert(name);
    };
    if (S_ISLNK(status.st_mode)) {
      unreadable("a symbolic link; it was not followed");
      continue;
    }
    if (!S_ISREG(status.st_mode)) {
      unreadable("not a regular file; it was not read");
      continue;
    }
    if (status.st_size > kMaxCardFileBytes) {
      unreadable("larger than " + std::to_string(kMaxCardFileBytes / (1024 * 1024)) +
                 " MiB, more than a card; it was not read");
      continue;
    }
    const platform::UniqueFd file(
        openat(fd_.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    VdirCard card{name, {}, {}, 0, VcardVersion::k4};
    if (!file.valid()) {
      unreadable(platform::ErrnoText(errno));
      continue;
    }
    // One byte more than it had tells a file that grew meanwhile.
    if (const int error =
            platform::ReadAllAt(file.get(), 0, static_cast<std::size_t>(status.st_size) + 1, card.bytes);
        error != 0) {
      unreadable(platform::ErrnoText(error));
      continue;
    }
    if (static_cast<std::int64_t>(card.bytes.size()) > status.st_size) {
      unreadable("changed while it was read; the next sync reads it again");
      continue;
    }
    try {
      const CardText text = SplitCard(card.bytes);
      card.uid = text.uid;
      card.version = text.version;
    } catch (const ToolError& error) {
      unreadable(error.what());
      continue;
    }
    if (card.uid.empty()) {
      unreadable("the card has no UID; it was not read");
      continue;
    }
    card.hash = CardHash(card.bytes);
    filesOfUid[card.uid].push_back(scan.cards.size());
    scan.cards.push_back(std::move(card));
  }

  // A UID in two files: which is the card is not known, so neither is taken.
  std::vector<VdirCard> unique;
  for (auto& [uid, files] : filesOfUid) {
    if (files.size() == 1) {
      unique.push_back(std::move(scan.cards[files.front()]));
      continue;
    }
    std::string list;
    for (const std::size_t i : files) list += (list.empty() ? "" : ", ") + Named(scan.cards[i].fileName);
    scan.problems.push_back(list + ": the same UID " + QuoteName(uid) + " in " +
                            std::to_string(files.size()) + " files; none of them was read");
    scan.sharedUids.insert(uid);
  }
  scan.cards = std::move(unique);
  return scan;
}

void Vdir::Commit(const std::vector<CardWrite>& writes, const std::vector<CardRemoval>& removals,
                  std::size_t* made) const {
  std::size_t ignored = 0;
  std::size_t& count = made != nullptr ? *made : ignored;
  count = 0;
  std::vector<std::string> temporaries;
  const auto removeTemporaries = [&](std::size_t from) {
    for (std::size_t i = from; i < temporaries.size(); ++i) unlinkat(fd_.get(), temporaries[i].c_str(), 0);
  };
  const auto failed = [&](const std::string& what, std::size_t from) {
    removeTemporaries(from);
    return ToolError(what);
  };
  for (const CardWrite& write : writes) {
    const std::string temporary = TemporaryName(write.fileName);
    const platform::UniqueFd file(
        openat(fd_.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid()) throw failed(SystemErrorText(path_, errno) + "; no card of this sync was written", 0);
    temporaries.push_back(temporary);
    if (const int error = platform::WriteAllAt(file.get(), write.bytes, 0); error != 0) {
      throw failed(SystemErrorText(path_ + "/" + temporary, error) + "; no card of this sync was written", 0);
    }
  }
  // One sync of the file system puts every new card on disk before any takes its name.
  if (!writes.empty() && syncfs(fd_.get()) != 0) {
    throw failed(SystemErrorText(path_, errno) + "; no card of this sync was written", 0);
  }
  StopHereForTests("cards-written");
  const std::string again = ": changed while this sync ran; it was left as it is now: sync again";
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const CardWrite& write = writes[i];
    int renamed = 0;
    if (write.replaces) {
      if (HashOf(write.fileName) != write.replaces) throw failed(Named(write.fileName) + again, i);
      renamed = renameat(fd_.get(), temporaries[i].c_str(), fd_.get(), write.fileName.c_str());
    } else {
      // A new card never takes the place of a file that came meanwhile.
      renamed =
          renameat2(fd_.get(), temporaries[i].c_str(), fd_.get(), write.fileName.c_str(), RENAME_NOREPLACE);
      if (renamed != 0 && errno == EINVAL) {  // a file system without it: look first
        struct stat status {};
        if (fstatat(fd_.get(), write.fileName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) errno = EEXIST;
        if (errno != EEXIST)
          renamed = renameat(fd_.get(), temporaries[i].c_str(), fd_.get(), write.fileName.c_str());
      }
      if (renamed != 0 && errno == EEXIST) throw failed(Named(write.fileName) + again, i);
    }
    if (renamed != 0) throw failed(Named(write.fileName) + ": " + platform::ErrnoText(errno), i);
    ++count;
    CountWriteForTests();
  }
  for (const CardRemoval& removal : removals) {
    if (HashOf(removal.fileName) != removal.hash) throw ToolError(Named(removal.fileName) + again);
    if (unlinkat(fd_.get(), removal.fileName.c_str(), 0) != 0 && errno != ENOENT) {
      throw ToolError(Named(removal.fileName) + ": " + platform::ErrnoText(errno));
    }
    ++count;
    CountWriteForTests();
  }
  if ((!writes.empty() || !removals.empty()) && fsync(fd_.get()) != 0) {
    throw ToolError(SystemErrorText(path_, errno));
  }
}

std::optional<std::uint64_t> Vdir::HashOf(const std::string& fileName) const {
  const platform::UniqueFd file(
      openat(fd_.get(), fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat status {};
  // The status comes from the open descriptor, so the checks and the read below concern the same
  // file even if the name is reused meanwhile.
  if (!file.valid() || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > kMaxCardFileBytes) {
    return std::nullopt;
  }
  std::string bytes;
  if (platform::ReadAllAt(file.get(), 0, static_cast<std::size_t>(status.st_size) + 1, bytes) != 0) {
    return std::nullopt;
  }
  return CardHash(bytes);
}

}  // namespace filetool
