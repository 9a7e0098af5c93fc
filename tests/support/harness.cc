#include "support/harness.h"

#include <algorithm>
#include <sstream>

#include "host/run_end.h"
#include "play/command.h"
#include "play/lifecycle.h"
#include "play/turn_loop.h"

namespace vellumark::testing {
namespace {

// A CR LF at the very end opens no further line: "a\r\nb\r\n" and "a\r\nb" both give two. Empty
// lines in between are kept.
std::vector<std::string> SplitAtCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace

Harness::Harness(std::vector<std::string> args)
    : Harness(std::make_unique<MemoryDisk>(), std::move(args)) {
  // The cast holds because this constructor made the disk itself. The file helpers go through
  // memory_, so they are for a Harness built this way, not for one given its own folder.
  memory_ = static_cast<MemoryDisk*>(disk.get());
}

// platform is built from *disk, so disk must stay declared before it; members are initialised in
// the order of declaration.
Harness::Harness(std::unique_ptr<Disk> folder, std::vector<std::string> args)
    : disk(std::move(folder)), platform{console, speaker, clock, *disk, runner, std::move(args)} {}

Harness::~Harness() = default;

Game& Harness::game() {
  // Later calls return the same Game, so what one PlayTurns leaves in it is there for the next.
  if (!game_) game_ = std::make_unique<Game>(platform);
  return *game_;
}

int Harness::Run() { return RunGame(platform); }

void Harness::PlayTurns(const std::string& start, const std::vector<std::string>& script) {
  Game& g = game();
  g.Position = start;
  console.AddInputs(script);
  // A stop of the input is a normal end here, so the test can go on to look at the Game.
  try {
    PlayLoop(g);
  } catch (const InputStopped&) {
  }
}

int RunWholeGame(Platform& platform) { return RunGame(platform); }

void ParseCommandLine(Game& g) { ParseInput(g); }

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void Harness::WriteFile(const std::string& name, const std::string& content) {
  memory_->Put(name, content);
}

std::string Harness::ReadFile(const std::string& name) const {
  const std::string* content = memory_->Get(name);
  // A missing file reads like an empty one; Exists tells them apart.
  return content ? *content : std::string();
}

bool Harness::Exists(const std::string& name) const { return memory_->Get(name) != nullptr; }

std::vector<std::string> Harness::Files() const {
  std::vector<std::string> names = memory_->List();
  // Sorted, so that a comparison does not depend on the disk's own order.
  std::sort(names.begin(), names.end());
  return names;
}

void Harness::RemoveFile(const std::string& name) { memory_->Remove(name); }

std::map<std::string, std::string> Harness::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const std::string& name : Files()) files[name] = ReadFile(name);
  return files;
}

void Harness::WritePosition(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  WriteFile(name, text);
}

std::vector<std::string> Harness::Lines(const std::string& name) const {
  return SplitAtCrLf(ReadFile(name));
}

void Harness::WriteConfig(const std::string& position, const std::string& win,
                          const std::string& lose, int attempt, int delay) {
  WritePosition("VelCFG.wpd",
                {std::to_string(attempt), position, std::to_string(delay), win, lose});
}

std::vector<std::string> Room(const std::string& line1, const std::vector<std::string>& exits,
                              const std::string& items,
                              const std::vector<std::string>& description) {
  std::vector<std::string> lines(12);
  lines[0] = line1;
  for (std::size_t i = 0; i < description.size() && i < 4; ++i) lines[1 + i] = description[i];
  for (std::size_t i = 0; i < exits.size() && i < 6; ++i) lines[5 + i] = exits[i];
  lines[11] = items;
  return lines;
}

int ItemCount(const std::map<std::string, std::string>& files, const std::string& item) {
  int count = 0;
  for (const auto& [name, bytes] : files) {
    // The names are compared with their case, so "North.WPD" would be passed over.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".wpd" || name == "VelCFG.wpd" ||
        name == "VelLOG.wpd") {
      continue;
    }
    const std::vector<std::string> lines = SplitAtCrLf(bytes);
    if (lines.size() < 12) continue;
    std::istringstream words(lines[11]);
    // Whole words with the same case count, so KEY is not found in KEYS; an item lying twice
    // counts twice.
    for (std::string w; words >> w;) count += w == item ? 1 : 0;
  }
  return count;
}

}  // namespace vellumark::testing
