// Fuzz target: any byte stream from a terminal, mouse reports included, decodes into well-formed
// keystrokes and mouse events, and after a quiet time the decoder is ready for the next key.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/pc_keys.h"
#include "tests/fuzz/fuzz_check.h"

namespace platform {

struct KeyDecoderPeer {
  static std::size_t PendingSize(const KeyDecoder& decoder) { return decoder.pending_.size(); }
};

namespace {

using fuzzing::Check;

// Every scan code an extended key can carry: Ctrl-@, Alt+letter, F1-F12 and the cursor block.
bool KnownScan(unsigned char code) {
  auto is = [code](Scan scan) { return code == static_cast<unsigned char>(scan); };
  auto in = [code](Scan low, Scan high) {
    return code >= static_cast<unsigned char>(low) && code <= static_cast<unsigned char>(high);
  };
  return is(Scan::kCtrlAt) || in(Scan::kAltQ, Scan::kAltP) || in(Scan::kAltA, Scan::kAltL) ||
         in(Scan::kAltZ, Scan::kAltM) || in(Scan::kF1, Scan::kF10) || in(Scan::kHome, Scan::kPgUp) ||
         is(Scan::kLeft) || is(Scan::kRight) || in(Scan::kEnd, Scan::kDel) || is(Scan::kF11) ||
         is(Scan::kF12);
}

void CheckKey(const std::string& key) {
  if (key.size() == 2) {
    Check(key[0] == '\0', "a two-character key starts with NUL");
    Check(KnownScan(static_cast<unsigned char>(key[1])), "an extended key carries a PC scan code");
    return;
  }
  Check(key.size() == 1, "a key is one character or NUL and a scan code");
  // NUL only starts an extended key; LF arrives as Enter and DEL as Backspace.
  Check(key[0] != '\0' && key[0] != '\n' && key[0] != '\x7f', "a one-character key is one the PC gives");
}

void CheckMouse(const MouseEvent& event) {
  Check(event.row >= 1 && event.row <= 1000 && event.column >= 1 && event.column <= 1000,
        "a mouse report names a cell in range");
  Check(event.button == 0 || event.button == 1, "a mouse report names the left or the right button");
}

}  // namespace
}  // namespace platform

// The first byte says where the terminal falls quiet: after byte i of the rest when bit i % 8 is
// set. The rest is the terminal's byte stream.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using platform::KeyDecoder;
  if (size == 0) return 0;
  const unsigned quietAfter = data[0];
  std::vector<std::string> keys;
  std::size_t mouseEvents = 0;
  KeyDecoder decoder(
      [&](std::string key) {
        platform::CheckKey(key);
        keys.push_back(std::move(key));
      },
      [&](const platform::MouseEvent& event) {
        platform::CheckMouse(event);
        ++mouseEvents;
      });
  for (std::size_t i = 1; i < size; ++i) {
    decoder.Add(static_cast<char>(data[i]));
    fuzzing::Check(platform::KeyDecoderPeer::PendingSize(decoder) <= 64, "a held sequence stays short");
    const std::size_t before = keys.size() + mouseEvents;
    decoder.Timeout(KeyDecoder::kEscapeTime - std::chrono::milliseconds{1});
    fuzzing::Check(keys.size() + mouseEvents == before,
                   "a quiet time below the escape time resolves nothing");
    if ((quietAfter >> (i % 8)) & 1u) decoder.Timeout(KeyDecoder::kEscapeTime);
  }
  decoder.Timeout(KeyDecoder::kEscapeTime);
  fuzzing::Check(!decoder.Pending(), "nothing is held after the escape time");
  // Whatever came before, the decoder starts afresh: a lone Esc, then a letter, are those keys.
  keys.clear();
  decoder.Add('\x1b');
  decoder.Timeout(KeyDecoder::kEscapeTime);
  decoder.Add('a');
  fuzzing::Check(keys == std::vector<std::string>{"\x1b", "a"},
                 "after a quiet time Esc and a letter are those keys");
  return 0;
}
