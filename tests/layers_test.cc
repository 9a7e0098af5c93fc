// The layers of src/ as the README's Architecture section orders them: a
// folder includes only itself and folders below it, and only the platform
// folder includes operating-system headers, so the core builds for any
// front end. Inside a folder, no include runs back: the files of a folder
// include each other as a tree, never in a circle. Test code keeps to the
// same layers: a test beside the code reaches only its own layer and below
// plus the shared support of tests/, and only the platform's part of that
// support reaches the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

// Lowest first.
const std::vector<std::string> kLayers = {"host",     "text",  "screen", "store",   "game",
                                          "location", "files", "items",  "builder", "play",
                                          "world",    "web",   "posix",  "main"};

const std::regex kFolderInclude(R"re(^\s*#\s*include\s+"([a-z_]+)/([a-z0-9_]+)\.h")re");
const std::regex kSystemInclude(
    R"re(^\s*#\s*include\s+<(unistd|fcntl|termios|poll|spawn|dirent|signal|pthread)\.h>|^\s*#\s*include\s+<(sys|linux|alsa)/)re");

struct Include {
  std::string file;  // relative to the source folder, e.g. "src/play/command.cc"
  int line = 0;
  std::string text;
};

std::vector<Include> Includes(const std::string& top, const std::regex& pattern) {
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VELLUMARK_SOURCE_DIR) / top)) {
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

// The second part of a path: "play" of "src/play/command.cc".
std::string FolderOf(const std::string& file) {
  return std::next(fs::path(file).begin())->string();
}

bool IsTest(const std::string& file) { return file.ends_with("_test.cc"); }

// The names (without .h or .cc) of the test support that needs the platform.
std::set<std::string> PlatformSupport() {
  std::istringstream names(VELLUMARK_PLATFORM_SUPPORT);
  std::set<std::string> found;
  for (std::string name; names >> name;) found.insert(name);
  return found;
}

bool IsPlatformSupport(const std::string& file) {
  return PlatformSupport().contains(fs::path(file).stem().string());
}

TEST(Layers, EveryFolderIncludesOnlyItselfAndFoldersBelow) {
  for (const Include& inc : Includes("src", kFolderInclude)) {
    const std::string folder = FolderOf(inc.file);
    std::smatch m;
    std::regex_search(inc.text, m, kFolderInclude);
    const std::string target = m[1];
    ASSERT_GE(Rank(folder), 0) << inc.file << ": a folder the layers do not name";
    if (target == "support") {
      EXPECT_TRUE(IsTest(inc.file))
          << inc.file << ":" << inc.line << ": test support in the product";
      continue;
    }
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
  // folder -> unit -> the units of the same folder it includes
  std::map<std::string, std::map<std::string, std::set<std::string>>> folders;
  for (const Include& inc : Includes("src", kFolderInclude)) {
    const fs::path file(inc.file);
    if (file.stem().string().ends_with("_test")) continue;
    const std::string folder = std::next(file.begin())->string();
    std::smatch m;
    std::regex_search(inc.text, m, kFolderInclude);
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
  for (const Include& inc : Includes("src", kSystemInclude)) {
    EXPECT_EQ(inc.file.rfind("src/posix/", 0), 0u)
        << inc.file << ":" << inc.line << ": " << inc.text;
  }
}

// Support code is shared by tests of every layer, so only the part named as
// platform support may reach the platform, and the rest stays linkable with
// the core alone.
TEST(Layers, OnlyPlatformSupportReachesThePlatform) {
  for (const Include& inc : Includes("tests/support", kFolderInclude)) {
    std::smatch m;
    std::regex_search(inc.text, m, kFolderInclude);
    const std::string target = m[1];
    if (target == "support") {
      if (IsPlatformSupport(m[2].str())) {
        EXPECT_TRUE(IsPlatformSupport(inc.file)) << inc.file << ":" << inc.line << ": " << inc.text;
      }
      continue;
    }
    ASSERT_GE(Rank(target), 0) << inc.file << ":" << inc.line << ": " << inc.text;
    if (Rank(target) >= Rank("posix")) {
      EXPECT_TRUE(IsPlatformSupport(inc.file)) << inc.file << ":" << inc.line << ": " << inc.text;
    }
  }
  for (const Include& inc : Includes("tests/support", kSystemInclude)) {
    EXPECT_TRUE(IsPlatformSupport(inc.file)) << inc.file << ":" << inc.line << ": " << inc.text;
  }
}

// An include by a bare name would be found through whichever include path
// holds it, out of sight of the tests above.
TEST(Layers, EveryIncludeNamesItsFolder) {
  const std::regex bare(R"re(^\s*#\s*include\s+"[^/"]*")re");
  for (const std::string top : {"src", "tests"}) {
    for (const Include& inc : Includes(top, bare)) {
      ADD_FAILURE() << inc.file << ":" << inc.line << ": " << inc.text;
    }
  }
}

}  // namespace
}  // namespace vellumark::testing
