// The PC mouse driver emulation: driver calls answered from the terminal's mouse reports.
#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr int kCellPixels = 8;

std::int16_t Word(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

void MouseDriverEmulation::Feed(const MouseEvent& event) {
  seenReport_ = true;
  x_ = std::clamp(event.column - 1, 0, TextScreen::kColumns - 1) * kCellPixels;
  y_ = std::clamp(event.row - 1, 0, screenRows_ - 1) * kCellPixels;
  if (event.kind == MouseEvent::Kind::kMove || event.button < 0 || event.button > 1) return;
  const bool press = event.kind == MouseEvent::Kind::kPress;
  ButtonHistory& history = press ? presses_[event.button] : releases_[event.button];
  ++history.count;
  history.x = x_;
  history.y = y_;
  if (press) {
    buttons_ |= 1 << event.button;
  } else {
    buttons_ &= ~(1 << event.button);
  }
}

void MouseDriverEmulation::Call(MouseRegisters& regs) {
  if (!present_) return;
  switch (regs.ax) {
    case 0:  // reset: pointer hidden at the screen centre, no buttons, no counts
      level_ = -1;
      x_ = TextScreen::kColumns / 2 * kCellPixels;
      y_ = screenRows_ / 2 * kCellPixels;
      buttons_ = 0;
      std::fill(std::begin(presses_), std::end(presses_), ButtonHistory{});
      std::fill(std::begin(releases_), std::end(releases_), ButtonHistory{});
      regs.ax = -1;
      regs.bx = 2;
      break;
    case 1:  // show: the level never rises above visible
      level_ = std::min(level_ + 1, 0);
      break;
    case 2:  // hide
      --level_;
      break;
    case 3:  // position and buttons down
      regs.bx = Word(buttons_);
      regs.cx = Word(x_);
      regs.dx = Word(y_);
      break;
    case 5:    // presses of button BX
    case 6: {  // releases of button BX
      const bool presses = regs.ax == 5;
      const int button = regs.bx;
      regs.ax = Word(buttons_);
      if (button < 0 || button > 1) {
        regs.bx = 0;
        break;
      }
      ButtonHistory& history = presses ? presses_[button] : releases_[button];
      regs.bx = Word(history.count);
      regs.cx = Word(history.x);
      regs.dx = Word(history.y);
      history.count = 0;
      break;
    }
    case 10:  // text pointer masks
      screenMask_ = static_cast<std::uint16_t>(regs.cx);
      pointerMask_ = static_cast<std::uint16_t>(regs.dx);
      break;
    default:
      break;
  }
}

}  // namespace platform
