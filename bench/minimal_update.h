// The floor for the renderer's updates: the fewest bytes an xterm needs to turn one text screen
// into the next.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/text_screen.h"

namespace bench {

// Counts the bytes of a lean update in a UTF-8 locale with 16 colours: for every cell whose look
// changes, the cursor motion to it (CUP, CUF, CUB, CR, LF, or writing the cells in between
// again, whichever is shortest), the SGR parameters that differ from the pen, and the glyph. A
// blank keeps its exact pen, foreground included, as the renderer's cells do. The pen and the
// cursor carry over from one update to the next, as on a terminal.
class MinimalUpdate {
 public:
  // The bytes that turn `before` into `after`, two screens of the same size (rows of 80 cells);
  // with an empty `before` (what the terminal shows is not known) every cell counts.
  std::size_t Bytes(const std::vector<platform::Cell>& before, const std::vector<platform::Cell>& after);

 private:
  struct Pen {
    int foreground = -1;  // -1: not known
    int background = -1;
    int blink = -1;
  };
  struct Look;

  std::size_t MoveCost(int row, int column, const std::vector<platform::Cell>& screen) const;
  std::size_t PenCost(const Look& look) const;
  void TakePen(const Look& look);

  Pen pen_;
  bool cursorKnown_ = false;
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
};

}  // namespace bench
