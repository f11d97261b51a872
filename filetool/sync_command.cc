// sync: a two-way sync between the address file and a vdir, the folder vdirsyncer and khard use.
#include "filetool/sync_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_rewrite.h"
#include "filetool/record_scan.h"
#include "filetool/safe_write.h"
#include "filetool/sync_recovery.h"
#include "filetool/sync_state.h"
#include "filetool/test_hook.h"
#include "filetool/vdir.h"
#include "records/address_record.h"

namespace filetool {
namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The new content of the address file: records rewritten in place, then the new ones appended.
std::string Applied(std::string_view current, const SyncPlan& plan) {
  std::string next(current);
  for (const RecordWrite& write : plan.recordWrites) {
    next.replace(static_cast<std::size_t>(write.number - 1) * records::kRecordLength, records::kRecordLength,
                 write.bytes);
  }
  for (const RecordWrite& write : plan.appends) next += write.bytes;
  return next;
}

// What the sync did, in one line.
std::string Summary(const std::string& file, const std::string& dir, const SyncPlan& plan) {
  std::string done;
  const auto add = [&](std::size_t n, std::string_view one, std::string_view many) {
    if (n > 0) done += (done.empty() ? "" : ", ") + Count(n, one, many);
  };
  add(plan.cardWrites.size(), "card file written", "card files written");
  add(plan.cardRemovals.size(), "card file deleted", "card files deleted");
  add(plan.recordWrites.size() - static_cast<std::size_t>(plan.blanked), "record rewritten",
      "records rewritten");
  add(static_cast<std::size_t>(plan.blanked), "record blanked", "records blanked");
  add(plan.appends.size(), "record appended", "records appended");
  const std::string notTaken = plan.notTakenBefore == 0 ? ""
                                                        : "; " + Count(plan.notTakenBefore, "card", "cards") +
                                                              " not taken, as reported before";
  return QuoteName(file) + " and " + QuoteName(dir) + ": " + (done.empty() ? "nothing to sync" : done) +
         notTaken;
}

// The path made absolute, its symlinks followed as far as it exists.
std::filesystem::path AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw ToolError(QuoteName(path) + ": " + error.message());
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute : canonical).lexically_normal();
}

// The names the sync's messages give, quoted.
struct Names {
  std::string file;
  std::string dir;
  std::string state;
};

const std::string kUnchanged = "; nothing was changed";

// A file that lost records from its end was cut short or replaced by an older copy: syncing
// would delete their cards, which the user never deleted.
void RefuseDamage(const FileShape& shape, const SyncPlan& plan, bool hasState, const Names& names) {
  const std::string afresh = hasState ? ", then remove " + names.state +
                                            " to sync afresh, which takes back from " + names.dir +
                                            " every card the file lost"
                                      : "";
  if (shape.partialBytes > 0) {
    throw ToolError(names.file + " ends in a partial record of " + std::to_string(shape.partialBytes) +
                    " bytes after record " + std::to_string(shape.wholeRecords) +
                    ": a record cut short is damage, not a deletion" + kUnchanged +
                    ". Restore the file from a copy, or make the record whole (compact pads it with blanks)" +
                    afresh);
  }
  if (plan.lostFromEnd > 0) {
    throw ToolError(names.file + " holds " +
                    Count(static_cast<std::size_t>(shape.wholeRecords), "record", "records") +
                    ", but the last sync knew record " + std::to_string(plan.lostFromEnd) +
                    ": records missing from the end of the file are damage, not deletions" + kUnchanged +
                    ". Restore the file from a copy, or remove " + names.state +
                    " to sync afresh, which takes back from " + names.dir + " every card the file lost");
  }
}

// Many cards gone from one side at once are far more likely a wrong folder or file, or a phone
// that lost its address book, than the user's wish: syncing that would empty the other side.
void RefuseManyDeletions(const SyncPlan& plan, const SyncInput& input, const Names& names) {
  const std::string ask = kUnchanged + ". If they were deleted on purpose, sync with --allow-deletes";
  const VdirScan& scan = *input.scan;
  const std::size_t synced = input.state != nullptr ? input.state->entries.size() : 0;
  if (synced > 0 && scan.cards.empty() && scan.unreadableNames.empty() && scan.sharedUids.empty()) {
    throw ToolError(names.dir + " holds no card, but " + Count(synced, "card was", "cards were") +
                    " synced with it: syncing would blank every record" + ask + "; to start afresh, remove " +
                    names.state);
  }
  const auto many = [](std::size_t deleted, std::size_t of) { return deleted > 2 && deleted * 2 > of; };
  std::size_t shown = 0;
  for (const std::string_view record : input.records) shown += IsBlankRecordBytes(record) ? 0 : 1;
  const auto blanked = static_cast<std::size_t>(plan.blanked);
  if (many(blanked, shown)) {
    throw ToolError("syncing would blank " + std::to_string(blanked) + " of the " +
                    Count(shown, "record", "records") + " of " + names.file + ", for card files gone from " +
                    names.dir + ask);
  }
  const std::size_t cards = scan.cards.size();
  if (many(plan.cardRemovals.size(), cards)) {
    throw ToolError("syncing would delete " + std::to_string(plan.cardRemovals.size()) + " of the " +
                    Count(cards, "card file", "card files") + " in " + names.dir + ", for records blank in " +
                    names.file + ask);
  }
}

// Writes the state with what is about to be written, then the card files. A sync stopped by a
// card file changed meanwhile knows which it wrote, and says so in the state.
void CommitCards(const Vdir& vdir, const SyncState& pending, const SyncPlan& plan,
                 const std::function<void(const SyncState&)>& storeState) {
  storeState(pending);
  std::size_t cardsMade = 0;
  try {
    vdir.Commit(plan.cardWrites, plan.cardRemovals, &cardsMade);
  } catch (const ToolError&) {
    try {
      storeState({pending.dir, SettledEntries(pending, FirstWritesMade(*pending.pending, cardsMade)),
                  std::nullopt, pending.notTaken});
    } catch (const ToolError&) {
      // The next sync tells from the folder what was written.
    }
    throw;
  }
}

}  // namespace

bool SyncWithFolder(const SyncOptions& options, std::ostream& err) {
  const Vdir vdir(AbsolutePath(options.dir).string());
  const std::string statePath = StatePathFor(options.path);
  const Names names{QuoteName(options.path), QuoteName(vdir.path()), QuoteName(statePath)};
  // The folder as seen from the state file's, so that the two can move together.
  const std::string pairedDir =
      std::filesystem::path(vdir.path()).lexically_proximate(AbsolutePath(statePath).parent_path()).string();
  struct stat status {};
  const bool created = stat(options.path.c_str(), &status) != 0 && errno == ENOENT;
  SyncState after{pairedDir, {}, std::nullopt, {}};
  std::optional<SyncPlan> plan;
  const auto storeState = [&](const SyncState& state) {
    StoreSyncState(statePath, state, OwnershipOf(FileNamedBy(options.path)));
  };

  RewriteLocked(
      options.path,
      [&](std::string_view current) -> std::optional<std::string> {
        if (created) Warn(err, names.file + " did not exist; it was created");
        std::optional<SyncState> state;
        try {
          state = LoadSyncState(statePath);
        } catch (const ToolError& error) {
          throw ToolError(error.what() + kUnchanged + ". Remove it to sync afresh");
        }
        if (state && state->dir != pairedDir) {
          throw ToolError(names.state + " pairs " + names.file + " with the folder " + QuoteName(state->dir) +
                          ", not " + QuoteName(pairedDir) + kUnchanged +
                          ". Remove it to pair the file with this folder afresh");
        }
        const VdirScan scan = vdir.Scan();
        const FileShape shape = ShapeOf(static_cast<std::int64_t>(current.size()));
        const std::vector<std::string_view> records = WholeRecords(current);
        // A sync stopped among its writes: each card as far as that sync got with it.
        SyncState settled;
        if (state) {
          settled = {pairedDir, SettledEntries(*state, WritesMadeBy(*state, records, scan)), std::nullopt,
                     state->notTaken};
        }

        SyncInput input;
        input.records = records;
        input.nextNumber = shape.wholeRecords + 1;
        input.state = state ? &settled : nullptr;
        input.scan = &scan;
        input.vdir = &vdir;
        input.prefer = options.prefer;
        input.today = options.today;
        plan = PlanSync(input);
        RefuseDamage(shape, *plan, state.has_value(), names);
        if (!options.allowDeletes) RefuseManyDeletions(*plan, input, names);

        // Said before the state remembers them: a card not taken is reported once.
        for (const std::string& report : plan->notTakenReports) Warn(err, report);
        if (!plan->notTakenReports.empty()) RequireWarningsWritten(err);

        after.entries = plan->entries;
        after.notTaken = plan->notTaken;
        const bool writes = plan->ChangesCards() || plan->ChangesRecords();
        if (writes) {
          CommitCards(vdir, {pairedDir, plan->before, PendingOf(*plan, records), plan->notTaken}, *plan,
                      storeState);
        }
        if (plan->ChangesRecords()) return Applied(current, *plan);
        if (writes || !state || state->pending || settled.entries != after.entries ||
            state->notTaken != after.notTaken) {
          storeState(after);
        }
        return std::nullopt;
      },
      [&] {
        CountWriteForTests();
        storeState(after);
      });

  for (const std::string& note : plan->notes) Warn(err, note);
  for (const std::string& problem : plan->problems) Warn(err, problem);
  for (const std::string& conflict : plan->conflicts) Warn(err, conflict);
  Warn(err, Summary(options.path, vdir.path(), *plan));
  return plan->conflicts.empty() && plan->problems.empty();
}

std::optional<SyncState> SyncStateBeside(const std::string& path, std::ostream& err) {
  try {
    return LoadSyncState(StatePathFor(path));
  } catch (const ToolError& error) {
    Warn(err, error.what());
    return std::nullopt;
  }
}

}  // namespace filetool
