// Console and device services: cursor-based writing into the text screen, keys, time, sound,
// printer and the dial command, over the devices handed in.
#include "console/console.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "platform/attribute.h"

namespace console {

namespace {

using platform::Duration;

constexpr double kTicksPerSecond = 18.2;

Duration Seconds(double seconds) {
  // Rounded to the nearest nanosecond, without the floating-point library.
  return Duration{static_cast<Duration::rep>(std::max(seconds, 0.0) * 1e9 + 0.5)};
}

// Reads a music-macro notation text, blanks ignored and either case, and returns how long it
// plays. Note letters, '#', '+', '-', a length after a note, dots, L, O, T, P, N and
// the M articulations are understood; anything else is skipped.
class TuneReader {
 public:
  explicit TuneReader(std::string_view notes) {
    for (char c : notes) {
      if (c != ' ' && c != '\t')
        text_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
  }

  double PlayingSeconds() {
    double total = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c >= 'A' && c <= 'G') {
        if (pos_ < text_.size() && (text_[pos_] == '#' || text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        total += NoteSeconds(InRange(Number(), 1, 64).value_or(length_));
      } else if (c == 'N') {
        if (InRange(Number(), 0, 84)) total += NoteSeconds(length_);
      } else if (c == 'P') {
        total += NoteSeconds(InRange(Number(), 1, 64).value_or(length_));
      } else if (c == 'L') {
        length_ = InRange(Number(), 1, 64).value_or(length_);
      } else if (c == 'T') {
        tempo_ = InRange(Number(), 32, 255).value_or(tempo_);
      } else if (c == 'O') {
        Number();  // the octave changes the pitch only
      } else if (c == 'M') {
        // MN, ML, MS (how much of each note sounds) and MF, MB change no length.
        if (pos_ < text_.size()) ++pos_;
      }
    }
    return total;
  }

 private:
  // Digits at the reading position, if any; a long run saturates instead of overflowing.
  std::optional<int> Number() {
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return std::nullopt;
    int value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      value = std::min(value * 10 + (text_[pos_++] - '0'), 100000);
    }
    return value;
  }

  static std::optional<int> InRange(std::optional<int> value, int low, int high) {
    if (value && *value >= low && *value <= high) return value;
    return std::nullopt;
  }

  // A whole note lasts four beats of the tempo; each dot that follows adds half again.
  double NoteSeconds(int fraction) {
    double seconds = 4.0 * 60.0 / tempo_ / fraction;
    while (pos_ < text_.size() && text_[pos_] == '.') {
      seconds *= 1.5;
      ++pos_;
    }
    return seconds;
  }

  std::string text_;
  std::size_t pos_ = 0;
  int length_ = 4;
  int tempo_ = 120;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

Console::Console(platform::Devices& devices) : devices_(devices) {}

void Console::SetTextMode(int columns, int rows) {
  if (columns != platform::TextScreen::kColumns || (rows != 25 && rows != 43 && rows != 50)) {
    throw platform::FatalError("Illegal text mode " + std::to_string(columns) + " x " + std::to_string(rows),
                               "SetTextMode");
  }
  if (rows == textModeRows_) return;
  devices_.terminal.SetTextMode(rows);
  devices_.screen.SetRows(rows);
  devices_.mouse.SetScreenRows(rows);
  textModeRows_ = rows;
  MoveCursor(1, 1);
}

void Console::ClearScreen() {
  devices_.screen.Fill({' ', attribute_});
  MoveCursor(1, 1);
}

void Console::MoveCursor(int row, int column) {
  platform::TextCursor& cursor = devices_.screen.Cursor();
  cursor.row = std::clamp(row, 1, devices_.screen.Rows());
  cursor.column = std::clamp(column, 1, platform::TextScreen::kColumns);
  wrapped_ = false;
}

void Console::SetCursorShape(int visible, int start, int stop) {
  platform::TextCursor& cursor = devices_.screen.Cursor();
  cursor.visible = visible != 0;
  cursor.start = start;
  cursor.stop = stop;
}

void Console::SetColour(int foreground) { SetColour(foreground, platform::Background(attribute_)); }

void Console::SetColour(int foreground, int background) {
  attribute_ = platform::MakeAttribute(foreground, background);
}

void Console::WriteText(std::string_view text) {
  platform::TextCursor& cursor = devices_.screen.Cursor();
  for (char c : text) {
    devices_.screen.Set(cursor.row, cursor.column, {static_cast<std::uint8_t>(c), attribute_});
    wrapped_ = false;
    if (cursor.column < platform::TextScreen::kColumns) {
      ++cursor.column;
    } else {
      NewLine();
      wrapped_ = true;
    }
  }
}

void Console::WriteLine(std::string_view text) {
  WriteText(text);
  if (!wrapped_) NewLine();
  wrapped_ = false;
}

void Console::WriteNumber(long number, bool lineEnd) {
  const std::string text = NumberText(number);
  if (lineEnd) {
    WriteLine(text);
  } else {
    WriteText(text);
  }
}

int Console::CursorRow() const { return devices_.screen.Cursor().row; }
int Console::CursorColumn() const { return devices_.screen.Cursor().column; }

void Console::NewLine() {
  platform::TextCursor& cursor = devices_.screen.Cursor();
  cursor.column = 1;
  if (cursor.row >= devices_.screen.Rows()) {
    devices_.screen.ScrollUp(attribute_);
  } else {
    ++cursor.row;
  }
}

std::string Console::ReadKey() { return devices_.keys.Pop(); }

std::string Console::WaitKey() {
  for (;;) {
    std::string key = ReadKey();
    if (!key.empty()) return key;
    devices_.terminal.Wait(std::nullopt);
  }
}

void Console::FlushTypeAhead() {
  devices_.terminal.DiscardPendingInput();
  devices_.keys.Clear();
}

std::array<std::uint8_t, 2>& Console::ShiftFlags() { return devices_.keys.ShiftFlags(); }

std::string Console::DateText() { return platform::DateText(devices_.clock.Now()); }

std::string Console::TimeText() {
  const platform::LocalTime now = devices_.clock.Now();
  const long milliseconds = ((now.hour * 60L + now.minute) * 60 + now.second) * 1000 + now.millisecond;
  const long seconds = (milliseconds + 500) / 1000 % (24 * 60 * 60);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

void Console::Pause(int seconds) {
  const std::size_t keysWaiting = devices_.keys.Size();
  const Duration end = devices_.clock.Elapsed() + std::chrono::seconds(seconds);
  while (devices_.keys.Size() <= keysWaiting) {
    if (seconds == 0) {
      devices_.terminal.Wait(std::nullopt);
      continue;
    }
    const Duration remaining = end - devices_.clock.Elapsed();
    if (remaining <= Duration::zero()) return;
    devices_.terminal.Wait(remaining);
  }
}

void Console::ShowScreen() { devices_.terminal.Sleep(Duration::zero()); }

void Console::WaitInput(std::optional<platform::Duration> timeout) { devices_.terminal.Wait(timeout); }

void Console::Beep() { devices_.speaker.Beep(); }

void Console::Tone(double hertz, double ticks) {
  const Duration duration = Seconds(ticks / kTicksPerSecond);
  devices_.speaker.Tone(hertz, duration);
  devices_.terminal.Sleep(duration);
}

void Console::PlayTune(std::string_view notes) {
  const Duration duration = Seconds(TuneReader(notes).PlayingSeconds());
  devices_.speaker.Tune(notes, duration);
  devices_.terminal.Sleep(duration);
}

void Console::PrinterWrite(std::string_view text) {
  devices_.printer.Write(text);
  // Only what follows the last line end counts; a listing sends megabytes through here.
  std::size_t lineStart = text.size();
  while (lineStart > 0 && text[lineStart - 1] != '\r' && text[lineStart - 1] != '\n') --lineStart;
  const int tail = static_cast<int>(text.size() - lineStart);
  printerColumn_ = lineStart == 0 ? printerColumn_ + tail : 1 + tail;
}

void Console::PrinterWriteLine(std::string_view text) {
  PrinterWrite(std::string(text).append(kPrinterLineEnd));
}

void Console::PrinterTab(int column) {
  if (printerColumn_ > column) PrinterWriteLine();
  if (column > printerColumn_)
    PrinterWrite(std::string(static_cast<std::size_t>(column - printerColumn_), ' '));
}

void Console::PrinterEndJob() { devices_.printer.EndJob(); }

void Console::RunCommand(std::string_view commandLine) {
  // Only "echo TEXT > comN" is understood, and it is carried out here: what follows "echo " up to
  // the redirection goes to serial port N with the line end echo adds. A line of any other shape
  // is refused rather than guessed at, so nothing in it can make it do something else.
  constexpr std::string_view kEcho = "echo ";
  constexpr std::string_view kRedirect = " > com";
  const std::size_t suffixLength = kRedirect.size() + 1;
  if (commandLine.size() > kEcho.size() + suffixLength &&
      EqualsIgnoringCase(commandLine.substr(0, kEcho.size()), kEcho)) {
    const std::string_view redirect = commandLine.substr(commandLine.size() - suffixLength, kRedirect.size());
    const char port = commandLine.back();
    const std::string_view text =
        commandLine.substr(kEcho.size(), commandLine.size() - kEcho.size() - suffixLength);
    if (EqualsIgnoringCase(redirect, kRedirect) && (port == '1' || port == '2') &&
        text.find_first_of("<>|&\r\n") == std::string_view::npos) {
      devices_.serial.Send(port - '0', std::string(text) + "\r\n");
      return;
    }
  }
  throw platform::FatalError("Bad command", "RunCommand");
}

std::string NumberText(long number) {
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal + std::string temporary.
  std::string text(number < 0 ? "" : " ");
  text += std::to_string(number);
  text += ' ';
  return text;
}

}  // namespace console
