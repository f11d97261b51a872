// The set-up sequence that rebuilds the base screen at program start and after every command.
#pragma once

#include "app/app_state.h"
#include "console/console.h"

namespace app {

// Closes address.dat when a command left it open and sets the editors' status back to "off".
void ResetCommandState(AppState& state);

// Text mode, cleared screen, title banner, menu table, menu engine settings, mouse reset.
void SetUpScreen(console::Console& console, AppState& state);

// The program's name in block letters on rows 1 to 3 and the credit line on row 4.
void DrawTitleBanner(console::Console& console);

}  // namespace app
