// Several real games play one world folder at once while other programs get
// in their way: one holds the folder's lock for seconds at a time (once for
// longer than games used to wait before writing without it), one game writes
// to a slow disk (each fsync takes a fifth of a second, so it holds the lock
// that long), and an editor saves the rooms in place (it truncates a file,
// then writes it back in two steps). Games are stopped or killed at random
// moments and new ones take their places. At the end every file is whole and
// every letter lies in exactly one room; only a killed game may take one
// letter with it, the one it carried.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kGameSlots = 5;
constexpr auto kPlayTime = 15s;
constexpr auto kLongHold = 6s;

struct RoomFile {
  const char* file;
  std::vector<std::string> lines;
};

std::vector<RoomFile> Rooms() {
  return {
      {"Start.wpd", PositionLines("Start", "Mid", "", "A B C D E F", "At the start.")},
      {"Mid.wpd", PositionLines("Mid", "Far", "Start", "G H I J K L", "Halfway.")},
      {"Far.wpd", PositionLines("Far", "", "Mid", "M N O P Q R", "The far end.")},
  };
}

std::string Letters() { return "ABCDEFGHIJKLMNOPQR"; }

// Commands that carry letters back and forth between the rooms.
std::string RandomScript(std::mt19937& random, int commands) {
  const std::string letters = Letters();
  std::string text;
  for (int i = 0; i < commands; ++i) {
    switch (random() % 6) {
      case 0:
      case 1:
        text += std::string("take ") + letters[random() % letters.size()] + "\n";
        break;
      case 2:
        text += "drop\n";
        break;
      case 3:
      case 4:
        text += "n\n";
        break;
      default:
        text += "s\n";
        break;
    }
  }
  return text;
}

// Whether strace can run a program here (it needs the right to trace).
bool StraceWorks() {
  if (!fs::exists("/usr/bin/strace")) return false;
  ChildOptions options;
  options.folder = fs::temp_directory_path();
  options.program = "/usr/bin/strace";
  options.args = {"-o", "/dev/null", "/bin/true"};
  const ChildResult r = RunChild(options, 20s);
  return r.exited && r.exit_code == 0;
}

struct Figures {
  std::mutex mutex;
  int games = 0;
  int ran_out = 0;  // ended with their input
  int stopped = 0;  // SIGTERM
  int killed = 0;   // SIGKILL
  std::vector<std::string> odd_ends;
};

TEST(SharedWorldStress, EveryLetterIsAccountedForUnderLockHoldersSlowDisksEditorsAndKills) {
  TempDir dir;
  const fs::path& world = dir.path();
  WriteCrLf(world / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
  for (const RoomFile& room : Rooms()) WriteCrLf(world / room.file, room.lines);

  std::atomic<bool> playing = true;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + kPlayTime;

  // Another program holding the folder's lock: once long, then now and then.
  std::atomic<int> holds = 0;
  std::thread holder([&] {
    const int fd = ::open(world.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::mt19937 random(7);
    std::this_thread::sleep_for(1s);
    for (bool first = true; playing; first = false) {
      ::flock(fd, LOCK_EX);
      ++holds;
      std::this_thread::sleep_for(first ? kLongHold
                                        : std::chrono::milliseconds(100 + random() % 500));
      ::flock(fd, LOCK_UN);
      std::this_thread::sleep_for(std::chrono::milliseconds(300 + random() % 700));
    }
    ::close(fd);
  });

  // An editor that saves a room in place with what it holds: truncated
  // first, then written in two steps.
  std::atomic<int> saves = 0;
  std::thread editor([&] {
    std::mt19937 random(11);
    const std::vector<RoomFile> rooms = Rooms();
    while (playing) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 60));
      const fs::path file = world / rooms[random() % rooms.size()].file;
      const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) continue;
      std::string text(4096, '\0');
      const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
      if (n > 0) {
        text.resize(static_cast<std::size_t>(n));
        const std::size_t half = text.size() / 2;
        [[maybe_unused]] int ignored = ::ftruncate(fd, 0);
        std::this_thread::sleep_for(3ms);
        ignored = static_cast<int>(::pwrite(fd, text.data(), half, 0));
        std::this_thread::sleep_for(3ms);
        ignored = static_cast<int>(
            ::pwrite(fd, text.data() + half, text.size() - half, static_cast<off_t>(half)));
        ++saves;
      }
      ::close(fd);
    }
  });

  Figures figures;
  const auto note_end = [&figures](const ChildResult& r, const char* fate) {
    const std::lock_guard<std::mutex> guard(figures.mutex);
    ++figures.games;
    if (r.exited && r.exit_code == 0) {
      ++figures.ran_out;
    } else if (r.exited && r.exit_code == 128 + SIGTERM) {
      ++figures.stopped;
    } else if (!r.exited && r.signal == SIGKILL) {
      ++figures.killed;
    } else {
      figures.odd_ends.push_back(std::string(fate) + ": exit " + std::to_string(r.exit_code) +
                                 " signal " + std::to_string(r.signal) + "\n" + r.err);
    }
  };

  // Games that start, play, and are stopped, killed or run out of input.
  std::vector<std::thread> slots;
  for (int slot = 0; slot < kGameSlots; ++slot) {
    slots.emplace_back([&, slot] {
      std::mt19937 random(static_cast<unsigned>(100 + slot));
      while (std::chrono::steady_clock::now() < deadline) {
        ChildOptions options;
        options.folder = world;
        options.input = RandomScript(random, 300 + static_cast<int>(random() % 300));
        const int fate = static_cast<int>(random() % 3);
        Child game(options);
        if (fate != 0) {
          // Plays for a while (the output read all along), then the signal.
          game.WaitForOutput("\x01", std::chrono::milliseconds(10 + random() % 1500));
          game.Signal(fate == 1 ? SIGTERM : SIGKILL);
        }
        note_end(game.Wait(90s), fate == 0 ? "ran out" : fate == 1 ? "stopped" : "killed");
      }
    });
  }

  // A game on a slow disk: every fsync takes 0.2 s, all of it under the lock.
  const bool slow_disk = StraceWorks();
  if (slow_disk) {
    std::mt19937 random(5);
    ChildOptions options;
    options.folder = world;
    options.program = "/usr/bin/strace";
    options.args = GameUnderStrace({"-e", "trace=fsync", "-e", "inject=fsync:delay_enter=200000"});
    options.input = RandomScript(random, 80);
    Child game(options);
    note_end(game.Wait(120s), "slow disk");
  }

  for (std::thread& slot : slots) slot.join();
  playing = false;
  holder.join();
  editor.join();

  std::map<char, int> count;
  for (const RoomFile& room : Rooms()) {
    SCOPED_TRACE(room.file);
    bool whole = false;
    const std::vector<std::string> lines = CrLfLines(ReadBytes(world / room.file), &whole);
    ASSERT_TRUE(whole) << ReadBytes(world / room.file);
    ASSERT_EQ(lines.size(), 12u) << ReadBytes(world / room.file);
    if (lines[0] != room.lines[0]) ADD_FAILURE() << ReadBytes(world / room.file);
    for (int n = 0; n < 11; ++n) EXPECT_EQ(lines[n], room.lines[n]) << "line " << n + 1;
    std::istringstream words(lines[11]);
    for (std::string word; words >> word;) {
      EXPECT_EQ(word.size(), 1u) << "a made-up item: " << word;
      EXPECT_NE(Letters().find(word[0]), std::string::npos) << "a made-up item: " << word;
      ++count[word[0]];
    }
  }
  int missing = 0;
  for (const char letter : Letters()) {
    EXPECT_LE(count[letter], 1) << letter << " lies in the world twice";
    if (count[letter] == 0) ++missing;
  }
  for (const std::string& end : figures.odd_ends) ADD_FAILURE() << "a game ended oddly: " << end;
  EXPECT_LE(missing, figures.killed) << "more letters are missing than games were killed";

  int counted = 0;
  for (const auto& [letter, n] : count) counted += n;
  RecordProperty("games", figures.games);
  RecordProperty("games_stopped", figures.stopped);
  RecordProperty("games_killed", figures.killed);
  RecordProperty("letters_counted", counted);
  RecordProperty("letters_missing", missing);
  RecordProperty("lock_holds", holds.load());
  RecordProperty("editor_saves", saves.load());
  RecordProperty("slow_disk_game", slow_disk ? 1 : 0);
  std::cout << "games " << figures.games << " (ran out " << figures.ran_out << ", stopped "
            << figures.stopped << ", killed " << figures.killed << "), letters counted " << counted
            << " of " << Letters().size() << ", missing " << missing << ", lock holds " << holds
            << ", editor saves " << saves << ", slow-disk game "
            << (slow_disk ? "yes" : "no (strace cannot trace here)") << "\n";
}

}  // namespace
}  // namespace vellumark::testing
