// The sync's state file: a header line, the folder, then one tab-separated line per card.
#include "filetool/sync_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "filetool/diagnostics.h"
#include "filetool/fnv_hash.h"
#include "filetool/locked_file.h"
#include "filetool/locked_rewrite.h"
#include "filetool/test_hook.h"
#include "platform/unique_fd.h"
#include "records/address_record.h"

namespace filetool {
namespace {

// Turns a SyncState into escaped text and back, and loads, stores and renumbers it on disk.
// Formatting and parsing mirror each other: free text passes through Escaped on the way out and
// Unescaped on the way in, so the tabs and line ends that frame the file cannot occur inside a
// value. Parsing yields a whole state or throws ToolError with the line number; a caller never
// gets half of one. Compact's renumbering loads the stored state, maps its record numbers and
// writes it back through the ordinary store path.
constexpr std::string_view kHeader = "maplecards-sync 1";
constexpr std::string_view kDirKey = "dir ";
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

std::optional<SyncEntry> ParseEntry(std::string_view line) {
  const std::vector<std::string_view> parts = SplitTabs(line);
  if (parts.size() != 5) return std::nullopt;
  SyncEntry entry;
  std::optional<std::string> uid = Unescaped(parts[0]);
  std::optional<std::string> fileName = Unescaped(parts[2]);
  std::optional<std::string> record = Unescaped(parts[4]);
  // The record's length is checked after unescaping, because an escaped byte takes three
  // characters in the file. An empty UID is refused; an empty file name is not.
  if (!uid || uid->empty() || !fileName || !record || record->size() != records::kRecordLength)
    return std::nullopt;
  // 0 passes: it marks an entry whose record is gone.
  if (!ParseNumber(parts[1], entry.number) || entry.number < 0) return std::nullopt;
  if (!ParseNumber(parts[3], entry.cardHash, 16)) return std::nullopt;
  entry.uid = std::move(*uid);
  entry.fileName = std::move(*fileName);
  entry.record = std::move(*record);
  return entry;
}

}  // namespace

std::string StatePathFor(const std::string& addressPath) { return FileNamedBy(addressPath) + ".sync"; }

std::uint64_t CardHash(std::string_view bytes) { return Fnv1a(bytes); }

std::string FormatSyncState(const SyncState& state) {
  std::string text;
  text.reserve(64 + state.entries.size() * 260);
  text.append(kHeader).append("\n").append(kDirKey).append(Escaped(state.dir)).append("\n");
  // Room for the 16 hex digits of a 64-bit hash and the closing NUL.
  char hash[20];
  for (const SyncEntry& entry : state.entries) {
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(entry.cardHash));
    text.append(Escaped(entry.uid)).append("\t").append(std::to_string(entry.number)).append("\t");
    text.append(Escaped(entry.fileName)).append("\t").append(hash).append("\t");
    text.append(Escaped(entry.record)).append("\n");
  }
  return text;
}

SyncState ParseSyncState(std::string_view text, const std::string& path) {
  const auto broken = [&](std::size_t line) {
    return ToolError(path + ": line " + std::to_string(line) +
                     ": not a sync state of maplecards-file; remove it to sync afresh");
  };
  SyncState state;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Each line needs its line end, the last one too, so a file cut off inside its final entry is
    // noticed even if what remains would parse.
    if (end == std::string_view::npos) throw broken(lineNumber + 1);  // cut short
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader) throw broken(lineNumber);
    } else if (lineNumber == 2) {
      std::optional<std::string> dir;
      if (!line.starts_with(kDirKey) || !(dir = Unescaped(line.substr(kDirKey.size())))) {
        throw broken(lineNumber);
      }
      state.dir = std::move(*dir);
    } else if (std::optional<SyncEntry> entry = ParseEntry(line)) {
      state.entries.push_back(std::move(*entry));
    } else {
      throw broken(lineNumber);
    }
  }
  if (lineNumber < 2) throw broken(lineNumber + 1);
  return state;
}

std::optional<SyncState> LoadSyncState(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO; the regular-file
  // check below then refuses it.
  const platform::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT) return std::nullopt;
    throw ToolError(SystemErrorText(path, errno));
  }
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) throw ToolError(SystemErrorText(path, errno));
  if (!S_ISREG(status.st_mode)) throw ToolError(path + ": not a regular file");
  // Tested before the read, so that an oversized file is never loaded into memory.
  if (static_cast<std::size_t>(status.st_size) > kMaxStateBytes)
    throw ToolError(path + ": too large for a sync state");
  std::string bytes;
  if (const int error = platform::ReadAllAt(fd.get(), 0, static_cast<std::size_t>(status.st_size), bytes);
      error != 0) {
    throw ToolError(SystemErrorText(path, error));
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
  for (SyncEntry& entry : state->entries) {
    const bool known = entry.number >= 1 && entry.number <= static_cast<std::int64_t>(newNumberOf.size());
    // Numbers start at 1 and the vector at 0: with {2, 0, 1}, an entry at 3 reads index 2 and
    // becomes 1. An entry already at 0, or past the end of the vector, gets 0 and stays in the
    // state without a record.
    entry.number = known ? newNumberOf[static_cast<std::size_t>(entry.number - 1)] : 0;
  }
  StoreSyncState(path, *state, OwnershipOf(FileNamedBy(addressPath)));
}

}  // namespace filetool
