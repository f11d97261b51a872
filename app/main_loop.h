// The main loop: the top (set-up), the menu turn, and the dispatch of each menu choice.
#pragma once

#include "app/app_state.h"
#include "console/console.h"

namespace app {

// Where control goes after a menu choice.
enum class Next { kTop, kMenuTurn, kQuit };

// Runs the program until QUIT, Exit; returns the exit code. FatalError passes through.
int MainLoop(console::Console& console, AppState& state);

// One menu turn: item 1, the type-ahead discarded, the pull-down engine, the cursor parked.
menu::MenuChoice RunMenu(console::Console& console, AppState& state);

// Runs the command a choice names, or says to go back to the menu turn.
Next Dispatch(console::Console& console, AppState& state, const menu::MenuChoice& choice);

// The "PRINT OUT USER GUIDE?" question; prints the guide unless the answer is N or Esc.
void AskPrintGuide(console::Console& console);

// Hides the pointer and clears the screen to light grey on black; the caller then exits with 0.
void QuitProgram(console::Console& console);

}  // namespace app
