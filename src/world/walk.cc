/*
 * Reads a walkthrough script into steps and plays them through RunGame with a scripted console, a
 * silent speaker and a scratch copy of the world. The game drives the run: each time it wants
 * input, NextInput first checks the texts expected so far and then hands over the next line. When
 * RunGame returns, Play checks the texts left over, then looks for unread inputs, then compares
 * the way the run ended. The first failure is kept as the report and stops further input.
 */
#include "world/walk.h"

#include "game/game.h"
#include "host/clock.h"
#include "host/memory_disk.h"
#include "host/program_runner.h"
#include "host/speaker.h"
#include "play/lifecycle.h"
#include "screen/scripted_console.h"
#include "text/characters.h"

namespace vellumark::world {
namespace {

// The ending screens' texts, at column 38 of row 12.
constexpr std::string_view kWinText = "You Win!";
constexpr std::string_view kLoseText = "Sorry!!!!! You Lose!";
constexpr int kEndingRow = 12;
constexpr std::size_t kEndingColumn = 38;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// What follows the mark of a line, less the one blank that separates them.
std::string_view Argument(std::string_view rest) {
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest;
}

std::string EndName(Walkthrough::End end) {
  switch (end) {
    case Walkthrough::End::kWin:
      return "a win";
    case Walkthrough::End::kLose:
      return "a loss";
    case Walkthrough::End::kQuit:
      return "a quit";
    case Walkthrough::End::kAny:
      break;
  }
  return "any end";
}

std::string Count(int n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

std::string ScreenText(const ScreenModel& screen) {
  // Empty rows at the bottom are left out, but row 1 is printed even on an empty screen.
  int last = ScreenModel::kRows;
  while (last > 1 && screen.RowText(last).empty()) --last;
  std::string out = "The screen at that moment:\n";
  for (int row = 1; row <= last; ++row) out += "  | " + screen.RowText(row) + "\n";
  return out;
}

class Player {
 public:
  Player(const World& world, const Walkthrough& walk, std::string_view name)
      : walk_(walk), name_(name), disk_(world.ScratchCopy()) {
    // The callback holds this, so a Player must stay where it was built; RunWalkthrough plays it
    // as a temporary and then drops it.
    console_.when_exhausted = [this] { return NextInput(); };
  }

  WalkResult Play() {
    RecordingProgramRunner runner;
    SilentSpeaker speaker(clock_);
    Platform platform{console_, speaker, clock_, disk_, runner, walk_.args};
    const int code = RunGame(platform);
    // Tested before CheckShown, which would otherwise look for the same missing text again and
    // could replace the report with a later screen.
    if (failed_) return {false, report_};
    if (!CheckShown()) return {false, report_};
    // CheckShown has moved next_ past the trailing texts, so if steps are left here, the first is
    // an input the game did not ask for.
    for (std::size_t i = next_; i < walk_.steps.size(); ++i) {
      if (walk_.steps[i].input) {
        Fail(walk_.steps[i].line,
             "the game ended (" + HowItEnded(code) + ") before this input was read");
        return {false, report_};
      }
    }
    const Walkthrough::End ended = Ended(code);
    if (walk_.end != Walkthrough::End::kAny && ended != walk_.end) {
      Fail(walk_.end_line,
           "the run was to end in " + EndName(walk_.end) + ", but " + HowItEnded(code));
      return {false, report_};
    }
    return {true, std::string(name_) + ": holds (" + Count(inputs_, "input") + ", " +
                      Count(expectations_, "text") + " seen; " + HowItEnded(code) + ")\n"};
  }

 private:
  // Called each time the game wants input: the texts expected since the
  // previous input are checked first.
  std::optional<std::string> NextInput() {
    if (failed_ || !CheckShown()) return std::nullopt;
    if (next_ >= walk_.steps.size() || !walk_.steps[next_].input) {
      input_ran_out_ = true;
      return std::nullopt;
    }
    const Walkthrough::Step& step = walk_.steps[next_++];
    last_input_ = &step;
    ++inputs_;
    // Both marks are taken before the line is handed over, so its echo lies after them and Shown
    // can step over it.
    output_mark_ = console_.output().size();
    event_mark_ = console_.events().size();
    return step.text;
  }

  // Output since the previous input, without that input's echo.
  std::string_view Shown() const {
    std::string_view out = console_.output();
    std::size_t from = output_mark_;
    const auto& events = console_.events();
    // The event at the mark is the first one after the input was handed over. When it is a line
    // read, its echo is skipped: with "n" typed and a mark of 100, the text shown starts at 103.
    if (event_mark_ < events.size() &&
        events[event_mark_].kind == ScriptedConsole::Event::kReadLine) {
      from += events[event_mark_].text.size() + 2;  // the line and its CR LF
    }
    return from < out.size() ? out.substr(from) : std::string_view();
  }

  bool CheckShown() {
    // Each text is searched for in the whole stretch since the previous input, so the order of
    // neighbouring "?" lines does not matter and two equal ones can match the same place.
    while (next_ < walk_.steps.size() && !walk_.steps[next_].input) {
      const Walkthrough::Step& step = walk_.steps[next_];
      if (ShownText(Shown()).find(step.text) == std::string::npos) {
        const std::string since =
            last_input_ ? "since the input on line " + std::to_string(last_input_->line)
                        : std::string("before the first input");
        Fail(step.line, "\"" + step.text + "\" was not shown " + since);
        return false;
      }
      ++expectations_;
      ++next_;
    }
    return true;
  }

  void Fail(int line, const std::string& what) {
    failed_ = true;
    report_ = std::string(name_) + ":" + std::to_string(line) + ": " + what + "\n" +
              ScreenText(console_.screen());
  }

  bool OnEndingScreen(std::string_view text) const {
    const std::string row = console_.screen().RowText(kEndingRow);
    // Columns count from 1, so column 38 is index 37. The size is tested first because substr
    // throws when it starts past the end.
    return row.size() >= kEndingColumn - 1 &&
           std::string_view(row).substr(kEndingColumn - 1).starts_with(text);
  }

  Walkthrough::End Ended(int code) const {
    // The order decides: the ending screens are tried before input_ran_out_, so with exit code 0 a
    // script that stops on the winning screen still counts as a win.
    if (code != 0) return Walkthrough::End::kAny;
    if (OnEndingScreen(kWinText)) return Walkthrough::End::kWin;
    if (OnEndingScreen(kLoseText)) return Walkthrough::End::kLose;
    if (!input_ran_out_) return Walkthrough::End::kQuit;
    return Walkthrough::End::kAny;
  }

  std::string HowItEnded(int code) const {
    switch (Ended(code)) {
      case Walkthrough::End::kWin:
        return "the game was won";
      case Walkthrough::End::kLose:
        return "the game was lost";
      case Walkthrough::End::kQuit:
        return "the player quit";
      case Walkthrough::End::kAny:
        break;
    }
    if (code != 0) return "the game stopped with exit code " + std::to_string(code);
    return "the walkthrough's input ran out while the game went on";
  }

  const Walkthrough& walk_;
  std::string_view name_;
  MemoryDisk disk_;  // the scratch copy: the world folder itself is never written
  ScriptedConsole console_;
  FixedClock clock_;
  std::size_t next_ = 0;
  const Walkthrough::Step* last_input_ = nullptr;
  std::size_t output_mark_ = 0;
  std::size_t event_mark_ = 0;
  bool input_ran_out_ = false;
  bool failed_ = false;
  int inputs_ = 0;
  int expectations_ = 0;
  std::string report_;
};

}  // namespace

// Takes the text line by line and stops at the first error. Blank and comment lines are skipped
// but still counted, so the numbers match the file.
std::optional<Walkthrough> ParseWalkthrough(std::string_view text, std::string& error) {
  Walkthrough walk;
  int number = 0;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a final newline the rest is the last line; with one, text is empty afterwards and no
    // extra line is counted.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view content = line;
    while (!content.empty() && (content.front() == ' ' || content.front() == '\t')) {
      content.remove_prefix(1);
    }
    if (content.empty() || content.front() == '#') continue;
    // Only lines with content clear first, so comments may stand above the "!" line.
    const bool was_first = first;
    first = false;
    const char mark = content.front();
    const std::string_view rest = Argument(content.substr(1));
    auto fail = [&](const std::string& what) {
      error = std::to_string(number) + ": " + what;
      return std::nullopt;
    };
    // Lines count from 1, so a nonzero end_line means that the "=" line has been read.
    if (walk.end_line != 0) return fail("nothing but comments may follow the \"=\" line");
    switch (mark) {
      case '!': {
        if (!was_first) return fail("the command line (\"!\") must come first");
        std::string_view args = rest;
        // Each word is cut at the next blank, and trimming drops the blanks before the following
        // one: "/PHALL  /debug" is cut at 6 and gives "/PHALL" and "/debug".
        while (!(args = Trimmed(args)).empty()) {
          const std::size_t blank = args.find_first_of(" \t");
          walk.args.emplace_back(args.substr(0, blank));
          args = blank == std::string_view::npos ? std::string_view() : args.substr(blank);
        }
        break;
      }
      case '>':
        walk.steps.push_back({true, std::string(rest), number});
        break;
      case '?':
        if (rest.empty()) return fail("\"?\" needs the text that must be shown");
        // Put through ShownText here, as the output is in CheckShown, so that both sides are
        // compared in the same form.
        walk.steps.push_back({false, ShownText(rest), number});
        break;
      case '=': {
        const std::string_view how = Trimmed(rest);
        if (how == "win") {
          walk.end = Walkthrough::End::kWin;
        } else if (how == "lose") {
          walk.end = Walkthrough::End::kLose;
        } else if (how == "quit") {
          walk.end = Walkthrough::End::kQuit;
        } else {
          return fail("\"=\" takes win, lose or quit");
        }
        walk.end_line = number;
        break;
      }
      default:
        return fail(
            "a line begins with \">\" (input), \"?\" (a text shown), \"=\" (the end), "
            "\"!\" (the command line) or \"#\" (a comment)");
    }
  }
  return walk;
}

WalkResult RunWalkthrough(const World& world, const Walkthrough& walk, std::string_view name) {
  return Player(world, walk, name).Play();
}

}  // namespace vellumark::world
