// Test rig of the search tests: a fixture address book in a temporary directory, and the screens
// the user saw at every wait of a scripted search.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "modem/modem_port.h"
#include "platform/scripted_devices.h"
#include "records/address_file.h"
#include "records/address_record.h"
#include "search/search_state.h"
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace search::testing {

struct Fields {
  const char* payee;
  const char* address;
  const char* city;
  const char* state;
  const char* zip;
  const char* area;
  const char* prenum;
  const char* phone;
  std::string_view relation;
};

// A card without a comment, stored on the day the fixtures use.
inline records::AddressRecord MakeRecord(const Fields& f) {
  return test_support::MakeRecord({f.payee, f.address, f.city, f.state, f.zip, f.area, f.prenum, f.phone,
                                   std::string(f.relation), "", "03-03-1995"});
}

// Copies the text screen at every wait, so a test sees each card and message as it was shown.
class SnapshotTerminal : public platform::Terminal {
 public:
  explicit SnapshotTerminal(platform::testing::ScriptedDevices& dev) : dev_(dev) {}
  void Wait(std::optional<platform::Duration> timeout) override {
    shots.push_back(dev_.screen);
    dev_.terminal.Wait(timeout);
  }
  void Sleep(platform::Duration duration) override { dev_.terminal.Sleep(duration); }
  void DiscardPendingInput() override { dev_.terminal.DiscardPendingInput(); }
  void SetTextMode(int rows) override { dev_.terminal.SetTextMode(rows); }
  bool IsMonochrome() const override { return dev_.terminal.IsMonochrome(); }

  std::vector<platform::TextScreen> shots;

 private:
  platform::testing::ScriptedDevices& dev_;
};

// Five cards: three names with SMI, two cities with PLA and VILLE, ZIPs with 06 in three places,
// friends, firms and one card without a relationship.
inline std::vector<records::AddressRecord> FixtureBook() {
  return {
      MakeRecord(
          {"SMITH JOHN", "12 MAPLE ST", "PLAINVILLE", "CT", "06062", "860", "555", "1234", records::kFriend}),
      MakeRecord({"BLACKSMITH ANNA", "4 OAK AVE", "HARTFORD", "CT", "06106", "860", "555", "9876",
                  records::kBusiness}),
      MakeRecord({"JONES MARY", "77 ELM RD", "SPRINGFIELD", "MA", "01103", "413", "732", "0060", ""}),
      MakeRecord({"SMITHERS CO", "1 MAIN ST", "NEW HAVEN", "CT", "16511", "XXX", "", "", records::kBusiness}),
      MakeRecord(
          {"DOE JANE", "9 PINE LN", "VILLE PLATTE", "LA", "70806", "337", "363", "1111", records::kFriend}),
  };
}

class SearchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    records_.path = dir_.File("address.dat");
    modem_.comPath = dir_.File("com.dat");
    // The base screen's colour, which every command starts with.
    con_.SetColour(0, 3);
  }

  void WriteBook(const std::vector<records::AddressRecord>& book) {
    test_support::WriteBytes(records_.path, test_support::Encoded(book));
  }
  void WriteComFile(const std::string& bytes) { test_support::WriteBytes(modem_.comPath, bytes); }

  // Runs the search; true when it returned, false when it still waited as the script ran out.
  bool Search(int item) {
    try {
      SearchRecords(con_, records_, hits_, modem_, item);
      return true;
    } catch (const platform::testing::ScriptExhausted&) {
      return false;
    }
  }

  std::vector<std::int32_t> Hits() const {
    return {hits_.hitList.begin() + 1, hits_.hitList.begin() + 1 + hits_.hitCount};
  }

  // The " RECORD #" line of every card the user was asked about, in order (a card asked about
  // again after a dial counts again). The editor of a next search waits with the cursor shown,
  // the browse with it hidden.
  std::vector<std::string> CardLines() const {
    std::vector<std::string> lines;
    for (const platform::TextScreen& shot : snap_.shots) {
      if (!shot.Cursor().visible && shot.RowText(22, 25, 30) == " Press Any Key .. NEXT RECORD " &&
          shot.RowText(23, 31, 17) == "F10 to Dial Modem") {
        lines.push_back(shot.RowText(8, 31, 22));
      }
    }
    return lines;
  }

  bool Shown(int row, int column, const std::string& text) const {
    for (const platform::TextScreen& shot : snap_.shots) {
      if (shot.RowText(row, column, static_cast<int>(text.size())) == text) return true;
    }
    return false;
  }

  platform::testing::ScriptedDevices dev_;
  SnapshotTerminal snap_{dev_};
  platform::Devices devices_{dev_.screen,  snap_,        dev_.keys,   dev_.mouse,  dev_.clock,
                             dev_.speaker, dev_.printer, dev_.serial, dev_.dialler};
  console::Console con_{devices_};
  records::RecordState records_;
  SearchState hits_;
  modem::ModemState modem_;
  test_support::TestDirectory dir_;
};

}  // namespace search::testing
