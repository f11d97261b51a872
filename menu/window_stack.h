// Pull-down windows: the stack of saved screen rectangles, and opening and closing a window.
#pragma once

#include <cstdint>
#include <vector>

#include "console/console.h"
#include "platform/attribute.h"
#include "platform/text_screen.h"

namespace menu {

// The frame characters of a window (code page 437) and the attribute of its shadow.
inline constexpr std::uint8_t kFrameTopLeft = 218;
inline constexpr std::uint8_t kFrameTopRight = 191;
inline constexpr std::uint8_t kFrameBottomLeft = 192;
inline constexpr std::uint8_t kFrameBottomRight = 217;
inline constexpr std::uint8_t kFrameHorizontal = 196;
inline constexpr std::uint8_t kFrameVertical = 179;
inline constexpr std::uint8_t kShadowAttribute =
    platform::MakeAttribute(platform::kDarkGrey, platform::kBlack);

// A rectangle of screen cells by its corner rows and columns, both included.
struct ScreenRectangle {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
};

// The screen under open windows, last in, first out, within the save buffer of 4002 bytes: one
// word counts the bytes in use; a rectangle takes 2 bytes per cell and 6 for its corners and flag.
class SaveStack {
 public:
  static constexpr int kBufferBytes = 4002;
  static constexpr int kCountBytes = 2;
  static constexpr int kRectangleOverheadBytes = 6;

  // Saves the cells of the rectangle. One that would not fit in the buffer is not saved.
  bool Push(const platform::TextScreen& screen, const ScreenRectangle& area);
  // Writes the rectangle saved last back to the screen and forgets it; nothing when empty.
  void Restore(platform::TextScreen& screen);
  void Clear();
  bool Empty() const { return saved_.empty(); }
  int BytesInUse() const { return bytesInUse_; }

 private:
  struct Saved {
    ScreenRectangle area;
    std::vector<platform::Cell> cells;
  };
  std::vector<Saved> saved_;
  int bytesInUse_ = 0;
};

// One zoom step's pause: 416 counts of the 1,193,182 Hz timer, which counts down by two in mode 3.
inline constexpr platform::Duration kPacingUnit{416LL * 1'000'000'000LL / (2LL * 1'193'182LL)};

// Saves the screen under the window and its shadow, then draws the window: blank inside, framed,
// in the attribute. |style| 2, 3, 4, 5 casts a shadow up-left, up-right, down-right, down-left; a
// negative style first zooms the window open from its centre.
void OpenWindow(console::Console& console, SaveStack& saveStack, int top, int left, int bottom, int right,
                std::uint8_t attribute, int style);

// Puts back the screen under the window opened last; nothing when none is saved.
void CloseWindow(console::Console& console, SaveStack& saveStack);

}  // namespace menu
