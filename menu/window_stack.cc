// Pull-down windows: the stack of saved screen rectangles, and opening and closing a window.
#include "menu/window_stack.h"

#include <algorithm>
#include <cstdlib>

namespace menu {
namespace {

struct Offset {
  int rows = 0;
  int columns = 0;
};

// Where the shadow falls for a style: one row and two columns up or down, left or right.
Offset ShadowOffset(int style) {
  switch (std::abs(style)) {
    case 2:
      return {-1, -2};
    case 3:
      return {-1, 2};
    case 4:
      return {1, 2};
    case 5:
      return {1, -2};
    default:
      return {};
  }
}

bool Inside(const ScreenRectangle& area, int row, int column) {
  return row >= area.top && row <= area.bottom && column >= area.left && column <= area.right;
}

void Fill(platform::TextScreen& screen, const ScreenRectangle& area, std::uint8_t attribute) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) screen.Set(row, column, {' ', attribute});
  }
}

// A zoom step: a pause of (51 - R) units before a rectangle of R rows is filled and one unit after
// each of its rows, taken in one sleep after the fill so that the terminal shows every step.
void FillPaced(console::Console& console, const ScreenRectangle& area, std::uint8_t attribute) {
  Fill(console.screen(), area, attribute);
  const int rows = area.bottom - area.top + 1;
  console.devices().terminal.Sleep(kPacingUnit * (std::max(0, 51 - rows) + rows));
}

// Grows a rectangle from the window's centre cell until the next step would reach its edges.
void Zoom(console::Console& console, const ScreenRectangle& window, std::uint8_t attribute) {
  const int rowStep = std::max(1, (window.bottom - window.top + 1) / 10);
  const int columnStep = std::max(1, (window.right - window.left + 1) / 10);
  const int centreRow = (window.top + window.bottom) / 2;
  const int centreColumn = (window.left + window.right) / 2;
  ScreenRectangle step{centreRow, centreColumn, centreRow, centreColumn};
  for (;;) {
    FillPaced(console, step, attribute);
    const ScreenRectangle next{step.top - rowStep, step.left - columnStep, step.bottom + rowStep,
                               step.right + columnStep};
    if (next.top <= window.top || next.left <= window.left || next.bottom >= window.bottom ||
        next.right >= window.right) {
      return;
    }
    step = next;
  }
}

void DrawFrame(platform::TextScreen& screen, const ScreenRectangle& window, std::uint8_t attribute) {
  for (int column = window.left; column <= window.right; ++column) {
    screen.Set(window.top, column, {kFrameHorizontal, attribute});
    screen.Set(window.bottom, column, {kFrameHorizontal, attribute});
  }
  for (int row = window.top; row <= window.bottom; ++row) {
    screen.Set(row, window.left, {kFrameVertical, attribute});
    screen.Set(row, window.right, {kFrameVertical, attribute});
  }
  screen.Set(window.top, window.left, {kFrameTopLeft, attribute});
  screen.Set(window.top, window.right, {kFrameTopRight, attribute});
  screen.Set(window.bottom, window.right, {kFrameBottomRight, attribute});
  screen.Set(window.bottom, window.left, {kFrameBottomLeft, attribute});
}

// Darkens the cells that the window, moved by the offset, covers outside itself; their
// characters stay.
void DrawShadow(platform::TextScreen& screen, const ScreenRectangle& window, Offset offset) {
  if (offset.rows == 0 && offset.columns == 0) return;
  for (int row = window.top + offset.rows; row <= window.bottom + offset.rows; ++row) {
    for (int column = window.left + offset.columns; column <= window.right + offset.columns; ++column) {
      if (!Inside(window, row, column) && screen.Contains(row, column)) {
        screen.SetAttribute(row, column, kShadowAttribute);
      }
    }
  }
}

}  // namespace

bool SaveStack::Push(const platform::TextScreen& screen, const ScreenRectangle& area) {
  const int cells = (area.bottom - area.top + 1) * (area.right - area.left + 1);
  const int bytes = cells * 2 + kRectangleOverheadBytes;
  if (cells <= 0 || kCountBytes + bytesInUse_ + bytes > kBufferBytes) return false;
  Saved saved{area, {}};
  saved.cells.reserve(static_cast<std::size_t>(cells));
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column)
      saved.cells.push_back(screen.Get(row, column));
  }
  saved_.push_back(std::move(saved));
  bytesInUse_ += bytes;
  return true;
}

void SaveStack::Restore(platform::TextScreen& screen) {
  if (saved_.empty()) return;
  const Saved& saved = saved_.back();
  auto cell = saved.cells.begin();
  for (int row = saved.area.top; row <= saved.area.bottom; ++row) {
    for (int column = saved.area.left; column <= saved.area.right; ++column) screen.Set(row, column, *cell++);
  }
  bytesInUse_ -= static_cast<int>(saved.cells.size()) * 2 + kRectangleOverheadBytes;
  saved_.pop_back();
}

void SaveStack::Clear() {
  saved_.clear();
  bytesInUse_ = 0;
}

void OpenWindow(console::Console& console, SaveStack& saveStack, int top, int left, int bottom, int right,
                std::uint8_t attribute, int style) {
  platform::TextScreen& screen = console.screen();
  const ScreenRectangle window{top, left, bottom, right};
  const Offset shadow = ShadowOffset(style);
  // The window and its shadow, kept on the screen.
  const ScreenRectangle saved{std::max(1, std::min(top, top + shadow.rows)),
                              std::max(1, std::min(left, left + shadow.columns)),
                              std::min(screen.Rows(), std::max(bottom, bottom + shadow.rows)),
                              std::min(screen.Columns(), std::max(right, right + shadow.columns))};
  saveStack.Push(screen, saved);
  if (style < 0) Zoom(console, window, attribute);
  Fill(screen, window, attribute);
  DrawFrame(screen, window, attribute);
  DrawShadow(screen, window, shadow);
}

void CloseWindow(console::Console& console, SaveStack& saveStack) { saveStack.Restore(console.screen()); }

}  // namespace menu
