#include "host/disk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vellumark {

namespace {

// Whether any byte of `word` is zero.
bool HasZeroByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  return ((word - kOnes) & ~word & kHighBits) != 0;
}

}  // namespace

bool IsPlainEntryName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // Eight bytes at a time: every file a turn opens is asked about.
  constexpr std::uint64_t kSlashes = 0x2f2f2f2f2f2f2f2full;
  std::size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, sizeof word);
    if (HasZeroByte(word) || HasZeroByte(word ^ kSlashes)) return false;
  }
  for (; at < name.size(); ++at) {
    if (name[at] == '/' || name[at] == '\0') return false;
  }
  return true;
}

// A folder that cannot create atomically can only look first.
Created Disk::Create(const std::string& name, std::string_view content) {
  for (const std::string& entry : List()) {
    if (entry == name) return Created::kExisted;
  }
  return Replace(name, content) ? Created::kNew : Created::kFailed;
}

std::size_t MemorySource::Read(char* buffer, std::size_t size) {
  const std::size_t n = std::min(size, text_.size());
  // An empty text may have no bytes at all to point at.
  if (n > 0) std::memcpy(buffer, text_.data(), n);
  text_.remove_prefix(n);
  return n;
}

}  // namespace vellumark
