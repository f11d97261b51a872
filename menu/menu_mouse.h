// The mouse in the menu engine: a press on a title opens its box, a release on an item chooses it.
#pragma once

#include "menu/menu_engine.h"

namespace menu {

// Acts on the button that this turn's poll found down; may end the call.
void HandleMousePress(MenuEngine& engine);
// Acts on a counted release of the left button; may end the call, and otherwise returns only
// when no button is down.
void HandleMouseRelease(MenuEngine& engine);

}  // namespace menu
