// Pull-down windows: the zoom steps and their pacing, the shadows, the save stack and its limit.
#include "menu/window_stack.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scripted_devices.h"

namespace menu {
namespace {

using platform::Duration;

// Both edges count as inside. A rectangle of zeros holds no screen cell, since rows and columns
// start at 1, and so stands for an empty strip.
bool Inside(const ScreenRectangle& r, int row, int column) {
  return row >= r.top && row <= r.bottom && column >= r.left && column <= r.right;
}

// A terminal that notes, at every pacing sleep, the rectangle the window's attribute covers.
class StepRecorder : public platform::Terminal {
 public:
  explicit StepRecorder(const platform::TextScreen& screen) : screen_(screen) {}
  void Wait(std::optional<Duration>) override {}
  // The zoom fills a rectangle before it sleeps, so each call sees one finished step. Searching by
  // attribute needs a screen with no other cells in 0x31.
  void Sleep(Duration duration) override {
    // Starts inside out, with top and left beyond the screen and bottom and right before it, so
    // that the first matching cell sets all four edges.
    ScreenRectangle box{99, 99, 0, 0};
    for (int row = 1; row <= screen_.Rows(); ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (screen_.Get(row, column).attr != kWindowAttribute) continue;
        box = {std::min(box.top, row), std::min(box.left, column), std::max(box.bottom, row),
               std::max(box.right, column)};
      }
    }
    steps.push_back(box);
    sleeps.push_back(duration);
  }
  void DiscardPendingInput() override {}
  void SetTextMode(int) override {}
  bool IsMonochrome() const override { return false; }

  static constexpr std::uint8_t kWindowAttribute = 0x31;
  std::vector<ScreenRectangle> steps;
  std::vector<Duration> sleeps;

 private:
  const platform::TextScreen& screen_;
};

// The members are built in the order written, and each takes references to earlier ones: the
// recorder reads the screen in dev, the device set holds the recorder as its terminal, and the
// console uses that set. Reordering them would pass on objects not yet built.
struct WindowRig {
  platform::testing::ScriptedDevices dev;
  StepRecorder recorder{dev.screen};
  platform::Devices devices{dev.screen, recorder,    dev.keys,    dev.mouse,
                            dev.clock,  dev.speaker, dev.printer, dev.serial};
  console::Console con{devices};
  SaveStack saveStack;

  void FillScreen() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // The character changes from column to column and from row to row, so cells restored in
        // the wrong place are noticed. The attributes are 0x40 to 0x47, which keeps them apart
        // from the window's 0x31 and the shadow's 0x08.
        dev.screen.Set(row, column,
                       {static_cast<std::uint8_t>('A' + (row * 7 + column) % 26),
                        static_cast<std::uint8_t>(0x40 + row % 8)});
      }
    }
  }
};

// The step is a tenth of the size, rounded down but at least 1. HELP has 19 rows and 77 columns,
// so it grows by 1 row and 7 columns a side from the centre 15,40. After {10, 5, 20, 75} the next
// left edge would be -2, past the window's 2, and the zoom stops.
TEST(OpenWindow, ZoomsFromTheCentreInTenthsAndPacesEveryStep) {
  struct Case {
    const char* name;
    ScreenRectangle window;
    std::vector<ScreenRectangle> steps;
  } cases[] = {
      {"the HELP box",
       {6, 2, 24, 78},
       {{15, 40, 15, 40},
        {14, 33, 16, 47},
        {13, 26, 17, 54},
        {12, 19, 18, 61},
        {11, 12, 19, 68},
        {10, 5, 20, 75}}},
      {"a tall box grows two rows a step",
       {3, 10, 22, 39},
       {{12, 24, 12, 24}, {10, 21, 14, 27}, {8, 18, 16, 30}, {6, 15, 18, 33}, {4, 12, 20, 36}}},
      {"the QUIT box has room for the centre only", {6, 70, 8, 77}, {{7, 73, 7, 73}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRig rig;
    OpenWindow(rig.con, rig.saveStack, c.window.top, c.window.left, c.window.bottom, c.window.right, 0x31,
               -5);
    ASSERT_EQ(rig.recorder.steps.size(), c.steps.size());
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rig.recorder.steps[i].top, c.steps[i].top);
      EXPECT_EQ(rig.recorder.steps[i].left, c.steps[i].left);
      EXPECT_EQ(rig.recorder.steps[i].bottom, c.steps[i].bottom);
      EXPECT_EQ(rig.recorder.steps[i].right, c.steps[i].right);
      // (51 - R) units before a rectangle of R rows and one after each row.
      EXPECT_EQ(rig.recorder.sleeps[i], 51 * kPacingUnit);
    }
  }
  // 416,000,000,000 / 2,386,364 is about 174,323.8, and the integer division keeps 174,323. The
  // tolerance of 1 allows for that.
  EXPECT_NEAR(static_cast<double>(kPacingUnit.count()), 174'324.0, 1.0);
}

TEST(OpenWindow, OpensAtOnceForAPositiveStyle) {
  WindowRig rig;
  OpenWindow(rig.con, rig.saveStack, 6, 2, 24, 78, 0x31, 5);
  EXPECT_TRUE(rig.recorder.sleeps.empty());
  EXPECT_EQ(rig.dev.Char(6, 2), 218);
  EXPECT_EQ(rig.dev.Char(24, 78), 217);
  EXPECT_EQ(rig.dev.Char(15, 40), ' ');
}

// The shadow is an L made of a row strip and a two-column strip that share a corner. For style 5
// the window moves to rows 11 to 15 and columns 18 to 28, which leaves row 15 and columns 18 to 19
// uncovered by it. Style 1 casts none.
TEST(OpenWindow, CastsTheShadowTheStyleNamesAndRestoresWhatItCovered) {
  const ScreenRectangle window{10, 20, 14, 30};
  struct Case {
    int style;
    ScreenRectangle rowStrip, columnStrip;
  } cases[] = {
      {5, {15, 18, 15, 28}, {11, 18, 15, 19}},  {-5, {15, 18, 15, 28}, {11, 18, 15, 19}},
      {2, {9, 18, 9, 28}, {9, 18, 13, 19}},     {3, {9, 22, 9, 32}, {9, 31, 13, 32}},
      {-4, {15, 22, 15, 32}, {11, 31, 15, 32}}, {1, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    WindowRig rig;
    rig.FillScreen();
    const std::vector<platform::Cell> before = rig.dev.screen.Cells();
    OpenWindow(rig.con, rig.saveStack, window.top, window.left, window.bottom, window.right, 0x31, c.style);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool shadow = !Inside(window, row, column) &&
                            (Inside(c.rowStrip, row, column) || Inside(c.columnStrip, row, column));
        ASSERT_EQ(rig.dev.Attr(row, column) == 0x08, shadow) << row << "," << column;
        if (shadow) {
          ASSERT_EQ(rig.dev.Char(row, column), before[(row - 1) * 80 + column - 1].ch);
        }
      }
    }
    CloseWindow(rig.con, rig.saveStack);
    // This also holds for the zooming styles because the screen is saved before the first zoom
    // step. Saving later would bring back part of the zoom.
    EXPECT_EQ(rig.dev.screen.Cells(), before);
    EXPECT_TRUE(rig.saveStack.Empty());
  }
}

// The windows sit in the corner towards which their shadow falls. For style 2 the shadow would
// cover rows 0 to 3 and columns -1 to 8, and what is left on the screen lies under the window. No
// cell is darkened, and the saved area is the window itself: 40 cells, 86 bytes.
TEST(OpenWindow, ClipsTheShadowAndTheSavedCellsAtTheScreenEdges) {
  for (int style : {2, 4}) {
    SCOPED_TRACE(style);
    WindowRig rig;
    rig.FillScreen();
    const std::vector<platform::Cell> before = rig.dev.screen.Cells();
    if (style == 2) {
      OpenWindow(rig.con, rig.saveStack, 1, 1, 4, 10, 0x31, style);
      EXPECT_EQ(rig.saveStack.BytesInUse(), 4 * 10 * 2 + 6);
    } else {
      OpenWindow(rig.con, rig.saveStack, 22, 71, 25, 80, 0x31, style);
      EXPECT_EQ(rig.saveStack.BytesInUse(), 4 * 10 * 2 + 6);
    }
    int shadowCells = 0;
    for (const platform::Cell& cell : rig.dev.screen.Cells()) shadowCells += cell.attr == 0x08;
    EXPECT_EQ(shadowCells, 0);
    CloseWindow(rig.con, rig.saveStack);
    EXPECT_EQ(rig.dev.screen.Cells(), before);
  }
}

TEST(SaveStack, KeepsWithinItsBufferAndRestoresLastInFirstOut) {
  platform::TextScreen screen;
  for (int column = 1; column <= 80; ++column) screen.Set(1, column, {'a', 0x01});
  SaveStack stack;
  // The largest box of the menus with its shadow, 20 rows by 78 columns.
  EXPECT_TRUE(stack.Push(screen, {6, 1, 25, 78}));
  EXPECT_EQ(stack.BytesInUse(), 20 * 78 * 2 + 6);
  // The first rectangle takes 3126 bytes. This one needs 450 * 2 + 6 = 906, and with the 2 bytes
  // of the count that makes 4034, over the 4002 of the buffer. The refusal must leave the count as
  // it was; the next push, of 166 bytes, fits.
  EXPECT_FALSE(stack.Push(screen, {1, 1, 9, 50}));
  EXPECT_EQ(stack.BytesInUse(), 20 * 78 * 2 + 6);
  EXPECT_TRUE(stack.Push(screen, {1, 1, 1, 80}));
  for (int column = 1; column <= 80; ++column) screen.Set(1, column, {'b', 0x02});
  stack.Restore(screen);
  EXPECT_EQ(screen.Get(1, 80), (platform::Cell{'a', 0x01}));
  stack.Restore(screen);
  EXPECT_TRUE(stack.Empty());
  EXPECT_EQ(stack.BytesInUse(), 0);
  stack.Restore(screen);  // nothing saved: nothing happens

  // The whole screen takes 4006 bytes; the buffer holds 4000 besides its count.
  EXPECT_FALSE(stack.Push(screen, {1, 1, 25, 80}));
  // One column less than the full screen fits: 25 * 79 * 2 + 6 = 3956 bytes. It also shows that
  // the refused push before it used up no room.
  EXPECT_TRUE(stack.Push(screen, {1, 1, 25, 79}));
}

}  // namespace
}  // namespace menu
