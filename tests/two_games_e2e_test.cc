// Two real games in one world folder, as friends building a world together
// play it: each waits at its prompt while the other takes and drops, and no
// item is lost or doubled, because a take or a drop changes the file as it
// is at that moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "fault_world.h"
#include "harness.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrompt = "NSEWUDHQ ?:";

TEST(TwoGamesEndToEnd, TradingItemsInOneFolderLosesAndDoublesNothing) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  WriteCrLf(dir.path() / "Start.wpd", PositionLines("Start", "North", "", "LAMP KEYS"));
  WriteCrLf(dir.path() / "North.wpd", PositionLines("North", "", "Start", "SWORD"));
  const auto files_before = Entries(dir.path());

  ChildOptions options;
  options.folder = dir.path();
  options.keep_input_open = true;
  Child a(options);
  Child b(options);
  int prompts_a = 1;
  int prompts_b = 1;
  ASSERT_TRUE(a.WaitForOccurrences(kPrompt, prompts_a)) << a.out();
  ASSERT_TRUE(b.WaitForOccurrences(kPrompt, prompts_b)) << b.out();
  // Each line is typed while the other game waits at its prompt, with the
  // lines of its location read before the other game changed them.
  const struct {
    Child* game;
    int* prompts;
    const char* line;
  } steps[] = {
      {&a, &prompts_a, "take lamp"},
      {&b, &prompts_b, "take lamp\nk"},  // gone: "You can't take that."
      {&b, &prompts_b, "take keys"},
      {&a, &prompts_a, "n"},
      {&a, &prompts_a, "drop"},
      {&b, &prompts_b, "n"},
      {&a, &prompts_a, "take sword"},
      {&b, &prompts_b, "take lamp"},  // puts the keys down first
      {&a, &prompts_a, "s"},
      {&a, &prompts_a, "drop"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    ASSERT_TRUE(step.game->Write(std::string(step.line) + "\n"));
    ++*step.prompts;
    ASSERT_TRUE(step.game->WaitForOccurrences(kPrompt, *step.prompts)) << step.game->out();
  }
  EXPECT_NE(b.out().find("You can't take that."), std::string::npos);
  ASSERT_TRUE(b.Write("q\n"));
  const ChildResult rb = b.Wait();
  ASSERT_TRUE(a.Write("q\n"));
  const ChildResult ra = a.Wait();
  EXPECT_EQ(ra.exit_code, 0) << ra.out;
  EXPECT_EQ(rb.exit_code, 0) << rb.out;

  for (const char* item : {"LAMP", "KEYS", "SWORD"}) {
    EXPECT_EQ(ItemCount(dir.path(), item), 1) << item;
  }
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "Start.wpd"))[11], "  SWORD");
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "North.wpd"))[11], "  KEYS LAMP");
  auto files_after = Entries(dir.path());
  std::erase(files_after, "VelLOG.wpd");
  EXPECT_EQ(files_after, files_before);
}

}  // namespace
}  // namespace vellumark::testing
