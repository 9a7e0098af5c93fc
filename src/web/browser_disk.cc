/*
 * Checks each name with IsPlainEntryName before touching memory or page, so a refused name changes
 * neither. The constructor fills memory alone; Replace and Append also hand the page the entry's
 * whole new content.
 */
#include "web/browser_disk.h"

namespace vellumark::web {

BrowserDisk::BrowserDisk(PageHost& host, const PageFiles& files) : host_(host) {
  for (const auto& [name, content] : files) {
    if (IsPlainEntryName(name)) files_.Put(name, content);
  }
}

std::unique_ptr<ByteSource> BrowserDisk::OpenRead(const std::string& name) {
  if (!IsPlainEntryName(name)) return nullptr;
  return files_.OpenRead(name);
}

bool BrowserDisk::Replace(const std::string& name, std::string_view content) {
  if (!IsPlainEntryName(name)) return false;
  files_.Put(name, std::string(content));
  host_.Store(name, content);
  return true;
}

bool BrowserDisk::Append(const std::string& name, std::string_view content) {
  if (!IsPlainEntryName(name)) return false;
  const std::string* old = files_.Get(name);
  std::string whole = old ? *old : std::string();
  whole.append(content);
  // Must come before the Put, which moves `whole` away.
  host_.Store(name, whole);
  files_.Put(name, std::move(whole));
  return true;
}

}  // namespace vellumark::web
