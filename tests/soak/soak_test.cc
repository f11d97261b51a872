// Soak test: 20,000 seeded random keystrokes and mouse reports, sent as terminal bytes through the
// key decoder, drive the whole program; address.dat then holds whole records that keep the rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "app/main_loop.h"
#include "platform/key_decoder.h"
#include "platform/scripted_devices.h"
#include "records/address_file.h"
#include "testing/scratch_files.h"

namespace {

using platform::testing::ScriptedDevices;
using platform::testing::ScriptExhausted;
using platform::testing::ScriptStep;

constexpr std::uint32_t kSeed = 19950303;
constexpr int kInputEvents = 20000;

// What a user does at the terminal, as the bytes the terminal sends: mostly the keys the program
// answers, words typed into fields, and mouse gestures, now and then something no key sends.
class RandomUser {
 public:
  explicit RandomUser(std::uint32_t seed) : random_(seed) {}

  // Below(n) is 0 to n - 1. Plain modulo keeps the sequence the same with every standard library.
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }

  // The bytes of the next thing the user does.
  std::string Next() {
    const int roll = Below(100);
    if (roll < 22) {
      std::string word = Word();  // drawn before the line end: the order of + is not fixed
      return word + (Below(4) == 0 ? "\n" : "\r");
    }
    if (roll < 36) return {OneOf("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")};
    if (roll < 42) return {OneOf("0123456789")};
    if (roll < 52) return "\r";
    if (roll < 57) return "\x1b";
    if (roll < 65) return Arrow();
    if (roll < 68) return Below(2) == 0 ? "\x1b[21~" : "\x1b[21;2~";  // F10
    if (roll < 71) return Below(2) == 0 ? "\x7f" : "\b";
    if (roll < 79) return {OneOf("yYnNfFbB")};
    if (roll < 92) return MouseGesture();
    if (roll < 95) return Garbage();
    return Other();
  }

  // The command line of the next run of the program.
  std::string Switches() {
    static constexpr std::string_view kSwitches[] = {"", "", "", "IM", "43", "50", "BW", "im 43"};
    return std::string(kSwitches[Below(std::size(kSwitches))]);
  }

 private:
  char OneOf(std::string_view chars) {
    return chars[static_cast<std::size_t>(Below(static_cast<int>(chars.size())))];
  }

  // What goes into a field: often one of a few words, so that searches find cards; else letters,
  // digits, blanks and the punctuation the text editor takes.
  std::string Word() {
    static constexpr std::string_view kWords[] = {"smith", "A", "Main St", "555", "1234", " ", "06", "CT"};
    if (Below(2) == 0) return std::string(kWords[Below(std::size(kWords))]);
    std::string word;
    for (int length = 1 + Below(12); length > 0; --length)
      word.push_back(OneOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789012345   ;,.-/#&"));
    return word;
  }

  // The cursor keys in the forms xterm, its application mode and a modifier give.
  std::string Arrow() {
    static constexpr std::string_view kIntroducers[] = {"\x1b[", "\x1bO", "\x1b[1;5"};
    std::string arrow(kIntroducers[Below(3)]);
    arrow.push_back(OneOf("ABCDHF"));
    return arrow;
  }

  // A cell on the menu bar and the boxes most of the time, anywhere on a larger terminal else.
  std::pair<int, int> Cell() {
    if (Below(5) != 0) return {5 + Below(16), 1 + Below(80)};
    return {1 + Below(60), 1 + Below(120)};
  }

  static std::string Sgr(int code, std::pair<int, int> cell, char final) {
    return "\x1b[<" + std::to_string(code) + ";" + std::to_string(cell.second) + ";" +
           std::to_string(cell.first) + final;
  }

  // A press, a drag over a few cells and a release, of the left or the right button; or a move.
  std::string MouseGesture() {
    if (Below(6) == 0) return Sgr(35, Cell(), 'M');
    const int button = Below(5) == 0 ? 2 : 0;
    std::string bytes = Sgr(button, Cell(), 'M');
    for (int drags = Below(4); drags > 0; --drags) bytes += Sgr(32 + button, Cell(), 'M');
    return bytes + Sgr(button, Cell(), 'm');
  }

  // Bytes of any value, sometimes after the start of a sequence that they then break off.
  std::string Garbage() {
    static constexpr std::string_view kStarts[] = {"", "\x1b[", "\x1b[<", "\x1bO", "\x1b[M", "\xe2\x94"};
    std::string bytes(kStarts[Below(std::size(kStarts))]);
    for (int length = 1 + Below(10); length > 0; --length) bytes.push_back(static_cast<char>(Below(256)));
    return bytes;
  }

  // Keys the program mostly refuses: Tab, Ctrl-C, Space, other punctuation, the other function
  // and editing keys, Alt+letter, and characters typed in UTF-8.
  std::string Other() {
    static constexpr std::string_view kKeys[] = {"\t",      "\x03",    " ",       "'",        "_",
                                                 "\"",      "\x1b[2~", "\x1b[3~", "\x1b[5~",  "\x1b[6~",
                                                 "\x1b[1~", "\x1b[4~", "\x1bOP",  "\x1b[15~", "\x1b[24~",
                                                 "\x1b[[A", "\x1bq",   "\x1bx",   "\xc3\xa9", "\xc2\xbd"};
    return std::string(kKeys[Below(std::size(kKeys))]);
  }

  std::mt19937 random_;
};

// Decodes the user's bytes as the terminal code does, one input event per script step, with a
// quiet time after each thing the user does and now and then a longer one that lets a pause end.
void WriteScript(RandomUser& user, ScriptedDevices& dev) {
  std::deque<ScriptStep>& script = dev.terminal.script;
  int events = 0;
  platform::KeyDecoder decoder(
      [&](std::string key) {
        script.push_back({ScriptStep::Kind::kKey, std::move(key), {}, {}});
        ++events;
      },
      [&](const platform::MouseEvent& event) {
        script.push_back({ScriptStep::Kind::kMouse, {}, event, {}});
        ++events;
      });
  while (events < kInputEvents) {
    for (char byte : user.Next()) decoder.Add(byte);
    decoder.Timeout(platform::KeyDecoder::kEscapeTime);
    if (user.Below(50) == 0) dev.Delay(std::chrono::seconds(1 + user.Below(3)));
  }
}

bool TextFieldKeepsTheRules(std::string_view field) {
  const bool blank = field.find_first_not_of(' ') == std::string_view::npos;
  return field.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ;,.?()!@#$%&*-+=/:") ==
             std::string_view::npos &&
         (blank || field.front() != ' ');
}

bool DigitFieldKeepsTheRules(std::string_view field) {
  const std::size_t digits = field.find_first_not_of("0123456789");
  return digits == std::string_view::npos || field.find_first_not_of(' ', digits) == std::string_view::npos;
}

bool DateKeepsTheRules(std::string_view date) {
  for (std::size_t i = 0; i < date.size(); ++i) {
    const bool hyphen = i == 2 || i == 5;
    if (hyphen ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return false;
  }
  const int month = std::stoi(std::string(date.substr(0, 2)));
  const int day = std::stoi(std::string(date.substr(3, 2)));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

void ExpectRecordKeepsTheRules(const records::AddressRecord& r) {
  const std::pair<const char*, std::string_view> textFields[] = {{"payee", r.payee},
                                                                 {"address", r.address},
                                                                 {"city", r.city},
                                                                 {"state", r.state},
                                                                 {"comment", r.comment}};
  for (const auto& [name, field] : textFields)
    EXPECT_TRUE(TextFieldKeepsTheRules(field)) << name << " [" << field << "]";
  const std::pair<const char*, std::string_view> digitFields[] = {
      {"zip", r.zip}, {"prenum", r.prenum}, {"phone", r.phone}};
  for (const auto& [name, field] : digitFields)
    EXPECT_TRUE(DigitFieldKeepsTheRules(field)) << name << " [" << field << "]";
  EXPECT_TRUE(DigitFieldKeepsTheRules(r.area) || r.area.view() == "XXX") << "area [" << r.area.view() << "]";
  EXPECT_TRUE(r.relation.view() == records::kFriend || r.relation.view() == records::kBusiness)
      << "relation [" << r.relation.view() << "]";
  EXPECT_TRUE(DateKeepsTheRules(r.date)) << "date [" << r.date.view() << "]";
}

TEST(Soak, RandomKeysAndMouseThroughTheWholeProgramLeaveAWellFormedDataFile) {
  test_support::TestDirectory dir;
  // With a port chosen before, F10 dials instead of ending the run with "File not found".
  test_support::WriteBytes(dir.File("com.dat"), "1\r\n");
  ScriptedDevices dev;
  RandomUser user(kSeed);
  WriteScript(user, dev);
  const std::size_t steps = dev.terminal.script.size();

  int runs = 0;
  for (bool more = true; more; ++runs) {
    app::AppState state;
    state.switches = app::ReadSwitches(user.Switches());
    state.records.path = dir.File("address.dat");
    state.modem.comPath = dir.File("com.dat");
    console::Console console(dev.devices());
    try {
      // QUIT, Exit: the program is started again on the rest of the script.
      ASSERT_EQ(app::MainLoop(console, state), 0);
    } catch (const ScriptExhausted&) {
      more = false;
    } catch (const platform::FatalError& error) {
      FAIL() << "fatal error at script step " << steps - dev.terminal.script.size() << ": " << error.what()
             << " (in " << error.where() << ")";
    }
  }

  const std::string data = test_support::ReadBytes(dir.File("address.dat"));
  ASSERT_EQ(data.size() % records::kRecordLength, 0u);
  const std::size_t count = data.size() / records::kRecordLength;
  for (std::size_t n = 1; n <= count; ++n) {
    SCOPED_TRACE("record " + std::to_string(n));
    ExpectRecordKeepsTheRules(records::DecodeRecord(
        std::string_view(data).substr((n - 1) * records::kRecordLength, records::kRecordLength)));
  }
  for (const auto& [port, bytes] : dev.serial.sent) {
    EXPECT_TRUE(port == 1 || port == 2) << port;
    EXPECT_TRUE(bytes.size() == 13 && bytes.starts_with("atdt") && bytes.ends_with("\r\n") &&
                bytes.substr(4, 7).find_first_not_of(" 0123456789") == std::string::npos)
        << bytes;
  }
  // A soak that never saved a card or dialled would prove little.
  EXPECT_GT(count, 0u);
  EXPECT_FALSE(dev.serial.sent.empty());
  std::cout << "soak: " << steps << " script steps, " << runs << " runs, " << count << " records, "
            << dev.serial.sent.size() << " dials, " << dev.printer.jobs << " printouts, "
            << dev.speaker.Beeps() << " beeps\n";
}

}  // namespace
