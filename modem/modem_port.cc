// The modem port: the MODEM-SETUP command, the port file com.dat, and the dial command line.
#include "modem/modem_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/attribute.h"
#include "platform/fatal_error.h"
#include "platform/file_error.h"
#include "platform/unique_fd.h"

namespace modem {

using enum platform::Colour;

namespace {

constexpr const char* kSetWhere = "SetModemPort";
constexpr const char* kReadWhere = "ReadModemPort";

// The port is one short line; reading no more than this keeps a huge or endless file harmless.
constexpr std::size_t kReadLimit = 4096;

// O_NONBLOCK keeps a FIFO of that name from hanging the open; it changes nothing for a file.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK;

[[noreturn]] void Fail(int error, const std::string& path, const char* where) {
  platform::ThrowFileError(error, path, where);
}

// Creates or truncates the file and writes the bytes whole; they are on disk when it returns.
void WriteWholeFile(const std::string& path, std::string_view bytes) {
  platform::UniqueFd file = platform::OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags);
  if (!file.valid()) Fail(errno, path, kSetWhere);
  if (const int error = platform::WriteAll(file.get(), bytes); error != 0) Fail(error, path, kSetWhere);
  if (fsync(file.get()) != 0) Fail(errno, path, kSetWhere);
  if (const int error = file.Close(); error != 0) Fail(error, path, kSetWhere);
}

// The first kReadLimit bytes of the file, fewer where it ends.
std::string ReadFileStart(const std::string& path) {
  platform::UniqueFd file = platform::OpenRetrying(path, O_RDONLY | kOpenFlags);
  if (!file.valid()) {
    if (errno == ENOENT) throw platform::FatalError("File not found", kReadWhere);
    Fail(errno, path, kReadWhere);
  }
  std::string bytes(kReadLimit, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(file.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;  // an empty FIFO holds nothing to read
    if (n < 0) Fail(errno, path, kReadWhere);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

void SetModemPort(console::Console& console, ModemState& modem, int item) {
  if (item == 2 || item == 3) {
    const char digit = item == 2 ? '1' : '2';
    modem.modemPort = std::string(1, digit);
    // com.dat holds the digit as one line.
    WriteWholeFile(modem.comPath, std::string{digit, '\r', '\n'});
  }
  console.MoveCursor(8, 25);
  console.SetColour(kLightCyan, kBlack);
  console.WriteText("MODEM Port Set at #");
  console.SetColour(Blinking(kLightGreen));
  console.WriteLine(modem.modemPort);
  console.Pause(2);
}

std::string ReadModemPort(ModemState& modem) {
  const std::string bytes = ReadFileStart(modem.comPath);
  if (bytes.empty()) throw platform::FatalError("Input past end of file", kReadWhere);
  std::string_view line(bytes);
  line = line.substr(0, line.find_first_of("\r\n"));
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  const std::string_view item = line.substr(0, line.find(','));
  // Only a port digit is kept, so that whatever else the file holds (a long line, escapes, the
  // first line of a file it links to) is never shown; the dial then sends nothing.
  modem.modemPort = item == "1" || item == "2" ? std::string(item) : std::string();
  return modem.modemPort;
}

}  // namespace modem
