// The layers of src/ as the README's Architecture section orders them: a
// folder includes only itself and folders below it, and only the platform
// folder includes operating-system headers, so the core builds for any
// front end. Inside a folder, no include runs back: the files of a folder
// include each other as a tree, never in a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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

// A file and its header are one unit (play/command.cc and play/command.h are
// "command"); a unit's tests include it from outside and belong to none.
std::string Unit(const fs::path& file) { return file.stem().string(); }

// A circle among the units of one folder, as "a -> b -> a"; empty when none.
std::string FindCircle(const std::map<std::string, std::set<std::string>>& edges) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::string circle;
  const auto visit = [&](const auto& self, const std::string& unit) -> bool {
    state[unit] = 1;
    path.push_back(unit);
    if (const auto out = edges.find(unit); out != edges.end()) {
      for (const std::string& next : out->second) {
        if (state[next] == 1) {
          for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) {
            circle += *it + " -> ";
          }
          circle += next;
          return true;
        }
        if (state[next] == 0 && self(self, next)) return true;
      }
    }
    path.pop_back();
    state[unit] = 2;
    return false;
  };
  for (const auto& [unit, targets] : edges) {
    if (state[unit] == 0 && visit(visit, unit)) return circle;
  }
  return {};
}

TEST(Layers, NoIncludeRunsBackInsideAFolder) {
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+)/([a-z0-9_]+)\.h")re");
  // folder -> unit -> the units of the same folder it includes
  std::map<std::string, std::map<std::string, std::set<std::string>>> folders;
  for (const Include& inc : Includes(include)) {
    const fs::path file(inc.file);
    if (file.stem().string().ends_with("_test")) continue;
    const std::string folder = std::next(file.begin())->string();
    std::smatch m;
    std::regex_search(inc.text, m, include);
    const std::string unit = Unit(file);
    if (m[1] != folder || m[2] == unit) continue;
    folders[folder][unit].insert(m[2]);
  }
  for (const auto& [folder, edges] : folders) {
    EXPECT_EQ(FindCircle(edges), "") << "src/" << folder << "/";
  }
}

TEST(Layers, FindCircleSeesACircleAndNoneInATree) {
  EXPECT_EQ(FindCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}), "a -> b -> c -> a");
  EXPECT_EQ(FindCircle({{"a", {"b", "c"}}, {"b", {"c"}}, {"d", {"a"}}}), "");
  EXPECT_EQ(FindCircle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}), "b -> c -> b");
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
