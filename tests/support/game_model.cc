/*
 * Plays random games on an in-memory disk and checks that items and files survive them. Play makes
 * a world, notes its file names and runs the game up to three times on the same disk, so a run
 * starts from what the one before left. During a run the console turns to Answer for input; at the
 * main prompt Answer first checks the state, then chooses a command or a way to end. The checks
 * compare letters_, counted from the disk before the run, with the disk plus the item in hand. The
 * first failure is kept and stops the play.
 */
#include "support/game_model.h"

#include <array>
#include <csignal>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "host/disk.h"
#include "host/memory_disk.h"
#include "host/program_runner.h"
#include "host/run_end.h"
#include "host/speaker.h"
#include "play/lifecycle.h"
#include "screen/scripted_console.h"
#include "store/position_store.h"
#include "text/text_file.h"

namespace vellumark::testing {
namespace {

// Answer and HeldAtPrompt recognise the game's state by these texts, so they must match its output
// exactly, blanks included.
constexpr std::string_view kPrompt = " NSEWUDHQ ?: ";
constexpr std::string_view kHolding = "You are holding :";
constexpr std::string_view kPrayerQuestion = "Who do you usually pray to? : ";
constexpr int kRunsPerWorld = 3;
constexpr int kMaxCommandLines = 30;
// Bounds the reads of one run, so that a game which keeps asking questions still comes to an end
// of input.
constexpr int kMaxReads = 200;

const char* const kRoomNames[] = {"Hall",     "Cellar", "Attic", "Hell",
                                  "Building", "Heaven", "Garden"};
// WriteSmallWorld makes no rooms of these names, so links to them have no file behind them. "Hal"
// is also the beginning of "Hall".
const char* const kMissingNames[] = {"Nowhere", "upland", "Hal"};
// KEY and KEYS, a word holding BACK and one holding SHI: the game's
// containment tests see them inside each other and inside commands.
const char* const kItems[] = {"LAMP",         "KEY",        "KEYS",     "FOOD", "SWORD", "BIBLE",
                              "ANGELFEATHER", "BROOMSTICK", "BACKPACK", "lamp", "SHIELD"};
const char* const kCommands[] = {"n",       "s",     "e",     "w",    "u",     "d",
                                 "nw",      "se",    "up",    "go n", "read",  "r",
                                 "look",    "back",  "take",  "drop", "i",     "pray",
                                 "go home", "xyzzy", "plugh", "damn", "curse", "open"};
const char* const kPrayers[] = {"jesus", "God", "devil", "xyz", "nobody", ""};
const char* const kKeys[] = {"", "k", "y", "n"};

using Letters = std::array<long, 256>;

// The letters and signs of a text, blanks left out and a-z counted as A-Z:
// what TAKE, DROP and their upper-casing keep.
void Count(Letters& letters, std::string_view text, long sign) {
  // A sign of -1 takes a text out again. Order and spacing do not count, so an item moved to
  // another room leaves the totals as they were.
  for (char c : text) {
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    letters[static_cast<unsigned char>(c)] += sign;
  }
}

// Lists the characters whose counts differ, wanted count first: a lost KEY may read 'E' 5->4 'K'
// 2->1 'Y' 2->1.
std::string Describe(const Letters& want, const Letters& have) {
  std::string out;
  for (int c = 0; c < 256; ++c) {
    if (want[c] == have[c]) continue;
    out += "'" + std::string(1, static_cast<char>(c)) + "' " + std::to_string(want[c]) + "->" +
           std::to_string(have[c]) + " ";
  }
  return out;
}

std::string FileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

bool IsPositionFile(const std::string& entry) {
  const auto key = PositionStore::MatchKey(entry);
  // The configuration and the log end in .WPD too but are no rooms, so their lines must stay out
  // of the item count. An entry without a key is passed over as well.
  return key && key->ends_with(".WPD") && *key != "VELCFG.WPD" && *key != "VELLOG.WPD";
}

// Gives no lines if the entry cannot be opened, otherwise exactly `count`. A caller's test for 12
// lines therefore tells whether the file opened, not how long it is.
std::vector<std::string> ReadLines(MemoryDisk& disk, const std::string& entry, int count) {
  std::vector<std::string> lines;
  const auto source = disk.OpenRead(entry);
  if (!source) return lines;
  TextReader reader(*source);
  for (int n = 0; n < count; ++n) lines.push_back(reader.ReadLine(100));
  return lines;
}

template <std::size_t N>
const char* Any(Choices& c, const char* const (&from)[N]) {
  // A spent ByteChoices picks 0, so the first entry of a table is what it gets from then on.
  return from[c.Pick(N)];
}

class Model {
 public:
  explicit Model(Choices& choices) : c_(choices) {}

  std::string Play() {
    if (c_.Pick(3) == 0) {
      WriteExampleWorld();
    } else {
      WriteSmallWorld();
    }
    // The names are fixed before the first run, and CheckFiles later reports whatever is not among
    // them. The configuration and the log are allowed even if the world lacks them so far.
    for (const std::string& entry : disk_.List()) files_.insert(entry);
    files_.insert("VelCFG.wpd");
    files_.insert("VelLOG.wpd");
    for (int run = 1; run <= kRunsPerWorld && failure_.empty(); ++run) PlayRun(run);
    return failure_;
  }

 private:
  enum class End { kNone, kEndOfInput, kSignal };

  // The disk is still empty here; the game itself fills it in a run without scripted input, whose
  // exit code is not looked at.
  void WriteExampleWorld() {
    world_ = "the example world";
    ScriptedConsole console;
    ScriptedClock clock(console);
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    Platform platform{console, speaker, clock, disk_, runner, {}};
    RunGame(platform);
  }

  // One link in four is empty, one names a missing room, and the other two name a room of this
  // world, which may be the very room that holds the link.
  std::string Link(const std::vector<std::string>& rooms) {
    switch (c_.Pick(4)) {
      case 0:
        return "";
      case 1:
        return Any(c_, kMissingNames);
      default:
        return rooms[c_.Pick(static_cast<unsigned>(rooms.size()))];
    }
  }

  std::string Items() {
    std::string items;
    const unsigned count = c_.Pick(4);
    for (unsigned i = 0; i < count; ++i) items += std::string(i ? " " : "") + Any(c_, kItems);
    // Now and then a line 12 so full that a drop needs its blanks closed up,
    // or finds no room even so.
    if (c_.Pick(5) == 0) items += std::string(60 + c_.Pick(30), ' ') + "STONE";
    // The target length is drawn afresh on each turn of the loop, so filling stops somewhere from
    // 92 characters up.
    if (c_.Pick(6) == 0) {
      while (items.size() < 92 + c_.Pick(8)) items += items.empty() ? "AXE" : " AXE";
    }
    // The cut can fall inside a word: 98 characters and one more " AXE" make 102, of which " A" is
    // kept.
    return items.substr(0, 100);
  }

  void WriteSmallWorld() {
    world_ = "a small world";
    // Start is always there because the configuration written below names it.
    std::vector<std::string> rooms = {"Start"};
    for (const char* name : kRoomNames) {
      if (c_.Pick(2) == 0) rooms.push_back(name);
    }
    for (const std::string& room : rooms) {
      std::string line1 = room;
      // The marks are drawn independently, so a room may have several of them or none.
      if (c_.Pick(2) == 0) line1 += " READ*" + Link(rooms) + "  ";
      if (c_.Pick(3) == 0) line1 += " ?" + Link(rooms) + "  ";
      if (c_.Pick(3) == 0) line1 += " @" + Link(rooms) + "  ";
      if (c_.Pick(4) == 0) line1 += " &OPEN ";
      if (c_.Pick(4) == 0) line1 += " {NW} {SE} ";
      if (c_.Pick(5) == 0) line1 += " FINISH";
      if (c_.Pick(6) == 0) line1 += " *";  // a link that names nothing
      std::vector<std::string> lines = {line1, "A room.", "", "", ""};
      for (int n = 6; n <= 11; ++n) lines.push_back(Link(rooms));
      lines.push_back(Items());
      disk_.Put(room + ".wpd", FileText(lines));
    }
    disk_.Put("VelCFG.wpd", FileText({"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"}));
  }

  // The line 12 of every position file, counted.
  Letters OnDisk() {
    Letters letters{};
    for (const std::string& entry : disk_.List()) {
      if (!IsPositionFile(entry)) continue;
      const auto lines = ReadLines(disk_, entry, 12);
      if (lines.size() == 12) Count(letters, lines[11], 1);
    }
    return letters;
  }

  std::vector<std::string> Words() {
    std::vector<std::string> words;
    for (const std::string& entry : disk_.List()) {
      if (!IsPositionFile(entry)) continue;
      const auto lines = ReadLines(disk_, entry, 12);
      // This is a view into `lines`, which must live as long as it is used; the words are copied
      // out.
      std::string_view items;
      if (lines.size() == 12) items = lines[11];
      while (!items.empty()) {
        const std::size_t blank = items.find(' ');
        const std::string_view word = items.substr(0, blank);
        if (!word.empty()) words.emplace_back(word);
        // Without this break npos + 1 would be 0, nothing would be removed, and the loop would not
        // end.
        if (blank == std::string_view::npos) break;
        items.remove_prefix(blank + 1);
      }
    }
    return words;
  }

  void Fail(const std::string& what) {
    // The first failure is kept, since later ones may only follow from it. The text comes from
    // console_, so Fail may be called only while the console of PlayRun exists.
    if (!failure_.empty()) return;
    const std::string& out = console_->Transcript();
    failure_ = what + " (" + world_ + ", run " + std::to_string(run_) + ")\n--- typed: " + typed_ +
               "\n--- transcript end:\n" + out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  }

  void CheckFiles() {
    // Looks for added names only; a file that vanished is not noticed here.
    for (const std::string& entry : disk_.List()) {
      if (files_.count(entry) == 0) Fail("a new file appeared: " + entry);
    }
  }

  // The held item, as the prompt shows it ("You are holding :" and the item,
  // an empty line, then the prompt).
  std::string HeldAtPrompt() {
    const std::string& out = console_->output();
    // Works back from the last "Moves: ". With "You are holding :LAMP", an empty line and then
    // "Moves: " the result is "LAMP"; where the line before is something else it is empty.
    const std::size_t moves = out.rfind("Moves: ");
    if (moves == std::string::npos || moves < 4) return "";
    const std::string_view before = std::string_view(out).substr(0, moves);
    if (!before.ends_with("\r\n\r\n")) return "";
    const std::string_view rest = before.substr(0, before.size() - 4);
    const std::size_t start = rest.rfind("\r\n");
    const std::string_view line = rest.substr(start == std::string_view::npos ? 0 : start + 2);
    return line.starts_with(kHolding) ? std::string(line.substr(kHolding.size())) : "";
  }

  void CheckAtPrompt() {
    if (disk_.locked()) Fail("the folder's lock is held at a prompt");
    CheckFiles();
    Letters now = OnDisk();
    Count(now, HeldAtPrompt(), 1);
    if (now != letters_) Fail("items changed: " + Describe(letters_, now));
  }

  std::string Command() {
    if (c_.Pick(3) == 0) {
      const auto words = Words();
      std::string word = words.empty() || c_.Pick(4) == 0
                             ? "SWORD"
                             : words[c_.Pick(static_cast<unsigned>(words.size()))];
      // Sometimes just the first letters are typed, from one up to the whole word, so that TAKE
      // also meets partial names. Words returns no empty word, so Pick is not given 0.
      if (c_.Pick(4) == 0) word = word.substr(0, 1 + c_.Pick(static_cast<unsigned>(word.size())));
      return "take " + word;
    }
    return Any(c_, kCommands);
  }

  // The answer to the game's next read; nullopt ends the input.
  std::optional<std::string> Answer() {
    ++reads_;
    // An end chosen by EndLine takes effect here, at the first read after its queued inputs are
    // used up. It must come before the other answers, or the run would go on.
    if (pending_end_ == End::kEndOfInput) return std::nullopt;
    if (pending_end_ == End::kSignal) throw InputStopped{signal_};
    const std::string& out = console_->output();
    if (!std::string_view(out).ends_with(kPrompt)) {
      // Past the limit or after a failure the input simply ends, whatever is being asked.
      if (reads_ > kMaxReads || !failure_.empty()) return std::nullopt;
      if (std::string_view(out).ends_with(kPrayerQuestion)) return std::string(Any(c_, kPrayers));
      return std::string(Any(c_, kKeys));
    }
    CheckAtPrompt();
    if (!failure_.empty() || reads_ > kMaxReads) return std::nullopt;
    ++lines_;
    std::string line;
    if (lines_ > kMaxCommandLines || !c_.More() || c_.Pick(15) == 0) {
      line = EndLine();
    } else {
      line = Command();
      // Adds up to two more commands to the line; the first lost toss stops it.
      for (unsigned more = c_.Pick(3); more > 0 && c_.Pick(2) == 0; --more) line += " " + Command();
    }
    typed_ += line + " | ";
    return line;
  }

  // A command line that ends the run, in one of the ways a run can end.
  std::string EndLine() {
    constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    // Case 0 ends the input, so a spent ByteChoices, which picks 0, does reach an end. Case 3 sets
    // no end: play goes on, and a later line must finish the run.
    switch (c_.Pick(7)) {
      case 0:
        // A wrong line number is asked again, an empty one leaves; then
        // the input ends.
        pending_end_ = End::kEndOfInput;
        console_->AddInputs({"k", "nine", ""});
        return "zmodify";
      case 1:
      case 2:
        signal_ = kSignals[c_.Pick(3)];
        pending_end_ = c_.Pick(2) == 0 ? End::kEndOfInput : End::kSignal;
        // A signal is expected to give 128 plus its number, 130 for SIGINT (2); input that merely
        // ends keeps the expected 0.
        if (pending_end_ == End::kSignal) expected_code_ = 128 + signal_;
        // Input stops inside the copy dialogue, after the room was named.
        console_->AddInputs({"memo", c_.Pick(2) == 0 ? "Hall" : "Nowhere"});
        return "zjustlike";
      case 3:
        // No room to copy: back to play, after a key.
        console_->AddInputs({"memo", ""});
        return "zjustlike";
      case 4:
        signal_ = kSignals[c_.Pick(3)];
        // The command is still carried out; the signal strikes at the next read.
        pending_end_ = End::kSignal;
        expected_code_ = 128 + signal_;
        return Command();
      case 5:
        pending_end_ = End::kEndOfInput;
        return Command();
      default:
        return c_.Pick(2) == 0 ? "q" : Command() + " q";
    }
  }

  void PlayRun(int run) {
    run_ = run;
    ScriptedConsole console;
    // Points to a local object, so console_ is good only until PlayRun returns.
    console_ = &console;
    ScriptedClock clock(console);
    RecordingSpeaker speaker;
    RecordingProgramRunner runner;
    Platform platform{console, speaker, clock, disk_, runner, {}};
    pending_end_ = End::kNone;
    expected_code_ = 0;
    lines_ = reads_ = 0;
    typed_.clear();
    // Taken before the game starts, when nothing is in the hand, so the disk alone is the full
    // count.
    letters_ = OnDisk();
    console.when_exhausted = [this] { return Answer(); };
    const int code = RunGame(platform);
    if (!failure_.empty()) return;
    // Must run before the checks below, because it may change both the expected code and the
    // expected letters.
    TakeUnsavedItem(code, console.failure_report);

    const std::string out = console.Transcript();
    const bool won = out.find("You Win!") != std::string::npos;
    const bool lost = out.find("Sorry!!!!! You Lose!") != std::string::npos;
    // The last command may win or lose the game before a planned signal strikes; then 0 is right
    // although 130, say, was expected.
    if (code != expected_code_ && !((won || lost) && code == 0)) {
      Fail("exit code " + std::to_string(code) + ", expected " + std::to_string(expected_code_));
    }
    if (code != 106 && out.find("Runtime error") != std::string::npos) Fail("a run-time error");
    CheckFiles();
    // An ending uses up the object it was won or lost with.
    const auto config = ReadLines(disk_, "VelCFG.wpd", 5);
    if (won) Count(letters_, config[3], -1);
    // If both texts appear, only the winning object is taken off, so one ending uses up one
    // object.
    if (lost && !won) Count(letters_, config[4], -1);
    const Letters now = OnDisk();
    if (now != letters_) Fail("items changed by the end of the run: " + Describe(letters_, now));
    // Whatever way the run ended, the position now named in the configuration must open, or the
    // next run could not start there.
    PositionStore store(disk_);
    if (!store.OpenRead(config[1] + ".wpd"))
      Fail("the stored start '" + config[1] + "' does not load");
    if (disk_.locked()) Fail("the folder's lock is held after the run");
  }

  // A world whose every line 12 is too full for the carried item leaves it
  // nowhere to go: the run ends with 4 and names it, and it is gone with the
  // run. Only where no line 12 had room, even with its blanks closed up.
  void TakeUnsavedItem(int code, const std::string& report) {
    static constexpr std::string_view kUnsaved = " could not be saved anywhere; you stood at ";
    const std::size_t at = report.find(kUnsaved);
    if (code != 4 || (expected_code_ != 0 && expected_code_ <= 128) || at == std::string::npos)
      return;
    const std::string item = report.substr(0, at);
    for (const std::string& entry : disk_.List()) {
      if (!IsPositionFile(entry)) continue;
      const auto lines = ReadLines(disk_, entry, 12);
      if (lines.size() != 12) continue;
      std::istringstream words(lines[11]);
      std::string closed;
      // Each word brings one blank, so the size already includes the one before the new item: 95
      // characters closed up and LAMP make 99, which fits in 100.
      for (std::string word; words >> word;) closed += word + " ";
      if (lines[11].empty() || closed.size() + item.size() <= 100) {
        Fail("the carried item " + item + " was not saved, though " + entry + " had room");
        return;
      }
    }
    // From here on the loss is the expected result: PlayRun accepts code 4 and no longer looks for
    // the item's letters.
    expected_code_ = 4;
    Count(letters_, item, -1);
  }

  Choices& c_;
  MemoryDisk disk_;
  std::string world_;
  std::set<std::string> files_;
  ScriptedConsole* console_ = nullptr;
  Letters letters_{};
  std::string failure_;
  std::string typed_;
  End pending_end_ = End::kNone;
  int signal_ = 0;
  int expected_code_ = 0;
  int run_ = 0;
  int lines_ = 0;
  int reads_ = 0;
};

}  // namespace

std::string PlayModelGames(Choices& choices) { return Model(choices).Play(); }

}  // namespace vellumark::testing
