#include "location/rewrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk.h"
#include "host/program_runner.h"
#include "host/run_end.h"
#include "host/speaker.h"
#include "location/room.h"
#include "screen/scripted_console.h"
#include "support/harness.h"
#include "support/memory_disk_double.h"
#include "support/real_folder.h"

namespace vellumark {
namespace {

using testing::Harness;
using testing::Room;

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Passes every call on; lets a test act as another writer just before the
// game opens a file or takes the lock, and counts the bytes the game reads.
class HookDisk : public ForwardingDisk {
 public:
  explicit HookDisk(std::unique_ptr<Disk> below)
      : ForwardingDisk(*below), below_(std::move(below)) {}

  std::function<void(const std::string& name)> before_open;
  std::function<void()> before_lock;
  std::size_t bytes_read = 0;

  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    if (before_open) before_open(name);
    auto source = ForwardingDisk::OpenRead(name);
    if (!source) return source;
    return std::make_unique<Counting>(std::move(source), bytes_read);
  }
  std::unique_ptr<FolderLock> Lock(const LockWait& wait) override {
    if (before_lock) before_lock();
    return ForwardingDisk::Lock(wait);
  }

 private:
  class Counting : public ByteSource {
   public:
    Counting(std::unique_ptr<ByteSource> source, std::size_t& count)
        : source_(std::move(source)), count_(count) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      const std::size_t n = source_->Read(buffer, size);
      count_ += n;
      return n;
    }
    std::optional<FileStamp> Stamp() override { return source_->Stamp(); }

   private:
    std::unique_ptr<ByteSource> source_;
    std::size_t& count_;
  };
  std::unique_ptr<Disk> below_;
};

// A clock that notes whether the folder was locked during a pause.
class LockWatchingClock : public FixedClock {
 public:
  explicit LockWatchingClock(const MemoryDisk& disk) : disk_(disk) {}
  void Sleep(std::chrono::microseconds duration) override {
    FixedClock::Sleep(duration);
    slept_locked = slept_locked || disk_.locked();
  }
  bool slept_locked = false;

 private:
  const MemoryDisk& disk_;
};

// A game whose world folder is in memory, so a test can act as another
// writer at the moment the game reads.
struct MemoryGame {
  ScriptedConsole console;
  MemoryDiskDouble disk;
  LockWatchingClock clock{disk};
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  Platform platform{console, speaker, clock, disk, runner, {}};
  Game g{platform};
};

std::optional<std::string> AddSword(std::string_view line) { return std::string(line) + " SWORD"; }

std::vector<std::string> Record(Game& g) {
  std::vector<std::string> lines;
  for (LineNumber n : Lines(1, 12)) lines.push_back(g.Line(n).str());
  return lines;
}

TEST(RewriteLine, ChangesTheLineOfTheFileAsItIsNow) {
  MemoryGame m;
  m.disk.Put("Start.wpd", CrLf(Room("Start", {"Cellar"}, "LAMP", {"Old text."})));
  GetRoom(m.g, "Start");
  // An editor saves new lines while the game waits for a command.
  m.disk.Put("Start.wpd", CrLf(Room("Start", {"Attic"}, "LAMP KEYS", {"New text."})));
  m.g.FileName = "Start.wpd";
  EXPECT_EQ(RewriteLine(m.g, 12, AddSword), RewriteResult{Rewrite::kWritten});
  EXPECT_EQ(*m.disk.Get("Start.wpd"),
            CrLf(Room("Start", {"Attic"}, "LAMP KEYS SWORD", {"New text."})));
  EXPECT_EQ(Record(m.g), Room("Start", {"Attic"}, "LAMP KEYS SWORD", {"New text."}));
  EXPECT_EQ(m.disk.locks_taken(), 1);
  EXPECT_FALSE(m.disk.locked());
}

// An editor that saves in place truncates the file and writes it in steps;
// another program may change it between the game's two looks. The game waits
// (without the lock) and looks again, and never builds on a part.
TEST(RewriteLine, AFileCaughtMidSaveIsNeverTheBase) {
  const std::string whole =
      CrLf(Room("Start", {"Cellar"}, "LAMP ROPE", {"As the editor saved it."}));
  const std::string part = whole.substr(0, 40);
  const std::string other = CrLf(Room("Start", {"Attic"}, "KEYS", {"Saved by another."}));
  // Twelve lines, the last cut short: ROPE is not yet written.
  const std::string cut_in_line_12 = whole.substr(0, whole.size() - 6);
  const std::string three_lines = CrLf({"Start", "A short room.", ""});
  // Eleven lines, written up to the CR of the eleventh line's end: its LF
  // and line 12 are still to come.
  const std::string cut_inside_line_end = whole.substr(0, whole.size() - 12);
  const std::string with_sword =
      CrLf(Room("Start", {"Cellar"}, "LAMP ROPE SWORD", {"As the editor saved it."}));
  struct Case {
    const char* what;
    std::function<std::string(int open)> file;  // what the writer left at the n-th open
    RewriteResult result;
    std::string after;
    std::size_t pauses;
    std::optional<std::string> loaded = std::nullopt;  // what the turn loaded, if not `whole`
  } cases[] = {
      // The two looks of one try come at once; a writer that pauses between
      // its steps shows the same part to both.
      {"cut inside line 12 at both looks of a try, whole a moment later",
       [&](int open) { return open <= 2 ? cut_in_line_12 : whole; },
       {Rewrite::kWritten},
       with_sword,
       2},
      {"truncated when the turn loaded it, half written at both looks of a try",
       [&](int open) { return open <= 2 ? part : whole; },
       {Rewrite::kWritten},
       with_sword,
       2,
       ""},
      {"a short file that stays short",
       [&](int) { return three_lines; },
       {Rewrite::kWritten},
       CrLf(Room("Start", {}, " SWORD", {"A short room."})),
       1,
       three_lines},
      {"truncated and half written at the first look, whole at the next",
       [&](int open) { return open == 1 ? part : whole; },
       {Rewrite::kWritten},
       CrLf(Room("Start", {"Cellar"}, "LAMP ROPE SWORD", {"As the editor saved it."})),
       1},
      {"changed between the two looks",
       [&](int open) { return open == 1 ? whole : other; },
       {Rewrite::kWritten},
       CrLf(Room("Start", {"Attic"}, "KEYS SWORD", {"Saved by another."})),
       1},
      {"cut inside line 12 at every look, where the turn loaded it whole",
       [&](int) { return cut_in_line_12; },
       {Rewrite::kRefused, Refusal::kKeepsChanging},
       cut_in_line_12,
       kRewriteLooks - 1},
      {"half written at every look",
       [&](int) { return part; },
       {Rewrite::kRefused, Refusal::kKeepsChanging},
       part,
       kRewriteLooks - 1},
      // A writer stalled between a CR and its LF: the lone CR would end line
      // 11 for the game, so the added line 12 would be read by others as part
      // of line 11, however long the file stays so.
      {"cut between a CR and its LF at every look, as the turn loaded it",
       [&](int) { return cut_inside_line_end; },
       {Rewrite::kRefused, Refusal::kKeepsChanging},
       cut_inside_line_end,
       kRewriteLooks - 1,
       cut_inside_line_end},
      {"cut between a CR and its LF at the first look, whole at the next",
       [&](int open) { return open == 1 ? cut_inside_line_end : whole; },
       {Rewrite::kWritten},
       with_sword,
       1,
       cut_inside_line_end},
  };
  for (const Case& c : cases) {
    MemoryGame m;
    m.disk.Put("Start.wpd", c.loaded.value_or(whole));
    GetRoom(m.g, "Start");
    int opens = 0;
    m.disk.before_open = [&](const std::string&) { m.disk.Put("Start.wpd", c.file(++opens)); };
    m.g.FileName = "Start.wpd";
    EXPECT_EQ(RewriteLine(m.g, 12, AddSword), c.result) << c.what;
    EXPECT_EQ(*m.disk.Get("Start.wpd"), c.after) << c.what;
    EXPECT_EQ(m.clock.sleeps.size(), c.pauses) << c.what;
    EXPECT_FALSE(m.clock.slept_locked) << c.what;
    EXPECT_FALSE(m.disk.locked()) << c.what;
  }
}

TEST(RewriteLine, AFileLargerThanTheGameReadsIsNeitherReadNorWritten) {
  const std::string rest = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nLAMP\r\n";
  for (const std::size_t size : {kMaxRewrittenFile, kMaxRewrittenFile + 1}) {
    auto memory = std::make_unique<MemoryDiskDouble>();
    MemoryDiskDouble& files = *memory;
    const std::string before = "Start\r\n" + std::string(size - 7 - rest.size(), 'x') + rest;
    files.Put("Start.wpd", before);
    HookDisk disk(std::move(memory));
    ScriptedConsole console;
    ScriptedClock clock{console};
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    Platform platform{console, speaker, clock, disk, runner, {}};
    Game g{platform};
    g.FileName = "Start.wpd";
    const RewriteResult result = RewriteLine(g, 12, AddSword);
    if (size > kMaxRewrittenFile) {
      EXPECT_EQ(result, (RewriteResult{Rewrite::kRefused, Refusal::kTooLarge}));
      EXPECT_EQ(disk.bytes_read, 0u);
      EXPECT_EQ(*files.Get("Start.wpd"), before);
      EXPECT_EQ(RefusalText(g, result.why), "Start.wpd is too large to change.");
    } else {
      EXPECT_EQ(result, RewriteResult{Rewrite::kWritten});
      EXPECT_EQ(*files.Get("Start.wpd"), before.substr(0, before.size() - 2) + " SWORD\r\n");
    }
  }
}

TEST(RewriteLine, WritesNothingWhenThereIsNothingToChange) {
  MemoryGame m;
  const std::string before = CrLf(Room("Start", {}, "lamp"));
  m.disk.Put("Start.wpd", before);
  m.g.FileName = "Start.wpd";
  const LineChange not_here = [](std::string_view) { return std::nullopt; };
  const LineChange same = [](std::string_view line) { return std::string(line); };
  EXPECT_EQ(RewriteLine(m.g, 12, not_here), RewriteResult{Rewrite::kNothingToDo});
  EXPECT_EQ(RewriteLine(m.g, 12, same), RewriteResult{Rewrite::kNothingToDo});
  EXPECT_EQ(*m.disk.Get("Start.wpd"), before);
  EXPECT_EQ(m.g.Line(12), "lamp");  // the record holds the file as read
  m.g.FileName = "Gone.wpd";
  EXPECT_EQ(RewriteLine(m.g, 12, AddSword), (RewriteResult{Rewrite::kRefused, Refusal::kMissing}));
  EXPECT_EQ(m.disk.Get("Gone.wpd"), nullptr);
  m.g.FileName = "Start.wpd";
  m.disk.fail_writes = true;
  EXPECT_EQ(RewriteLine(m.g, 12, AddSword), RewriteResult{Rewrite::kWriteFailed});
  EXPECT_EQ(*m.disk.Get("Start.wpd"), before);
  EXPECT_FALSE(m.disk.locked());
}

// A file held as its lines and their ends, and what lies after line 12.
struct FileParts {
  std::vector<std::string> lines;  // 12 texts
  std::vector<std::string> ends;   // 12 line ends
  std::string tail;
  std::string Bytes() const {
    std::string out;
    for (std::size_t i = 0; i < 12; ++i) out += lines[i] + ends[i];
    return out + tail;
  }
  FileParts With(int n, std::string text) const {
    FileParts changed = *this;
    changed.lines[static_cast<std::size_t>(n - 1)] = std::move(text);
    return changed;
  }
};

FileParts Parts(std::vector<std::string> lines, std::string_view end = "\r\n",
                std::string tail = {}) {
  lines.resize(12);
  return {lines, std::vector<std::string>(12, std::string(end)), std::move(tail)};
}

// TAKE, DROP and ZMODIFY change only the bytes of their one line, whatever
// the rest of the file holds; a file too large to read whole is refused
// with one line and kept as it is.
TEST(OneLineRewrite, TakeDropAndZmodifyKeepEveryOtherByte) {
  const std::vector<std::string> room = Room("Start", {"Cellar"}, "LAMP KEYS", {"The start."});
  FileParts mixed = Parts(room);
  mixed.ends[1] = "\r";
  mixed.ends[3] = "\r";
  mixed.lines[2] = "an LF\ninside";
  FileParts lf_no_last_end = Parts(room, "\n");
  lf_no_last_end.ends[11] = "";
  std::vector<std::string> long_line2 = room;
  long_line2[1] = std::string(183, 'd');
  std::vector<std::string> huge_line2 = room;
  huge_line2[1] = std::string(std::size_t{1} << 20, 'h');
  struct File {
    const char* what;
    FileParts parts;
    bool too_large;
  } files[] = {
      {"a 13th line and more", Parts(room, "\r\n", "Line 13\r\nLine 14\r\n"), false},
      {"a Ctrl-Z and what follows", Parts(room, "\r\n", "\x1a after the end\r\n"), false},
      {"a line 2 of 183 characters", Parts(long_line2), false},
      {"LF line ends, the last line without one", lf_no_last_end, false},
      {"CR LF, lone CR and an LF inside a line", mixed, false},
      {"a line 2 of 1 MiB", Parts(huge_line2, "\r\n", "Line 13\r\n"), true},
  };
  struct Command {
    std::vector<std::string> typed;
    const char* held;
    int line;
    const char* text;
  } commands[] = {
      {{"take lamp"}, nullptr, 12, " KEYS"},
      {{"drop"}, "SWORD", 12, "LAMP KEYS SWORD"},
      {{"zmodify", "k", "2", "New text."}, nullptr, 2, "New text."},
  };
  for (const File& f : files) {
    for (const Command& c : commands) {
      SCOPED_TRACE(std::string(f.what) + " / " + c.typed[0]);
      Harness h;
      h.WriteFile("Start.wpd", f.parts.Bytes());
      Game& g = h.game();
      if (c.held != nullptr) {
        g.Holding = g.Item = c.held;
        g.HoldingItem = true;
      }
      auto script = c.typed;
      script.push_back("k");
      h.PlayTurns("Start", script);
      const std::string after = h.ReadFile("Start.wpd");
      const std::string text = h.console.Transcript();
      if (f.too_large) {
        EXPECT_TRUE(after == f.parts.Bytes());
        EXPECT_EQ(testing::Occurrences(text, "Start.wpd is too large to change.\n"), 1);
        EXPECT_EQ(text.find("You can't take that."), std::string::npos);
        EXPECT_EQ(g.HoldingItem, c.held != nullptr);
      } else {
        EXPECT_EQ(after, f.parts.With(c.line, c.text).Bytes());
      }
    }
  }
}

// A long line 12: the game shows and matches its first 100 characters; a
// take cuts from the whole line, a drop goes in after the words shown, and
// no word is cut in two or made up.
TEST(OneLineRewrite, ALongLineTwelveKeepsItsItemsWhole) {
  std::string twenty;
  for (int i = 1; i <= 20; ++i) twenty += (i > 1 ? " ITEM" : "ITEM") + std::to_string(i);
  auto without = [&](const std::string& word) {
    std::string line = twenty;
    line.erase(line.find(word), word.size());
    return line;
  };
  std::string shown_then_lamp;  // ITEM1 to ITEM15 end at character 94
  for (int i = 1; i <= 20; ++i) {
    shown_then_lamp += (i > 1 ? " ITEM" : "ITEM") + std::to_string(i);
    if (i == 15) shown_then_lamp += " LAMP";
  }
  struct Case {
    const char* typed;
    const char* held;
    std::string after;
    const char* holding;
  } cases[] = {
      {"take item2", nullptr, without("ITEM2"), "ITEM2"},
      {"take item15", nullptr, without("ITEM15"), "ITEM15"},
      {"take item19", nullptr, twenty, ""},  // beyond what the game shows
      {"drop", "LAMP", shown_then_lamp, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, twenty));
    Game& g = h.game();
    if (c.held != nullptr) {
      g.Holding = g.Item = c.held;
      g.HoldingItem = true;
    }
    h.PlayTurns("Start", {c.typed, "k"});
    EXPECT_EQ(h.Lines("Start.wpd")[11], c.after);
    EXPECT_EQ(g.Holding, c.holding);
  }
}

// Room left on line 12 is counted in characters, so a UTF-8 line that
// looks nearly full takes an item that fits, and one character more does not.
TEST(OneLineRewrite, DropCountsCharactersNotBytes) {
  std::string cafes = "CAF\xc3\x89";                     // CAFÉ: 4 characters, 5 bytes
  for (int i = 1; i < 19; ++i) cafes += " CAF\xc3\x89";  // 94 characters, 113 bytes
  const std::string gaps = "SWORD" + std::string(88, ' ') + "SHIELD";  // 99; closed up, 12
  struct Case {
    std::string items;
    std::string held;
    std::string after;  // empty: no room, the item stays in the hand
  } cases[] = {
      {cafes, "LAMPS", cafes + " LAMPS"},  // exactly 100 characters
      {cafes, "LAMPSS", ""},
      {gaps, std::string(87, 'X'), "SWORD SHIELD " + std::string(87, 'X')},  // 100 closed up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items + " / " + c.held);
    Harness h;
    h.WritePosition("Start.wpd", Room("Start", {}, c.items));
    Game& g = h.game();
    g.Holding = g.Item = c.held;
    g.HoldingItem = true;
    h.PlayTurns("Start", {"drop", "k"});
    const bool kept = c.after.empty();
    EXPECT_EQ(h.Lines("Start.wpd")[11], kept ? c.items : c.after);
    EXPECT_EQ(g.HoldingItem, kept);
    EXPECT_EQ(h.console.Transcript().find("There is no room here") != std::string::npos, kept);
  }
}

// A game with a console of its own on a folder through `disk`: a second
// player of the same world, or the first with a disk a test can hook.
struct FolderGame {
  explicit FolderGame(std::unique_ptr<Disk> own) : disk(std::move(own)) {}
  ScriptedConsole console;
  ScriptedClock clock{console};
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  std::unique_ptr<Disk> disk;
  Platform platform{console, speaker, clock, *disk, runner, {}};
  Game g{platform};

  // Loads `position` as a turn does, then types `typed` as one command line,
  // with keys enough for what it waits for.
  void Command(const std::string& position, const std::string& typed,
               std::vector<std::string> more = {}) {
    g.Position = g.Oldposition = position;
    GetRoom(g, position);
    console.AddInput(typed);
    console.AddInputs(more);
    console.AddInputs({"k", "k"});
    testing::ParseCommandLine(g);
  }
};

// The other game takes the item between this game's look at line 12 and its
// cut, or between the cut's two looks: one item, one holder.
TEST(OneLineRewrite, ATakeOfAnItemAnotherGameTookMeanwhileTakesNothing) {
  const std::string start = CrLf(Room("Start", {"Cellar"}, "LAMP KEYS"));
  const std::string taken = CrLf(Room("Start", {"Cellar"}, " KEYS"));
  for (const int moment : {2, 3}) {  // the open before which the other game's take lands
    SCOPED_TRACE(moment);
    auto memory = std::make_unique<MemoryDiskDouble>();
    MemoryDiskDouble& files = *memory;
    files.Put("Start.wpd", start);
    FolderGame a(std::move(memory));
    a.g.Position = a.g.Oldposition = "Start";
    GetRoom(a.g, "Start");
    int opens = 0;
    files.before_open = [&](const std::string&) {
      if (++opens == moment)
        files.Put("Start.wpd", taken);  // as the other game's rewrite leaves it
    };
    a.console.AddInputs({"take lamp", "k"});
    testing::ParseCommandLine(a.g);
    EXPECT_FALSE(a.g.HoldingItem);
    EXPECT_EQ(*files.Get("Start.wpd"), taken);
    EXPECT_NE(a.console.Transcript().find("You can't take that."), std::string::npos);
  }
}

// Game A shows ZMODIFY's record while game B carries LAMP away: A's new line
// 2 goes into the file as it is now, and LAMP is not written back.
TEST(OneLineRewrite, ZmodifyKeepsWhatAnotherGameTookMeanwhile) {
  testing::RealFolderHarness h;
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "LAMP KEYS", {"Old text."}));
  FolderGame a(testing::FolderDisk(h.dir.path()));
  FolderGame b(testing::FolderDisk(h.dir.path()));
  a.g.Position = a.g.Oldposition = "Start";
  GetRoom(a.g, "Start");
  b.Command("Start", "take lamp");
  ASSERT_EQ(b.g.Holding, "LAMP");
  a.console.AddInputs({"zmodify", "k", "2", "New text.", "k"});
  testing::ParseCommandLine(a.g);
  EXPECT_EQ(h.Lines("Start.wpd"), Room("Start", {"Cellar"}, " KEYS", {"New text."}));
}

// An editor that saves in place (truncate, then write in two steps) is
// caught half-way by a TAKE in a real folder: the game waits, and takes from
// the file the editor saved, whole.
TEST(OneLineRewrite, ATakeWaitsForAnEditorSavingInPlace) {
  testing::RealFolderHarness h;
  h.WritePosition("Start.wpd", Room("Start", {"Cellar"}, "LAMP", {"Old text."}));
  const std::string saved =
      CrLf(Room("Start", {"Cellar", "Attic"}, "LAMP KEYS BREAD", {"As the editor saved it."}));
  auto hooked = std::make_unique<HookDisk>(testing::FolderDisk(h.dir.path()));
  HookDisk& disk = *hooked;
  FolderGame a(std::move(hooked));
  a.g.Position = a.g.Oldposition = "Start";
  GetRoom(a.g, "Start");
  int opens = 0;
  disk.before_open = [&](const std::string&) {
    const std::filesystem::path file = h.dir.path() / "Start.wpd";
    if (++opens == 1) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << saved.substr(0, 40);
    } else if (opens == 2) {
      std::ofstream(file, std::ios::binary | std::ios::app) << saved.substr(40);
    }
  };
  a.console.AddInputs({"take lamp", "k"});
  testing::ParseCommandLine(a.g);
  EXPECT_EQ(a.g.Holding, "LAMP");
  EXPECT_EQ(h.ReadFile("Start.wpd"),
            CrLf(Room("Start", {"Cellar", "Attic"}, " KEYS BREAD", {"As the editor saved it."})));
  EXPECT_FALSE(a.clock.sleeps.empty());
}

// A player reading what a TAKE or DROP says holds up no other game: every
// key wait comes after the lock is let go.
TEST(OneLineRewrite, NoKeyWaitHoldsTheLock) {
  std::string packed;
  for (int i = 0; i < 16; ++i) packed += "SWORD ";
  packed += "AXE";  // 99 characters: no room for LAMP
  struct Case {
    const char* typed;
    std::string file;
    const char* held;
    const char* said;
  } cases[] = {
      {"take rope", CrLf(Room("Start", {}, "LAMP")), nullptr, "You can't take that."},
      {"take sword", CrLf(Room("Start", {}, packed)), "LAMP", "There is no room here for LAMP."},
      {"drop", CrLf(Room("Start", {}, packed)), "LAMP", "There is no room here for LAMP."},
      {"take lamp", "Start\r\n" + std::string(kMaxRewrittenFile, 'x') + "\r\nLAMP\r\n", nullptr,
       "Start.wpd is too large to change."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto memory = std::make_unique<MemoryDiskDouble>();
    MemoryDiskDouble& files = *memory;
    files.Put("Start.wpd", c.file);
    FolderGame a(std::move(memory));
    a.g.Position = a.g.Oldposition = "Start";
    GetRoom(a.g, "Start");
    if (c.held != nullptr) {
      a.g.Holding = a.g.Item = c.held;
      a.g.HoldingItem = true;
    }
    int waits = 0;
    bool waited_locked = false;
    a.console.when_exhausted = [&]() -> std::optional<std::string> {
      waited_locked = waited_locked || files.locked();
      if (++waits > 2) return std::nullopt;
      return std::string("k");
    };
    a.console.AddInput(c.typed);
    try {
      testing::ParseCommandLine(a.g);
    } catch (const InputStopped&) {
    }
    EXPECT_NE(a.console.Transcript().find(c.said), std::string::npos);
    EXPECT_GT(waits, 0);
    EXPECT_FALSE(waited_locked);
  }
}

}  // namespace
}  // namespace vellumark
