// The harness on a real folder of the file system, for the cases that test
// what only a real folder has: symbolic links, subfolders, names that lead
// out of it, another program writing beside the game.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/disk.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace vellumark::testing {

namespace internal {
// Made before the harness, so its disk has a folder to open.
struct FolderFirst {
  TempDir dir;
};
}  // namespace internal

class RealFolderHarness : private internal::FolderFirst, public Harness {
 public:
  // A game in a fresh temporary folder, removed afterwards.
  explicit RealFolderHarness(std::vector<std::string> args = {});
  using internal::FolderFirst::dir;

  void WriteFile(const std::string& name, const std::string& content) override;
  std::string ReadFile(const std::string& name) const override;
  bool Exists(const std::string& name) const override;
  std::vector<std::string> Files() const override;
  void RemoveFile(const std::string& name) override;
};

// The real world folder `folder` as the game reaches it.
std::unique_ptr<Disk> FolderDisk(const std::filesystem::path& folder);

}  // namespace vellumark::testing
