// Console and device services: cursor-based screen output, keys, time, sound, printer, commands.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/attribute.h"
#include "platform/devices.h"
#include "platform/fatal_error.h"

namespace console {

// What ends a printed line.
inline constexpr std::string_view kPrinterLineEnd = "\r\n";

// Every operation the rest of the program uses on screen, keyboard, clock, speaker, printer and
// the dial command. Positions are 1-based rows and columns on the 80-column text screen. Device
// and file failures throw platform::FatalError.
class Console {
 public:
  explicit Console(platform::Devices& devices);

  platform::Devices& devices() { return devices_; }
  platform::TextScreen& screen() { return devices_.screen; }

  // 80 by 25, 43 or 50; nothing happens when the screen is already in that mode.
  void SetTextMode(int columns, int rows);
  // Every cell blank in the current colours; cursor to row 1, column 1.
  void ClearScreen();
  void MoveCursor(int row, int column);
  // (0, 0, 0) hides the cursor; (1, 0, 7) shows it as a block.
  void SetCursorShape(int visible, int start, int stop);
  // Foreground a platform::Colour, or Blinking(colour); background one of the first eight colours.
  // The one-argument form keeps the background.
  void SetColour(int foreground);
  void SetColour(int foreground, int background);
  std::uint8_t Attribute() const { return attribute_; }

  // Writes from the cursor in the current colours; runs on into the next row at column 80 and
  // scrolls the screen up at the bottom.
  void WriteText(std::string_view text);
  // WriteText, then column 1 of the next row; a text that ended exactly in column 80 already
  // left the cursor there, so no further row is taken.
  void WriteLine(std::string_view text = {});
  // A blank (a minus sign when negative), the digits, one blank.
  void WriteNumber(long number, bool lineEnd = false);
  int CursorRow() const;
  int CursorColumn() const;

  // Never waits: the next keystroke, or an empty text.
  std::string ReadKey();
  // Waits (without spinning) until a keystroke arrives and returns it.
  std::string WaitKey();
  void FlushTypeAhead();
  std::array<std::uint8_t, 2>& ShiftFlags();

  // "MM-DD-YYYY" and "HH:MM:SS" (24-hour clock, seconds rounded to the nearest) of local time.
  std::string DateText();
  std::string TimeText();

  // Returns after `seconds` or as soon as a key is pressed during the pause; a key already
  // waiting does not end it; 0 waits for a key only; the key that ends it stays waiting.
  void Pause(int seconds);
  // Sends the screen to the terminal now, for work that takes time without waiting (printing,
  // dialling), so that its message shows while it runs.
  void ShowScreen();
  // Sends pending output and waits at most `timeout` for input (a key or a mouse report).
  void WaitInput(std::optional<platform::Duration> timeout);

  void Beep();
  // A tone of `ticks` clock ticks of 1/18.2 second; returns when it has sounded.
  void Tone(double hertz, double ticks);
  // Music-macro notation: blanks ignored, either case; L n sets the note length to 1/n;
  // A to G are notes of octave 4 at 120 quarter notes a minute. Returns when played.
  void PlayTune(std::string_view notes);

  // Printer output; a line ends with CR LF; character 12 is a form feed.
  void PrinterWrite(std::string_view text);
  void PrinterWriteLine(std::string_view text = {});
  // Blanks up to that printer column; when already past it, a new line first.
  void PrinterTab(int column);
  int PrinterColumn() const { return printerColumn_; }
  // The printout is complete.
  void PrinterEndJob();

  // Runs the one command line the program uses, "echo TEXT > comN": TEXT and CR LF go to serial
  // port N. No shell is involved.
  void RunCommand(std::string_view commandLine);

 private:
  // The cursor to column 1 of the next row, scrolling the screen up at the bottom.
  void NewLine();

  platform::Devices& devices_;
  int textModeRows_ = 0;  // 0 until the first SetTextMode, which always sets the mode
  std::uint8_t attribute_ = platform::MakeAttribute(platform::kLightGrey, platform::kBlack);
  bool wrapped_ = false;  // the last character written filled column 80
  int printerColumn_ = 1;
};

// Shows the fatal error report (the error, where it happened, "Hit any key to return to system")
// and waits for a key. The caller restores the terminal and exits with code 1.
void ShowFatalReport(Console& console, const platform::FatalError& error);

// A number as WriteNumber writes it: a blank or minus sign, the digits, a blank.
std::string NumberText(long number);

}  // namespace console
