// sync: a two-way sync between the address file and a vdir, the folder vdirsyncer and khard use.
#include "filetool/sync_command.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "filetool/diagnostics.h"
#include "filetool/field_rules.h"
#include "filetool/locked_rewrite.h"
#include "filetool/record_scan.h"
#include "filetool/safe_write.h"
#include "filetool/sync_state.h"
#include "filetool/test_hook.h"
#include "filetool/vdir.h"
#include "records/address_record.h"

namespace filetool {
namespace {

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The new content of the address file: records rewritten in place, a partial last record made
// whole with blanks, as the program's add does, then the new ones appended.
std::string Applied(std::string_view current, const SyncPlan& plan) {
  std::string next(current);
  for (const auto& [number, bytes] : plan.recordWrites) {
    next.replace(static_cast<std::size_t>(number - 1) * records::kRecordLength, records::kRecordLength,
                 bytes);
  }
  for (const std::string& bytes : plan.appends) AppendRecords(next, bytes);
  return next;
}

// What the sync did, in one line.
std::string Summary(const SyncOptions& options, const std::string& dir, const SyncPlan& plan) {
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
  return options.path + " and " + QuoteName(dir) + ": " + (done.empty() ? "nothing to sync" : done);
}

// The path made absolute, its symlinks followed as far as it exists.
std::filesystem::path AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) throw ToolError(path + ": " + error.message());
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute : canonical).lexically_normal();
}

}  // namespace

bool SyncWithFolder(const SyncOptions& options, std::ostream& err) {
  const Vdir vdir(AbsolutePath(options.dir).string());
  const std::string statePath = StatePathFor(options.path);
  // The folder as seen from the state file's, so that the two can move together.
  const std::string pairedDir =
      std::filesystem::path(vdir.path()).lexically_proximate(AbsolutePath(statePath).parent_path()).string();
  std::optional<SyncState> after;
  std::optional<SyncPlan> plan;
  const auto storeState = [&] { StoreSyncState(statePath, *after, OwnershipOf(FileNamedBy(options.path))); };

  RewriteLocked(
      options.path,
      [&](std::string_view current) -> std::optional<std::string> {
        const std::optional<SyncState> state = LoadSyncState(statePath);
        if (state && state->dir != pairedDir) {
          throw ToolError(statePath + " pairs " + options.path + " with the folder " + QuoteName(state->dir) +
                          ", not " + QuoteName(pairedDir) +
                          "; remove it to pair the file with this folder afresh");
        }
        const VdirScan scan = vdir.Scan();
        const FileShape shape = ShapeOf(static_cast<std::int64_t>(current.size()));
        SyncInput input;
        input.records = WholeRecords(current);
        input.nextNumber = shape.HeldRecords() + 1;
        input.state = state ? &*state : nullptr;
        input.scan = &scan;
        input.vdir = &vdir;
        input.prefer = options.prefer;
        input.today = options.today;

        // Every card gone from one side at once is far more likely a wrong folder or file than
        // a user's wish; syncing it would empty the other side.
        if (state && !state->entries.empty()) {
          const std::size_t n = state->entries.size();
          const std::string synced = Count(n, "card was", "cards were") + " synced";
          const std::string afresh = "; nothing was changed. To start afresh, remove " + statePath;
          if (scan.cards.empty() && scan.unreadableNames.empty() && scan.sharedUids.empty()) {
            throw ToolError(QuoteName(vdir.path()) + " holds no card, but " + synced +
                            " with it: syncing would blank every record" + afresh);
          }
          // Blanking every record is a user's own doing; a file without any is not.
          if (input.records.empty()) {
            throw ToolError(options.path + " holds no record, but " + synced +
                            " from it: syncing would delete every card file" + afresh);
          }
        }

        if (shape.partialBytes > 0) {
          Warn(err, ShapeWarning(options.path, shape) +
                        "; it is not synced, and is made whole with blanks before a card is appended");
        }
        plan = PlanSync(input);
        vdir.Commit(plan->cardWrites, plan->cardRemovals);
        after = SyncState{pairedDir, plan->entries};
        if (plan->ChangesRecords()) {
          return Applied(current, *plan);
        }
        if (!state || state->entries != after->entries) storeState();
        return std::nullopt;
      },
      [&] {
        CountWriteForTests();
        storeState();
      });

  for (const std::string& note : plan->notes) Warn(err, note);
  for (const std::string& problem : plan->problems) Warn(err, problem);
  for (const std::string& conflict : plan->conflicts) Warn(err, conflict);
  Warn(err, Summary(options, vdir.path(), *plan));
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
