// The devices the program uses, each a small interface with a Linux and a scripted implementation.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_queue.h"
#include "platform/mouse_driver.h"
#include "platform/text_screen.h"

namespace platform {

using Duration = std::chrono::nanoseconds;

// The terminal side of the program: the one place where it waits, and where the text screen
// reaches the display. Every wait first sends the pending screen output (one minimal update).
class Terminal {
 public:
  virtual ~Terminal() = default;

  // Sends pending output, then blocks until input arrives (keystrokes into the key queue, mouse
  // reports into the mouse driver) or the timeout passes; no timeout waits for input only.
  virtual void Wait(std::optional<Duration> timeout) = 0;

  // Sends pending output and lets the time pass without taking input (zoom pacing, tones).
  virtual void Sleep(Duration duration) = 0;

  // Decodes and discards what the terminal holds of keystrokes not yet read; mouse reports
  // among them still reach the driver.
  virtual void DiscardPendingInput() = 0;

  // Makes the display show 80 columns by `rows` rows of the text screen; when the terminal is
  // too small it asks for a resize and waits for one (Esc there throws FatalError).
  virtual void SetTextMode(int rows) = 0;

  // A terminal without colours counts as the monochrome adapter.
  virtual bool IsMonochrome() const = 0;
};

// Local wall-clock time, broken down, with milliseconds.
struct LocalTime {
  int year = 1995;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The day as the program writes dates, on cards and printouts alike: MM-DD-YYYY.
inline std::string DateText(const LocalTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month, time.day, time.year);
  return text;
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Monotonic time since an arbitrary start; it advances while the program waits.
  virtual Duration Elapsed() = 0;
};

// The PC speaker: on a terminal every sound rings the bell. The caller takes the duration.
class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Beep() = 0;
  virtual void Tone(double hertz, Duration duration) = 0;
  virtual void Tune(std::string_view notes, Duration duration) = 0;
};

// The printer on the first parallel port. A printer that cannot take the bytes throws FatalError.
class Printer {
 public:
  virtual ~Printer() = default;
  virtual void Write(std::string_view bytes) = 0;
  // The printout is complete (a spooler takes it as one job now).
  virtual void EndJob() = 0;
};

// Serial ports 1 and 2. A port that cannot be opened or written is not examined; a port that is
// the program's own terminal is a device fault (FatalError).
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  virtual void Send(int port, std::string_view bytes) = 0;
};

// How a run of the dialler program ended, as far as the program waited for it.
struct DialOutcome {
  enum class Kind {
    kTaken,       // it ended with status 0, or it still ran when the wait ended (a call going on)
    kNotStarted,  // code: the errno of the start
    kFailed,      // code: its exit status, not 0
    kKilled,      // code: the signal that ended it
  };
  Kind kind = Kind::kTaken;
  int code = 0;
};

// The program that dials a number in place of the modem (a phone on USB, a softphone), as the
// user named it. Dial starts it with the number as its one argument, off the terminal, and
// waits a while for it to end.
class Dialler {
 public:
  virtual ~Dialler() = default;
  // The program's name as the user gave it; empty when none is set and the modem dials.
  virtual std::string_view Program() const = 0;
  virtual DialOutcome Dial(std::string_view number) = 0;
};

// No dialler program: F10 dials through the modem.
class NoDialler final : public Dialler {
 public:
  std::string_view Program() const override { return {}; }
  DialOutcome Dial(std::string_view) override { return {}; }
  static NoDialler& Instance() {
    static NoDialler none;
    return none;
  }
};

// Everything the program talks to, handed around as one object.
struct Devices {
  TextScreen& screen;
  Terminal& terminal;
  KeyQueue& keys;
  MouseDriverEmulation& mouse;
  Clock& clock;
  Speaker& speaker;
  Printer& printer;
  SerialPorts& serial;
  Dialler& dialler = NoDialler::Instance();
};

}  // namespace platform
