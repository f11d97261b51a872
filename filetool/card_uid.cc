// Content UIDs: a 128-bit FNV-1a hash of the record and its occurrence, written as a UUID.
#include "filetool/card_uid.h"

#include <cstdint>
#include <map>

#include "filetool/fnv_hash.h"

namespace filetool {
namespace {

void AppendHex(std::string& out, std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

}  // namespace

std::string ContentUid(std::string_view recordBytes, int occurrence) {
  const std::string salted = std::string(recordBytes) + '#' + std::to_string(occurrence);
  // Two different starts give 128 bits.
  std::uint64_t high = Fnv1a(salted, kFnvOffsetBasis);
  std::uint64_t low = Fnv1a(salted, 0x84222325cbf29ce4ULL);
  // Version 8 (a UUID of the maker's own kind) and the RFC 4122 variant bits.
  high = (high & ~0xF000ULL) | 0x8000ULL;
  low = (low & ~(0x3ULL << 62)) | (0x2ULL << 62);
  std::string uid;
  AppendHex(uid, high >> 32, 8);
  uid.push_back('-');
  AppendHex(uid, (high >> 16) & 0xFFFF, 4);
  uid.push_back('-');
  AppendHex(uid, high & 0xFFFF, 4);
  uid.push_back('-');
  AppendHex(uid, low >> 48, 4);
  uid.push_back('-');
  AppendHex(uid, low & 0xFFFFFFFFFFFFULL, 12);
  return uid;
}

std::vector<std::string> ContentUids(const std::vector<std::string_view>& records) {
  std::map<std::string_view, int> seen;
  std::vector<std::string> uids;
  uids.reserve(records.size());
  for (const std::string_view record : records) uids.push_back(ContentUid(record, seen[record]++));
  return uids;
}

}  // namespace filetool
