// The vellumark-world program on real folders: the example world written by
// the game's first run, the walkthroughs shipped with the game, the map as
// Graphviz reads it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/real_folder.h"

#ifdef VELLUMARK_WORLD_BINARY

namespace vellumark::testing {
namespace {

struct Result {
  int code = -1;
  std::string out;
};

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a shell command line; standard output only.
Result Shell(const std::string& command) {
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) != 0;) r.out.append(buffer, n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

Result World(const std::string& args) {
  return Shell(Quoted(VELLUMARK_WORLD_BINARY) + " " + args + " 2>/dev/null");
}

std::string Walkthrough(const std::string& name) {
  return std::string(VELLUMARK_SOURCE_DIR) + "/walkthroughs/" + name;
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

class ExampleWorldTool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(game_.Run(), 0);  // the first run writes the example world
    ASSERT_TRUE(game_.Exists("Start.wpd"));
    folder_ = game_.dir.path().string();
    before_ = Snapshot(game_.dir.path());
  }
  void ExpectWorldUnchanged() { EXPECT_EQ(Snapshot(game_.dir.path()), before_); }

  RealFolderHarness game_;
  std::string folder_;
  std::map<std::string, std::string> before_;
};

TEST_F(ExampleWorldTool, CheckReportsTheKnownFaultsAndFails) {
  const Result r = World("check " + Quoted(folder_));
  EXPECT_EQ(r.code, 1);
  const std::string in = folder_ + "/";
  for (const std::string& line : {
           in + "Start.wpd:8: error: East exit \"upland\" names no file, so going East leaves "
                "the player here\n",
           in + "Trapdoor.wpd:1: warning: \"{Bad}\" is not the marker \"{BAD}\": markers are "
                "matched with their letter case, so it does nothing\n",
           in + "VelCFG.wpd:4: error: the winning object \"ANGELFEATHER\" lies only in "
                "Heaven7.wpd, which play cannot reach from Start\n",
           // "Read don't move" lies there: TAKE READ reads too.
           in + "Bible.wpd:12: warning: the item \"Read\" holds \"READ\"",
           std::string("32 positions: 27 errors, 19 warnings, 0 notes\n"),
       }) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\nin\n" << r.out;
  }
  EXPECT_TRUE(r.out.ends_with("32 positions: 27 errors, 19 warnings, 0 notes\n"));
  ExpectWorldUnchanged();
}

TEST_F(ExampleWorldTool, TheShippedWalkthroughsHold) {
  for (const char* name : {"example-lose.walk", "example-win.walk"}) {
    const Result r = World("walk " + Quoted(folder_) + " " + Quoted(Walkthrough(name)));
    EXPECT_EQ(r.code, 0) << name << "\n" << r.out;
    EXPECT_NE(r.out.find(": holds ("), std::string::npos) << r.out;
  }
  ExpectWorldUnchanged();
}

TEST_F(ExampleWorldTool, AWalkthroughThatFailsSaysWhereAndShowsTheScreen) {
  TempDir scratch;
  const std::string walk = (scratch.path() / "wrong.walk").string();
  std::ofstream(walk) << "> n\n? Seventh Heaven\n";
  // Without a folder the walk plays the world of the current folder.
  const Result r = Shell("cd " + Quoted(folder_) + " && " + Quoted(VELLUMARK_WORLD_BINARY) +
                         " walk " + Quoted(walk));
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.starts_with(walk + ":2: \"Seventh Heaven\" was not shown since the input on "
                                       "line 1\nThe screen at that moment:\n"))
      << r.out;
  EXPECT_NE(r.out.find("  | Moves: 2 NSEWUDHQ ?:"), std::string::npos) << r.out;
  ExpectWorldUnchanged();
}

TEST_F(ExampleWorldTool, GraphvizReadsTheMap) {
  if (Shell("command -v dot >/dev/null 2>&1").code != 0) GTEST_SKIP() << "Graphviz is missing";
  TempDir scratch;
  const std::string plain = (scratch.path() / "map.plain").string();
  const Result r = Shell(Quoted(VELLUMARK_WORLD_BINARY) + " map " + Quoted(folder_) +
                         " | dot -Tplain -o " + Quoted(plain));
  ASSERT_EQ(r.code, 0);
  std::ifstream in(plain);
  int nodes = 0;
  int edges = 0;
  for (std::string line; std::getline(in, line);) {
    nodes += line.starts_with("node ");
    edges += line.starts_with("edge ");
  }
  // 32 positions and 19 names that find no file; the exits and links
  // between the same two of them drawn as one arrow.
  EXPECT_EQ(nodes, 51);
  EXPECT_EQ(edges, 113);
  ExpectWorldUnchanged();
}

// The page comes from a player page; a stand-in with the marks is enough to
// see what the tool puts in.
TEST_F(ExampleWorldTool, WebWritesTheWorldIntoThePlayerPage) {
  TempDir site;
  const std::string player = (site.path() / "player.html").string();
  {
    std::ofstream out(player, std::ios::binary);
    out << "<title>@@VELLUMARK_TITLE@@</title><script>@@VELLUMARK_WORLD@@</script>";
  }
  const std::string page = (site.path() / "page.html").string();
  const Result r =
      World("web " + Quoted(folder_) + "/ -o " + Quoted(page) + " --player " + Quoted(player));
  EXPECT_EQ(r.code, 0) << r.out;
  ExpectWorldUnchanged();
  std::ifstream in(page, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string folder_name = game_.dir.path().filename().string();
  EXPECT_TRUE(text.str().starts_with("<title>" + folder_name + "</title><script>{\"id\":\""))
      << text.str();
  // Every file of the example world is in it: 32 positions, configuration, log.
  std::size_t files = 0;
  for (std::size_t at = text.str().find("[\""); at != std::string::npos;
       at = text.str().find("[\"", at + 1)) {
    ++files;
  }
  EXPECT_EQ(files, before_.size());

  // No page without a page to write, a folder, or a player page.
  EXPECT_EQ(World("web " + Quoted(folder_) + " --player " + Quoted(player)).code, 2);
  EXPECT_EQ(World("web " + Quoted(folder_ + "/missing") + " -o " + Quoted(page) + " --player " +
                  Quoted(player))
                .code,
            2);
  EXPECT_EQ(World("web " + Quoted(folder_) + " -o " + Quoted(page) + " --player " +
                  Quoted(folder_ + "/Start.wpd"))
                .code,
            1);
}

TEST(WorldTool, ACleanWorldChecksWithoutFindings) {
  RealFolderHarness h;
  h.WritePosition("Start.wpd", Room("Start", {"Goal"}, "CROWN SKULL"));
  h.WritePosition("Goal.wpd", Room("Goal FINISH", {"", "Start"}));
  h.WriteConfig("Start", "CROWN", "SKULL");
  const Result r = World("check " + Quoted(h.dir.path().string()));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "2 positions: 0 errors, 0 warnings, 0 notes\n");
}

TEST(WorldTool, BadCommandLinesExitWithTwo) {
  TempDir empty;
  const std::string missing = (empty.path() / "missing").string();
  for (const std::string& args :
       {std::string(), std::string("draw"), "check " + missing, "walk " + missing,
        std::string("map a b"), std::string("walk a b c")}) {
    EXPECT_EQ(World(args).code, 2) << args;
  }
  const Result help = World("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("usage: vellumark-world check [FOLDER]\n")) << help.out;
}

}  // namespace
}  // namespace vellumark::testing

#endif  // VELLUMARK_WORLD_BINARY
