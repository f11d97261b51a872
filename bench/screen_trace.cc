// The program's updates without a terminal: the text screen at every wait of a scripted run.
#include "bench/screen_trace.h"

#include "app/app_state.h"
#include "app/main_loop.h"
#include "bench/minimal_update.h"
#include "console/console.h"
#include "platform/scripted_devices.h"

namespace bench {
namespace {

// The scripted terminal, with the screen noted first at every wait and sleep, where the real
// terminal sends its update.
class TracingTerminal : public platform::Terminal {
 public:
  TracingTerminal(platform::testing::ScriptedDevices& rig, std::vector<TracedUpdate>& updates)
      : rig_(rig), updates_(updates), keys_(rig.terminal.script.size()) {}

  void Wait(std::optional<platform::Duration> timeout) override {
    Note();
    rig_.terminal.Wait(timeout);
  }
  void Sleep(platform::Duration duration) override {
    Note();
    rig_.terminal.Sleep(duration);
  }
  void DiscardPendingInput() override { rig_.terminal.DiscardPendingInput(); }
  void SetTextMode(int rows) override { rig_.terminal.SetTextMode(rows); }
  bool IsMonochrome() const override { return rig_.terminal.IsMonochrome(); }

 private:
  void Note() { updates_.push_back({rig_.screen.Cells(), keys_ - rig_.terminal.script.size()}); }

  platform::testing::ScriptedDevices& rig_;
  std::vector<TracedUpdate>& updates_;
  std::size_t keys_;
};

}  // namespace

std::vector<TracedUpdate> TraceUpdates(const std::vector<std::string>& keys, const std::string& dir) {
  platform::testing::ScriptedDevices rig;
  for (const std::string& key : keys) rig.KeyStroke(key);
  std::vector<TracedUpdate> updates;
  TracingTerminal terminal(rig, updates);
  platform::Devices devices{rig.screen, terminal,    rig.keys,    rig.mouse,
                            rig.clock,  rig.speaker, rig.printer, rig.serial};
  console::Console console(devices);
  app::AppState state;
  state.records.path = dir + "/address.dat";
  state.modem.comPath = dir + "/com.dat";
  try {
    app::MainLoop(console, state);
  } catch (const platform::testing::ScriptExhausted&) {
    // The last wait, after the last key, has been noted.
  }
  return updates;
}

std::vector<std::size_t> MinimalBytesPerKey(const std::vector<TracedUpdate>& updates, std::size_t keys) {
  std::vector<std::size_t> bytes(keys + 1, 0);
  MinimalUpdate update;
  // What the terminal shows at first is no cell of the program's: every cell counts.
  std::vector<platform::Cell> shown;
  for (const TracedUpdate& next : updates) {
    if (next.keysTyped <= keys) bytes[next.keysTyped] += update.Bytes(shown, next.cells);
    shown = next.cells;
  }
  return bytes;
}

}  // namespace bench
