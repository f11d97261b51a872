// Tests of the text and digit field editors, driven by scripted keystrokes.
#include "records/field_editors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/attribute.h"
#include "platform/scripted_devices.h"

namespace records {
namespace {

using platform::testing::Key;
using platform::testing::KeyText;
using platform::testing::ScriptedDevices;

// Feeds whole keystrokes to the two editors and checks the text and status they return, the cells
// of the field, the beeps and the cursor. Most cases go through RunCase, which first plants an old
// value in the field, so that cells left alone can be told from wiped ones. A script has to end on
// the very key that ends the editor: a key too many is left over, and a key too few makes the wait
// throw. The last two tests call an editor directly to look at the cursor and the neighbouring
// cells.
constexpr std::uint8_t kYellowOnBlue = platform::MakeAttribute(14, 1);
constexpr std::uint8_t kOldValue = platform::MakeAttribute(0, 7);

enum class Editor { kText, kDigits };

// The beeps and the incoming status come last and have defaults, so most cases leave them out. A
// case that sets the status must also write the beeps, as the "area" ones do with 0.
struct EditorCase {
  const char* what;
  Editor editor;
  std::string key;
  std::vector<std::string> keys;  // the whole script: the editor must end on its last keystroke
  std::string text;
  std::string statusOut;
  std::string shown;  // the field's cells afterwards, over its width
  int beeps = 0;
  std::string statusIn = "off";
};

std::string Enter() { return KeyText(Key::kEnter); }
std::string Esc() { return KeyText(Key::kEsc); }
std::string Backspace() { return KeyText(Key::kBackspace); }

// Runs one editor call over a field that shows an old value ("o" in every cell).
void RunCase(const EditorCase& c) {
  SCOPED_TRACE(c.what);
  // New devices for each case start it with a silent speaker, an empty script and a fresh screen.
  ScriptedDevices dev;
  console::Console console(dev.devices());
  const FieldPlace place = FieldPlaceOf(c.key);
  for (int i = 0; i < place.width; ++i) dev.screen.Set(place.row, place.column + i, {'o', kOldValue});
  // One string is one keystroke, even when an extended key makes it two bytes long.
  for (const std::string& k : c.keys) dev.KeyStroke(k);

  // The editors must empty the caller's string themselves; if they did not, "junk" would stay in
  // front of the typed text.
  std::string text = "junk";
  std::string status = c.statusIn;
  if (c.editor == Editor::kText) {
    EditTextField(console, text, c.key, status);
  } else {
    EditDigitsField(console, text, c.key, status);
  }
  // Fails if the editor returned before the last key, for example because a field filled up too
  // early.
  EXPECT_TRUE(dev.ScriptDone());
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(status, c.statusOut);
  EXPECT_EQ(dev.Row(place.row, place.column, place.width), c.shown);
  EXPECT_EQ(dev.speaker.Beeps(), c.beeps);
  // The colour is set before the first key is read, so it holds even when nothing was typed.
  // Callers print accepted values in it.
  EXPECT_EQ(console.Attribute(), kYellowOnBlue);
  EXPECT_TRUE(dev.screen.Cursor().visible);
}

// Splits the typed text into one string per character, because "12" as a single string would be
// one keystroke. Special keys follow in `more`, so Keys("12", {Esc()}) gives three keystrokes.
std::vector<std::string> Keys(std::string_view typed, std::vector<std::string> more = {}) {
  std::vector<std::string> keys;
  for (char c : typed) keys.emplace_back(1, c);
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

TEST(FieldEditorsTest, AFullFieldEndsTheEditorAsEnterDoes) {
  // The ten keys are those that have a place on the card. The area code is typed as 222, since a
  // zero there would make "000" and come back as "XXX".
  const struct {
    Editor editor;
    const char* key;
    char typed;
  } kFields[] = {{Editor::kText, "payee", 'n'},    {Editor::kText, "address", 'a'},
                 {Editor::kText, "city", 'c'},     {Editor::kText, "state", 's'},
                 {Editor::kText, "comment", 'x'},  {Editor::kDigits, "area", '2'},
                 {Editor::kDigits, "prenum", '5'}, {Editor::kDigits, "phone", '7'},
                 {Editor::kDigits, "zip", '1'},    {Editor::kDigits, "rec#", '9'}};
  for (const auto& f : kFields) {
    const std::string full(static_cast<std::size_t>(FieldPlaceOf(f.key).width), f.typed);
    // No Enter is scripted, so the last character alone must end the editor; for "state" that is
    // the second "s".
    RunCase({f.key, f.editor, f.key, Keys(full), full, "off", full});
  }
}

TEST(FieldEditorsTest, KeysTable) {
  // As wide as the city field, for the case where a typed character has wiped the old value and
  // was then erased.
  const std::string blank14(14, ' ');
  // Cells that still show "o" mean the old value was not touched: only the first accepted
  // character wipes the field, not Backspace, Esc, Enter or a key that beeps. The beep counts are
  // one for each refused key. In the text editor these are Up, F1, the quote, the underscore,
  // \x84, NUL and Del, seven in all; the digit editor also refuses Tab and Ctrl-C, which the text
  // editor passes over in silence.
  const EditorCase kCases[] = {
      {"Enter on an untouched field keeps the old value on screen",
       Editor::kText,
       "city",
       {Enter()},
       "",
       "off",
       std::string(14, 'o')},
      {"one character erased leaves the field blank",
       Editor::kText,
       "city",
       {"x", Backspace(), Enter()},
       "",
       "off",
       blank14},
      {"Backspace on an empty field does nothing",
       Editor::kText,
       "city",
       {Backspace(), Backspace(), Enter()},
       "",
       "off",
       std::string(14, 'o')},
      {"Backspace drops the last character", Editor::kText, "city", Keys("ab", {Backspace(), "c", Enter()}),
       "ac", "off", "ac" + std::string(12, ' ')},
      {"Esc keeps what was typed and sets the status", Editor::kDigits, "zip", Keys("12", {Esc()}), "12",
       "on", "12   "},
      {"Esc on an empty field", Editor::kText, "payee", {Esc()}, "", "on", std::string(35, 'o')},
      {"lower case stays lower case", Editor::kText, "address", Keys("12 main st", {Enter()}), "12 main st",
       "off", "12 main st" + std::string(15, ' ')},
      {"the punctuation the card accepts", Editor::kText, "comment",
       Keys(";,.?()!@#$%&*-+=/: Az9", {Enter()}), ";,.?()!@#$%&*-+=/: Az9", "off",
       ";,.?()!@#$%&*-+=/: Az9" + std::string(43, ' ')},
      {"arrows, function keys and other characters beep in the text editor",
       Editor::kText,
       "city",
       {KeyText(Key::kUp), "a", KeyText(Key::kF1), "'", "_", "\x84", std::string(1, '\0'), KeyText(Key::kDel),
        Enter()},
       "a",
       "off",
       "a" + std::string(13, ' '),
       7},
      {"Tab and Ctrl-C are ignored by the text editor",
       Editor::kText,
       "city",
       {"\t", "a", "\x03", Enter()},
       "a",
       "off",
       "a" + std::string(13, ' '),
       0},
      {"letters, punctuation, blanks, Tab, Ctrl-C and keys beep in the digit editor",
       Editor::kDigits,
       "zip",
       {"a", "1", " ", "-", "\t", "\x03", KeyText(Key::kLeft), KeyText(Key::kF10), Enter()},
       "1",
       "off",
       "1    ",
       7},
      {"a beep comes before the first accepted character too",
       Editor::kDigits,
       "zip",
       {"x", Enter()},
       "",
       "off",
       "ooooo",
       1},
  };
  for (const EditorCase& c : kCases) RunCase(c);
}

TEST(FieldEditorsTest, AShortOrZeroAreaCodeBecomesXXXUnlessTheCallerSaysArea) {
  // Three digits are enough unless all are zero, so "020" stays and "000" is replaced. The
  // replacement is skipped after Esc, with the status "area" and for any other key; without it, an
  // untouched field keeps its old cells and an empty text.
  const EditorCase kCases[] = {
      {"one digit", Editor::kDigits, "area", Keys("5", {Enter()}), "XXX", "off", "XXX"},
      {"no digits", Editor::kDigits, "area", {Enter()}, "XXX", "off", "XXX"},
      {"three zeros fill the field", Editor::kDigits, "area", Keys("000"), "XXX", "off", "XXX"},
      {"three digits stay", Editor::kDigits, "area", Keys("020"), "020", "off", "020"},
      {"Esc leaves a short code as typed", Editor::kDigits, "area", Keys("5", {Esc()}), "5", "on", "5  "},
      {"status area keeps one digit", Editor::kDigits, "area", Keys("5", {Enter()}), "5", "area", "5  ", 0,
       "area"},
      {"status area keeps no digits", Editor::kDigits, "area", {Enter()}, "", "area", "ooo", 0, "area"},
      {"only the area key has the rule", Editor::kDigits, "prenum", Keys("5", {Enter()}), "5", "off", "5  "},
  };
  for (const EditorCase& c : kCases) RunCase(c);
}

TEST(FieldEditorsTest, EchoesInYellowOnBlueAndLeavesTheCursorBehindTheLastCharacter) {
  ScriptedDevices dev;
  console::Console console(dev.devices());
  dev.Type("ab").Press(Key::kEnter);
  std::string text;
  std::string status = "off";
  EditTextField(console, text, "city", status);
  // Two characters were typed, yet all 14 cells have the field's colour, because the first one
  // wiped the whole width with blanks.
  for (int column = 44; column <= 57; ++column) EXPECT_EQ(dev.Attr(12, column), kYellowOnBlue) << column;
  EXPECT_EQ(dev.screen.Cursor().row, 12);
  // The field starts at column 44, so after two characters the cursor stands at 46.
  EXPECT_EQ(dev.screen.Cursor().column, 46);
  EXPECT_EQ(dev.Attr(12, 43), platform::Cell{}.attr);  // nothing outside the field
  EXPECT_EQ(dev.Attr(12, 58), platform::Cell{}.attr);
}

TEST(FieldEditorsTest, TheCursorWaitsAtTheFieldStartAsABlock) {
  ScriptedDevices dev;
  console::Console console(dev.devices());
  std::string text;
  std::string status = "off";
  // With no key scripted, the first wait throws. By then the cursor has been placed and shaped,
  // which is the state checked here.
  EXPECT_THROW(EditDigitsField(console, text, "phone", status), platform::testing::ScriptExhausted);
  const platform::TextCursor& cursor = dev.screen.Cursor();
  EXPECT_EQ(cursor.row, 10);
  EXPECT_EQ(cursor.column, 67);
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.start, 0);
  EXPECT_EQ(cursor.stop, 7);
}

}  // namespace
}  // namespace records
