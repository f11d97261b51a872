// The menu definitions as one flat sequence of values, and the reader that fills the menu table.
#include "menu/menu_table.h"

#include <cstddef>
#include <variant>

namespace menu {
namespace {

using Value = std::variant<int, std::string_view>;

// For each menu: item count, box width; then for each item: text, hot-key position, enabled flag,
// mark state. Character 251 (a square-root sign) starts the continuation lines of the help texts.
// clang-format off
constexpr Value kDefinitions[] = {
    // 1 HELP
    17, 75,
    "FUNCTIONS: Use Arrow Keys or Mouse to select items off menus. Hi-Lited", 0, 0, 0,
    "\xFB" "          <HOT-KEYS> will also activate selections ...", 0, 0, 0,
    "~", 0, 0, 0,
    "ADD/EDIT : All data will be automatically CAPITALIZED & LEFT JUSTIFIED..", 0, 0, 0,
    "\xFB" "          When EDITING, the <ESC> key will jump back one field...", 0, 0, 0,
    "~", 0, 0, 0,
    "SEARCH   : Simply select the Field you wish to search on & Enter any part", 0, 0, 0,
    "\xFB" "          of the string!  MAPLECARDS will find every RECORD containing", 0, 0, 0,
    "\xFB" "          the string! IE: Select SEARCH/Zip & type in `06'... It'll find", 0, 0, 0,
    "\xFB" "          every RECORD from Conn!  Pressing SPACE-BAR & ENTER will show", 0, 0, 0,
    "\xFB" "          ALL RECORDS IN DATA BASE!", 0, 0, 0,
    "~", 0, 0, 0,
    "MODEM    : If you have a modem, select the Communications Port", 0, 0, 0,
    "\xFB" "          used (#1 or #2). MAPLECARDS can automatically dial the", 0, 0, 0,
    "\xFB" "          telephone for you!  Simply SEARCH a record & press F10!", 0, 0, 0,
    "VIEW Users Guide", 1, 1, 0,
    "PRINT Users Guide", 1, 1, 0,
    // 2 ADDRESS
    2, 21,
    "Enter New Address", 1, 1, 0,
    "Edit Record", 2, 1, 0,
    // 3 SEARCH
    11, 19,
    "PICK SEARCH FIELD", 0, 0, 0,
    "Name", 1, 1, 0,
    "Street", 1, 1, 0,
    "City", 1, 1, 0,
    "State", 2, 1, 0,
    "Zip", 1, 1, 0,
    "Area Code", 1, 1, 0,
    "~", 0, 0, 0,
    "RELATIONSHIPS", 0, 0, 0,
    "Friend", 1, 1, 0,
    "Business", 1, 1, 0,
    // 4 PRINT
    10, 24,
    "GENERAL PRINTOUTS", 0, 0, 0,
    "All Names & Addresses", 1, 1, 0,
    "All Names & Telephones", 5, 1, 0,
    "~", 0, 0, 0,
    "MAILING LABELS", 0, 0, 0,
    "All Records", 5, 1, 0,
    "Friends   (RELATION)", 1, 1, 0,
    "Business  (RELATION)", 1, 1, 0,
    "~", 0, 0, 0,
    "CENTER PRINT LABELS!", 0, 0, 0,
    // 5 MODEM-SETUP
    3, 17,
    "PORT NUMBER?", 0, 0, 0,
    "Comm Port #1", 12, 1, 0,
    "Comm Port #2", 12, 1, 0,
    // 6 INFO..
    17, 75,
    "..MAPLECARDS is a program to log, track, search, and print out all of your", 0, 0, 0,
    "Personal Contact & Address Data. It will print detailed lists, mailing", 0, 0, 0,
    "labels, and even dial the phone for you!  MAPLECARDS was designed to make", 0, 0, 0,
    "this needed domestic function easy for all, including those of us without", 0, 0, 0,
    "a Degree in Computer Science!...", 0, 0, 0,
    "Each card holds a name, street, city, state, ZIP, telephone number, a", 0, 0, 0,
    "relationship (FRIEND or BUSINESS), a comment and the date of its change.", 0, 0, 0,
    "The cards live in address.dat in the current directory, 174 bytes each.", 0, 0, 0,
    "~", 0, 0, 0,
    "MAPLECARDS runs in a Linux terminal of at least 80 columns by 25 rows,", 0, 0, 0,
    "worked by keyboard (arrow keys, hot keys, Enter, Esc) or by mouse.", 0, 0, 0,
    "Printouts go to MAPLECARDS_PRINTER, or else to the system's print spooler.", 0, 0, 0,
    "~", 0, 0, 0,
    "F10 on a found card dials its number through the modem port set up in", 0, 0, 0,
    "MODEM-SETUP: port 1 is MAPLECARDS_COM1, port 2 is MAPLECARDS_COM2.", 0, 0, 0,
    "The chosen port is kept in com.dat, also in the current directory.", 0, 0, 0,
    "MAPLECARDS Version " MAPLECARDS_VERSION, 0, 0, 0,
    // 7 QUIT
    1, 6,
    "Exit", 2, 1, 0,
    // 8 and 9 have no title on the bar, so they are loaded but never opened.
    3, 20,
    "ASSETS...", 0, 0, 0,
    "Add To List", 1, 1, 0,
    "Search List", 1, 1, 0,
    1, 2,
    "Exit", 2, 1, 0,
};
// clang-format on

constexpr int kLoadedMenus = 9;

// Hands out the definition values strictly in order, from the first one.
class DefinitionReader {
 public:
  // Takes the next value, which must be an int. std::get throws std::bad_variant_access on a text,
  // so an item that lacks one of its numbers stops the load at the next item's text instead of
  // shifting every later field.
  std::int16_t Number() { return static_cast<std::int16_t>(std::get<int>(kDefinitions[next_++])); }
  // Takes the next value, which must be a text, and throws likewise on a number. The copy gives
  // the table its own string, which the engine can pad without touching the definitions.
  std::string Text() { return std::string(std::get<std::string_view>(kDefinitions[next_++])); }

 private:
  // Index of the next value, shared by both methods, so the order of calls alone decides what each
  // value means. The end is not checked: the item counts and kLoadedMenus must match the
  // definitions. The nine menus hold 65 items, which makes 9 * 2 + 65 * 4 = 278 values.
  std::size_t next_ = 0;
};

}  // namespace

// Needed before a table is used again, because PrepareItemTexts rewrites it in place: it pads
// texts and turns separators into enabled rows. Only menus 1 to 9 and their items up to the new
// count are written; index 0, menu 10 and the slots above a count keep what they had.
void LoadMenuTable(MenuTable& table) {
  DefinitionReader reader;
  for (int m = 1; m <= kLoadedMenus; ++m) {
    // The count must be stored before the items are read, since it bounds the loop below. It may
    // not exceed kLastItem; HELP and INFO.. use all 17 slots.
    table.itemCount[m] = reader.Number();
    table.boxWidth[m] = reader.Number();
    for (int i = 1; i <= table.itemCount[m]; ++i) {
      // The four reads follow the order of the definitions. For menu 2, item 2 they take Edit
      // Record, 2, 1, 0: hot key d, can be chosen, no mark.
      table.itemText[m][i] = reader.Text();
      // The position counts from 1 in the text as defined. The engine later puts a blank in front
      // of the text, so the same number then serves as a zero-based index: 2 finds the d in both
      // forms.
      table.itemHotKey[m][i] = reader.Number();
      // Separators are loaded with 0 like other display-only rows; PrepareItemTexts changes them
      // to 1 when a call starts.
      table.itemEnabled[m][i] = reader.Number();
      table.itemMark[m][i] = reader.Number();
    }
  }
}

}  // namespace menu
