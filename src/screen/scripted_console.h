// A console played from a script: the screen as an in-memory grid, input
// lines given in advance, and a log of everything that happened in order.
// The world tool's walkthroughs, the page's end keeper and the tests play
// through it.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/console.h"
#include "screen/screen.h"

namespace vellumark {

class ScriptedConsole : public Console {
 public:
  struct Event {
    enum Kind { kWrite, kClear, kGoto, kColor, kBackground, kReadLine, kReadKey, kPause };
    Kind kind;
    std::string text;  // written or read text
    int a = 0;         // column, colour, or pause microseconds
    int b = 0;         // row
  };

  // Queues input lines. Every read, of a line or a key, takes the next one;
  // a key read takes the line's first character, or CR for an empty line.
  void AddInput(std::string line) { input_.push_back(Item{std::move(line), 0}); }
  void AddInputs(const std::vector<std::string>& lines) {
    for (const auto& l : lines) AddInput(l);
  }
  // Queues a stop signal: the read that reaches it throws InputStopped{signal}.
  void AddStop(int signal) { input_.push_back(Item{{}, signal}); }
  // Answers reads once the script is used up; without it, input ends there.
  std::function<std::optional<std::string>()> when_exhausted;
  std::size_t pending_input() const { return input_.size(); }

  void ClrScr() override;
  void GotoXY(int column, int row) override;
  void TextColor(int n) override;
  void TextBackground(int n) override;
  void Write(std::string_view text) override;
  void Flush() override {}
  std::string ReadLine() override;
  char ReadKey() override;
  void ReportFailure(std::string_view text) override { failure_report += text; }
  std::string failure_report;
  void KeepCommandLine(std::string_view line) override { kept_lines.emplace_back(line); }
  std::vector<std::string> kept_lines;  // what a lasting history would hold

  // Records a pause in the event log (used by ScriptedClock).
  void NotePause(std::chrono::microseconds duration);

  const ScreenModel& screen() const { return screen_; }
  // Everything written and echoed, bytes as written, "\r\n" kept.
  const std::string& output() const { return output_; }
  // The output with CR LF turned into LF, for readable expectations.
  std::string Transcript() const;
  const std::vector<Event>& events() const { return events_; }
  void ClearLog() {
    output_.clear();
    events_.clear();
  }

 private:
  struct Item {
    std::string line;
    int signal;
  };
  std::string NextInput(bool key);

  ScreenModel screen_;
  std::deque<Item> input_;
  std::string output_;
  std::vector<Event> events_;
};

// A fixed clock whose pauses also appear in a scripted console's event log.
class ScriptedClock : public FixedClock {
 public:
  explicit ScriptedClock(ScriptedConsole& console, LocalTime now = {})
      : FixedClock(now), console_(console) {}
  void Sleep(std::chrono::microseconds duration) override {
    FixedClock::Sleep(duration);
    console_.NotePause(duration);
  }

 private:
  ScriptedConsole& console_;
};

}  // namespace vellumark
