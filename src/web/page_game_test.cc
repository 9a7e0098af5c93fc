/*
 * Plays the same typed lines through RunGame on a scripted console and through PlayRun on a
 * scripted page, then compares the two. InTerminal and InPage each start from given files and
 * gather exit code, files, tones, sleeps and screen rows in an Outcome, with the terminal's as the
 * expected one. Further cases reopen a page from its storage, read the text view, split a command
 * line and hide the page in the middle of a run.
 */
#include "web/page_game.h"

#include <gtest/gtest.h>

#include <map>

#include "game/game.h"
#include "host/memory_disk.h"
#include "play/information.h"
#include "play/lifecycle.h"
#include "screen/scripted_console.h"
#include "support/fake_terminal.h"
#include "support/scripted_page.h"

namespace vellumark::web {
namespace {

using Files = std::map<std::string, std::string>;

struct Outcome {
  int exit_code = -1;
  Files files;
  std::vector<ScriptedPage::Note> notes;
  std::vector<std::chrono::microseconds> sleeps;
  std::vector<std::string> rows;  // the last screen, UTF-8
};

Files Contents(Disk& disk) {
  Files files;
  for (const std::string& name : disk.List()) {
    auto source = disk.OpenRead(name);
    char buffer[256];
    // Indexing creates the map entry before anything is read, so an empty file still appears, with
    // empty content. `source` is used unchecked because the name comes from the disk's own list.
    std::string& content = files[name];
    while (const std::size_t n = source->Read(buffer, sizeof buffer)) content.append(buffer, n);
  }
  return files;
}

// The fourth field is the weekday counted from Sunday as 0, so this is a Tuesday at 14:05:07. Both
// sides get the same time, so files that record it can be compared byte for byte.
const LocalTime kNow{2004, 3, 9, 2, 14, 5, 7};

// The game as the terminal runs it, on the scripted console.
Outcome InTerminal(const Files& files, const std::vector<std::string>& args,
                   const std::vector<std::string>& lines) {
  MemoryDisk disk;
  for (const auto& [name, content] : files) disk.Put(name, content);
  ScriptedConsole console;
  console.AddInputs(lines);
  FixedClock clock(kNow);
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  Platform platform{console, speaker, clock, disk, runner, args};
  Outcome out;
  out.exit_code = RunGame(platform);
  out.files = Contents(disk);
  // Rebuilt as the page's note type, so that the two lists can be compared with ==.
  for (const auto& note : speaker.notes) out.notes.push_back({note.hertz, note.duration});
  out.sleeps = clock.sleeps;
  for (int row = 1; row <= 25; ++row) out.rows.push_back(console.screen().RowText(row));
  return out;
}

// The same game in a page: lines typed into the widget, the screen read
// from what the widget was sent.
Outcome InPage(ScriptedPage& page, const std::vector<std::string>& args,
               const std::vector<std::string>& lines) {
  page.now = kNow;
  // All the lines are queued before the run starts, each ended by the carriage return that the
  // Enter key sends.
  for (const std::string& line : lines) page.Type(line + "\r");
  BrowserDisk disk(page, page.Files());
  Outcome out;
  out.exit_code = PlayRun(page, disk, args);
  out.files = Contents(disk);
  out.notes = page.notes;
  out.sleeps = page.sleeps;
  testing::FakeTerminal widget(80, 25);
  // The widget gets the output of the whole run at once, so the rows read from it are those of the
  // last screen.
  widget.Feed(page.output);
  for (int row = 1; row <= 25; ++row) out.rows.push_back(widget.RowText(row));
  return out;
}

// A run with no files and no input leaves behind the files the game creates for itself; the other
// tests use them as their starting world.
Files ExampleWorld() { return InTerminal({}, {}, {}).files; }

TEST(PageGame, PlaysExactlyAsTheTerminalDoes) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    bool first_run = false;
  } cases[] = {
      {"first run", {}, {}, true},
      {"won", {"/PHEAVEN7"}, {"look", "", "take angelfeather", "n", ""}},
      {"lost", {}, {"s", "e", "take broomstick", "pray", "my god", "", ""}},
      {"closed while carrying", {}, {"s", "e", "take broomstick", "w"}},
      {"help and the record viewer", {}, {"h", "", "zout", "", "i", "", "q"}},
      {"colours and a wrong way", {"/PHEAVEN"}, {"d", "n", "w", "e", "", "q"}},
  };
  const Files world = ExampleWorld();
  ASSERT_FALSE(world.empty());
  for (const auto& c : cases) {
    // The "first run" case starts both sides with no files, so creating the world is compared as
    // well.
    const Files start = c.first_run ? Files{} : world;
    const Outcome terminal = InTerminal(start, c.args, c.lines);
    ScriptedPage page;
    page.stored = start;
    const Outcome web = InPage(page, c.args, c.lines);
    EXPECT_EQ(web.exit_code, terminal.exit_code) << c.name;
    EXPECT_EQ(web.files, terminal.files) << c.name;
    EXPECT_EQ(web.notes, terminal.notes) << c.name;
    EXPECT_EQ(web.sleeps, terminal.sleeps) << c.name;
    EXPECT_EQ(web.rows, terminal.rows) << c.name;
    // What the game wrote is what the browser keeps.
    for (const auto& [name, content] : page.stored) {
      // Names the file that differs. `at` throws for a stored name the disk lacks; the comparison
      // after the loop also catches the reverse, a file on the disk that was never stored.
      EXPECT_EQ(web.files.at(name), content) << c.name << ": " << name;
    }
    EXPECT_EQ(page.stored, web.files) << c.name;
  }
}

TEST(PageGame, ClosedPageKeepsWhereThePlayerStoodAndWhatTheyCarried) {
  ScriptedPage page;
  page.stored = ExampleWorld();
  // The lines stop without a "q", so the run ends by running out of input while the ball is still
  // carried.
  InPage(page, {}, {"s", "take bowlingball", "n"});
  // A second page that shares nothing with the first but the stored files, so the room and the
  // ball can only come from those.
  ScriptedPage reopened;
  reopened.stored = page.stored;
  const Outcome next = InPage(reopened, {}, {"look"});
  std::string screen;
  for (const std::string& row : next.rows) screen += row + "\n";
  EXPECT_NE(screen.find("You are in a large carpeted room"), std::string::npos) << screen;
  EXPECT_NE(screen.find("BOWLINGBALL"), std::string::npos) << screen;
}

TEST(PageGame, TextViewGetsTheTranscriptAndEveryWaitIsAnnounced) {
  ScriptedPage page;
  page.stored = ExampleWorld();
  // The empty line answers the wait for a key after "i", which is why `awaited` holds four waits
  // and one of them is kKey.
  InPage(page, {}, {"s", "i", "", "q"});
  // Each command follows its prompt on one line, as in the terminal's
  // transcript; the screen's rows come one per line.
  EXPECT_NE(page.text.find("\nYou are in a small hall"), std::string::npos) << page.text;
  // The text view must hold no escape character, and so none of the control sequences that begin
  // with it.
  EXPECT_EQ(page.text.find('\x1b'), std::string::npos);
  EXPECT_NE(page.text.find("\nMoves: 1 NSEWUDHQ ?: s\n"), std::string::npos) << page.text;
  using Wait = PageHost::Wait;
  // s, i (then a key for its message), q.
  EXPECT_EQ(page.awaited, (std::vector<Wait>{Wait::kLine, Wait::kLine, Wait::kKey, Wait::kLine}));
}

TEST(PageGame, CommandLineIsSplitAtBlanks) {
  // Blanks at either end and several in a row must give no empty arguments: "  /DEBUG   /Pstart "
  // gives two, and three blanks give none.
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"/PHEAVEN7", {"/PHEAVEN7"}},
      {"  /DEBUG   /Pstart ", {"/DEBUG", "/Pstart"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitAtBlanks({c.line}), c.args) << c.line;
}

// A hidden page may be killed at any moment: the browser then holds the
// world exactly as the terminal game leaves it when its input ends there;
// shown again, the same run goes on and ends as if never hidden.
TEST(PageGame, HiddenPageKeepsWhatAnEndWouldLeaveAndTheRunGoesOn) {
  Files without_log = ExampleWorld();
  // Checks that the file was there to remove; otherwise this world would be the same as the first.
  // A file that the end would create has no live entry, so on kShown it has to be forgotten rather
  // than stored again.
  ASSERT_EQ(without_log.erase("Vellog.wpd"), 1u);
  const struct {
    const char* name;
    Files world;
  } cases[] = {{"example world", ExampleWorld()}, {"no log file yet", without_log}};
  const std::vector<std::string> before = {"s", "s", "take newspaper"};
  const std::vector<std::string> after = {"n", "drop", "q"};
  for (const auto& c : cases) {
    // Two expected worlds: `killed_here` is what the terminal leaves when its input stops after
    // `before`, `played_through` what it leaves when the same run gets the `after` lines too.
    const Files killed_here = InTerminal(c.world, {}, before).files;
    std::vector<std::string> whole = before;
    whole.insert(whole.end(), after.begin(), after.end());
    const Files played_through = InTerminal(c.world, {}, whole).files;

    ScriptedPage page;
    page.stored = c.world;
    page.events = {PageHost::kHidden, PageHost::kWantEnded, PageHost::kShown};
    Files live;
    Files while_hidden;
    // `while_hidden` is taken one event after kHidden, when KeepEnded has already stored its
    // files. The remaining lines are typed at kShown, so the run has nothing to go on with before
    // that.
    page.on_event = [&](int event) {
      if (event == PageHost::kHidden) live = page.stored;
      if (event == PageHost::kWantEnded) while_hidden = page.stored;
      if (event == PageHost::kShown) {
        for (const std::string& line : after) page.Type(line + "\r");
      }
    };
    const Outcome web = InPage(page, {}, before);
    EXPECT_EQ(web.exit_code, 0) << c.name;
    EXPECT_EQ(while_hidden, killed_here) << c.name;
    // A download meanwhile: the running game's files with those the end
    // would change.
    Files downloaded = live;
    // Ended passes just the files that would change, so they are laid over the running game's
    // files by name to make the complete world.
    for (const auto& [name, content] : page.ended_world) downloaded[name] = content;
    EXPECT_EQ(downloaded, killed_here) << c.name;
    // Anything that KeepEnded stored and KeepRunning failed to put back or forget could show up
    // here as a difference from the run that was never hidden.
    EXPECT_EQ(page.stored, played_through) << c.name;
    EXPECT_EQ(web.files, played_through) << c.name;
  }
}

}  // namespace
}  // namespace vellumark::web
