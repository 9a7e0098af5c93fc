// The layers of src/ as the README's Architecture section orders them: a
// folder includes only itself and folders below it, and only the platform
// folder includes operating-system headers, so the core builds for any
// front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

// Lowest first.
const std::vector<std::string> kLayers = {"host", "text", "screen", "store", "game",  "location", "files", "items",
                                          "builder", "play",  "world",    "web",   "posix",
                                          "main"};

struct Include {
  std::string file;
  int line = 0;
  std::string text;
};

std::vector<Include> Includes(const std::regex& pattern) {
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELLUMARK_SOURCE_DIR) / "src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      if (std::regex_search(line, pattern)) {
        found.push_back({fs::relative(entry.path(), VELLUMARK_SOURCE_DIR).string(), n, line});
      }
    }
  }
  return found;
}

int Rank(const std::string& folder) {
  for (std::size_t i = 0; i < kLayers.size(); ++i) {
    if (kLayers[i] == folder) return static_cast<int>(i);
  }
  return -1;
}

TEST(Layers, EveryFolderIncludesOnlyItselfAndFoldersBelow) {
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+)/)re");
  for (const Include& inc : Includes(include)) {
    const std::string folder = fs::path(inc.file).begin()->string() == "src"
                                   ? std::next(fs::path(inc.file).begin())->string()
                                   : "";
    std::smatch m;
    std::regex_search(inc.text, m, include);
    const std::string target = m[1];
    ASSERT_GE(Rank(folder), 0) << inc.file << ": a folder the layers do not name";
    ASSERT_GE(Rank(target), 0) << inc.file << ":" << inc.line << ": " << inc.text;
    EXPECT_LE(Rank(target), Rank(folder)) << inc.file << ":" << inc.line << ": " << inc.text;
  }
}

TEST(Layers, OnlyThePlatformFolderIncludesOperatingSystemHeaders) {
  const std::regex system(
      R"re(^\s*#\s*include\s+<(unistd|fcntl|termios|poll|spawn|dirent|signal|pthread)\.h>|^\s*#\s*include\s+<(sys|linux|alsa)/)re");
  for (const Include& inc : Includes(system)) {
    EXPECT_EQ(inc.file.rfind("src/posix/", 0), 0u) << inc.file << ":" << inc.line << ": " << inc.text;
  }
}

}  // namespace
}  // namespace vellumark::testing
