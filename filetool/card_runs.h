// The input of an import cut into runs of whole cards, so that several readers can read a large
// input at once, each run as the one reader of the whole input would have read it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "filetool/card.h"

namespace filetool {

// A run of the text: bytes `begin` to `end`, after `linesBefore` lines of the text.
struct CardRun {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t linesBefore = 0;
};

// Where a reader may start afresh: the start of a line after a vCard's END:VCARD line, or, in
// CSV, the start of a row after the header. Each cut is one where the one reader of the whole
// text would stand between two cards, in the same state but for the line it is on; text whose
// cards are broken gets fewer cuts (the runs before the break hold the reader's error).
class CardCuts {
 public:
  // `start`: whether the text starts the file (then its first CSV row is the header).
  CardCuts(std::string_view text, CardFormat format, bool start);

  // At most `most` runs of about equal length that cover the text up to `end`, a cut or the
  // text's end.
  std::vector<CardRun> Runs(std::size_t end, std::size_t most) const;
  // The last cut (the run after it, its end unknown), or nothing when there is none.
  const CardRun* Last() const { return cuts_.empty() ? nullptr : &cuts_.back(); }

 private:
  // Each cut as the start of the run after it.
  std::vector<CardRun> cuts_;
};

}  // namespace filetool
