// The browse of a search's hits, card by card, and the auto-dial of the card on screen (F10).
#include "search/browse_hits.h"

#include "platform/attribute.h"
#include "platform/pc_keys.h"
#include "records/card_screens.h"

namespace search {

using enum platform::Colour;

void BrowseHits(console::Console& console, records::RecordState& state, const SearchState& hits,
                modem::ModemState& modem) {
  for (std::int32_t k = 1; k <= hits.hitCount; ++k) {
    const std::int32_t recordNumber = hits.hitList[static_cast<std::size_t>(k)];
    records::ReadRecord(state, recordNumber);
    records::ShowCard(console, state.currentRecord, recordNumber);
    console.SetColour(kRed, kBlue);
    console.MoveCursor(8, 31);
    console.WriteText(" RECORD #");
    console.WriteNumber(k);
    console.WriteText("of");
    console.WriteNumber(hits.hitCount);
    console.WriteLine("    ");
    if (WaitNextOrDial(console, state.currentRecord, modem) == BrowseStep::kLeave) return;
  }
}

BrowseStep WaitNextOrDial(console::Console& console, const records::AddressRecord& shown,
                          modem::ModemState& modem) {
  std::optional<std::string> failure;
  for (;;) {
    console.MoveCursor(22, 25);
    if (failure) {
      // The message covers the prompt line exactly, so the next prompt leaves nothing of it.
      failure->resize(modem::kDialNoticeWidth, ' ');
      console.SetColour(kBrightWhite, kRed);
      console.WriteLine(*failure);
    } else {
      console.SetColour(kBrightWhite, kBlue);
      console.WriteLine(" Press Any Key .. NEXT RECORD ");
    }
    console.SetColour(kRed, kBlack);
    console.MoveCursor(23, 31);
    console.WriteLine("F10 to Dial Modem");
    const std::string key = console.WaitKey();
    if (key == platform::kEscKey) return BrowseStep::kLeave;
    if (platform::KeyValue(key) != platform::KeyValue(platform::Scan::kF10)) return BrowseStep::kNextCard;
    failure = DialShownCard(console, shown, modem);
  }
}

std::optional<std::string> DialShownCard(console::Console& console, const records::AddressRecord& shown,
                                         modem::ModemState& modem) {
  platform::Dialler& dialler = console.devices().dialler;
  const bool viaDialler = !dialler.Program().empty();
  // A record or com.dat that fails the checks gives nothing to send; the user sees the same
  // sequence.
  const std::optional<std::string> dialled =
      viaDialler ? modem::BuildTelUri(shown.area, shown.prenum, shown.phone)
                 : modem::BuildDialCommand(shown.prenum, shown.phone, modem::ReadModemPort(modem));
  console.SetColour(Blinking(kLightGreen), kBlack);
  console.MoveCursor(1, 1);
  console.SetCursorShape(0, 0, 0);
  console.MoveCursor(23, 31);
  console.WriteLine("DIALING...       ");
  // The port may take up to two seconds to give up, a dialler longer, and the screen reaches the
  // terminal only when the program waits: the word goes out now, before the dial.
  console.ShowScreen();
  if (dialled && viaDialler) {
    const platform::DialOutcome outcome = dialler.Dial(*dialled);
    if (std::optional<std::string> failure = modem::DialFailureText(dialler.Program(), outcome)) {
      console.Beep();
      return failure;
    }
  } else if (dialled) {
    console.RunCommand(*dialled);
  }
  console.Pause(5);
  console.SetColour(kLightRed, kBlack);
  console.PlayTune("l 40 a c b e d");
  console.MoveCursor(23, 31);
  console.WriteLine("Pickup Phone Now ");
  console.Pause(2);
  return std::nullopt;
}

}  // namespace search
