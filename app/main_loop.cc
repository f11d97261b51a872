// The main loop: the top (set-up), the menu turn, and the dispatch of each menu choice.
#include "app/main_loop.h"

#include "app/set_up_screen.h"
#include "help/user_guide.h"
#include "menu/mouse_call.h"
#include "platform/attribute.h"
#include "platform/pc_keys.h"
#include "print/reports.h"
#include "records/add_addresses.h"
#include "records/edit_record.h"

namespace app {

using enum platform::Colour;

// Alternates between rebuilding the base screen and running menu turns until QUIT is chosen.
// RunMenu stores the user's choice in the shared AppState, and Dispatch turns its menu and item
// numbers into a command. The Next value then decides the path: kMenuTurn asks again on the same
// screen, kTop goes back through SetUpScreen, and kQuit clears the screen and gives exit code 0.
int MainLoop(console::Console& console, AppState& state) {
  for (;;) {
    SetUpScreen(console, state);
    Next next = Next::kMenuTurn;
    while (next == Next::kMenuTurn) next = Dispatch(console, state, RunMenu(console, state));
    if (next == Next::kQuit) {
      QuitProgram(console);
      return 0;
    }
  }
}

menu::MenuChoice RunMenu(console::Console& console, AppState& state) {
  // Only the item is reset; the menu number stays, so a turn after kMenuTurn opens on the same
  // title.
  state.choice.item = 1;
  console.FlushTypeAhead();
  menu::PullDown(console, state.menuSettings, state.menuTable, state.choice);
  console.MoveCursor(24, 5);
  return state.choice;
}

Next Dispatch(console::Console& console, AppState& state, const menu::MenuChoice& choice) {
  const int m = choice.menu;
  const int i = choice.item;
  records::RecordState& rec = state.records;
  if (m == 1 && i == 16) {
    help::ShowUserGuide(console);
  } else if (m == 1 && i == 17) {
    AskPrintGuide(console);
  } else if (m == 2 && i == 1) {
    records::AddAddresses(console, rec);
  } else if (m == 2 && i == 2) {
    records::EditRecord(console, rec);
  } else if (m == 3 && ((i >= 2 && i <= 7) || i == 10 || i == 11)) {
    search::SearchRecords(console, rec, state.search, state.modem, i);
  } else if (m == 4) {
    // An item with no match here prints nothing but still leads to kTop, unlike the unmatched
    // items of menus 1, 2, 3 and 7.
    if (i == 2) print::PrintFullListing(console, rec);
    if (i == 3) print::PrintPhoneList(console, rec);
    if (i == 6) print::PrintLabels(console, rec, print::LabelFilter::kAll);
    if (i == 7) print::PrintLabels(console, rec, print::LabelFilter::kFriends);
    if (i == 8) print::PrintLabels(console, rec, print::LabelFilter::kBusiness);
  } else if (m == 5) {
    modem::SetModemPort(console, state.modem, i);
  } else if (m == 7 && i == 1) {
    return Next::kQuit;
  } else {
    return Next::kMenuTurn;
  }
  return Next::kTop;
}

// The shadow goes first, on rows 12 to 16 and columns 28 to 52, in the caller's colours. The box
// then covers rows 11 to 15 and columns 27 to 51, which leaves only column 52 and row 16 of the
// shadow showing.
void AskPrintGuide(console::Console& console) {
  for (int row = 12; row <= 16; ++row) {
    console.MoveCursor(row, 28);
    console.WriteLine(std::string(25, static_cast<char>(177)));
  }
  console.SetColour(kLightCyan);
  for (int row = 11; row <= 15; ++row) {
    console.MoveCursor(row, 27);
    console.WriteLine(std::string(25, static_cast<char>(177)));
  }
  console.SetColour(Blinking(kLightGreen));
  console.MoveCursor(14, 35);
  console.WriteLine(" Y or N ");
  console.SetColour(kBrightWhite, kRed);
  console.MoveCursor(12, 29);
  console.WriteLine("PRINT OUT USER GUIDE?");
  std::string key = console.WaitKey();
  if (key == platform::kEscKey || key == "N" || key == "n") return;
  // Only the foreground is given, so the red background of the question stays.
  console.SetColour(Blinking(kYellow));
  console.MoveCursor(14, 35);
  console.WriteLine("PRINTING");
  // Printing does not wait, so the word is sent to the terminal before the guide goes out.
  console.ShowScreen();
  help::PrintUserGuide(console);
  // MainLoop rebuilds the screen right after this returns, so the pause keeps PRINTING readable.
  console.Pause(3);
}

void QuitProgram(console::Console& console) {
  platform::MouseRegisters regs{2, 0, 0, 0};
  menu::MouseDriver(console, regs);
  // The colour must be set before the clear, which fills the screen with it.
  console.SetColour(kLightGrey, kBlack);
  console.ClearScreen();
}

}  // namespace app
