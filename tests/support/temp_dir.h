// Folders of the real file system for the tests that need one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vellumark::testing {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The names in a folder (not below it), sorted.
std::vector<std::string> Entries(const std::filesystem::path& folder);

// The whole of a file's bytes; empty when it cannot be read.
std::string ReadBytes(const std::filesystem::path& file);

}  // namespace vellumark::testing
