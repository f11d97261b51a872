// The sync's state file: a version line, the folder, then one line of named fields per card, the
// cards it could not take, and the writes of a sync that did not finish them.
#include "filetool/sync_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <set>
#include <tuple>
#include <unordered_map>

#include "filetool/diagnostics.h"
#include "filetool/fnv_hash.h"
#include "filetool/locked_rewrite.h"
#include "filetool/test_hook.h"
#include "filetool/vdir.h"
#include "platform/unique_fd.h"
#include "records/address_record.h"

namespace filetool {
namespace {

// The first version kept five values per line in a fixed order; the second names its fields, so
// that later versions can add some that this one passes over.
constexpr std::string_view kFirstHeader = "maplecards-sync 1";
constexpr std::string_view kHeader = "maplecards-sync 2";
constexpr std::string_view kDirKey = "dir ";
constexpr std::string_view kPendingLine = "pending";
constexpr std::string_view kNotTakenLine = "not-taken";
constexpr std::size_t kMaxStateBytes = 256 * 1024 * 1024;

// A value on one line: tabs, line ends, '%', control bytes and bytes past ASCII as %XX.
std::string Escaped(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would be negative and print as more than two hex
    // digits.
    const auto byte = static_cast<unsigned char>(c);
    // '%' must be escaped as well, or a value holding the text "%41" would come back as "A".
    if (byte < 0x20 || byte >= 0x7F || c == '%') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", byte);
      out.append(hex);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Takes upper-case digits alone, as Escaped writes them; -1 marks any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must be there: for "%41" i + 2 is 2 against a size of 3 and passes, while "%4"
    // is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return out;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value, int base = 10) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The number has to fill the whole text, so "12x" fails, as does a value out of range for T.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string_view::npos; start = tab + 1) {
    parts.push_back(line.substr(start, tab - start));
  }
  // The piece after the last tab is kept even when empty, so four tabs always give the five parts
  // ParseEntry asks for.
  parts.push_back(line.substr(start));
  return parts;
}

std::string HashText(std::uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

using Field = std::pair<std::string_view, std::string>;

// One line: its kind, then its fields as NAME=VALUE, tab-separated.
void AppendLine(std::string& text, std::string_view kind, const std::vector<Field>& fields) {
  text.append(kind);
  for (const auto& [name, value] : fields) text.append("\t").append(name).append("=").append(Escaped(value));
  text.push_back('\n');
}

void AppendEntry(std::string& text, std::string_view kind, const SyncEntry& entry) {
  std::vector<Field> fields = {{"uid", entry.uid},
                               {"number", std::to_string(entry.number)},
                               {"file", entry.fileName},
                               {"hash", HashText(entry.cardHash)}};
  if (entry.held) {
    fields.emplace_back("tel", std::to_string(entry.held->telephone));
    fields.emplace_back("adr", std::to_string(entry.held->address));
  }
  fields.emplace_back("record", entry.record);
  AppendLine(text, kind, fields);
}

// Entries in record order, those without a record last: one state, one text.
std::vector<SyncEntry> InRecordOrder(std::vector<SyncEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const SyncEntry& a, const SyncEntry& b) {
    return std::tuple(a.number == 0, a.number, a.uid) < std::tuple(b.number == 0, b.number, b.uid);
  });
  return entries;
}

// One line being read: its fields by name, and the line's number for a message.
class LineReader {
 public:
  LineReader(const std::string& path, std::size_t number) : path_(path), number_(number) {}

  [[noreturn]] void Fail(std::string_view why) const {
    throw ToolError(QuoteName(path_) + ": line " + std::to_string(number_) + ": " + std::string(why));
  }
  [[noreturn]] void Damaged(std::string_view why) const { Fail("damaged: " + std::string(why)); }

  // A line of the second version: its kind, and fields whose values are unescaped here.
  std::string_view ReadNamed(std::string_view line) {
    const std::vector<std::string_view> parts = SplitTabs(line);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::size_t equals = parts[i].find('=');
      if (equals == std::string_view::npos) Damaged("not a line of a sync state");
      Put(parts[i].substr(0, equals), parts[i].substr(equals + 1));
    }
    return parts.front();
  }

  // A line of the first version: uid, number, file, hash, record.
  void ReadPositional(std::string_view line) {
    const std::vector<std::string_view> parts = SplitTabs(line);
    if (parts.size() != 5) Damaged("not a line of a sync state");
    constexpr std::string_view kNames[] = {"uid", "number", "file", "hash", "record"};
    for (std::size_t i = 0; i < parts.size(); ++i) Put(kNames[i], parts[i]);
  }

  const std::string* Find(std::string_view name) const {
    for (const auto& [key, value] : fields_) {
      if (key == name) return &value;
    }
    return nullptr;
  }
  std::string Text(std::string_view name) const {
    const std::string* text = Find(name);
    if (text == nullptr) Damaged("no " + std::string(name));
    return *text;
  }
  std::int64_t Number(std::string_view name) const {
    std::int64_t number = 0;
    if (!ParseNumber(Text(name), number) || number < 0) Damaged(std::string(name) + " is no record number");
    return number;
  }
  std::uint64_t Hash(std::string_view name) const { return HashOf(Text(name), name); }
  std::optional<std::uint64_t> OptionalHash(std::string_view name) const {
    const std::string* text = Find(name);
    return text != nullptr ? std::optional(HashOf(*text, name)) : std::nullopt;
  }
  // A record's 174 bytes.
  std::string Record(std::string_view name) const {
    std::string bytes = Text(name);
    if (bytes.size() != records::kRecordLength) Damaged("a record that is not 174 bytes");
    return bytes;
  }
  std::optional<std::string> OptionalRecord(std::string_view name) const {
    return Find(name) != nullptr ? std::optional(Record(name)) : std::nullopt;
  }
  // A UID as a card's content line can give it: not empty, on one line.
  std::string Uid() const {
    std::string uid = Text("uid");
    if (uid.empty() || uid.find('\n') != std::string::npos) Damaged("a UID no card can have");
    return uid;
  }
  // Which TEL and ADR the record holds, as the second version's later releases write it.
  std::optional<HeldProperties> Held() const {
    if (Find("tel") == nullptr && Find("adr") == nullptr) return std::nullopt;
    const auto ordinal = [&](std::string_view name) {
      std::size_t value = 0;
      if (!ParseNumber(Text(name), value)) Damaged(std::string(name) + " is no count of properties");
      return value;
    };
    return HeldProperties{ordinal("tel"), ordinal("adr")};
  }
  SyncEntry Entry() const {
    SyncEntry entry{Uid(), Number("number"), Record("record"), Text("file"), Hash("hash"), Held()};
    if (!IsCardFileName(entry.fileName)) {
      Damaged("the card file name " + QuoteName(entry.fileName) + " is no name in the folder");
    }
    return entry;
  }

 private:
  void Put(std::string_view name, std::string_view escaped) {
    std::optional<std::string> value = Unescaped(escaped);
    if (!value) Damaged("a broken %-escape");
    for (auto& [key, known] : fields_) {
      if (key == name) {
        known = std::move(*value);
        return;
      }
    }
    fields_.emplace_back(name, std::move(*value));
  }
  std::uint64_t HashOf(const std::string& text, std::string_view name) const {
    std::uint64_t hash = 0;
    if (!ParseNumber(text, hash, 16)) Damaged(std::string(name) + " is no hash");
    return hash;
  }

  const std::string& path_;
  std::size_t number_;
  // By name, a view into the text being read; a line has a handful.
  std::vector<std::pair<std::string_view, std::string>> fields_;
};

// Each UID and each record number once among the entries of one list, read from the lines
// `lines`: two entries of one card would make the sync blank and append its record again.
void CheckOncePerCard(const std::vector<SyncEntry>& entries, const std::vector<std::size_t>& lines,
                      const std::string& path) {
  std::unordered_map<std::string_view, std::size_t> lineOfUid;
  std::unordered_map<std::int64_t, std::size_t> lineOfNumber;
  lineOfUid.reserve(entries.size());
  lineOfNumber.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LineReader reader(path, lines[i]);
    if (const auto [at, fresh] = lineOfUid.emplace(entries[i].uid, lines[i]); !fresh) {
      reader.Damaged("the UID " + QuoteName(entries[i].uid) + " is on line " + std::to_string(at->second) +
                     " as well");
    }
    if (entries[i].number == 0) continue;
    if (const auto [at, fresh] = lineOfNumber.emplace(entries[i].number, lines[i]); !fresh) {
      reader.Damaged("record " + std::to_string(entries[i].number) + " is on line " +
                     std::to_string(at->second) + " as well");
    }
  }
}

}  // namespace

std::string StatePathFor(const std::string& addressPath) { return FileNamedBy(addressPath) + ".sync"; }

std::uint64_t CardHash(std::string_view bytes) { return Fnv1a(bytes); }

std::string FormatSyncState(const SyncState& state) {
  std::string text;
  text.reserve(64 + state.entries.size() * 300);
  text.append(kHeader).append("\n").append(kDirKey).append(Escaped(state.dir)).append("\n");
  for (const SyncEntry& entry : InRecordOrder(state.entries)) AppendEntry(text, "entry", entry);
  for (const NotTakenCard& card : state.notTaken) {
    AppendLine(text, kNotTakenLine, {{"uid", card.uid}, {"hash", HashText(card.hash)}});
  }
  if (!state.pending) return text;
  const PendingSync& pending = *state.pending;
  AppendLine(text, kPendingLine, {});
  for (const PendingCardWrite& write : pending.cardWrites) {
    std::vector<Field> fields = {{"uid", write.uid}, {"hash", HashText(write.hash)}};
    if (write.replaces) fields.emplace_back("replaces", HashText(*write.replaces));
    AppendLine(text, "write-card", fields);
  }
  for (const PendingCardRemoval& removal : pending.cardRemovals) {
    AppendLine(text, "remove-card", {{"uid", removal.uid}, {"hash", HashText(removal.hash)}});
  }
  for (const PendingRecordWrite& write : pending.recordWrites) {
    std::vector<Field> fields = {{"uid", write.uid}, {"number", std::to_string(write.number)}};
    if (write.replaces) fields.emplace_back("replaces", *write.replaces);
    fields.emplace_back("record", write.record);
    AppendLine(text, "write-record", fields);
  }
  for (const SyncEntry& entry : InRecordOrder(pending.changed)) AppendEntry(text, "next", entry);
  for (const std::string& uid : pending.dropped) AppendLine(text, "drop", {{"uid", uid}});
  return text;
}

SyncState ParseSyncState(std::string_view text, const std::string& path) {
  SyncState state;
  bool firstVersion = false;
  std::vector<std::size_t> entryLines;
  std::vector<std::size_t> changedLines;
  std::set<std::string> written;  // the UIDs of the pending writes: one write per card
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    LineReader reader(path, ++lineNumber);
    if (end == std::string_view::npos) reader.Damaged("the text ends within the line");
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (lineNumber == 1) {
      firstVersion = line == kFirstHeader;
      if (line != kHeader && !firstVersion) reader.Fail("not a sync state of maplecards-file");
      continue;
    }
    if (lineNumber == 2) {
      std::optional<std::string> dir;
      if (!line.starts_with(kDirKey) || !(dir = Unescaped(line.substr(kDirKey.size())))) {
        reader.Damaged("not the folder's line");
      }
      state.dir = std::move(*dir);
      continue;
    }
    if (firstVersion) {
      reader.ReadPositional(line);
      state.entries.push_back(reader.Entry());
      entryLines.push_back(lineNumber);
      continue;
    }
    const std::string_view kind = reader.ReadNamed(line);
    const bool inPending = state.pending.has_value();
    const auto writeOf = [&]() {
      std::string uid = reader.Uid();
      if (!written.insert(uid).second) reader.Damaged("a second write for the UID " + QuoteName(uid));
      return uid;
    };
    if (kind == "entry" && !inPending) {
      state.entries.push_back(reader.Entry());
      entryLines.push_back(lineNumber);
    } else if (kind == kNotTakenLine && !inPending) {
      state.notTaken.push_back({reader.Uid(), reader.Hash("hash")});
    } else if (kind == kPendingLine && !inPending) {
      state.pending.emplace();
    } else if (kind == "write-card" && inPending) {
      state.pending->cardWrites.push_back({writeOf(), reader.Hash("hash"), reader.OptionalHash("replaces")});
    } else if (kind == "remove-card" && inPending) {
      state.pending->cardRemovals.push_back({writeOf(), reader.Hash("hash")});
    } else if (kind == "write-record" && inPending) {
      state.pending->recordWrites.push_back(
          {writeOf(), reader.Number("number"), reader.OptionalRecord("replaces"), reader.Record("record")});
    } else if (kind == "next" && inPending) {
      state.pending->changed.push_back(reader.Entry());
      changedLines.push_back(lineNumber);
    } else if (kind == "drop" && inPending) {
      state.pending->dropped.push_back(reader.Uid());
    } else {
      reader.Damaged("not a line of a sync state");
    }
  }
  if (lineNumber < 2) LineReader(path, lineNumber + 1).Damaged("the text ends before the folder's line");
  CheckOncePerCard(state.entries, entryLines, path);
  if (state.pending) CheckOncePerCard(state.pending->changed, changedLines, path);
  return state;
}

std::optional<SyncState> LoadSyncState(const std::string& path) {
  const auto failed = [&](int error) {
    return ToolError(QuoteName(path) + ": " + platform::ErrnoText(error));
  };
  const platform::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::nullopt;
    throw failed(errno);
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) throw failed(errno);
  if (!S_ISREG(status.st_mode)) throw ToolError(QuoteName(path) + ": not a regular file");
  if (static_cast<std::size_t>(status.st_size) > kMaxStateBytes)
    throw ToolError(QuoteName(path) + ": too large for a sync state");
  std::string bytes;
  if (const int error = platform::ReadAllAt(fd.get(), 0, static_cast<std::size_t>(status.st_size), bytes);
      error != 0) {
    throw failed(error);
  }
  return ParseSyncState(bytes, path);
}

void StoreSyncState(const std::string& path, const SyncState& state, const Ownership& kept) {
  RemoveLeftoverCopies(path);
  ReplaceAtomically(path, FormatSyncState(state), kept);
  // Counted after the replacement, so a test that kills the process here finds the new state
  // already in place.
  CountWriteForTests();
}

void CarrySyncStateThroughCompact(const std::string& addressPath,
                                  const std::vector<std::int64_t>& newNumberOf) {
  const std::string path = StatePathFor(addressPath);
  std::optional<SyncState> state = LoadSyncState(path);
  if (!state) return;
  const auto carry = [&](std::int64_t& number) {
    const bool known = number >= 1 && number <= static_cast<std::int64_t>(newNumberOf.size());
    number = known ? newNumberOf[static_cast<std::size_t>(number - 1)] : 0;
  };
  for (SyncEntry& entry : state->entries) carry(entry.number);
  if (state->pending) {
    for (SyncEntry& entry : state->pending->changed) carry(entry.number);
    // A record appended by a write that was not made stays past the end; one compact removed (it
    // was blank) gets number 0.
    const auto held = static_cast<std::int64_t>(newNumberOf.size());
    const auto kept = static_cast<std::int64_t>(std::count_if(
        newNumberOf.begin(), newNumberOf.end(), [](std::int64_t number) { return number > 0; }));
    for (PendingRecordWrite& write : state->pending->recordWrites) {
      if (write.number > held) {
        write.number = kept + (write.number - held);
      } else {
        carry(write.number);
      }
    }
  }
  StoreSyncState(path, *state, OwnershipOf(FileNamedBy(addressPath)));
}

}  // namespace filetool
