// The real game changes one line of a position file as it is at that
// moment: beside another game's TAKE, and while an editor saves in place.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

constexpr const char* kPrompt = "NSEWUDHQ ?:";

// Game A shows ZMODIFY's record while game B carries LAMP away: A's new line
// 2 goes into the file as it is then, and LAMP is not written back.
TEST(RewriteEndToEnd, ZmodifyKeepsAnotherGamesTake) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  WriteCrLf(dir.path() / "Start.wpd", PositionLines("Start", "North", "", "LAMP KEYS"));
  WriteCrLf(dir.path() / "North.wpd", PositionLines("North", "", "Start", ""));
  ChildOptions options;
  options.folder = dir.path();
  options.keep_input_open = true;
  Child a(options);
  Child b(options);
  ASSERT_TRUE(a.WaitForOccurrences(kPrompt, 1)) << a.out();
  ASSERT_TRUE(b.WaitForOccurrences(kPrompt, 1)) << b.out();
  ASSERT_TRUE(a.Write("zmodify\nk\n"));
  ASSERT_TRUE(a.WaitForOutput("Line to Modify: ")) << a.out();
  ASSERT_TRUE(b.Write("take lamp\nn\n"));
  ASSERT_TRUE(b.WaitForOccurrences(kPrompt, 3)) << b.out();
  ASSERT_TRUE(a.Write("2\nNew text.\n"));
  ASSERT_TRUE(a.WaitForOccurrences(kPrompt, 2)) << a.out();
  ASSERT_TRUE(b.Write("drop\nq\n"));
  EXPECT_EQ(b.Wait().exit_code, 0);
  ASSERT_TRUE(a.Write("q\n"));
  EXPECT_EQ(a.Wait().exit_code, 0);
  const auto start = CrLfLines(ReadBytes(dir.path() / "Start.wpd"));
  ASSERT_EQ(start.size(), 12u);
  EXPECT_EQ(start[1], "New text.");
  EXPECT_EQ(start[11], " KEYS");
  EXPECT_EQ(ItemCount(dir.path(), "LAMP"), 1);
}

// An editor that saves in place truncates the file and writes it in two
// steps; a TAKE typed in between waits for the save to end (also without a
// terminal, where the game's pauses are skipped) and takes from it whole.
TEST(RewriteEndToEnd, ATakeWaitsForAnEditorSavingInPlace) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  const auto file = dir.path() / "Start.wpd";
  WriteCrLf(file, PositionLines("Start", "North", "", "LAMP"));
  WriteCrLf(dir.path() / "North.wpd", PositionLines("North", "", "Start", ""));
  std::string saved;
  for (const std::string& line : PositionLines("Start", "North", "", "LAMP KEYS BREAD",
                                               "As the editor saved it, a line of some length.")) {
    saved += (line.empty() ? std::string() : line) + "\r\n";
  }
  ChildOptions options;
  options.folder = dir.path();
  options.keep_input_open = true;
  Child a(options);
  ASSERT_TRUE(a.WaitForOccurrences(kPrompt, 1)) << a.out();
  std::ofstream(file, std::ios::binary | std::ios::trunc) << saved.substr(0, 40);
  ASSERT_TRUE(a.Write("take lamp\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  std::ofstream(file, std::ios::binary | std::ios::app) << saved.substr(40);
  ASSERT_TRUE(a.WaitForOccurrences(kPrompt, 2)) << a.out();
  ASSERT_TRUE(a.Write("n\nq\n"));
  const ChildResult result = a.Wait();
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out.find("You can't take that."), std::string::npos) << result.out;
  auto expected = CrLfLines(saved);
  expected[11] = " KEYS BREAD";
  EXPECT_EQ(CrLfLines(ReadBytes(file)), expected);
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "North.wpd"))[11], " LAMP");
}

}  // namespace
}  // namespace vellumark::testing
