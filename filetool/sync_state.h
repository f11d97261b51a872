// The sync's memory between runs: which UID each record and card has, and how both looked then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/card.h"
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
  // Which of the card's TEL and ADR the record holds; nothing in an entry of an earlier version,
  // whose card is searched for the ones that give the record's fields.
  std::optional<HeldProperties> held = std::nullopt;

  friend bool operator==(const SyncEntry&, const SyncEntry&) = default;
};

// A card file that the record could not take, as a sync reported it: later syncs only count it
// until it changes.
struct NotTakenCard {
  std::string uid;
  std::uint64_t hash = 0;

  friend bool operator==(const NotTakenCard&, const NotTakenCard&) = default;
};

// The writes a sync is about to make, each for the card with its UID: a sync stopped among them
// leaves them for the next, which tells from what each side holds which ones were made.
struct PendingCardWrite {
  std::string uid;
  std::uint64_t hash = 0;  // of the bytes written
  // The hash of the card file it replaces; nothing for a new file.
  std::optional<std::uint64_t> replaces;

  friend bool operator==(const PendingCardWrite&, const PendingCardWrite&) = default;
};

struct PendingCardRemoval {
  std::string uid;
  std::uint64_t hash = 0;  // of the card file removed

  friend bool operator==(const PendingCardRemoval&, const PendingCardRemoval&) = default;
};

struct PendingRecordWrite {
  std::string uid;
  std::int64_t number = 0;
  // The record it replaces; nothing for an appended one.
  std::optional<std::string> replaces;
  std::string record;

  friend bool operator==(const PendingRecordWrite&, const PendingRecordWrite&) = default;
};

struct PendingSync {
  // In the order they are made: the card files, then the removals, then the address file at once.
  std::vector<PendingCardWrite> cardWrites;
  std::vector<PendingCardRemoval> cardRemovals;
  std::vector<PendingRecordWrite> recordWrites;
  // The state once every write is made: the entries that change or come, and the UIDs it drops.
  std::vector<SyncEntry> changed;
  std::vector<std::string> dropped;

  friend bool operator==(const PendingSync&, const PendingSync&) = default;
};

struct SyncState {
  // The folder the file is synced with, as a path from the state file's folder, so that the
  // two can move together.
  std::string dir;
  std::vector<SyncEntry> entries;
  // The writes of a sync that began them and did not finish.
  std::optional<PendingSync> pending;
  std::vector<NotTakenCard> notTaken = {};
};

// The state file of an address file: FILE.sync beside it (beside the file a symlink leads to).
std::string StatePathFor(const std::string& addressPath);

// The hash of a card file's bytes that the state keeps.
std::uint64_t CardHash(std::string_view bytes);

// The state file's text, and back. A text that is not a state, or one that names a card file
// outside the folder or gives two entries one UID or one record, throws ToolError naming `path`
// and the line. The text of the first version of the format is read as well.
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
