#include "support/harness.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "host/run_end.h"
#include "play/command.h"
#include "play/lifecycle.h"
#include "play/turn_loop.h"
#include "posix/real_disk.h"

namespace vellumark::testing {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("vellumark-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only files and folders behind.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

Harness::Harness(std::vector<std::string> args)
    : disk(MakeRealDisk(dir.path().string())),
      platform{console, speaker, clock, *disk, runner, std::move(args)} {}

Game& Harness::game() {
  if (!game_) game_ = std::make_unique<Game>(platform);
  return *game_;
}

int Harness::RunGameHere() { return RunGame(platform); }

void Harness::PlayTurns(const std::string& start, const std::vector<std::string>& script) {
  Game& g = game();
  g.Position = start;
  console.AddInputs(script);
  try {
    PlayLoop(g);
  } catch (const InputStopped&) {
  }
}

int RunWholeGame(Platform& platform) { return RunGame(platform); }

void ParseCommandLine(Game& g) { ParseInput(g); }

std::unique_ptr<Disk> FolderDisk(const std::filesystem::path& folder) {
  return MakeRealDisk(folder.string());
}

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void Harness::WriteFile(const std::string& name, const std::string& content) {
  std::ofstream out(dir.path() / name, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string Harness::ReadFile(const std::string& name) const {
  std::ifstream in(dir.path() / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Harness::Exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(dir.path() / name));
}

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Harness::Files() const { return Entries(dir.path()); }

void Harness::WritePosition(const std::string& name, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  WriteFile(name, text);
}

std::vector<std::string> Harness::Lines(const std::string& name) const {
  const std::string text = ReadFile(name);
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

void Harness::WriteConfig(const std::string& position, const std::string& win,
                          const std::string& lose, int attempt, int delay) {
  WritePosition("VelCFG.wpd", {std::to_string(attempt), position, std::to_string(delay), win,
                               lose});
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

}  // namespace vellumark::testing
