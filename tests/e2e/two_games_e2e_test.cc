// Two real games in one world folder, as friends building a world together
// play it: each waits at its prompt while the other takes and drops, and no
// item is lost or doubled, because a take or a drop changes the file as it
// is at that moment.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/harness.h"
#include "support/temp_dir.h"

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

// Two games that finish ZBUILD for one name in two spellings at the same
// moment make one file: the second looks under the folder's lock, finds
// the first one's file, says so and asks again, and then replaces it.
TEST(TwoGamesEndToEnd, BuildingOneNameInTwoCasesAtOnceMakesOneFile) {
  for (int attempt = 1; attempt <= 10; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    TempDir dir;
    MakeSmallWorld(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.keep_input_open = true;
    Child a(options);
    Child b(options);
    const struct {
      Child* game;
      const char* name;
    } games[] = {{&a, "Kitchen"}, {&b, "KITCHEN"}};
    for (const auto& [game, name] : games) {
      ASSERT_TRUE(game->WaitForOutput(kPrompt)) << game->out();
      ASSERT_TRUE(game->Write(std::string("zbuild\nThe kitchen of ") + name + "\n" + name +
                              "\nPots.\n\n\n\n\n\n\n\n\n\n\n"));
      ASSERT_TRUE(game->WaitForOutput("Is Room OK ?")) << game->out();
    }
    // Both confirm now; a second question is answered too, and the input
    // ends there.
    for (const auto& game : games) ASSERT_TRUE(game.game->Write("y\n"));
    for (const auto& game : games) {
      ASSERT_TRUE(game.game->Write("y\n"));
      game.game->CloseInput();
    }
    int told = 0;
    for (const auto& [game, name] : games) {
      const ChildResult r = game->Wait();
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      told += r.out.find("This replaces the file") != std::string::npos;
    }
    std::vector<std::string> kitchens;
    for (const std::string& entry : Entries(dir.path())) {
      std::string upper = entry;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (upper == "KITCHEN.WPD") kitchens.push_back(entry);
    }
    ASSERT_EQ(kitchens.size(), 1u) << ::testing::PrintToString(kitchens);
    EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / kitchens[0])).size(), 12u);
    // The game that found the other's file said so before replacing it.
    EXPECT_EQ(told, 1);
  }
}

}  // namespace
}  // namespace vellumark::testing
