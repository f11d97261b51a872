// Fuzz target: any com.dat and any telephone fields give the dial command line of its one fixed
// form or none, and carried out it sends only "atdt" and those seven characters to port 1 or 2.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modem/dial_command.h"
#include "modem/modem_port.h"
#include "platform/fatal_error.h"
#include "platform/scripted_devices.h"
#include "records/address_record.h"
#include "testing/scratch_files.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using fuzzing::Check;

const std::string& PortFile() {
  static const test_support::TestDirectory directory;
  static const std::string path = directory.File("com.dat");
  return path;
}

}  // namespace

// The first 7 bytes are the record's exchange prefix and line number, the rest is com.dat.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  records::AddressRecord record;
  record.prenum = input.substr(0, 3);
  record.phone = input.substr(std::min<std::size_t>(3, size), 4);
  const std::string_view file = input.substr(std::min<std::size_t>(7, size));
  test_support::WriteBytes(PortFile(), std::string(file));

  modem::ModemState modem;
  modem.comPath = PortFile();
  std::string port;
  try {
    port = modem::ReadModemPort(modem);
  } catch (const platform::FatalError&) {
    Check(file.empty(), "only an empty com.dat cannot be read");
    return 0;
  }
  Check(port == modem.modemPort, "the port read is the port kept");
  Check(port.empty() || port == "1" || port == "2", "only a port digit is kept");

  const std::string telephone = record.prenum.str() + record.phone.str();
  const auto command = modem::BuildDialCommand(record.prenum, record.phone, port);
  const bool sendable =
      telephone.find_first_not_of(" 0123456789") == std::string::npos && (port == "1" || port == "2");
  Check(command.has_value() == sendable,
        "a command line exactly when the fields and the port pass the checks");
  if (!command) return 0;
  Check(command->size() == 23 && command->starts_with("echo atdt") && command->substr(9, 7) == telephone &&
            command->substr(16, 6) == " > com" && command->substr(22) == port,
        "the command line is echo atdt, the seven characters, > com and the port");

  // Carried out, the line sends "atdt", the seven characters and CR LF to that port, nothing else.
  platform::testing::ScriptedDevices devices;
  console::Console console(devices.devices());
  console.RunCommand(*command);
  Check(devices.serial.sent.size() == 1 && devices.serial.sent[0].first == port[0] - '0' &&
            devices.serial.sent[0].second == "atdt" + telephone + "\r\n",
        "the modem receives atdt and the seven characters on the chosen port");
  return 0;
}
