// What a sync does: each card's change on either side since the last sync, and the writes that
// bring both sides together. Pure: it reads nothing and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/sync_state.h"
#include "filetool/vdir.h"
#include "records/address_record.h"

namespace filetool {

enum class Prefer { kNeither, kLocal, kRemote };

// How one side of a card stands against the state.
enum class Side {
  kNone,     // no such card on this side, and the state knows none
  kNew,      // there, the state knows none
  kSame,     // as last synced
  kChanged,  // changed since
  kDeleted,  // gone (a card file) or blank (a record) since
  kHeld,     // a card file that could not be read: left alone
};

enum class Action {
  kNothing,
  kAdopt,        // both sides already agree: only the state learns it
  kForget,       // gone on both sides
  kPush,         // the record to its card (a new file or the card rewritten)
  kPull,         // the card to its record (rewritten in place or appended)
  kDeleteCard,   // the record was blanked
  kBlankRecord,  // the card file was deleted
  kConflict,     // changed on both sides: reported, neither side changes
};

// The action for a card whose record stands `local` and whose card file stands `remote`;
// `agree` says whether the card holds what the record holds, the date aside.
Action Decide(Side local, Side remote, bool agree, Prefer prefer);

// For each state entry, the index of its record in `records`, or nothing when it has none left:
// the record at the entry's number when it holds the bytes last synced; else a record elsewhere
// with those bytes (compact moved it); else, when nothing moved, the blank record at its number
// (blanked); else the record of the same name most like it (edited, perhaps moved); else, when
// nothing moved, the record at its number (retyped in place).
std::vector<std::optional<std::size_t>> MatchRecords(const std::vector<std::string_view>& records,
                                                     const std::vector<SyncEntry>& entries);

// The UID of each record: the state's for the records it knows, the content UID for the others.
std::vector<std::string> RecordUids(const std::vector<std::string_view>& records,
                                    const std::optional<SyncState>& state);

struct SyncInput {
  // The whole records of the address file, in order.
  std::vector<std::string_view> records;
  // The number a first appended record gets.
  std::int64_t nextNumber = 1;
  const SyncState* state = nullptr;  // nothing on the first sync
  const VdirScan* scan = nullptr;
  const Vdir* vdir = nullptr;  // only for the names in messages
  Prefer prefer = Prefer::kNeither;
  std::string today;
};

// A record the sync writes: in place of record `number`, or appended as it.
struct RecordWrite {
  std::int64_t number = 0;
  std::string bytes;  // 174
  std::string uid;    // its card's
};

struct SyncPlan {
  std::vector<RecordWrite> recordWrites;
  std::vector<RecordWrite> appends;  // in order
  std::vector<CardWrite> cardWrites;
  std::vector<CardRemoval> cardRemovals;
  // The state's entries with the numbers their records have now (0: none), and the state after
  // the sync.
  std::vector<SyncEntry> before;
  std::vector<SyncEntry> entries;
  std::vector<std::string> conflicts;
  // Card files that could not be read, and what else a sync fails for.
  std::vector<std::string> problems;
  std::vector<std::string> notes;
  // The cards the record cannot take: each reported once, when it is new or changed since the
  // state's list; the others only counted.
  std::vector<NotTakenCard> notTaken;
  std::vector<std::string> notTakenReports;
  std::size_t notTakenBefore = 0;
  std::int64_t blanked = 0;
  // The highest record number the state knows that the file no longer reaches, when no record
  // moved (no compact the state missed): records lost from the end of the file, which is damage,
  // not deletions. 0 when there is none.
  std::int64_t lostFromEnd = 0;

  bool ChangesRecords() const { return !recordWrites.empty() || !appends.empty(); }
  bool ChangesCards() const { return !cardWrites.empty() || !cardRemovals.empty(); }
};

SyncPlan PlanSync(const SyncInput& input);

}  // namespace filetool
