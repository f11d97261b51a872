// Terminal probe: shows fixed cells in colours and blink over the real devices, echoes the
// decoded keys on row 3 and quits on q; b rings the bell. For the pseudo-terminal test and the
// idle benchmark.
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/fatal_error.h"
#include "platform/linux_devices.h"

namespace {

using platform::Cell;

constexpr int kKeysRow = 3;
constexpr int kKeysColumn = 7;

void Write(platform::TextScreen& screen, int row, int column, std::string_view text, std::uint8_t attr) {
  for (char c : text) screen.Set(row, column++, {static_cast<std::uint8_t>(c), attr});
}

void DrawFixedCells(platform::TextScreen& screen) {
  // Row 1: glyphs, colours and blink; bytes that are control characters elsewhere (27, 155, 7, 13).
  const Cell glyphs[] = {{196, 0x07}, {1, 0x0E},   {130, 0x1C}, {'B', 0x8A},
                         {27, 0x07},  {155, 0x07}, {7, 0x07},   {13, 0x07}};
  int column = 1;
  for (Cell cell : glyphs) screen.Set(1, column++, cell);
  // Row 2: the menu's attributes (bar, its hot key, highlight, its hot key, inactive), the shadow,
  // black on black.
  const Cell menu[] = {{'N', 0x31}, {'H', 0x3E}, {'L', 0x1B}, {'K', 0x1E},
                       {'I', 0x3F}, {'S', 0x08}, {'Z', 0x00}};
  column = 1;
  for (Cell cell : menu) screen.Set(2, column++, cell);
  Write(screen, kKeysRow, 1, "keys:", 0x07);
  screen.Set(screen.Rows(), platform::TextScreen::kColumns, {'E', 0x4F});
}

// A keystroke as the probe shows it: the character, ^X for a control character, <scan> for an
// extended key.
std::string Shown(const std::string& key) {
  if (key.size() == 2 && key[0] == '\0') {
    std::string shown(1, '<');
    shown += std::to_string(static_cast<unsigned char>(key[1]));
    shown += '>';
    return shown;
  }
  const auto c = static_cast<unsigned char>(key[0]);
  if (c < 32) return std::string("^") + static_cast<char>(c + 64);
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::LinuxTerminal::Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--monochrome") options.monochrome = true;
  }
  try {
    platform::LinuxDevices machine(options);
    platform::Devices& devices = machine.devices();
    devices.terminal.SetTextMode(25);
    devices.screen.SetRows(25);
    devices.mouse.SetScreenRows(25);
    DrawFixedCells(devices.screen);
    devices.screen.Cursor() = {5, 10, true, 0, 7};
    platform::MouseRegisters reset{0, 0, 0, 0};
    devices.mouse.Call(reset);
    platform::MouseRegisters show{1, 0, 0, 0};
    devices.mouse.Call(show);
    int column = kKeysColumn;
    for (;;) {
      const std::string key = devices.keys.Pop();
      if (key.empty()) {
        devices.terminal.Wait(std::nullopt);
        continue;
      }
      if (key == "q") break;
      if (key == "b") devices.speaker.Beep();
      const std::string shown = Shown(key);
      Write(devices.screen, kKeysRow, column, shown, 0x0F);
      column += static_cast<int>(shown.size());
    }
  } catch (const platform::FatalError& error) {
    std::fprintf(stderr, "%s (%s)\n", error.what(), error.where().c_str());
    return 1;
  }
  return 0;
}
