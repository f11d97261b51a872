// Entry of maplecards-file: hands the command line and the standard streams to the tool.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "filetool/command_line.h"
#include "platform/standard_streams.h"
#include "platform/unique_fd.h"

namespace {

// Standard output through a buffer of 1 MiB: an export writes megabytes, and the 8 KiB of
// std::cout made that one write for every 8 KiB. A failed write fails the stream (the commands
// check it), and what is left goes out when the buffer is synced or destroyed.
class LargeOutputBuffer : public std::streambuf {
 public:
  LargeOutputBuffer() { setp(buffer_.get(), buffer_.get() + kSize); }
  LargeOutputBuffer(const LargeOutputBuffer&) = delete;
  LargeOutputBuffer& operator=(const LargeOutputBuffer&) = delete;
  ~LargeOutputBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

  // A write of 64 KiB or more goes out as it is, after what is held: export hands over its cards
  // in such pieces, which the buffer would only copy once more.
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (count < kWrittenThrough) return std::streambuf::xsputn(bytes, count);
    if (sync() != 0) return 0;
    const std::string_view text(bytes, static_cast<std::size_t>(count));
    return platform::WriteAll(STDOUT_FILENO, text) == 0 ? count : 0;
  }

  int sync() override {
    const std::string_view held(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.get(), buffer_.get() + kSize);
    return platform::WriteAll(STDOUT_FILENO, held) == 0 ? 0 : -1;
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 20;
  static constexpr std::streamsize kWrittenThrough = 64 << 10;
  // Left uninitialised: a page costs only when a write first reaches it.
  std::unique_ptr<char[]> buffer_{new char[kSize]};
};

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenMissingStandardStreams()) return 1;
  // Past a file size limit a write then fails and is undone, instead of killing the tool midway.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  LargeOutputBuffer outputBuffer;
  std::ostream out(&outputBuffer);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return filetool::RunFileTool(args, std::cin, out, std::cerr);
}
