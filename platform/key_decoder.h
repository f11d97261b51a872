// Terminal input decoder: raw bytes in, PC keystrokes and mouse reports out. Pure: no read() inside.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/mouse_driver.h"
#include "platform/pc_keys.h"

namespace platform {

// Accepts the common forms whatever TERM says: CSI and SS3 keys, "ESC [ n ~", the Linux
// console's "ESC [ [ A".."E", modifier forms, SGR and X10 mouse reports, and UTF-8 (turned into
// code page 437 where the character has a place there). Unknown sequences are swallowed whole.
// A lone Esc is told from the start of a sequence by kEscapeTime of quiet.
class KeyDecoder {
 public:
  static constexpr std::chrono::milliseconds kEscapeTime{25};

  KeyDecoder(std::function<void(std::string key)> onKey, std::function<void(const MouseEvent&)> onMouse);

  // Feeds one byte from the terminal.
  void Add(char byte);

  // Tells the decoder that no byte came for `quiet`; from kEscapeTime on, a pending partial
  // sequence is resolved (a lone Esc becomes key 27, a lone "ESC O" Alt+O, anything else is
  // dropped).
  void Timeout(std::chrono::milliseconds quiet);

  // Whether bytes are held waiting for the rest of a sequence.
  bool Pending() const;

 private:
  friend struct KeyDecoderPeer;  // lets the tests see how many bytes are held

  // Longest sequence held; a longer one is skipped up to its final byte.
  static constexpr std::size_t kMaxPending = 64;

  std::size_t DecodeOne(bool cutShort);
  std::size_t DecodeEscape(bool cutShort);
  std::size_t DecodeCsi(bool cutShort);
  std::size_t DecodeSs3(bool cutShort);
  std::size_t DecodeX10Mouse(bool cutShort);
  std::size_t DecodeUtf8(bool cutShort);
  void EmitExtended(Scan scan);
  void EmitMouse(int code, int column, int row, bool released);

  std::function<void(std::string)> onKey_;
  std::function<void(const MouseEvent&)> onMouse_;
  std::string pending_;
  bool skipping_ = false;  // inside an overlong sequence, waiting for its final byte
  int lastPressed_ = 0;    // the button an X10 release report stands for
};

}  // namespace platform
