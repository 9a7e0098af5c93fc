// A game stopped by a signal while an editor is part way through saving the
// rooms in place. The end of the run waits for those saves as a turn does,
// and puts the carried item down where the player stood; a room that stays
// half saved is never built on, and only a further signal gives the waiting
// up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPrompt = "NSEWUDHQ ?:";
const char* const kRooms[] = {"Start.wpd", "Mid.wpd", "Far.wpd"};

// Start, Mid and Far in a row; the player stands at Far, where D lies.
void MakeWorld(const fs::path& world) {
  WriteCrLf(world / "VelCFG.wpd", {"1", "Far", "0", "ANGELFEATHER", "BROOMSTICK"});
  WriteCrLf(world / "Start.wpd", PositionLines("Start", "Mid", "", "A B", "At the start."));
  WriteCrLf(world / "Mid.wpd", PositionLines("Mid", "Far", "Start", "G", "Halfway."));
  WriteCrLf(world / "Far.wpd", PositionLines("Far", "", "Mid", "D", "The far end."));
}

// The file as an editor leaves it part way through a save in place: written
// up to the CR of line 11's line end. Anything added after that CR would read
// to others as the rest of line 11, so no game may build on it.
std::string CutInsideLineEnd(const std::string& whole) {
  std::size_t end = 0;
  for (int line = 1; line <= 11; ++line) end = whole.find("\r\n", end) + 2;
  return whole.substr(0, end - 1);
}

void WriteInPlace(const fs::path& file, const std::string& bytes, std::size_t at) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | (at == 0 ? O_TRUNC : 0));
  ASSERT_GE(fd, 0) << file;
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// A game in a fresh world that has taken D and waits at its next prompt,
// or none if it never got there.
std::unique_ptr<Child> StartHoldingD(const fs::path& world) {
  MakeWorld(world);
  ChildOptions options;
  options.folder = world;
  options.keep_input_open = true;
  auto game = std::make_unique<Child>(options);
  game->Write("take d\n");
  if (game->WaitForOccurrences(kPrompt, 2)) return game;
  ADD_FAILURE() << game->out();
  return nullptr;
}

// Still running, without reaping it.
bool Running(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

TEST(StoppedWhileSaving, TheEndWaitsForHalfSavedRoomsAndPutsTheItemDownWhereThePlayerStood) {
  struct Case {
    const char* what;
    std::vector<const char*> cut;  // rooms half saved when the signal comes, in the order
                                   // the editor finishes them
    bool finished;                 // the editor finishes them a moment later
    const char* room;              // where D lies afterwards
    const char* said;              // on the screen at the end
    const char* half = nullptr;    // a room written up to half way, finished last
  } cases[] = {
      {"every room half saved, finished a moment later",
       {"Far.wpd", "Start.wpd", "Mid.wpd"},
       true,
       "Far.wpd",
       ""},
      {"the player's room half saved, finished a moment later", {"Far.wpd"}, true, "Far.wpd", ""},
      // Start then looks like a short file that stays so unless the game
      // waits between its looks: built on, it would lose its last lines.
      {"the player's room and Start half saved, finished a moment later",
       {"Far.wpd"},
       true,
       "Far.wpd",
       "",
       "Start.wpd"},
      {"the player's room stays half saved",
       {"Far.wpd"},
       false,
       "Start.wpd",
       "D could not be put down here; it lies at Start now."},
      {"the player's room and Start stay half saved",
       {"Start.wpd", "Far.wpd"},
       false,
       "Mid.wpd",
       "D could not be put down here; it lies at Mid now."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path& world = dir.path();
    const std::unique_ptr<Child> started = StartHoldingD(world);
    ASSERT_TRUE(started);
    Child& game = *started;

    std::map<std::string, std::string> saved;
    for (const char* room : kRooms) saved[room] = ReadBytes(world / room);
    for (const char* room : c.cut) WriteInPlace(world / room, CutInsideLineEnd(saved[room]), 0);
    const std::size_t half = c.half ? saved[c.half].size() / 2 : 0;
    if (c.half) WriteInPlace(world / c.half, saved[c.half].substr(0, half), 0);
    game.Signal(SIGTERM);
    if (c.finished) {
      // Well within the time a turn waits for one file; the player's room first.
      std::this_thread::sleep_for(150ms);
      for (const char* room : c.cut) {
        const std::size_t at = CutInsideLineEnd(saved[room]).size();
        WriteInPlace(world / room, saved[room].substr(at), at);
      }
      if (c.half) WriteInPlace(world / c.half, saved[c.half].substr(half), half);
    }
    const ChildResult r = game.Wait(30s);
    ASSERT_FALSE(r.timed_out) << r.out;
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 128 + SIGTERM) << r.err;
    EXPECT_EQ(r.err, "");
    if (*c.said != '\0') {
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    }
    EXPECT_EQ(ItemCount(world, "D"), 1);
    for (const char* room : kRooms) {
      SCOPED_TRACE(room);
      const bool stays_cut = !c.finished && std::find(c.cut.begin(), c.cut.end(),
                                                      std::string_view(room)) != c.cut.end();
      if (stays_cut) {
        EXPECT_EQ(ReadBytes(world / room), CutInsideLineEnd(saved[room]));
        continue;
      }
      bool whole = false;
      const std::vector<std::string> lines = CrLfLines(ReadBytes(world / room), &whole);
      ASSERT_TRUE(whole);
      ASSERT_EQ(lines.size(), 12u);
      const std::vector<std::string> before = CrLfLines(saved[room]);
      for (int n = 0; n < 11; ++n) EXPECT_EQ(lines[n], before[n]) << "line " << n + 1;
      EXPECT_EQ(lines[11], before[11] + (std::string_view(room) == c.room ? " D" : ""));
    }
    EXPECT_TRUE(TemporaryFiles(world).empty());
  }
}

// With every room half saved for good the end of the run waits on; a second
// stop signal gives it up, with the item told on standard error and every
// room as the editor left it.
TEST(StoppedWhileSaving, ASecondSignalEndsTheWaitForRoomsThatStayHalfSaved) {
  TempDir dir;
  const fs::path& world = dir.path();
  const std::unique_ptr<Child> started = StartHoldingD(world);
  ASSERT_TRUE(started);
  Child& game = *started;
  std::map<std::string, std::string> cut;
  for (const char* room : kRooms) {
    cut[room] = CutInsideLineEnd(ReadBytes(world / room));
    WriteInPlace(world / room, cut[room], 0);
  }
  game.Signal(SIGTERM);
  // Longer than a turn waits for one file: the end goes on waiting.
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(Running(game.pid()));
  game.Signal(SIGTERM);
  const ChildResult r = game.Wait(30s);
  ASSERT_FALSE(r.timed_out) << r.out;
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(r.err, "D could not be saved anywhere; you stood at Far.\n");
  for (const char* room : kRooms) EXPECT_EQ(ReadBytes(world / room), cut[room]) << room;
  EXPECT_TRUE(TemporaryFiles(world).empty());
}

}  // namespace
}  // namespace vellumark::testing
