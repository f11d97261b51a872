// The user guide's fixed text: the title, the five sections and the screen's key prompt.
#pragma once

#include <array>
#include <string_view>

namespace help {

inline constexpr std::string_view kGuideTitle = "*** MAPLECARDS USERS GUIDE ***";
// Shown under each screen page; the printed guide has none.
inline constexpr std::string_view kKeyPrompt = "                                 PRESS ANY KEY...";

// Most lines fill the 80 columns, trailing blanks included, so on screen each overwrites its row.
inline constexpr std::array<std::string_view, 5> kEnteringSection = {
    "..ENTERING A NEW RECORD...                                                      ",
    "All words will automatically be left-justified and capitalized when you hit the ",
    "ENTER key. You can not return to a field once ENTERED. You may quit the entry at",
    "any point by pressing the <ESC> key. Once in the ADD NEW RECORD mode, a new     ",
    "entry card will keep appearing after each complete entry, until you press <ESC>.",
};

// Grave accents (code 96) open the quotations here and in the modem section: they are the text.
inline constexpr std::array<std::string_view, 4> kSearchingSection = {
    "..SEARCHING FOR EXISTING ENTRIES...                                             ",
    "Pick any of the searchable Fields, ZIP, NAME, CITY, STATE, etc.. and type in    ",
    "any part of the thing your looking for!  For instance; If you want to see all   ",
    "the people living in the city of PLAINVILLE, just type in `pla' or `ville'!!    ",
};

inline constexpr std::array<std::string_view, 4> kEditingSection = {
    "..EDITING AN OLD RECORD...                                                      ",
    "First Search the record and note the RECORD # in lower right corner of the Card.",
    "Select EDIT, and enter the records' number. <ESCAPE> key will back you up one   ",
    "Field at a time.  <ESC> from the NAME field quits the operation.                ",
};

inline constexpr std::array<std::string_view, 11> kModemSection = {
    "..USING THE MODEM & AUTO-DIALING...                                             ",
    "If you have a modem attached to your system, select the MODEM-SETUP option and  ",
    "tell MAPLECARDS which communications port it's connected to.. (Port-1 or Port-2)",
    "After you look an address card up via SEARCH Menu, you'll see an option at      ",
    "bottom of card `PRESS F10 TO AUTO-DIAL'... Press F10, and the telephone number  ",
    "listed in on the RECORD on screen will automatically be dialed.  It will tell   ",
    "you when to pickup the phone when the call is ringing <or busy>....             ",
    "Be advised that AREA CODES do not work on AUTO-DIAL, nor do long distance calls ",
    "requiring a #1 to precede the full number...  This is to avoid accidental calls ",
    "that may be costly errors in some cases!  Especially for those of us with little",
    "hands <children!> around the keyboard.                                          ",
};

// The first and last lines are short: on screen the rest of their rows stays as it was.
inline constexpr std::array<std::string_view, 4> kPrintoutsSection = {
    "..PRINTOUTS & MAILING LABELS... ",
    "MAPLECARDS will collect and print listings as described in PRINT Menu with ease!",
    "For MAILING LABEL prints, use continuos label sheets with form-feed sprocket    ",
    "edges.. Center the labels in the printer and try some for alignment!",
};

}  // namespace help
