// The renderer beside the one it replaces: both programs get the same random runs (keys, mouse
// reports, resizes) and their terminals, libvterm's and tmux's, must show the same cells, but
// for the pen of blanks and the holes the old output filter left. MAPLECARDS_OLD_BINARY names
// the old program; without it the test is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/fault_support.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct Setting {
  const char* term;
  bool utf8;
  std::vector<std::string> args;
  bool noColor;
};

std::string Name(const Setting& s) {
  std::string name = s.term;
  name += s.utf8 ? "_utf8" : "_C";
  for (const std::string& a : s.args) name += "_" + a;
  if (s.noColor) name += "_NO_COLOR";
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

std::vector<Setting> Settings() {
  std::vector<Setting> settings;
  for (const char* term : {"xterm-256color", "xterm", "xterm-16color", "tmux-256color", "screen",
                           "screen-256color", "linux", "vt100", "rxvt-unicode-256color"}) {
    for (bool utf8 : {true, false}) {
      settings.push_back({term, utf8, {}, false});
    }
    settings.push_back({term, true, {"43"}, false});
    settings.push_back({term, false, {"50", "BW"}, false});
    settings.push_back({term, true, {}, true});
  }
  return settings;
}

// One event of a run, as bytes typed or a resize.
struct Event {
  std::string bytes;
  int rows = 0;  // a resize when not 0
  int columns = 0;
  std::string what;
};

std::string Mouse(int code, int row, int column, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row) + final;
}

Event RandomEvent(std::mt19937& random) {
  static const std::vector<std::string> kKeys = {
      "h",      "a",      "s",      "p",      "m",      "i",      "q",    "e",     "n",    "c",        "t",
      "z",      "r",      "1",      "2",      "y",      "f",      "b",    "v",     " ",    "\r",       "\x1b",
      "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D", "\x1b[H", "\x1b[F", "JOHN", "12345", "\x7f", "\x1b[21~", "\t"};
  const auto kind = random() % 20;
  if (kind < 14) {
    const std::string& key = kKeys[random() % kKeys.size()];
    return {key, 0, 0, "key " + key};
  }
  const int row = static_cast<int>(random() % 25) + 1;
  const int column = static_cast<int>(random() % 80) + 1;
  if (kind < 18) {
    const int button = random() % 4 == 0 ? 2 : 0;
    std::string bytes = Mouse(button, row, column, 'M');
    const int toRow = static_cast<int>(random() % 25) + 1;
    bytes += Mouse(32 + button, toRow, column, 'M');
    bytes += Mouse(button, toRow, column, 'm');
    return {bytes, 0, 0,
            "mouse " + std::to_string(row) + "," + std::to_string(column) + " to " + std::to_string(toRow)};
  }
  static const int kSizes[][2] = {{50, 80}, {55, 100}, {20, 60}, {50, 80}};
  const auto& size = kSizes[random() % 4];
  return {"", size[0], size[1], "resize " + std::to_string(size[0]) + "x" + std::to_string(size[1])};
}

std::vector<std::string> Environment(const Setting& s, const std::string& dir) {
  std::vector<std::string> env = ProgramEnvironment(dir);
  env.push_back(std::string("TERM=") + s.term);
  env.push_back(s.utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C");
  env.push_back(s.noColor ? "NO_COLOR=1" : "NO_COLOR=");
  return env;
}

// A cell's look, from either terminal.
struct Look {
  char32_t ch = U' ';
  int foreground = -1;
  int background = -1;
  int attributes = 0;  // 1 bold, 2 dim, 4 underline, 8 blink, 16 reverse
};

// Whether two looks differ otherwise than in a blank's foreground, bold, dim or blink (what the
// old filter did not send for blanks).
bool RealDifference(const Look& a, const Look& b, bool& blankPen) {
  if (a.ch != b.ch) return true;
  const bool blank = a.ch == U' ' || a.ch == 0xA0;
  if (a.foreground == b.foreground && a.background == b.background && a.attributes == b.attributes)
    return false;
  if (!blank) return true;
  if (a.background != b.background || (a.attributes & 20) != (b.attributes & 20)) return true;
  blankPen = true;
  return false;
}

std::string Shown(const Look& a, const Look& b) {
  return std::to_string(a.ch) + "/" + std::to_string(b.ch) + " fg " + std::to_string(a.foreground) + "/" +
         std::to_string(b.foreground) + " bg " + std::to_string(a.background) + "/" +
         std::to_string(b.background) + " attributes " + std::to_string(a.attributes) + "/" +
         std::to_string(b.attributes);
}

Look FromVterm(const pty::ShownCell& c) {
  return {c.ch, c.foregroundIndex, c.backgroundIndex,
          (c.bold ? 1 : 0) | (c.underline ? 4 : 0) | (c.blink ? 8 : 0) | (c.reverse ? 16 : 0)};
}

// tmux's capture-pane -e: rows of cells, the pen set by SGR sequences.
std::vector<std::vector<Look>> ParseCapture(const std::string& text) {
  std::vector<std::vector<Look>> rows(1);
  Look pen;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      const std::size_t end = text.find('m', i);
      std::vector<int> codes;
      std::string parameters = text.substr(i + 2, end - i - 2);
      std::size_t start = 0;
      while (start <= parameters.size()) {
        const std::size_t semicolon = std::min(parameters.find(';', start), parameters.size());
        codes.push_back(semicolon > start ? std::atoi(parameters.c_str() + start) : 0);
        start = semicolon + 1;
      }
      for (std::size_t n = 0; n < codes.size(); ++n) {
        const int code = codes[n];
        if (code == 0) pen = Look{};
        if (code == 1) pen.attributes |= 1;
        if (code == 2) pen.attributes |= 2;
        if (code == 4) pen.attributes |= 4;
        if (code == 5) pen.attributes |= 8;
        if (code == 7) pen.attributes |= 16;
        if (code == 22) pen.attributes &= ~3;
        if (code == 24) pen.attributes &= ~4;
        if (code == 25) pen.attributes &= ~8;
        if (code == 27) pen.attributes &= ~16;
        if (code >= 30 && code <= 37) pen.foreground = code - 30;
        if (code >= 90 && code <= 97) pen.foreground = code - 90 + 8;
        if (code == 39) pen.foreground = -1;
        if (code >= 40 && code <= 47) pen.background = code - 40;
        if (code >= 100 && code <= 107) pen.background = code - 100 + 8;
        if (code == 49) pen.background = -1;
        if ((code == 38 || code == 48) && n + 2 < codes.size() && codes[n + 1] == 5) {
          (code == 38 ? pen.foreground : pen.background) = codes[n + 2];
          n += 2;
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t ch = length == 1 ? c : c & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) ch = ch << 6 | (text[i + k] & 0x3F);
    Look look = pen;
    look.ch = ch;
    rows.back().push_back(look);
    i += length;
  }
  return rows;
}

// Both programs in one tmux server of the test's own.
class Tmux {
 public:
  // A pane whose program has ended stays, with its last screen.
  Tmux(const std::string& socket, const std::string& dir, int rows, int columns)
      : socket_(socket), config_(dir + "/tmux.conf"), rows_(rows), columns_(columns) {
    WriteFile(config_, "set -g remain-on-exit on\n");
  }
  ~Tmux() { Run("kill-server"); }
  std::string Run(const std::string& arguments) {
    return RunCommand("tmux -L " + socket_ + " -f " + config_ + " " + arguments + " 2>&1").output;
  }
  void Start(const std::string& name, const std::vector<std::string>& env, const std::string& dir,
             const std::vector<std::string>& argv) {
    std::string command = "cd " + dir + " && exec env";
    for (const std::string& e : env) command += " '" + e + "'";
    for (const std::string& a : argv) command += " '" + a + "'";
    const std::string started = Run("new-session -d -s " + name + " -x " + std::to_string(columns_) + " -y " +
                                    std::to_string(rows_) + " \"" + command + "\"");
    if (!started.empty()) std::printf("tmux: %s for %s\n", started.c_str(), command.c_str());
  }
  void Send(const std::string& name, const std::string& bytes) {
    if (bytes.empty()) return;
    std::string hex;
    char buffer[4];
    for (unsigned char c : bytes) {
      std::snprintf(buffer, sizeof buffer, " %02x", c);
      hex += buffer;
    }
    Run("send-keys -t " + name + " -H" + hex);
  }
  void Resize(const std::string& name, int rows, int columns) {
    Run("resize-window -t " + name + " -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  std::vector<std::vector<Look>> Capture(const std::string& name) {
    return ParseCapture(Run("capture-pane -p -e -N -t " + name));
  }

 private:
  std::string socket_;
  std::string config_;
  int rows_;
  int columns_;
};

class Differential : public ::testing::TestWithParam<Setting> {};

TEST_P(Differential, BothRenderersShowTheSameScreens) {
  const char* old = std::getenv("MAPLECARDS_OLD_BINARY");
  if (old == nullptr) GTEST_SKIP() << "MAPLECARDS_OLD_BINARY not set";
  const Setting& setting = GetParam();
  const std::string name = Name(setting);
  int events = 0;
  int blankPens = 0;
  int tmuxBlankPens = 0;
  int tmuxHoles = 0;
  int eventsApart = 0;
  for (int run = 0; run < 3; ++run) {
    std::mt19937 random(static_cast<unsigned>(run * 7919 + std::hash<std::string>()(name)));
    std::string dirs[2];
    std::unique_ptr<PtySession> sessions[2];
    const std::string programs[2] = {old, MAPLECARDS_BINARY};
    const std::string tmuxDir = MakeScratchDir(name + "_tmux" + std::to_string(run));
    Tmux tmux("diff_" + std::to_string(::getpid()) + "_" + std::to_string(run), tmuxDir, 50, 80);
    for (int p = 0; p < 2; ++p) {
      dirs[p] = MakeScratchDir(name + (p == 0 ? "_old" : "_new") + std::to_string(run));
      WriteFile(dirs[p] + "/address.dat", Records(4));
      SessionOptions options;
      options.argv = {programs[p]};
      for (const std::string& a : setting.args) options.argv.push_back(a);
      options.workdir = dirs[p];
      options.env = Environment(setting, dirs[p]);
      options.rows = 50;
      sessions[p] = std::make_unique<PtySession>(options);
      const std::string paneDir = dirs[p] + "/tmux";
      RunCommand("mkdir -p " + paneDir + " && cp " + dirs[p] + "/address.dat " + paneDir);
      tmux.Start(p == 0 ? "old" : "new", Environment(setting, paneDir), paneDir, options.argv);
    }
    std::string history;
    bool shownScreens = false;
    for (int step = 0; step < 30; ++step) {
      const Event event = RandomEvent(random);
      history += event.what + "\n";
      for (int p = 0; p < 2; ++p) {
        const std::string pane = p == 0 ? "old" : "new";
        if (event.rows != 0) {
          sessions[p]->Resize(event.rows, event.columns);
          tmux.Resize(pane, event.rows, event.columns);
        } else {
          sessions[p]->Send(event.bytes);
          tmux.Send(pane, event.bytes);
        }
      }
      for (auto& session : sessions) session->Settle(250ms);
      ++events;
      const pty::TerminalEmulator& a = sessions[0]->Emulator();
      const pty::TerminalEmulator& b = sessions[1]->Emulator();
      std::string differences;
      const bool notice = b.Row(1).rfind("MAPLECARDS needs a terminal", 0) == 0;
      for (int row = 1; row <= a.Rows(); ++row) {
        for (int column = 1; column <= a.Columns(); ++column) {
          bool blankPen = false;
          Look o = FromVterm(a.Cell(row, column));
          Look n = FromVterm(b.Cell(row, column));
          // The notice of a terminal too small is plain text: the old renderer gave it light grey
          // on black on eight colours, the new one the terminal's default colours.
          if (notice) o.foreground = n.foreground, o.background = n.background;
          if (RealDifference(o, n, blankPen) && differences.size() < 400) {
            differences +=
                "libvterm " + std::to_string(row) + "," + std::to_string(column) + ": " + Shown(o, n) + "\n";
          }
          blankPens += blankPen ? 1 : 0;
        }
      }
      // Where the terminal cannot hide the cursor (vt100), it stands wherever an update ended.
      const bool hides = std::string(setting.term) != "vt100";
      if (a.CursorVisible() != b.CursorVisible() ||
          (hides && b.CursorVisible() &&
           (a.CursorRow() != b.CursorRow() || a.CursorColumn() != b.CursorColumn()))) {
        differences += "cursor: old " + std::string(a.CursorVisible() ? "shown" : "hidden") + " at " +
                       std::to_string(a.CursorRow()) + "," + std::to_string(a.CursorColumn()) + ", new " +
                       (b.CursorVisible() ? "shown" : "hidden") + " at " + std::to_string(b.CursorRow()) +
                       "," + std::to_string(b.CursorColumn()) + "\n";
      }
      // A pane whose program has ended says so on its last row.
      const bool ended = sessions[0]->WaitExit(0ms) || sessions[1]->WaitExit(0ms);
      auto oldCells = ended ? std::vector<std::vector<Look>>() : tmux.Capture("old");
      auto newCells = ended ? std::vector<std::vector<Look>>() : tmux.Capture("new");
      if (notice) {
        for (std::size_t row = 0; row < std::min(oldCells.size(), newCells.size()); ++row) {
          for (std::size_t column = 0; column < std::min(oldCells[row].size(), newCells[row].size());
               ++column) {
            oldCells[row][column].foreground = newCells[row][column].foreground;
            oldCells[row][column].background = newCells[row][column].background;
          }
        }
      }
      // The new renderer: tmux shows what libvterm shows (libvterm has no dim).
      for (std::size_t row = 0; row < newCells.size() && static_cast<int>(row) < b.Rows(); ++row) {
        for (std::size_t column = 0; column < newCells[row].size() && static_cast<int>(column) < b.Columns();
             ++column) {
          Look t = newCells[row][column];
          t.attributes &= ~2;
          const Look v = FromVterm(b.Cell(static_cast<int>(row) + 1, static_cast<int>(column) + 1));
          if ((t.ch != v.ch || t.foreground != v.foreground || t.background != v.background ||
               t.attributes != v.attributes) &&
              differences.size() < 800) {
            differences += "tmux against libvterm " + std::to_string(row + 1) + "," +
                           std::to_string(column + 1) + ": " + Shown(t, v) + "\n";
          }
        }
      }
      for (std::size_t row = 0; row < std::min(oldCells.size(), newCells.size()); ++row) {
        for (std::size_t column = 0; column < std::min(oldCells[row].size(), newCells[row].size());
             ++column) {
          bool blankPen = false;
          const Look& o = oldCells[row][column];
          const Look& n = newCells[row][column];
          if (RealDifference(o, n, blankPen)) {
            // A hole: a cell that the old program shows otherwise in tmux than in libvterm (where
            // REP repeats whatever comes before it).
            bool oldBlankPen = false;
            const bool oldInVterm =
                static_cast<int>(row) < a.Rows() && static_cast<int>(column) < a.Columns();
            if (oldInVterm &&
                RealDifference(o, FromVterm(a.Cell(static_cast<int>(row) + 1, static_cast<int>(column) + 1)),
                               oldBlankPen)) {
              ++tmuxHoles;
            } else if (differences.size() < 800) {
              differences += "tmux " + std::to_string(row + 1) + "," + std::to_string(column + 1) + ": " +
                             Shown(o, n) + "\n";
            }
          }
          tmuxBlankPens += blankPen ? 1 : 0;
        }
      }
      // Every difference is reported, with the screens the first time in a run; the run goes on.
      if (!differences.empty()) {
        ++eventsApart;
        ADD_FAILURE() << "run " << run << ", event " << step << ": " << event.what << "\n"
                      << differences
                      << (shownScreens ? "" : history + "old:\n" + a.Dump() + "new:\n" + b.Dump());
        shownScreens = true;
      }
      if (sessions[0]->WaitExit(0ms) || sessions[1]->WaitExit(0ms)) {
        EXPECT_EQ(sessions[0]->WaitExit(), sessions[1]->WaitExit());
        break;
      }
    }
  }
  std::printf("%s: %d events, %d apart, %d blank pens apart in libvterm, %d in tmux, %d tmux holes\n",
              name.c_str(), events, eventsApart, blankPens, tmuxBlankPens, tmuxHoles);
}

INSTANTIATE_TEST_SUITE_P(Matrix, Differential, ::testing::ValuesIn(Settings()),
                         [](const ::testing::TestParamInfo<Setting>& param) { return Name(param.param); });

}  // namespace
}  // namespace e2e
