// The sync's memory between runs: which UID each record and card has, and how both looked then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/safe_write.h"

namespace filetool {

// One card as the last sync left it on both sides.
struct SyncEntry {
  std::string uid;
  // The record's number in the address file; 0 when the record is gone (compact removed it).
  std::int64_t number = 0;
  // The record's 174 bytes as last synced.
  std::string record;
  // The card file's name in the folder and the hash of its bytes (CardHash).
  std::string fileName;
  std::uint64_t cardHash = 0;

  friend bool operator==(const SyncEntry&, const SyncEntry&) = default;
};

struct SyncState {
  // The folder the file is synced with, as a path from the state file's folder, so that the
  // two can move together.
  std::string dir;
  std::vector<SyncEntry> entries;
};

// The state file of an address file: FILE.sync beside it (beside the file a symlink leads to).
std::string StatePathFor(const std::string& addressPath);

// The hash of a card file's bytes that the state keeps.
std::uint64_t CardHash(std::string_view bytes);

// The state file's text, and back; a text that is not one throws ToolError naming `path`.
std::string FormatSyncState(const SyncState& state);
SyncState ParseSyncState(std::string_view text, const std::string& path);

// The state at `path`, or nothing when there is no such file.
std::optional<SyncState> LoadSyncState(const std::string& path);

// Writes the state in place of the old one: a synced new file with the owner, group and mode of
// the address file (it holds the same records), renamed over it, the folder synced.
void StoreSyncState(const std::string& path, const SyncState& state, const Ownership& kept);

// After compact renumbered the records: `newNumberOf[n - 1]` is the new number of old record n, 0
// for a removed one. Rewrites the state beside `addressPath`, when there is one, so that every
// card keeps its record.
void CarrySyncStateThroughCompact(const std::string& addressPath,
                                  const std::vector<std::int64_t>& newNumberOf);

}  // namespace filetool
