// The PC mouse driver (interrupt 33 hex), emulated over the terminal's mouse reports.
#pragma once

#include <cstdint>

namespace platform {

// The four registers exchanged with the driver.
struct MouseRegisters {
  std::int16_t ax = 0;
  std::int16_t bx = 0;
  std::int16_t cx = 0;
  std::int16_t dx = 0;
};

// One decoded mouse report: the text cell under the pointer (1-based) and what the buttons did.
struct MouseEvent {
  enum class Kind { kMove, kPress, kRelease };
  Kind kind = Kind::kMove;
  int button = 0;  // 0 left, 1 right; ignored for kMove
  int row = 1;
  int column = 1;
};

// Driver functions 0, 1, 2, 3, 5, 6 and 10 over the reports fed in. Positions are in pixels,
// 8 per cell: x = (column - 1) * 8, y = (row - 1) * 8. An absent driver leaves the registers
// as they were passed.
class MouseDriverEmulation {
 public:
  // Whether a driver answers at all (the terminal reports a mouse).
  void SetPresent(bool present) { present_ = present; }
  bool Present() const { return present_; }

  // The screen's row count, for the pointer's home at the screen centre after a reset.
  void SetScreenRows(int rows) { screenRows_ = rows; }

  // Applies one report: buttons down, press and release counts, pointer position.
  void Feed(const MouseEvent& event);

  // Issues one driver call; unknown functions leave the registers unchanged.
  void Call(MouseRegisters& regs);

  // What the renderer draws: the pointer shows only at level 0 and after the first report.
  bool PointerVisible() const { return present_ && level_ >= 0 && seenReport_; }
  int PointerRow() const { return y_ / 8 + 1; }
  int PointerColumn() const { return x_ / 8 + 1; }
  std::uint16_t ScreenMask() const { return screenMask_; }
  std::uint16_t PointerMask() const { return pointerMask_; }

 private:
  bool present_ = false;
  bool seenReport_ = false;
  int screenRows_ = 25;
  int level_ = -1;
  int x_ = 320;
  int y_ = 96;
  int buttons_ = 0;
  // Presses or releases of one button since the driver was last asked, and where the last one was.
  struct ButtonHistory {
    int count = 0;
    int x = 0;
    int y = 0;
  };
  ButtonHistory presses_[2];  // 0 left, 1 right
  ButtonHistory releases_[2];
  std::uint16_t screenMask_ = 0x7000;
  std::uint16_t pointerMask_ = 0x0F04;
};

}  // namespace platform
