// Scripted devices for tests: keys and mouse by script, a fake clock, recorded sound, printer and serial
// bytes.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/devices.h"
#include "platform/pc_keys.h"

namespace platform::testing {

// Thrown when the program waits for input without a time limit and the script has nothing left.
// A test that drives a whole flow ends with it and then asserts on the screen and the files.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out while the program waited for input") {}
};

// Named keys of the PC keyboard, as the terminal decoder delivers them; each is its keystroke's
// key value, so an extended key carries its scan code.
enum class Key : int {
  kEsc = kEscChar,
  kEnter = kEnterChar,
  kBackspace = kBackspaceChar,
  kTab = kTabChar,
  kUp = KeyValue(Scan::kUp),
  kDown = KeyValue(Scan::kDown),
  kLeft = KeyValue(Scan::kLeft),
  kRight = KeyValue(Scan::kRight),
  kHome = KeyValue(Scan::kHome),
  kEnd = KeyValue(Scan::kEnd),
  kPgUp = KeyValue(Scan::kPgUp),
  kPgDn = KeyValue(Scan::kPgDn),
  kIns = KeyValue(Scan::kIns),
  kDel = KeyValue(Scan::kDel),
  kF1 = KeyValue(Scan::kF1),
  kF2 = KeyValue(Scan::kF2),
  kF3 = KeyValue(Scan::kF3),
  kF4 = KeyValue(Scan::kF4),
  kF5 = KeyValue(Scan::kF5),
  kF6 = KeyValue(Scan::kF6),
  kF7 = KeyValue(Scan::kF7),
  kF8 = KeyValue(Scan::kF8),
  kF9 = KeyValue(Scan::kF9),
  kF10 = KeyValue(Scan::kF10),
  kF11 = KeyValue(Scan::kF11),
  kF12 = KeyValue(Scan::kF12),
};

// The keystroke text of a named key: one character, or NUL and the scan code.
std::string KeyText(Key key);
// Alt+letter: NUL and the letter's scan code.
std::string AltKeyText(char letter);

// Starts at 1995-03-03 10:00:00.000 local time unless set; advances only when told.
class FakeClock : public Clock {
 public:
  LocalTime Now() override;
  Duration Elapsed() override { return elapsed_; }
  void Set(LocalTime start) { start_ = start; }
  void Advance(Duration d) { elapsed_ += d; }

 private:
  LocalTime start_{1995, 3, 3, 10, 0, 0, 0};
  Duration elapsed_{0};
};

class RecordingSpeaker : public Speaker {
 public:
  struct Sound {
    enum class Kind { kBeep, kTone, kTune } kind;
    double hertz = 0;
    Duration duration{0};
    std::string notes;
  };
  void Beep() override { sounds.push_back({Sound::Kind::kBeep, 0, Duration{0}, {}}); }
  void Tone(double hertz, Duration d) override { sounds.push_back({Sound::Kind::kTone, hertz, d, {}}); }
  void Tune(std::string_view notes, Duration d) override {
    sounds.push_back({Sound::Kind::kTune, 0, d, std::string(notes)});
  }
  int Beeps() const;
  std::vector<Sound> sounds;
};

class RecordingPrinter : public Printer {
 public:
  void Write(std::string_view bytes) override;
  void EndJob() override { ++jobs; }
  std::string bytes;
  int jobs = 0;
  // When set, the next Write throws FatalError with this message (a printer fault).
  std::optional<std::string> failWith;
};

class RecordingSerial : public SerialPorts {
 public:
  void Send(int port, std::string_view bytes) override { sent.emplace_back(port, std::string(bytes)); }
  std::vector<std::pair<int, std::string>> sent;
};

// A dialler program that records each number it was given and ends as the test says.
class RecordingDialler : public Dialler {
 public:
  std::string_view Program() const override { return program; }
  DialOutcome Dial(std::string_view number) override {
    dialled.emplace_back(number);
    return outcome;
  }
  // Empty: no dialler is set, and F10 dials through the modem.
  std::string program;
  DialOutcome outcome;
  std::vector<std::string> dialled;
};

// One step of the input script.
struct ScriptStep {
  enum class Kind { kKey, kMouse, kDelay } kind;
  std::string key;
  MouseEvent mouse;
  Duration delay{0};
};

class ScriptedTerminal : public Terminal {
 public:
  ScriptedTerminal(TextScreen& screen, KeyQueue& keys, MouseDriverEmulation& mouse, FakeClock& clock)
      : screen_(screen), keys_(keys), mouse_(mouse), clock_(clock) {}

  // One input event per wait, as a user types after seeing the screen: a key or mouse step is
  // delivered at once; a delay step lets that much fake time pass first (so a pause can run out).
  void Wait(std::optional<Duration> timeout) override;
  void Sleep(Duration duration) override {
    clock_.Advance(duration);
    ++sleeps;
    if (whileSleeping) whileSleeping();
  }
  void DiscardPendingInput() override {}
  void SetTextMode(int rows) override;
  bool IsMonochrome() const override { return monochrome; }

  std::deque<ScriptStep> script;
  bool monochrome = false;
  int waits = 0;
  int sleeps = 0;
  // Called after each sleep, for tests where something happens meanwhile (another program).
  std::function<void()> whileSleeping;
  // Text modes asked for, in order.
  std::vector<int> textModes;

 private:
  [[maybe_unused]] TextScreen& screen_;
  KeyQueue& keys_;
  MouseDriverEmulation& mouse_;
  FakeClock& clock_;
};

// All devices in one object, with the script and the screen helpers that tests use.
class ScriptedDevices {
 public:
  ScriptedDevices();
  ScriptedDevices(const ScriptedDevices&) = delete;
  ScriptedDevices& operator=(const ScriptedDevices&) = delete;

  Devices& devices() { return devices_; }

  // Script: each byte of the text is one keystroke.
  ScriptedDevices& Type(std::string_view text);
  ScriptedDevices& Press(Key key);
  // A keystroke given as its text (one character, or NUL and a scan code).
  ScriptedDevices& KeyStroke(std::string key);
  ScriptedDevices& MouseMove(int row, int column);
  ScriptedDevices& MousePress(int button, int row, int column);
  ScriptedDevices& MouseRelease(int button, int row, int column);
  // A quiet time before the next step.
  ScriptedDevices& Delay(Duration d);
  // Puts a keystroke straight into the type-ahead queue, as if typed before the program looked.
  ScriptedDevices& TypeAhead(std::string key);

  // Screen helpers: the bytes of a row (from a column, for a length) and one cell's attribute.
  std::string Row(int row, int column = 1, int length = TextScreen::kColumns) const;
  std::uint8_t Attr(int row, int column) const;
  std::uint8_t Char(int row, int column) const;
  bool ScriptDone() const { return terminal.script.empty(); }

  TextScreen screen;
  KeyQueue keys;
  MouseDriverEmulation mouse;
  FakeClock clock;
  RecordingSpeaker speaker;
  RecordingPrinter printer;
  RecordingSerial serial;
  RecordingDialler dialler;
  ScriptedTerminal terminal;

 private:
  ScriptedDevices& Append(ScriptStep step);

  Devices devices_;
};

}  // namespace platform::testing
