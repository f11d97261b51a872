// The engine steps that the pull-down's keyboard and mouse handling share: polling the pointer,
// the highlight, the refusal signal and the return step.
#pragma once

#include "menu/engine_state.h"

namespace menu {

// Function 3: buttonsDown and the text cell under the pointer.
void ReadPointer(MenuEngine& engine);
// Polls the buttons, waiting for input between polls, until none is down.
void WaitUntilNoButtonDown(MenuEngine& engine);

// Two short tones, when the sound setting asks for them.
void SignalRefusal(MenuEngine& engine);
// Puts the highlight on currentItem (skipping rows that cannot be chosen when a key moved it).
void MoveHighlight(MenuEngine& engine);
// The return step: hands back the choice, blinks and marks it, closes the box, ends the call.
void FinishMenu(MenuEngine& engine);

}  // namespace menu
