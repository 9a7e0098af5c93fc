#include "host/disk.h"

#include <algorithm>
#include <cstring>

namespace vellumark {

bool IsPlainEntryName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  // One pass over the name (find_first_of would search it once per byte sought).
  for (const char c : name) {
    if (c == '/' || c == '\0') return false;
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
