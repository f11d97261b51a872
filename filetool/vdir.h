// A vdir as vdirsyncer and khard keep it: a folder of .vcf files holding one vCard each.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/vcard_writer.h"
#include "platform/unique_fd.h"

namespace filetool {

// Whether a card file of the folder can have the name: NAME.vcf in any case, a name and no path.
bool IsCardFileName(std::string_view name);

// A card file larger than this is not read: a card with a photo is a few hundred KiB.
inline constexpr std::int64_t kMaxCardFileBytes = 4 * 1024 * 1024;

struct VdirCard {
  std::string fileName;
  std::string bytes;
  std::string uid;
  std::uint64_t hash = 0;
  // The version a record's card written into this one takes (SplitCard's).
  VcardVersion version = VcardVersion::k4;
};

// A card file to put in place: a new one, or one that replaces the bytes read with `replaces`.
struct CardWrite {
  std::string fileName;
  std::string bytes;
  std::optional<std::uint64_t> replaces;
  std::string uid;  // the card's, for the sync's state
};

// A card file to remove, still holding the bytes read with that hash.
struct CardRemoval {
  std::string fileName;
  std::uint64_t hash = 0;
  std::string uid;
};

struct VdirScan {
  // The readable cards, each UID in one file only.
  std::vector<VdirCard> cards;
  // Card files that could not be read, each naming its file.
  std::vector<std::string> problems;
  // Other files that are no cards (names without .vcf, folders), each naming its file.
  std::vector<std::string> notes;
  // .vcf files that could not be read, and UIDs found in more than one file: the sync leaves
  // their cards alone on both sides.
  std::set<std::string> unreadableNames;
  std::set<std::string> sharedUids;
  // Every name in the folder, so that a new card file takes none of them.
  std::set<std::string> names;
};

// The folder open for reading and writing its cards; created (mode 0700) when missing.
class Vdir {
 public:
  explicit Vdir(std::string path);

  const std::string& path() const { return path_; }

  // Reads every card. Symbolic links are never followed, other programs' temporary files (.tmp)
  // and the folder's metadata files (color, displayname, description, order) are passed over
  // and this tool's own leftover temporary files removed.
  VdirScan Scan() const;

  // Writes the files (each to a temporary name, then renamed) and removes the others, in that
  // order; the data is on disk before the first rename and the folder synced at the end. A file
  // that another program changed since it was read (vdirsyncer, khard) is left as it is now.
  // Throws ToolError at the first failure or such change, leaving each file either old or new;
  // `made` then counts the files put in place or removed before it (writes first).
  void Commit(const std::vector<CardWrite>& writes, const std::vector<CardRemoval>& removals,
              std::size_t* made = nullptr) const;

  // A name for a file in messages: the folder and the name, quoted safely.
  std::string Named(const std::string& fileName) const;

 private:
  // The hash of a card file's bytes as they are now; nothing when it is gone or no card.
  std::optional<std::uint64_t> HashOf(const std::string& fileName) const;

  std::string path_;
  platform::UniqueFd fd_;
};

}  // namespace filetool
