// The title banner: MAPLECARDS in block letters of full and half blocks, and the credit line.
#include <array>
#include <string>
#include <string_view>

#include "app/set_up_screen.h"
#include "platform/attribute.h"

namespace app {

using enum platform::Colour;

namespace {

// Each letter as three rows: '#' full block (219), '^' upper half (223), '_' lower half (220).
struct Letter {
  // The three rows of a letter must be equally long, or the letters after it would not line up: M
  // is 5 wide, the others 4.
  std::array<std::string_view, 3> rows;
};

constexpr Letter kM{{"#_ _#", "# ^ #", "#   #"}};
constexpr Letter kA{{"_##_", "#__#", "#  #"}};
constexpr Letter kP{{"#^^_", "#__^", "#   "}};
constexpr Letter kL{{"#   ", "#   ", "#___"}};
constexpr Letter kE{{"#^^^", "#^^ ", "#___"}};
constexpr Letter kC{{"_^^^", "#   ", "^___"}};
constexpr Letter kR{{"#^^_", "#__^", "# ^_"}};
constexpr Letter kD{{"#^^_", "#  #", "#__^"}};
constexpr Letter kS{{"#^^^", "^^^#", "___#"}};
// The name takes 5 + 9 x 4 columns plus 9 gaps, 50 in all, so after the 13 blanks it fills columns
// 14 to 63.
constexpr std::array<Letter, 10> kName{kM, kA, kP, kL, kE, kC, kA, kR, kD, kS};

// Any character without a block, such as the blank, becomes a blank.
char BlockByte(char pattern) {
  switch (pattern) {
    case '#':
      return static_cast<char>(219);
    case '^':
      return static_cast<char>(223);
    case '_':
      return static_cast<char>(220);
    default:
      return ' ';
  }
}

}  // namespace

// Nothing here moves the cursor to the top, so it must already be on row 1, as SetUpScreen leaves
// it after the clear.
void DrawTitleBanner(console::Console& console) {
  console.SetColour(kLightRed);
  for (std::size_t row = 0; row < 3; ++row) {
    std::string line(13, ' ');
    for (std::size_t i = 0; i < kName.size(); ++i) {
      if (i > 0) line += ' ';
      for (char pattern : kName[i].rows[row]) line += BlockByte(pattern);
    }
    // Only the bottom row gets the dots, in columns 64 to 69.
    if (row == 2) line += " o o o";
    console.WriteLine(line);
  }
  console.SetColour(kRed);
  console.WriteLine(std::string(27, ' ') + "Personal Address Book  -  Version " MAPLECARDS_VERSION);
}

}  // namespace app
