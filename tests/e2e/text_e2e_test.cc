// Worlds written in UTF-8 and in code page 437, through the real program:
// its transcript when the output is a pipe, and a real terminal (tmux).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace vellumark::testing {
namespace {

#define SKIP_WITHOUT_TMUX() \
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

constexpr const char* kPrompt = "Moves: 1 NSEWUDHQ ?: ";

// The description lines: one in UTF-8, the next in code page 437 bytes.
const std::string kUtf8Line =
    "caf\xc3\xa9 \xe2\x80\x9cwelcome\xe2\x80\x9d \xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac|";
const std::string kCp437Line = "caf\x82 \xc9\xcd\xbb \xe1";
const std::string kUtf8Shown = "caf\u00e9 \u201cwelcome\u201d \u2014 \u65e5\u672c|";
const std::string kCp437Shown = "caf\u00e9 \u2554\u2550\u2557 \u00df";

void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << line << "\r\n";
}

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void MakeWorld(const std::filesystem::path& dir) {
  WriteLines(dir / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteLines(dir / "Start.wpd",
             {"Start", kUtf8Line, kCp437Line, "", "", "North", "", "", "", "", "", ""});
  WriteLines(dir / "North.wpd", {"North", kCp437Line, "", "", "", "", "Start", "", "", "", "", ""});
}

TEST(TextEndToEnd, TheTranscriptShowsEachLineAsWrittenAndTypedTextIsStoredAsTyped) {
  TempDir dir;
  MakeWorld(dir.path());
  const std::string name = "\xc3\x85ngstr\xc3\xb6m";  // Ångström
  const std::string typed = "\xe2\x80\x94 \xe6\x97\xa5\xe6\x9c\xac \xe2\x80\x9cquoted\xe2\x80\x9d";
  ChildOptions options;
  options.folder = dir.path();
  // ZBUILD: name, file name, four lines, six links, the items, the answer.
  options.input = "zbuild\n" + name + "\nAngst\n" + typed + "\n\n\n\n\n\n\n\n\n\n\ny\nq\n";
  Child child(options);
  const ChildResult result = child.Wait();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("\n" + kUtf8Shown + "\n" + kCp437Shown + "\n"), std::string::npos)
      << result.out;
  // The preview shows the typed lines as typed, and the file holds their bytes.
  EXPECT_NE(result.out.find("\n" + name + "\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\n" + typed + "\n"), std::string::npos) << result.out;
  const std::string file = Slurp(dir.path() / "Angst.wpd");
  EXPECT_EQ(file.rfind(name + "\r\n" + typed + "\r\n", 0), 0u) << file;
  // The files that were only read are as they were.
  EXPECT_EQ(Slurp(dir.path() / "North.wpd").find(kCp437Line), std::string("North\r\n").size());
}

TEST(TextEndToEnd, ARealTerminalShowsUtf8AndCodePage437AsWritten) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  MakeWorld(dir.path());
  TmuxSession tmux(dir.path(), {});
  ASSERT_TRUE(tmux.WaitForText("Moves: 1 NSEWUDHQ ?:")) << tmux.Screen();
  const std::string screen = tmux.Screen();
  EXPECT_NE(screen.find(kUtf8Shown + "\n" + kCp437Shown + "\n"), std::string::npos) << screen;

  // Typed UTF-8 is echoed as typed; a wide character takes two columns and
  // Backspace takes it whole.
  tmux.Type("\u65e5\u672c\u00e9");
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + "\u65e5\u672c\u00e9\n")) << tmux.Screen();
  EXPECT_EQ(tmux.CursorColumn(), 22 + 5);
  tmux.SendKeys({"BSpace", "BSpace"});
  ASSERT_TRUE(tmux.WaitForText(std::string(kPrompt) + "\u65e5\n")) << tmux.Screen();
  EXPECT_EQ(tmux.CursorColumn(), 22 + 2);
  tmux.SendKeys({"Escape"});
  tmux.TypeLine("n");
  ASSERT_TRUE(tmux.WaitForText("\n" + kCp437Shown + "\n")) << tmux.Screen();
  tmux.TypeLine("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.ModeAfter(), tmux.ModeBefore());
}

}  // namespace
}  // namespace vellumark::testing
