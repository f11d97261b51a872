// The rig of the add and edit tests: scripted keys over the base screen's colour, and address.dat
// in a scratch directory, with the expected bytes of a record written out field by field.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/scripted_devices.h"
#include "records/address_file.h"
#include "records/test_directory.h"

namespace records::testing {

// The fields of a record as the file should hold them, before padding.
struct Fields {
  std::string payee, address, city, state, zip, area, prenum, phone, relation, comment, date;
};

// A record with only a name, the rest blank.
inline Fields Named(std::string payee) {
  Fields fields;
  fields.payee = std::move(payee);
  return fields;
}

inline std::string Padded(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

inline std::string RecordBytes(const Fields& f) {
  return Padded(f.payee, 35) + Padded(f.address, 25) + Padded(f.city, 14) + Padded(f.state, 2) +
         Padded(f.zip, 5) + Padded(f.area, 3) + Padded(f.prenum, 3) + Padded(f.phone, 4) +
         Padded(f.relation, 8) + Padded(f.comment, 65) + Padded(f.date, 10);
}

// Enter pressed n times.
inline void Enters(platform::testing::ScriptedDevices& dev, int n) {
  for (int i = 0; i < n; ++i) dev.Press(platform::testing::Key::kEnter);
}

class CommandTest : public ::testing::Test {
 protected:
  CommandTest() {
    state.path = dir.File("address.dat");
    console.SetColour(0, 3);  // the base screen's colour, which every command starts with
  }

  std::string FileBytes() const { return ReadBytes(state.path); }
  bool FileExists() const { return std::filesystem::exists(state.path); }
  double ElapsedSeconds() { return std::chrono::duration<double>(dev.clock.Elapsed()).count(); }

  TestDirectory dir;
  platform::testing::ScriptedDevices dev;
  console::Console console{dev.devices()};
  RecordState state;
};

}  // namespace records::testing
