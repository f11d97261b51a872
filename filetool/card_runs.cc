// The input of an import cut into runs of whole cards, so that several readers can read a large
// input at once, each run as the one reader of the whole input would have read it.
#include "filetool/card_runs.h"

#include <algorithm>
#include <cstring>

#include "filetool/plain_text.h"

namespace filetool {
namespace {

std::string_view WithoutCr(std::string_view line) {
  return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
}

// vCard: after a line that is END:VCARD itself, which the line before does not carry on (a
// quoted-printable soft break ends in '=') and the next one does not fold into.
void VcardCuts(std::string_view text, std::vector<CardRun>& cuts) {
  std::size_t lines = 0;
  std::string_view before;
  for (std::size_t at = 0; at < text.size();) {
    const char* const newline =
        static_cast<const char*>(std::memchr(text.data() + at, '\n', text.size() - at));
    if (newline == nullptr) return;
    const std::size_t next = static_cast<std::size_t>(newline - text.data()) + 1;
    const std::string_view line = WithoutCr(text.substr(at, next - 1 - at));
    ++lines;
    const bool cut = next < text.size() && text[next] != ' ' && text[next] != '\t' &&
                     EqualsNoCase(line, "end:vcard") && !before.ends_with('=');
    if (cut) cuts.push_back({next, 0, lines});
    before = line;
    at = next;
  }
}

// CSV: at the start of each row after the header, found as the reader finds its rows: a value
// quoted only when it starts with '"', "" a double quote within it, a row ended by CR, LF or
// CRLF. The lines are counted as the reader counts them: a row each and each LF within a value.
void CsvCuts(std::string_view text, bool start, std::vector<CardRun>& cuts) {
  std::size_t at = start && text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::size_t lines = 0;
  // Rows that are not blank: the header, then cards. A run starts after the first card, so that
  // the notes the header leaves for it (columns not read) stay in the first run.
  int rows = start ? 0 : 2;
  while (at < text.size()) {
    ++lines;
    bool blank = true;  // only blanks and tabs in a single value, as a blank row is
    bool oneValue = true;
    const auto take = [&blank](char c) { blank = blank && (c == ' ' || c == '\t'); };
    while (true) {
      if (at < text.size() && text[at] == '"') {
        for (++at;; ++at) {
          if (at == text.size()) return;  // never closed: the reader's error
          if (text[at] == '\n') ++lines;
          if (text[at] != '"') {
            take(text[at]);
            continue;
          }
          if (at + 1 < text.size() && text[at + 1] == '"') {
            take(text[++at]);
            continue;
          }
          break;
        }
        ++at;
        if (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') return;
      } else {
        for (; at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n'; ++at)
          take(text[at]);
      }
      if (at == text.size()) return;
      if (text[at] != ',') break;
      oneValue = false;
      ++at;
    }
    at += text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    // A CR at the very end may yet be followed by the LF of its CRLF.
    if (text[at - 1] == '\r' && at == text.size()) return;
    if (!(blank && oneValue) && rows < 2) ++rows;
    if (rows == 2 && at < text.size()) cuts.push_back({at, 0, lines});
  }
}

}  // namespace

CardCuts::CardCuts(std::string_view text, CardFormat format, bool start) {
  if (format == CardFormat::kCsv) {
    CsvCuts(text, start, cuts_);
  } else {
    VcardCuts(text, cuts_);
  }
}

std::vector<CardRun> CardCuts::Runs(std::size_t end, std::size_t most) const {
  std::vector<CardRun> runs;
  CardRun run{0, 0, 0};
  for (std::size_t k = 1; k < most; ++k) {
    const std::size_t target = end / most * k;
    const auto cut = std::lower_bound(cuts_.begin(), cuts_.end(), target,
                                      [](const CardRun& c, std::size_t at) { return c.begin < at; });
    if (cut == cuts_.end() || cut->begin >= end || cut->begin <= run.begin) continue;
    run.end = cut->begin;
    runs.push_back(run);
    run = {cut->begin, 0, cut->linesBefore};
  }
  run.end = end;
  runs.push_back(run);
  return runs;
}

}  // namespace filetool
