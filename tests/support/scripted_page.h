// A page host for tests: keys typed in advance, the widget's bytes kept,
// the browser's storage as a map. When the game waits for a key and none is
// left, the page goes away, as when the player closes the tab.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "web/page_host.h"

namespace vellumark::web {

class ScriptedPage : public PageHost {
 public:
  struct Note {
    int hertz;
    std::chrono::microseconds duration;
    bool operator==(const Note&) const = default;
  };

  void Type(std::string_view bytes) { typed.insert(typed.end(), bytes.begin(), bytes.end()); }

  void Write(std::string_view bytes) override {
    output.append(bytes);
    ++writes;
  }
  void WriteText(std::string_view utf8) override { text.append(utf8); }
  int TakeByte() override {
    if (stopping || typed.empty()) return kNoByte;
    const auto byte = static_cast<unsigned char>(typed.front());
    typed.pop_front();
    return byte;
  }
  bool KeyWaiting() override { return !stopping && !typed.empty() && !one_key_at_a_time; }
  int WaitByte(int timeout_ms) override {
    ++waits;
    if (!events.empty()) {
      const int event = events.front();
      events.pop_front();
      if (on_event) on_event(event);
      return event;
    }
    const int byte = TakeByte();
    if (byte != kNoByte || timeout_ms >= 0) return byte;
    stopping = true;  // nothing more will be typed: the tab closes
    return kStopped;
  }
  void Awaiting(Wait what) override { awaited.push_back(what); }
  bool Stopping() override { return stopping; }
  void Sleep(std::chrono::microseconds duration) override { sleeps.push_back(duration); }
  void Tone(int hertz, std::chrono::microseconds duration) override {
    notes.push_back({hertz, duration});
  }
  LocalTime Now() override { return now; }
  std::string Args() override { return args; }
  PageFiles Files() override { return {stored.begin(), stored.end()}; }
  void Store(const std::string& name, std::string_view content) override {
    stored[name] = std::string(content);
    ++stores;
  }
  void Forget(const std::string& name) override { stored.erase(name); }
  void Ended(const PageFiles& changed) override { ended_world = changed; }
  void ReportFailure(std::string_view text) override { failures.emplace_back(text); }
  void FirstPrompt() override { ++first_prompts; }
  void RunEnded(int exit_code) override { ended.push_back(exit_code); }
  void WaitNextRun() override {}

  std::deque<char> typed;
  // Each key as if typed on its own: none is ever seen waiting behind the
  // one being read.
  bool one_key_at_a_time = false;
  // Page events that end the next waits, before any key typed; `on_event`
  // sees each as it is given.
  std::deque<int> events;
  std::function<void(int)> on_event;
  std::vector<Wait> awaited;
  std::string text;  // the text view's transcript
  PageFiles ended_world;
  bool stopping = false;
  std::string output;
  int writes = 0;
  int waits = 0;
  std::vector<std::chrono::microseconds> sleeps;
  std::vector<Note> notes;
  LocalTime now{2004, 3, 9, 2, 14, 5, 7};
  std::string args;
  std::map<std::string, std::string> stored;  // the browser's storage
  int stores = 0;
  std::vector<std::string> failures;
  int first_prompts = 0;
  std::vector<int> ended;
};

}  // namespace vellumark::web
