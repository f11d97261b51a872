// Test rig: the menu engine set up as the main loop calls it, over scripted devices.
#pragma once

#include <algorithm>
#include <cstdint>

#include "console/console.h"
#include "menu/menu_settings.h"
#include "menu/menu_table.h"
#include "menu/mouse_call.h"
#include "menu/pull_down.h"
#include "platform/scripted_devices.h"

namespace menu::testing {

struct MenuRig {
  MenuRig() {
    con.SetColour(0, 3);
    for (int m = 1; m <= kLastMenu; ++m) table.titleHotKey[m] = 1;
    LoadMenuTable(table);
    platform::MouseRegisters reset{0, 0, 0, 0};
    MouseDriver(con, reset);
    platform::MouseRegisters show{1, 0, 0, 0};
    MouseDriver(con, show);
  }

  // One PullDown call; true when it returned, false when it was still waiting for input when
  // the script ran out.
  bool Run() {
    try {
      PullDown(con, settings, table, choice);
      return true;
    } catch (const platform::testing::ScriptExhausted&) {
      return false;
    }
  }

  // How many times the two-tone refusal signal sounded.
  int Refusals() const {
    const auto& sounds = dev.speaker.sounds;
    int count = 0;
    for (std::size_t i = 0; i + 1 < sounds.size(); ++i) {
      if (sounds[i].hertz == 700 && sounds[i + 1].hertz == 880) ++count;
    }
    return count;
  }

  // Fills the screen with a pattern of characters and attributes that no menu draws.
  void FillScreen() {
    for (int row = 1; row <= dev.screen.Rows(); ++row) {
      for (int column = 1; column <= 80; ++column) {
        dev.screen.Set(row, column,
                       {static_cast<std::uint8_t>('a' + (row + column) % 26),
                        static_cast<std::uint8_t>(0x40 + column % 16)});
      }
    }
  }

  platform::testing::ScriptedDevices dev;
  console::Console con{dev.devices()};
  MenuSettings settings = MainMenuSettings();
  MenuTable table;
  MenuChoice choice;
};

}  // namespace menu::testing
