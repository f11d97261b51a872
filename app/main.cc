// Program entry: the Unix options, the real devices, the main loop and the fatal error report.
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "app/usage.h"
#include "console/console.h"
#include "platform/linux_devices.h"
#include "platform/own_data_files.h"
#include "platform/standard_streams.h"
#include "platform/unique_fd.h"

namespace {

// Shows the report, waits for a key where a terminal is there to give one, and restores it.
int ReportFatal(platform::LinuxDevices& devices, console::Console& console,
                const platform::FatalError& error) {
  try {
    // What was printed before the error stays printed.
    devices.devices().printer.EndJob();
  } catch (const platform::FatalError&) {
  }
  try {
    console::ShowFatalReport(console, error);
  } catch (const platform::FatalError&) {
    // No terminal left to read a key from: end at once.
  }
  devices.Restore();
  std::fprintf(stderr, "maplecards: %s (in %s)\n", error.what(), error.where().c_str());
  return 1;
}

// Writes --help or --version; a text that could not be written is a failure, as for any tool.
int WriteText(std::string_view text) {
  const int error = platform::WriteAll(STDOUT_FILENO, text);
  if (error == 0) return 0;
  std::fprintf(stderr, "maplecards: standard output: %s\n", platform::ErrnoText(error).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenMissingStandardStreams()) return 1;
  if (argc == 2 && std::string_view(argv[1]) == "--help") return WriteText(app::kUsage);
  if (argc == 2 && std::string_view(argv[1]) == "--version") return WriteText(app::kVersion);
  // Only what the program uses: the character set (the glyphs, the UTF-8 test) and, when the
  // first one is shown, the language of system error texts. Each category costs files to open
  // and map.
  std::setlocale(LC_CTYPE, "");
  platform::UseMessagesOfTheLocale();
  // A file-size limit then shows as a failed write, which the file code reports.
  std::signal(SIGXFSZ, SIG_IGN);

  app::AppState state;
  state.switches = app::ReadSwitches(app::JoinArguments(argc, argv));
  platform::NoteProgramDataFiles({state.records.path, state.modem.comPath});
  platform::LinuxTerminal::Options options;
  options.monochrome = state.switches.colourFlag == 0;
  try {
    platform::LinuxDevices devices(options);
    console::Console console(devices.devices());
    try {
      return app::MainLoop(console, state);
    } catch (const platform::FatalError& error) {
      return ReportFatal(devices, console, error);
    }
  } catch (const platform::FatalError& error) {
    std::fprintf(stderr, "maplecards: %s (in %s)\n", error.what(), error.where().c_str());
    return 1;
  }
}
