/*
 * Checks where a prayer's answer leads, what the prayer screen looks like, and how often a curse
 * is rebuked. The rules for answers are tested by calling Prayer directly, which shows the
 * Position it assigns before any room is loaded. The tests that use PlayTurns then check what the
 * next turn makes of that Position, of the colours and of the answer left in Parword.
 */
#include "items/prayer.h"

#include <gtest/gtest.h>

#include <set>

#include "host/run_end.h"
#include "items/prayer_text.h"
#include "support/harness.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

const char* const kSiteLine = "If you like to pray, check out https://example.org/prayer";

struct PrayerResult {
  std::string position;
  bool site_shown;
};

// Runs one prayer without the turn loop. The k is for the WaitKey after the site line; when the
// answer moves the player, Prayer returns before that wait and the k stays unread.
PrayerResult PrayAt(const char* position, const char* answer, const char* holding = "") {
  Harness h;
  Game& g = h.game();
  g.Position = g.LoadedPosition = position;
  g.Holding = holding;
  h.console.AddInputs({answer, "k"});
  Prayer(g);
  return {g.Position.str(), h.console.Transcript().find(kSiteLine) != std::string::npos};
}

// "my lord" fails because THE LORD must begin the answer, while "MY GOD" passes because GOD may
// stand anywhere. "GOD AND THE DEVIL" first sets HEAVEN, then the later DEVIL row sets HELL.
TEST(Prayer, TheAnswerChoosesHeavenOrHell) {
  struct Case {
    const char* answer;
    const char* position;
  } cases[] = {
      {"jesus", "HEAVEN"},
      {" jesus", "Cellar"},
      {"Jesus of Nazareth", "HEAVEN"},
      {"MY GOD", "HEAVEN"},
      {"the lord", "HEAVEN"},
      {"my lord", "Cellar"},
      {"yaweh", "HEAVEN"},
      {"our holy spirit", "HEAVEN"},
      {"the saints", "HEAVEN"},
      {"GOD AND THE DEVIL", "HELL"},
      {"SEVILLE", "HELL"},
      {"lucifer", "HELL"},
      {"", "Cellar"},
      {"nobody", "Cellar"},
  };
  for (const auto& c : cases) {
    const PrayerResult r = PrayAt("Cellar", c.answer);
    EXPECT_EQ(r.position, c.position) << '"' << c.answer << '"';
    EXPECT_EQ(r.site_shown, r.position == "Cellar") << '"' << c.answer << '"';
  }
}

// HELL21 is locked because it contains HELL. Holding is compared whole, so BIBLES does not open
// the way. The lock looks at the position before the prayer and puts it back after the table has
// run.
TEST(Prayer, AHellPositionLetsOnlyTheBibleLeadAway) {
  struct Case {
    const char* position;
    const char* holding;
    const char* answer;
    const char* after;
  } cases[] = {
      {"HELL", "", "jesus", "HELL"},
      {"HELL21", "LAMP", "jesus", "HELL21"},
      {"HELL21", "BIBLE", "jesus", "HEAVEN"},
      {"HELL21", "BIBLES", "jesus", "HELL21"},
      {"HELL", "BIBLE", "nobody", "HELL"},
      {"Hell", "", "jesus", "HEAVEN"},  // mixed case is not locked
      {"HEAVEN", "", "jesus", "HEAVEN"},
  };
  for (const auto& c : cases) {
    const PrayerResult r = PrayAt(c.position, c.answer, c.holding);
    EXPECT_EQ(r.position, c.after) << c.position << " / " << c.holding;
    // The site line goes with an unchanged position, whatever the cause: no name matched, the lock
    // put the player back, or he was already in HEAVEN.
    EXPECT_EQ(r.site_shown, r.position == c.position) << c.position << " / " << c.holding;
  }
}

TEST(Prayer, ScreenInBlueOnLightGrey) {
  Harness h;
  Game& g = h.game();
  g.Position = "Cellar";
  h.console.AddInputs({"jesus"});
  Prayer(g);
  const ScreenModel& screen = h.console.screen();
  EXPECT_EQ(screen.TextColor(), 1);
  EXPECT_EQ(screen.Background(), 7);  // 15 shows as light grey
  // Prayer clears the screen and then writes four empty lines, so the heading lands on row 5, the
  // fifteen lines on rows 7 to 21 and the question on row 23. The empty line written before the
  // clearing leaves no trace.
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(screen.RowText(row), "") << row;
  EXPECT_EQ(screen.RowText(5), kPrayerHeading);
  EXPECT_EQ(screen.RowText(6), "");
  for (int i = 0; i < 15; ++i) EXPECT_EQ(screen.RowText(7 + i), kScripture[i]) << i;
  EXPECT_EQ(screen.RowText(22), "");
  // The screen shows the answer as typed; only Parword gets it in upper case.
  EXPECT_EQ(screen.RowText(23), std::string(kPrayerQuestion) + "jesus");
  EXPECT_EQ(screen.At(1, 10).fg, 1);
  EXPECT_EQ(screen.At(1, 10).bg, 7);
  EXPECT_EQ(g.Parword, "JESUS");
}

TEST(Prayer, ScriptureLinesKeepTheirShape) {
  // Numbers count from 1, so line n is kScripture[n - 1]. Adding or moving a line of the text
  // means changing this set and the ranges below.
  const std::set<int> indented = {6, 9, 11, 14, 15};
  for (int n = 1; n <= 15; ++n) {
    const std::string_view line = kScripture[n - 1];
    EXPECT_LE(line.size(), 80u) << n;
    if (indented.count(n)) {
      EXPECT_EQ(line.substr(0, 2), "  ") << n;
      EXPECT_NE(line[2], ' ') << n;
    } else {
      EXPECT_NE(line[0], ' ') << n;
    }
  }
  std::string prayer, verses;
  for (int n = 2; n <= 11; ++n) prayer += std::string(kScripture[n - 1]) + " ";
  for (int n = 12; n <= 15; ++n) verses += std::string(kScripture[n - 1]) + " ";
  EXPECT_NE(prayer.find("debts"), std::string::npos);
  EXPECT_NE(prayer.find("debtors"), std::string::npos);
  for (const char* word : {"YOU", "FORGIVE", "WILL ALSO", "NEITHER WILL", "YOUR"}) {
    EXPECT_NE(verses.find(word), std::string::npos) << word;
  }
  EXPECT_NE(std::string(kScripture[13]).find("YOU"), std::string::npos);
}

TEST(Prayer, ColoursStayAndTheNextTurnSeesTheAnswer) {
  Harness h;
  h.WritePosition("Start.wpd", Room("Start"));
  h.WritePosition("Heaven.wpd", Room("Heaven", {}, "", {"Clouds."}));
  Game& g = h.game();
  // The answer MY GOD holds no command word: nothing else runs on it.
  h.PlayTurns("Start", {"pray", "my god"});
  // Position keeps the plain "HEAVEN" that Prayer assigned, without the padding to eight
  // characters that a followed link leaves.
  EXPECT_EQ(g.Position, "HEAVEN");
  EXPECT_EQ(h.console.screen().RowText(8), "Clouds.");
  EXPECT_EQ(h.console.screen().At(1, 8).fg, 1);
  EXPECT_EQ(h.console.screen().At(1, 8).bg, 7);
}

TEST(Prayer, TheTurnLoopSeesTheAnswerInsteadOfTheCommand) {
  // An answer with an H in it calls no no-way message, so the rotation does
  // not advance: the N after it gets the first message, else the second.
  struct Case {
    const char* answer;
    const char* message;
  } cases[] = {
      {"heathen", "             There is no way to go in that direction."},
      {"nobody", "             There is no where to go in that direction."},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start"));
    // Neither answer moves the player, so k is taken by the wait after the site line and n is the
    // next command.
    h.PlayTurns("Start", {"pray", c.answer, "k", "n"});
    EXPECT_NE(h.console.Transcript().find(std::string(c.message) + "\n"), std::string::npos)
        << c.answer;
  }
}

// Each test that matches rebukes separately, so "fuc ship" is rebuked twice and needs both keys.
// "fishing" shows that a match inside a word counts. "damn" and "cursed" move the player to Hell
// without a rebuke.
TEST(Curse, RebukesInYellowOncePerTest) {
  struct Case {
    const char* typed;
    int rebukes;
    const char* position;
  } cases[] = {
      {"fuc", 1, "Start"},     {"ship", 1, "Start"}, {"fuc ship", 2, "Start"},
      {"fishing", 1, "Start"}, {"damn", 0, "Hell"},  {"cursed", 0, "Hell"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.WritePosition("Start.wpd", Room("Start"));
    h.WritePosition("Hell.wpd", Room("Hell"));
    Game& g = h.game();
    h.PlayTurns("Start", {c.typed, "k", "k"});
    const std::string text = h.console.Transcript();
    int rebukes = 0;
    for (std::size_t at = text.find("If you like to curse, you may go to hell!\n");
         at != std::string::npos;
         at = text.find("If you like to curse, you may go to hell!\n", at + 1)) {
      ++rebukes;
    }
    EXPECT_EQ(rebukes, c.rebukes) << c.typed;
    EXPECT_EQ(g.Position, c.position) << c.typed;
    if (c.rebukes > 0) {
      // Curse does not restore the colour, so yellow is still set after the turn.
      EXPECT_EQ(h.console.screen().TextColor(), 14) << c.typed;
    }
  }
}

TEST(Curse, EachRebukeWaitsForItsOwnKey) {
  Harness h;
  Game& g = h.game();
  g.Position = "Start";
  h.console.AddInputs({"fuc ship", "a", "b"});
  // The line is read first, then one key for each rebuke. LastKey being b shows that the second
  // rebuke waited for a key of its own and did not reuse a.
  testing::ParseCommandLine(g);
  EXPECT_EQ(h.console.pending_input(), 0u);
  EXPECT_EQ(g.LastKey, 'b');
  EXPECT_FALSE(g.NoWayPending);
}

}  // namespace
}  // namespace vellumark
