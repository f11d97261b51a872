// The user guide on screen: two pages over the main screen, each waiting for a new key press.
#include <string>
#include <string_view>

#include "help/user_guide.h"
#include "help/user_guide_text.h"
#include "platform/attribute.h"
#include "platform/text_screen.h"

namespace help {

using enum platform::Colour;

namespace {

constexpr int kColumns = platform::TextScreen::kColumns;
constexpr int kFirstPageRow = 8;
constexpr int kPromptRow = 23;

// Blanks in the current colours up to that column; when already past it, a new line first.
void ScreenTab(console::Console& console, int column) {
  if (console.CursorColumn() > column) console.WriteLine();
  if (column > console.CursorColumn())
    console.WriteText(std::string(static_cast<std::size_t>(column - console.CursorColumn()), ' '));
}

template <typename Lines>
void WriteLines(console::Console& console, const Lines& lines) {
  for (std::string_view line : lines) console.WriteLine(line);
}

void WritePromptAndWait(console::Console& console) {
  console.SetColour(Blinking(kLightBlue));
  console.WriteLine(kKeyPrompt);
  console.Pause(0);
}

}  // namespace

void ShowUserGuide(console::Console& console) {
  const std::string blankRow(kColumns, ' ');

  // The column stays where the main loop left the cursor after the menu.
  console.MoveCursor(6, console.CursorColumn());
  console.SetColour(kLightCyan, kBlack);
  ScreenTab(console, 25);
  console.WriteLine(kGuideTitle);
  console.SetColour(kLightRed);
  console.WriteLine(std::string(kColumns, '-'));
  console.SetColour(kLightGreen);
  WriteLines(console, kEnteringSection);
  console.WriteLine(blankRow);
  WriteLines(console, kSearchingSection);
  console.WriteLine(blankRow);
  WriteLines(console, kEditingSection);
  WritePromptAndWait(console);

  for (int row = kFirstPageRow; row <= kPromptRow; ++row) {
    console.MoveCursor(row, 1);
    console.WriteText(blankRow);
  }

  console.MoveCursor(kFirstPageRow, 1);
  console.SetColour(kLightGreen);
  WriteLines(console, kModemSection);
  console.SetColour(kBrightWhite);
  WriteLines(console, kPrintoutsSection);
  WritePromptAndWait(console);
}

}  // namespace help
