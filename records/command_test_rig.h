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
#include "testing/sample_records.h"
#include "testing/scratch_files.h"

namespace records::testing {

// The fields of a record as the file should hold them, before padding.
using Fields = test_support::RecordFields;
using test_support::Padded;
using test_support::RecordBytes;

// A record with only a name, the rest blank.
inline Fields Named(std::string payee) {
  Fields fields;
  fields.payee = std::move(payee);
  return fields;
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

  std::string FileBytes() const { return test_support::ReadBytes(state.path); }
  bool FileExists() const { return std::filesystem::exists(state.path); }
  double ElapsedSeconds() { return std::chrono::duration<double>(dev.clock.Elapsed()).count(); }

  test_support::TestDirectory dir;
  platform::testing::ScriptedDevices dev;
  console::Console console{dev.devices()};
  RecordState state;
};

}  // namespace records::testing
