/*
 * Plays a console from queued input. Output calls go both to the in-memory screen and to an
 * ordered event log, and written text is also gathered in output_. ReadLine and ReadKey both draw
 * on NextInput and log their event only once it returns, so a read that throws leaves no event.
 */
#include "screen/scripted_console.h"

#include "host/run_end.h"
#include "text/characters.h"

namespace vellumark {

void ScriptedConsole::ClrScr() {
  screen_.Clear();
  events_.push_back({Event::kClear, {}, 0, 0});
}

void ScriptedConsole::GotoXY(int column, int row) {
  screen_.GotoXY(column, row);
  events_.push_back({Event::kGoto, {}, column, row});
}

void ScriptedConsole::TextColor(int n) {
  screen_.SetTextColor(n);
  events_.push_back({Event::kColor, {}, n, 0});
}

void ScriptedConsole::TextBackground(int n) {
  screen_.SetBackground(n);
  events_.push_back({Event::kBackground, {}, n, 0});
}

void ScriptedConsole::Write(std::string_view text) {
  screen_.Write(text);
  output_ += text;
  // Writes in a row merge into one event; any other event between them starts a new one.
  if (!events_.empty() && events_.back().kind == Event::kWrite) {
    events_.back().text += text;
  } else {
    events_.push_back({Event::kWrite, std::string(text), 0, 0});
  }
}

std::string ScriptedConsole::NextInput(bool key) {
  std::string line;
  if (!input_.empty()) {
    Item item = std::move(input_.front());
    input_.pop_front();
    // The item has already left the queue, so a later read goes on with the one after it.
    if (item.signal != 0) throw InputStopped{item.signal};
    line = std::move(item.line);
  } else {
    std::optional<std::string> answer;
    if (when_exhausted) answer = when_exhausted();
    // Signal 0 marks the end of the input rather than a queued stop.
    if (!answer) throw InputStopped{0};
    line = std::move(*answer);
  }
  if (!key) line = std::string(FirstCharacters(line, kMaxLine));
  return line;
}

std::string ScriptedConsole::ReadLine() {
  std::string line = NextInput(false);
  events_.push_back({Event::kReadLine, line, 0, 0});
  // The echo bypasses Write, so the log shows a single kReadLine and no kWrite.
  screen_.Write(line);
  screen_.Write("\r\n");
  output_ += line;
  output_ += "\r\n";
  return line;
}

char ScriptedConsole::ReadKey() {
  const std::string line = NextInput(true);
  // The rest of the line is dropped, and a key is not echoed.
  const char key = line.empty() ? '\r' : line[0];
  events_.push_back({Event::kReadKey, std::string(1, key), 0, 0});
  return key;
}

void ScriptedConsole::NotePause(std::chrono::microseconds duration) {
  events_.push_back({Event::kPause, {}, static_cast<int>(duration.count()), 0});
}

std::string ScriptedConsole::Transcript() const {
  std::string out;
  out.reserve(output_.size());
  for (std::size_t i = 0; i < output_.size(); ++i) {
    // Only a CR directly before LF goes: "a\r\nb\rc" becomes "a\nb\rc".
    if (output_[i] == '\r' && i + 1 < output_.size() && output_[i + 1] == '\n') continue;
    out += output_[i];
  }
  return out;
}

}  // namespace vellumark
