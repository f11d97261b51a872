// What a sync does: each card's change on either side since the last sync, and the writes that
// bring both sides together.
#include "filetool/sync_plan.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "filetool/card_merge.h"
#include "filetool/card_normaliser.h"
#include "filetool/card_uid.h"
#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/vcard_writer.h"

namespace filetool {
namespace {

// Written over a record whose card was deleted. It is as long as any record, so the records after
// it keep their numbers.
const std::string kBlankRecord(records::kRecordLength, ' ');

// The fields two records share, the date not counted.
int SharedFields(const records::AddressRecord& a, const records::AddressRecord& b) {
  const std::array<std::string_view, 11> fieldsOfA = FieldsOf(a);
  const std::array<std::string_view, 11> fieldsOfB = FieldsOf(b);
  int shared = 0;
  // The bound stops before the last of the eleven fields, so the count runs from 0 to 10.
  for (std::size_t f = 0; f + 1 < fieldsOfA.size(); ++f) shared += fieldsOfA[f] == fieldsOfB[f] ? 1 : 0;
  return shared;
}
// Records of one name compared with an entry at most: a bound for a book of namesakes.
constexpr std::size_t kMostNamesakes = 64;

// The result is a view into `bytes`, padding included. As a map key it lasts no longer than those
// bytes.
std::string_view NameOf(std::string_view bytes) {
  return bytes.substr(records::kPayee.offset, records::kPayee.width);
}

// Two records that differ at most in the date of their last save.
bool SameButDate(std::string_view a, std::string_view b) {
  // Everything from the date's offset to the end is ignored, so this relies on the date being the
  // last field of a record.
  return a.substr(0, records::kDate.offset) == b.substr(0, records::kDate.offset);
}

// A card's record, and which of its TEL and ADR the record took.
struct PulledCard {
  std::string record;
  HeldProperties held;
};

std::string_view RelationOf(std::string_view bytes) {
  const std::string_view relation = bytes.substr(records::kRelation.offset, records::kRelation.width);
  // Whatever is not exactly the business value counts as friend, a blank field included.
  return relation == records::kBusiness ? records::kBusiness : records::kFriend;
}

// Works out one sync; the members are what is known so far.
class Planner {
 public:
  // The planner keeps a reference to the input and views into the scan's UIDs, so both must
  // outlive it unchanged. If two cards carry one UID, the later one stays in the map.
  explicit Planner(const SyncInput& input) : in_(input) {
    for (std::size_t i = 0; i < in_.scan->cards.size(); ++i) cardOfUid_[in_.scan->cards[i].uid] = i;
    plan_.problems = in_.scan->problems;
    plan_.notes = in_.scan->notes;
  }

  SyncPlan Run() {
    const std::vector<SyncEntry> none;
    const std::vector<SyncEntry>& entries = in_.state != nullptr ? in_.state->entries : none;
    const std::vector<std::optional<std::size_t>> match = MatchRecords(in_.records, entries);
    NoteWhereRecordsAre(entries, match);
    std::vector<bool> claimed(in_.records.size(), false);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (match[i]) claimed[*match[i]] = true;
      stateUids_.insert(entries[i].uid);
      SyncKnown(entries[i], match[i]);
    }
    std::vector<std::size_t> localNew;
    for (std::size_t i = 0; i < in_.records.size(); ++i) {
      if (!claimed[i] && !IsBlankRecordBytes(in_.records[i])) localNew.push_back(i);
    }
    std::vector<std::size_t> remoteNew;
    for (std::size_t i = 0; i < in_.scan->cards.size(); ++i) {
      if (!stateUids_.contains(in_.scan->cards[i].uid)) remoteNew.push_back(i);
    }
    SyncNew(localNew, remoteNew);
    return std::move(plan_);
  }

 private:
  // The state's entries at the numbers of their records now, and the records the state knows that
  // are gone from the end of the file when none moved (a compact the state missed moves them).
  void NoteWhereRecordsAre(const std::vector<SyncEntry>& entries,
                           const std::vector<std::optional<std::size_t>>& match) {
    bool moved = false;
    const auto held = static_cast<std::int64_t>(in_.records.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      SyncEntry& now = plan_.before.emplace_back(entries[i]);
      now.number = match[i] ? static_cast<std::int64_t>(*match[i]) + 1 : 0;
      moved = moved || (match[i] && now.number != entries[i].number);
      if (!match[i] && entries[i].number > held)
        plan_.lostFromEnd = std::max(plan_.lostFromEnd, entries[i].number);
    }
    if (moved) plan_.lostFromEnd = 0;
  }

  // A UID some card has already: in the state, in the folder, or given out by this sync.
  bool Taken(const std::string& uid) const {
    // `given_` covers the UIDs handed out earlier in this same run, which neither the folder nor
    // the state shows yet.
    return CardOf(uid) != nullptr || in_.scan->sharedUids.contains(uid) || given_.contains(uid) ||
           stateUids_.contains(uid);
  }

  bool NameTaken(const std::string& fileName) const {
    return in_.scan->names.contains(fileName) || written_.contains(fileName);
  }

  const VdirCard* CardOf(const std::string& uid) const {
    const auto found = cardOfUid_.find(uid);
    return found == cardOfUid_.end() ? nullptr : &in_.scan->cards[found->second];
  }

  std::string_view RecordAt(std::optional<std::size_t> index) const {
    return index ? in_.records[*index] : std::string_view();
  }

  // A card the state knows.
  void SyncKnown(const SyncEntry& entry, std::optional<std::size_t> index) {
    const std::string_view record = RecordAt(index);
    // An earlier version stored a card without a name as a blank record: the user deleted nothing,
    // and the card is taken again.
    const bool storedBlank = IsBlankRecordBytes(entry.record);
    const bool gone = !index || IsBlankRecordBytes(record);
    const Side local = gone                     ? (storedBlank ? Side::kSame : Side::kDeleted)
                       : record == entry.record ? Side::kSame
                                                : Side::kChanged;
    const VdirCard* card = CardOf(entry.uid);
    Side remote = Side::kDeleted;
    if (in_.scan->sharedUids.contains(entry.uid) ||
        (!card && in_.scan->unreadableNames.contains(entry.fileName))) {
      remote = Side::kHeld;
    } else if (card) {
      remote = card->hash == entry.cardHash && !(storedBlank && gone) ? Side::kSame : Side::kChanged;
    }
    std::optional<PulledCard> pulled;
    if (remote == Side::kChanged) {
      pulled = Pulled(*card, RelationOf(index ? record : std::string_view(entry.record)));
      if (!pulled) remote = Side::kHeld;
    }
    const bool agree = pulled && index && SameButDate(pulled->record, record);
    const Action action = Decide(local, remote, agree, in_.prefer);

    SyncEntry after = entry;
    after.number = index ? static_cast<std::int64_t>(*index) + 1 : 0;
    switch (action) {
      case Action::kNothing:
        if (card && remote == Side::kSame) after.fileName = card->fileName;
        break;
      case Action::kConflict:
        Conflict(after.number, entry.uid, local, remote, card ? card->fileName : entry.fileName);
        break;
      case Action::kAdopt:
        after = Entry(entry.uid, index, std::string(record), *card, pulled->held);
        break;
      case Action::kForget:
        return;
      case Action::kPush: {
        // Into the card as last synced, or into one changed since, which is read afresh.
        const bool conflict = local == Side::kChanged && remote != Side::kSame;
        if (conflict) {
          Push(entry.uid, *index, card, std::nullopt, entry.fileName,
               pulled ? std::optional(pulled->held) : std::nullopt);
        } else {
          Push(entry.uid, *index, card, entry.record, entry.fileName, entry.held);
        }
        return;
      }
      case Action::kPull:
        Pull(entry.uid, index, *card, *pulled);
        return;
      case Action::kDeleteCard:
        if (card) plan_.cardRemovals.push_back({card->fileName, card->hash, entry.uid});
        return;
      case Action::kBlankRecord:
        if (index && !IsBlankRecordBytes(record)) {
          plan_.recordWrites.push_back({after.number, kBlankRecord, entry.uid});
          ++plan_.blanked;
        }
        return;
    }
    plan_.entries.push_back(std::move(after));
  }

  // Records and cards the state does not know: pairs of the two that are one card (a sync that
  // stopped before it wrote its state), then the rest on their own.
  void SyncNew(const std::vector<std::size_t>& localNew, const std::vector<std::size_t>& remoteNew) {
    if (localNew.empty() && remoteNew.empty()) return;
    std::vector<std::string> uids;
    if (!localNew.empty()) uids = ContentUids(in_.records);
    std::map<std::string, std::size_t> newCardOfUid;
    for (const std::size_t i : remoteNew) newCardOfUid[in_.scan->cards[i].uid] = i;
    std::map<std::size_t, std::optional<PulledCard>> pulledOf;  // by card index
    const auto pulled = [&](std::size_t i) -> const std::optional<PulledCard>& {
      if (!pulledOf.contains(i)) pulledOf[i] = Pulled(in_.scan->cards[i], records::kFriend);
      return pulledOf[i];
    };

    std::set<std::size_t> pairedCards;
    std::vector<std::size_t> unpaired;
    for (const std::size_t r : localNew) {
      const auto found = newCardOfUid.find(uids[r]);
      if (found == newCardOfUid.end() || pairedCards.contains(found->second) || !pulled(found->second)) {
        unpaired.push_back(r);
        continue;
      }
      pairedCards.insert(found->second);
      SyncPair(r, found->second, *pulled(found->second));
    }
    if (!unpaired.empty()) {
      std::unordered_map<std::string_view, std::vector<std::size_t>> localOfContent;
      for (auto r = unpaired.rbegin(); r != unpaired.rend(); ++r) {
        localOfContent[in_.records[*r].substr(0, records::kDate.offset)].push_back(*r);
      }
      for (const std::size_t c : remoteNew) {
        if (pairedCards.contains(c) || !pulled(c)) continue;
        const auto found =
            localOfContent.find(std::string_view(pulled(c)->record).substr(0, records::kDate.offset));
        if (found == localOfContent.end() || found->second.empty()) continue;
        const std::size_t r = found->second.back();
        found->second.pop_back();
        pairedCards.insert(c);
        std::erase(unpaired, r);
        SyncPair(r, c, *pulled(c));
      }
    }
    for (const std::size_t r : unpaired) {
      std::string uid = uids[r];
      for (int extra = 1; Taken(uid); ++extra) uid = ContentUid(in_.records[r], -extra);
      given_.insert(uid);
      Push(uid, r, nullptr, std::nullopt, uid + ".vcf", std::nullopt);
    }
    for (const std::size_t c : remoteNew) {
      if (pairedCards.contains(c) || !pulled(c)) continue;
      Pull(in_.scan->cards[c].uid, std::nullopt, in_.scan->cards[c], *pulled(c));
    }
  }

  // A new record and a new card with the same UID or the same content.
  void SyncPair(std::size_t r, std::size_t c, const PulledCard& pulled) {
    const VdirCard& card = in_.scan->cards[c];
    switch (Decide(Side::kNew, Side::kNew, SameButDate(pulled.record, in_.records[r]), in_.prefer)) {
      case Action::kAdopt:
        plan_.entries.push_back(Entry(card.uid, r, std::string(in_.records[r]), card, pulled.held));
        break;
      case Action::kPush:
        Push(card.uid, r, &card, std::nullopt, card.fileName, pulled.held);
        break;
      case Action::kPull:
        Pull(card.uid, r, card, *Pulled(card, RelationOf(in_.records[r])));
        break;
      default:
        Conflict(static_cast<std::int64_t>(r) + 1, card.uid, Side::kNew, Side::kNew, card.fileName);
        break;
    }
  }

  // The record of a card from the other side, or nothing when it makes none (the card is not
  // taken).
  std::optional<PulledCard> Pulled(const VdirCard& card, std::string_view relation) {
    const StoredCard stored = StoredCardOf(card.bytes, relation, in_.today);
    if (stored.record) return PulledCard{records::EncodeRecord(*stored.record), stored.held};
    std::string why;
    for (const std::string& message : stored.messages) why += (why.empty() ? "" : "; ") + message;
    NotTaken(card, why);
    return std::nullopt;
  }

  // A card the record cannot take is reported when it is new or has changed since the sync that
  // reported it; one reported before is only counted, and a sync run again and again (from cron)
  // does not fail for it.
  void NotTaken(const VdirCard& card, const std::string& why) {
    const NotTakenCard notTaken{card.uid, card.hash};
    if (std::ranges::find(plan_.notTaken, notTaken) != plan_.notTaken.end()) return;
    plan_.notTaken.push_back(notTaken);
    if (in_.state != nullptr &&
        std::ranges::find(in_.state->notTaken, notTaken) != in_.state->notTaken.end()) {
      ++plan_.notTakenBefore;
    } else {
      plan_.notTakenReports.push_back(in_.vdir->Named(card.fileName) + ": not taken: " + why);
    }
  }

  SyncEntry Entry(const std::string& uid, std::optional<std::size_t> index, std::string record,
                  const VdirCard& card, const HeldProperties& held) const {
    return {
        uid, index ? static_cast<std::int64_t>(*index) + 1 : 0, std::move(record), card.fileName, card.hash,
        held};
  }

  // The record to its card: merged into the card file when there is one (`held` names the TEL and
  // ADR the record holds, when that is known), a new file otherwise.
  void Push(const std::string& uid, std::size_t index, const VdirCard* card,
            const std::optional<std::string>& old, std::string fileName,
            const std::optional<HeldProperties>& held) {
    const std::string_view record = in_.records[index];
    const records::AddressRecord decoded = records::DecodeRecord(record);
    const auto number = static_cast<std::int64_t>(index) + 1;
    std::string bytes;
    HeldProperties heldNow;
    if (card) {
      const std::string written = VcardOf(decoded, number, uid, card->version);
      const std::optional<records::AddressRecord> oldRecord =
          old ? std::optional(records::DecodeRecord(*old)) : std::nullopt;
      MergedCard merged = MergeRecordIntoCard(card->bytes, oldRecord, decoded, written, held);
      bytes = std::move(merged.bytes);
      heldNow = merged.held;
      fileName = card->fileName;
    } else {
      bytes = VcardOf(decoded, number, uid, VcardVersion::k4);
      heldNow = HeldInRecordCard(decoded);
      if (NameTaken(fileName)) {
        const std::string stem = fileName.substr(0, fileName.size() - 4);
        for (int n = 2; NameTaken(fileName); ++n) fileName = stem + "-" + std::to_string(n) + ".vcf";
      }
    }
    written_.insert(fileName);
    plan_.entries.push_back({uid, number, std::string(record), fileName, CardHash(bytes), heldNow});
    plan_.cardWrites.push_back({std::move(fileName), std::move(bytes),
                                card ? std::optional<std::uint64_t>(card->hash) : std::nullopt, uid});
  }

  // The card to its record: in place of the record it has, or appended.
  void Pull(const std::string& uid, std::optional<std::size_t> index, const VdirCard& card,
            const PulledCard& pulled) {
    std::int64_t number = 0;
    if (index) {
      number = static_cast<std::int64_t>(*index) + 1;
      plan_.recordWrites.push_back({number, pulled.record, uid});
    } else {
      number = in_.nextNumber + static_cast<std::int64_t>(plan_.appends.size());
      if (number > kMaxRecords) {
        NotTaken(card,
                 "the address file holds " + std::to_string(kMaxRecords) + " records, as many as it can");
        return;
      }
      plan_.appends.push_back({number, pulled.record, uid});
    }
    plan_.entries.push_back({uid, number, pulled.record, card.fileName, card.hash, pulled.held});
  }

  void Conflict(std::int64_t number, const std::string& uid, Side local, Side remote,
                const std::string& fileName) {
    const std::string where = in_.vdir->Named(fileName);
    std::string what;
    // The order of the tests matters: a new pair is told apart first, and the last branch can then
    // assume that both sides were changed. Pairs matched by content agree and do not get here, so
    // the first message can speak of the same UID.
    if (local == Side::kNew) {
      what = "a new record and the new card " + where + " carry the same UID but differ";
    } else if (local == Side::kDeleted) {
      what = "blanked in the address file, changed in " + where;
    } else if (remote == Side::kDeleted) {
      what = "changed in the address file, deleted from the folder (" + where + ")";
    } else {
      what = "changed both in the address file and in " + where;
    }
    plan_.conflicts.push_back("conflict: record " + std::to_string(number) + " (UID " + QuoteName(uid) +
                              "): " + what +
                              "; neither side was changed (--prefer local or --prefer remote settles it)");
  }

  const SyncInput& in_;
  SyncPlan plan_;
  std::unordered_map<std::string_view, std::size_t> cardOfUid_;
  std::unordered_set<std::string_view> stateUids_;  // the UIDs of the state's entries
  // UIDs and file names this sync gave out.
  std::set<std::string> given_;
  std::set<std::string> written_;
};

}  // namespace

// A change on one side is carried to the other, equal changes are adopted, and only changes that
// differ, or a change against a deletion, are left to `prefer`. `agree` is consulted only where
// the remote side is changed or both sides are new.
Action Decide(Side local, Side remote, bool agree, Prefer prefer) {
  // Tested before all else, so even a deleted or edited record leads to no write while its card is
  // held.
  if (remote == Side::kHeld) return Action::kNothing;
  bool conflict = false;
  if (local == Side::kSame && remote == Side::kSame) return Action::kNothing;
  if (local == Side::kChanged && remote == Side::kSame) return Action::kPush;
  // A card changed only in what the record cannot hold (an e-mail address added on the phone)
  // leaves the record alone.
  if (local == Side::kSame && remote == Side::kChanged) return agree ? Action::kAdopt : Action::kPull;
  if (local == Side::kDeleted && remote == Side::kSame) return Action::kDeleteCard;
  if (local == Side::kSame && remote == Side::kDeleted) return Action::kBlankRecord;
  if (local == Side::kDeleted && remote == Side::kDeleted) return Action::kForget;
  if (local == Side::kNew && remote == Side::kNone) return Action::kPush;
  if (local == Side::kNone && remote == Side::kNew) return Action::kPull;
  if ((local == Side::kChanged && remote == Side::kChanged) ||
      (local == Side::kNew && remote == Side::kNew)) {
    if (agree) return Action::kAdopt;
    conflict = true;
  }
  if ((local == Side::kChanged && remote == Side::kDeleted) ||
      (local == Side::kDeleted && remote == Side::kChanged)) {
    conflict = true;
  }
  // Combinations not listed above, such as kNone on both sides, lead to no action.
  if (!conflict) return Action::kNothing;
  switch (prefer) {
    case Prefer::kLocal:
      // The preferred side wins with its deletion too. For a record edited while its card was
      // deleted, local writes the card anew and remote blanks the record; for a record blanked
      // while its card changed, local deletes the card and remote brings the record back.
      return local == Side::kDeleted ? Action::kDeleteCard : Action::kPush;
    case Prefer::kRemote:
      return remote == Side::kDeleted ? Action::kBlankRecord : Action::kPull;
    default:
      return Action::kConflict;
  }
}

std::vector<std::optional<std::size_t>> MatchRecords(const std::vector<std::string_view>& records,
                                                     const std::vector<SyncEntry>& entries) {
  std::vector<std::optional<std::size_t>> match(entries.size());
  std::vector<bool> claimed(records.size(), false);
  const auto take = [&](std::size_t entry, std::size_t record) {
    match[entry] = record;
    claimed[record] = true;
  };
  const auto place = [&](const SyncEntry& entry) -> std::optional<std::size_t> {
    if (entry.number < 1 || entry.number > static_cast<std::int64_t>(records.size())) return std::nullopt;
    return static_cast<std::size_t>(entry.number - 1);
  };
  std::vector<std::size_t> unmatched;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::optional<std::size_t> index = place(entries[i]);
    if (index && records[*index] == entries[i].record) {
      take(i, *index);
    } else {
      unmatched.push_back(i);
    }
  }
  if (unmatched.empty()) return match;

  // Moved: the same bytes at another place, taken in file order.
  std::unordered_map<std::string_view, std::vector<std::size_t>> unclaimedOf;
  for (std::size_t r = records.size(); r-- > 0;) {
    if (!claimed[r]) unclaimedOf[records[r]].push_back(r);
  }
  bool moved = false;
  std::erase_if(unmatched, [&](std::size_t i) {
    const auto found = unclaimedOf.find(entries[i].record);
    if (found == unclaimedOf.end() || found->second.empty()) return false;
    take(i, found->second.back());
    found->second.pop_back();
    moved = true;
    return true;
  });

  // Blanked in place, when nothing was moved.
  if (!moved) {
    std::erase_if(unmatched, [&](std::size_t i) {
      const std::optional<std::size_t> index = place(entries[i]);
      if (!index || claimed[*index] || !IsBlankRecordBytes(records[*index])) return false;
      take(i, *index);
      return true;
    });
  }

  // Edited, perhaps moved too: a record with the same name, the one sharing most fields with the
  // record last synced; among equals the one at the entry's number.
  std::unordered_map<std::string_view, std::vector<std::size_t>> unclaimedNamed;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (!claimed[r] && !IsBlankRecordBytes(records[r])) unclaimedNamed[NameOf(records[r])].push_back(r);
  }
  struct Likeness {
    int sharedFields;
    bool inPlace;
    std::size_t entry;
    std::size_t record;
  };
  std::vector<Likeness> likenesses;
  for (const std::size_t i : unmatched) {
    const auto named = unclaimedNamed.find(NameOf(entries[i].record));
    if (named == unclaimedNamed.end()) continue;
    const records::AddressRecord old = records::DecodeRecord(entries[i].record);
    for (std::size_t k = 0; k < named->second.size() && k < kMostNamesakes; ++k) {
      const std::size_t r = named->second[k];
      likenesses.push_back(
          {SharedFields(old, records::DecodeRecord(records[r])), place(entries[i]) == r, i, r});
    }
  }
  std::sort(likenesses.begin(), likenesses.end(), [](const Likeness& a, const Likeness& b) {
    return std::tuple(-a.sharedFields, !a.inPlace, a.entry) <
           std::tuple(-b.sharedFields, !b.inPlace, b.entry);
  });
  for (const Likeness& likeness : likenesses) {
    if (!match[likeness.entry] && !claimed[likeness.record]) take(likeness.entry, likeness.record);
  }

  // Retyped in place. After a compact the state did not follow, a record's number says nothing.
  if (!moved) {
    for (const std::size_t i : unmatched) {
      const std::optional<std::size_t> index = place(entries[i]);
      if (!match[i] && index && !claimed[*index]) take(i, *index);
    }
  }
  return match;
}

std::vector<std::string> RecordUids(const std::vector<std::string_view>& records,
                                    const std::optional<SyncState>& state) {
  // Content UIDs are the default; the state's UID replaces them for each record it can be matched
  // with, so an edited record keeps the UID of its card.
  std::vector<std::string> uids = ContentUids(records);
  if (!state) return uids;
  const std::vector<std::optional<std::size_t>> match = MatchRecords(records, state->entries);
  for (std::size_t i = 0; i < match.size(); ++i) {
    if (match[i]) uids[*match[i]] = state->entries[i].uid;
  }
  return uids;
}

SyncPlan PlanSync(const SyncInput& input) { return Planner(input).Run(); }

}  // namespace filetool
