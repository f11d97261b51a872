// FNV-1a, the 64-bit hash this tool uses where a hash must stay the same between runs and builds.
#pragma once

#include <cstdint>
#include <string_view>

namespace filetool {

inline constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// FNV-1a over the bytes, from a given starting value (kFnvOffsetBasis, or another for a second hash).
inline std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = kFnvOffsetBasis) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnvPrime;
  }
  return hash;
}

}  // namespace filetool
