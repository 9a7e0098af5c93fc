/*
 * Points the harness's file helpers at a temporary folder, the same one its disk is opened on, so
 * a test and the game see the same files.
 */
#include "support/real_folder.h"

#include <fstream>
#include <sstream>

#include "posix/real_disk.h"

namespace vellumark::testing {

// dir is already built here, because FolderFirst precedes Harness among the bases.
RealFolderHarness::RealFolderHarness(std::vector<std::string> args)
    : Harness(FolderDisk(dir.path()), std::move(args)) {}

void RealFolderHarness::WriteFile(const std::string& name, const std::string& content) {
  std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string RealFolderHarness::ReadFile(const std::string& name) const {
  std::ifstream in(dir.path() / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool RealFolderHarness::Exists(const std::string& name) const {
  // symlink_status does not follow links, so a dangling link still exists.
  return std::filesystem::exists(std::filesystem::symlink_status(dir.path() / name));
}

std::vector<std::string> RealFolderHarness::Files() const { return Entries(dir.path()); }

void RealFolderHarness::RemoveFile(const std::string& name) {
  std::filesystem::remove(dir.path() / name);
}

std::unique_ptr<Disk> FolderDisk(const std::filesystem::path& folder) {
  return MakeRealDisk(folder.string());
}

}  // namespace vellumark::testing
