// The world folder in the browser: the files held in memory, every write
// kept at once in the page's storage, under the same name rules as the
// real folder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk.h"
#include "host/memory_disk.h"
#include "web/page_host.h"

namespace vellumark::web {

class BrowserDisk : public Disk {
 public:
  // Starts with `files`; a name that could reach outside a folder ("/",
  // NUL, "." or "..", see IsPlainEntryName) is left out.
  BrowserDisk(PageHost& host, const PageFiles& files);

  std::vector<std::string> List() override { return files_.List(); }
  std::uint64_t Generation() override { return files_.Generation(); }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override;
  bool Replace(const std::string& name, std::string_view content) override;
  bool Append(const std::string& name, std::string_view content) override;

  // The content of an entry as it now stands (null when there is none).
  std::shared_ptr<const std::string> Shared(const std::string& name) const {
    return files_.Shared(name);
  }

 private:
  PageHost& host_;
  MemoryDisk files_;
};

}  // namespace vellumark::web
