// The configuration file in a real folder, where its name can hold what is
// not a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/config.h"
#include "support/real_folder.h"

namespace vellumark {
namespace {

// A configuration that is there but cannot be read is no first run: the run
// ends with error 100 naming the file, and nothing is written.
TEST(GetConfig, AConfigurationThatCannotBeReadEndsWithError100AndWritesNothing) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    const char* entry;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a link leading out", "VelCFG.wpd",
       [](const fs::path& w) { fs::create_symlink("../elsewhere/VelCFG.wpd", w / "VelCFG.wpd"); }},
      {"a dangling link", "velcfg.wpd",
       [](const fs::path& w) { fs::create_symlink("gone", w / "velcfg.wpd"); }},
      {"a folder", "VelCFG.wpd", [](const fs::path& w) { fs::create_directory(w / "VelCFG.wpd"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RealFolderHarness h;
    h.WriteFile("Start.wpd", "Mine\r\n");
    c.make(h.dir.path());
    const std::vector<std::string> before = h.Files();
    EXPECT_EQ(h.Run(), 100);
    EXPECT_NE(h.console.Transcript().find("Runtime error 100 at " + std::string(c.entry) + "."),
              std::string::npos)
        << h.console.Transcript();
    EXPECT_EQ(h.Files(), before);
    EXPECT_EQ(h.ReadFile("Start.wpd"), "Mine\r\n");
  }
}

}  // namespace
}  // namespace vellumark
