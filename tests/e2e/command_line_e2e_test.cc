// The command line of the real programs: what Linux users type.
#include <gtest/gtest.h>

#include <fstream>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace vellumark::testing {
namespace {

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << line << "\r\n";
}

// Asking for help or the version is safe in any folder: nothing is read or
// written there, and no first run lays an example world over it.
TEST(CommandLine, HelpAndVersionLeaveAnEmptyFolderEmpty) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    const char* begins;
  } cases[] = {
      {VELLUMARK_BINARY, {"--help"}, "Usage: vellumark [/?] [/DEBUG] [/Pname] [--no-sound]\n"},
      {VELLUMARK_BINARY, {"/debug", "--help"}, "Usage: vellumark "},
      {VELLUMARK_BINARY, {"--version"}, "vellumark "},
      {VELLUMARK_WORLD_BINARY, {"--help"}, "usage: vellumark-world check [FOLDER]\n"},
      {VELLUMARK_WORLD_BINARY, {"--version"}, "vellumark-world "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args.back());
    TempDir dir;
    ChildOptions options;
    options.folder = dir.path();
    options.program = c.program;
    options.args = c.args;
    const ChildResult r = RunChild(options);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out.rfind(c.begins, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "plain text only";
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(Entries(dir.path()).empty());
  }
}

// In a terminal too: plain text where the cursor is, the terminal's mode as
// it was, the folder still empty.
TEST(CommandLine, HelpInATerminalIsPlainTextAndWritesNothing) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir dir;
  TmuxSession tmux(dir.path(), {"--help"});
  ASSERT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.Rows()[0], "Usage: vellumark [/?] [/DEBUG] [/Pname] [--no-sound]")
      << tmux.Screen();
  EXPECT_NE(tmux.Screen().find("man vellumark"), std::string::npos) << tmux.Screen();
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// One argument with a blank in it, as a shell passes "/P heaven", is split
// at the blank like the words of a command line.
TEST(CommandLine, AnArgumentWithBlanksIsSplitAtThem) {
  TempDir dir;
  WriteLines(dir.path() / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteLines(dir.path() / "Start.wpd",
             {"Start", "The start.", "", "", "", "", "", "", "", "", "", ""});
  WriteLines(dir.path() / "Heaven.wpd",
             {"Heaven", "Clouds all around.", "", "", "", "", "", "", "", "", "", ""});
  ChildOptions options;
  options.folder = dir.path();
  options.args = {"/P heaven"};
  options.input = "q\n";
  const ChildResult r = RunChild(options);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("Clouds all around."), std::string::npos) << r.out;
}

}  // namespace
}  // namespace vellumark::testing
