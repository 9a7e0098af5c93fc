#include "web/browser_disk.h"

#include <algorithm>
#include <cstring>

namespace vellumark::web {
BrowserDisk::BrowserDisk(PageHost& host, const PageFiles& files)
    : host_(host) {
  for (const auto& [name, content] : files) {
    if (IsPlainEntryName(name)) Put(name, content);
  }
}

std::vector<std::string> BrowserDisk::List() {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

BrowserDisk::Entry* BrowserDisk::Find(const std::string& name) {
  for (Entry& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::unique_ptr<ByteSource> BrowserDisk::OpenRead(const std::string& name) {
  if (!IsPlainEntryName(name)) return nullptr;
  const Entry* e = Find(name);
  if (e == nullptr) return nullptr;
  return std::make_unique<MemorySource>(e->content);
}

std::shared_ptr<const std::string> BrowserDisk::Shared(const std::string& name) {
  const Entry* e = Find(name);
  return e ? e->content : nullptr;
}

void BrowserDisk::Put(const std::string& name, std::string content) {
  auto text = std::make_shared<const std::string>(std::move(content));
  if (Entry* e = Find(name)) {
    e->content = std::move(text);
    return;
  }
  entries_.push_back(Entry{name, std::move(text)});
  ++generation_;
}

bool BrowserDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainEntryName(name)) return false;
  Put(name, std::string(content));
  host_.Store(name, content);
  return true;
}

bool BrowserDisk::Append(const std::string& name, std::string_view content) {
  if (!IsPlainEntryName(name)) return false;
  const Entry* e = Find(name);
  std::string whole = e ? *e->content : std::string();
  whole.append(content);
  host_.Store(name, whole);
  Put(name, std::move(whole));
  return true;
}

}  // namespace vellumark::web
