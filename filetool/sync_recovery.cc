// A sync's writes put down before they are made, and the state settled after a sync stopped
// among them.
#include "filetool/sync_recovery.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "filetool/card_merge.h"
#include "filetool/field_rules.h"
#include "records/address_record.h"

namespace filetool {
namespace {

constexpr records::FieldLayout kFieldsButDate[] = {
    records::kPayee, records::kAddress, records::kCity,  records::kState,    records::kZip,
    records::kArea,  records::kPrenum,  records::kPhone, records::kRelation, records::kComment};

std::string_view FieldOf(std::string_view record, records::FieldLayout field) {
  return record.substr(field.offset, field.width);
}

// Whether `now` holds the change from `before` to `after`: every field but the date that the
// change touched is as `after` has it. False for a change of the date alone, which says nothing.
bool HoldsChange(std::string_view now, std::string_view before, std::string_view after) {
  bool changed = false;
  for (const records::FieldLayout field : kFieldsButDate) {
    if (FieldOf(before, field) == FieldOf(after, field)) continue;
    if (FieldOf(now, field) != FieldOf(after, field)) return false;
    changed = true;
  }
  return changed;
}

// How sure a sign of one write is, weakest first.
enum class Sign { kNone, kWeak, kFair, kSure };

// The signs that the address file was written, and that it was not.
struct FileSigns {
  Sign made = Sign::kNone;
  Sign notMade = Sign::kNone;

  void Made(Sign sign) { made = std::max(made, sign); }
  void NotMade(Sign sign) { notMade = std::max(notMade, sign); }
  // The surest sign decides; signs of both kinds at one level leave the file as it was.
  bool Verdict() const { return made > notMade; }
};

void Weigh(const PendingRecordWrite& write, const std::vector<std::string_view>& records, FileSigns& signs) {
  const auto held = static_cast<std::int64_t>(records.size());
  if (write.number == 0) {  // compact removed it, so it was blank
    if (IsBlankRecordBytes(write.record)) signs.Made(Sign::kWeak);
    return;
  }
  if (write.number > held) {
    if (!write.replaces) signs.NotMade(Sign::kSure);  // never appended
    return;
  }
  const std::string_view now = records[static_cast<std::size_t>(write.number - 1)];
  if (now == write.record) {
    // The user may have blanked the record as the phone deleted its card.
    signs.Made(IsBlankRecordBytes(write.record) ? Sign::kWeak : Sign::kSure);
  } else if (!write.replaces) {
    // Edited since it was appended keeps its name, mostly; another program's record does not.
    if (FieldOf(now, records::kPayee) == FieldOf(write.record, records::kPayee)) signs.Made(Sign::kFair);
  } else if (now == *write.replaces) {
    signs.NotMade(Sign::kSure);
  } else if (HoldsChange(now, *write.replaces, write.record)) {
    signs.Made(Sign::kFair);
  } else if (HoldsChange(now, write.record, *write.replaces)) {
    signs.NotMade(Sign::kFair);
  }
}

template <typename T>
std::map<std::string_view, const T*> ByUid(const std::vector<T>& items) {
  std::map<std::string_view, const T*> of;
  for (const T& item : items) of.emplace(item.uid, &item);
  return of;
}

template <typename T>
const T* Find(const std::map<std::string_view, const T*>& of, std::string_view uid) {
  const auto found = of.find(uid);
  return found == of.end() ? nullptr : found->second;
}

}  // namespace

PendingSync PendingOf(const SyncPlan& plan, const std::vector<std::string_view>& records) {
  PendingSync pending;
  for (const CardWrite& write : plan.cardWrites) {
    pending.cardWrites.push_back({write.uid, CardHash(write.bytes), write.replaces});
  }
  for (const CardRemoval& removal : plan.cardRemovals)
    pending.cardRemovals.push_back({removal.uid, removal.hash});
  for (const RecordWrite& write : plan.recordWrites) {
    pending.recordWrites.push_back({write.uid, write.number,
                                    std::string(records[static_cast<std::size_t>(write.number - 1)]),
                                    write.bytes});
  }
  for (const RecordWrite& write : plan.appends) {
    pending.recordWrites.push_back({write.uid, write.number, std::nullopt, write.bytes});
  }
  const std::map<std::string_view, const SyncEntry*> before = ByUid(plan.before);
  std::set<std::string_view> kept;
  for (const SyncEntry& entry : plan.entries) {
    kept.insert(entry.uid);
    const auto was = before.find(entry.uid);
    if (was == before.end() || *was->second != entry) pending.changed.push_back(entry);
  }
  for (const SyncEntry& entry : plan.before) {
    if (!kept.contains(entry.uid)) pending.dropped.push_back(entry.uid);
  }
  return pending;
}

WritesMade WritesMadeBy(const SyncState& state, const std::vector<std::string_view>& records,
                        const VdirScan& scan) {
  WritesMade made;
  if (!state.pending) return made;
  const PendingSync& pending = *state.pending;
  const std::map<std::string_view, const SyncEntry*> before = ByUid(state.entries);
  const std::map<std::string_view, const SyncEntry*> after = ByUid(pending.changed);
  const std::map<std::string_view, const VdirCard*> cards = ByUid(scan.cards);

  for (const PendingCardWrite& write : pending.cardWrites) {
    const VdirCard* card = Find(cards, write.uid);
    const SyncEntry* was = Find(before, write.uid);
    const SyncEntry* next = Find(after, write.uid);
    bool done = false;
    if (card && (!write.replaces || card->hash == write.hash)) {
      done = true;  // a new file's UID is its new record's own
    } else if (card && card->hash != write.replaces && was && next) {
      // Changed since: made when the card holds the change of the record that the write carried
      // (the date aside, which the card's own REV may have changed).
      const StoredCard stored = StoredCardOf(card->bytes, FieldOf(next->record, records::kRelation), "");
      done = stored.record && HoldsChange(records::EncodeRecord(*stored.record), was->record, next->record);
    }
    made.cardWrites.push_back(done);
  }
  for (const PendingCardRemoval& removal : pending.cardRemovals) {
    // A file gone, by this sync's hand or the phone's, is no card to keep.
    const SyncEntry* was = Find(before, removal.uid);
    made.cardRemovals.push_back(!Find(cards, removal.uid) && !scan.sharedUids.contains(removal.uid) &&
                                !(was && scan.unreadableNames.contains(was->fileName)));
  }
  FileSigns signs;
  for (const PendingRecordWrite& write : pending.recordWrites) Weigh(write, records, signs);
  made.recordWrites = !pending.recordWrites.empty() && signs.Verdict();
  return made;
}

WritesMade FirstWritesMade(const PendingSync& pending, std::size_t cardsMade) {
  WritesMade made;
  for (std::size_t i = 0; i < pending.cardWrites.size(); ++i) made.cardWrites.push_back(i < cardsMade);
  for (std::size_t i = 0; i < pending.cardRemovals.size(); ++i) {
    made.cardRemovals.push_back(pending.cardWrites.size() + i < cardsMade);
  }
  return made;
}

std::vector<SyncEntry> SettledEntries(const SyncState& state, const WritesMade& made) {
  if (!state.pending) return state.entries;
  const PendingSync& pending = *state.pending;
  // Whether the write each card waits for was made; a card without one has none to wait for.
  std::map<std::string_view, bool> madeFor;
  for (std::size_t i = 0; i < pending.cardWrites.size(); ++i) {
    madeFor[pending.cardWrites[i].uid] = i < made.cardWrites.size() && made.cardWrites[i];
  }
  for (std::size_t i = 0; i < pending.cardRemovals.size(); ++i) {
    madeFor[pending.cardRemovals[i].uid] = i < made.cardRemovals.size() && made.cardRemovals[i];
  }
  for (const PendingRecordWrite& write : pending.recordWrites) madeFor[write.uid] = made.recordWrites;
  const auto settled = [&](std::string_view uid) {
    const auto found = madeFor.find(uid);
    return found == madeFor.end() || found->second;
  };

  const std::map<std::string_view, const SyncEntry*> changed = ByUid(pending.changed);
  const std::set<std::string_view> dropped(pending.dropped.begin(), pending.dropped.end());
  std::vector<SyncEntry> entries;
  std::set<std::string_view> known;
  for (const SyncEntry& entry : state.entries) {
    known.insert(entry.uid);
    if (!settled(entry.uid)) {
      entries.push_back(entry);
    } else if (const auto next = changed.find(entry.uid); next != changed.end()) {
      entries.push_back(*next->second);
    } else if (!dropped.contains(entry.uid)) {
      entries.push_back(entry);
    }
  }
  for (const SyncEntry& entry : pending.changed) {
    if (!known.contains(entry.uid) && settled(entry.uid)) entries.push_back(entry);
  }
  return entries;
}

}  // namespace filetool
