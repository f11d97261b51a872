// Scripted devices for tests: the key and mouse script, the fake clock and the recording devices.
#include "platform/scripted_devices.h"

#include <algorithm>
#include <chrono>

#include "platform/fatal_error.h"

namespace platform::testing {

// Plays scripted input to a program on a fake clock and records what the program does in return.
// The chained calls of ScriptedDevices append steps to the terminal's queue; Wait takes them from
// the front and hands keys to the key queue and mouse events to the mouse emulation. Delays cost
// no real time, they only advance the clock that terminal and program share.
std::string KeyText(Key key) {
  const int value = static_cast<int>(key);
  if (value < 256) return std::string(1, static_cast<char>(value));
  return ExtendedKey(static_cast<Scan>(value / 256));
}

// A character without a scan code gives an empty string, which KeyStroke would still queue as a
// step.
std::string AltKeyText(char letter) {
  const std::optional<Scan> scan = AltLetterScan(letter);
  return scan ? ExtendedKey(*scan) : std::string();
}

// Adds the elapsed time to the start as calendar time, so milliseconds carry up through days,
// months and leap years. Set leaves elapsed_ alone: a new start is still shifted by every earlier
// advance.
LocalTime FakeClock::Now() {
  using namespace std::chrono;
  const sys_days day = year_month_day{year{start_.year}, month{static_cast<unsigned>(start_.month)},
                                      std::chrono::day{static_cast<unsigned>(start_.day)}};
  const sys_time<milliseconds> now = day + hours{start_.hour} + minutes{start_.minute} +
                                     seconds{start_.second} + milliseconds{start_.millisecond} +
                                     duration_cast<milliseconds>(elapsed_);
  const sys_days today = floor<days>(now);
  const year_month_day date{today};
  const hh_mm_ss<milliseconds> time{now - today};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          static_cast<int>(time.subseconds().count())};
}

int RecordingSpeaker::Beeps() const {
  return static_cast<int>(std::count_if(sounds.begin(), sounds.end(),
                                        [](const Sound& s) { return s.kind == Sound::Kind::kBeep; }));
}

void RecordingPrinter::Write(std::string_view data) {
  // Throws before the append, so bytes keeps nothing of the failed write.
  if (failWith) throw FatalError(*failWith, "printer");
  bytes.append(data);
}

void ScriptedTerminal::Wait(std::optional<Duration> timeout) {
  ++waits;
  while (!script.empty()) {
    ScriptStep& step = script.front();
    switch (step.kind) {
      case ScriptStep::Kind::kDelay:
        // A timeout shorter than the delay uses up part of it and leaves the step in front: a 2 s
        // wait on a 3 s delay leaves 1 s for the next wait. An equal timeout drops the step and
        // goes on with zero left, so a key right behind it is still delivered.
        if (timeout && *timeout < step.delay) {
          clock_.Advance(*timeout);
          step.delay -= *timeout;
          return;
        }
        clock_.Advance(step.delay);
        if (timeout) *timeout -= step.delay;
        script.pop_front();
        break;
      case ScriptStep::Kind::kKey:
        keys_.Push(std::move(step.key));
        script.pop_front();
        return;
      case ScriptStep::Kind::kMouse:
        mouse_.Feed(step.mouse);
        script.pop_front();
        return;
    }
  }
  // With the script empty and no limit, nothing could end this wait. Delays already taken stay on
  // the clock.
  if (!timeout) throw ScriptExhausted();
  clock_.Advance(*timeout);
}

void ScriptedTerminal::SetTextMode(int rows) { textModes.push_back(rows); }

ScriptedDevices::ScriptedDevices()
    : terminal(screen, keys, mouse, clock), devices_{screen,  terminal, keys,   mouse,  clock,
                                                     speaker, printer,  serial, dialler} {
  mouse.SetPresent(true);
}

ScriptedDevices& ScriptedDevices::Type(std::string_view text) {
  for (char c : text) KeyStroke(std::string(1, c));
  return *this;
}

ScriptedDevices& ScriptedDevices::Press(Key key) { return KeyStroke(KeyText(key)); }

ScriptedDevices& ScriptedDevices::KeyStroke(std::string key) {
  return Append({ScriptStep::Kind::kKey, std::move(key), {}, Duration{0}});
}

ScriptedDevices& ScriptedDevices::MouseMove(int row, int column) {
  return Append({ScriptStep::Kind::kMouse, {}, {MouseEvent::Kind::kMove, 0, row, column}, Duration{0}});
}

ScriptedDevices& ScriptedDevices::MousePress(int button, int row, int column) {
  return Append({ScriptStep::Kind::kMouse, {}, {MouseEvent::Kind::kPress, button, row, column}, Duration{0}});
}

ScriptedDevices& ScriptedDevices::MouseRelease(int button, int row, int column) {
  return Append(
      {ScriptStep::Kind::kMouse, {}, {MouseEvent::Kind::kRelease, button, row, column}, Duration{0}});
}

ScriptedDevices& ScriptedDevices::Delay(Duration d) { return Append({ScriptStep::Kind::kDelay, {}, {}, d}); }

ScriptedDevices& ScriptedDevices::Append(ScriptStep step) {
  terminal.script.push_back(std::move(step));
  return *this;
}

// Bypasses the script: the key is queued at once, ahead of those that later waits deliver.
ScriptedDevices& ScriptedDevices::TypeAhead(std::string key) {
  keys.Push(std::move(key));
  return *this;
}

std::string ScriptedDevices::Row(int row, int column, int length) const {
  return screen.RowText(row, column, length);
}
std::uint8_t ScriptedDevices::Attr(int row, int column) const { return screen.Get(row, column).attr; }
std::uint8_t ScriptedDevices::Char(int row, int column) const { return screen.Get(row, column).ch; }

}  // namespace platform::testing
