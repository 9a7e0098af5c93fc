// The real program under faults it cannot prevent: writes refused by a
// file-size limit or a full disk, files it may not write, an output nobody
// reads, and input that ends at any kind of read. Whatever happens, the
// files already there keep every byte unless the game finished writing them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The state of the small world after "take lamp" at Start has finished.
std::string StartWithoutLamp() {
  std::string text;
  for (const auto& line : PositionLines("Start", "North", "", "", "At the start.")) {
    text += line + "\r\n";
  }
  return text;
}

const char kBuildNewRoom[] = "zbuild\nA new room\nNewRoom\nd1\nd2\nd3\nd4\n\nStart\n\n\n\n\n\nY\n";
const char kBuildOverNorth[] = "zbuild\nA new north\nNorth\nd1\nd2\nd3\nd4\n\nStart\n\n\n\n\n\nY\n";

// A small file system of its own, so that it can be filled up. Needs the
// right to mount (root in CI); without it the full-disk cases are skipped.
class SmallDisk {
 public:
  SmallDisk() {
    mounted_ = mount("tmpfs", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                     "size=256k,mode=0755") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return dir_.path(); }

  // Takes every free block: the next write of any file fails with ENOSPC.
  void Fill() {
    const int fd = open((dir_.path() / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const std::string byte(1, 'f');
    while (write(fd, byte.data(), 1) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
    close(fd);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

enum class WriteFault { kFileSizeLimit, kFullDisk };

struct RefusedWrite {
  const char* what;
  std::function<void(const fs::path&)> setup;  // the world, before the run
  std::string input;
  std::string message;  // shown by the game
  int exit_code;
  Files changed;  // files that end with other bytes (the rest stay)
  // A file-size limit that lets the earlier writes through (0: refuse all).
  std::function<unsigned long(const fs::path&)> limit;
  std::string err = "";  // the end of standard error
};

std::vector<RefusedWrite> RefusedWrites() {
  const auto small_world = [](const fs::path& w) { MakeSmallWorld(w); };
  const auto refuse_all = [](const fs::path&) { return 16ul; };
  return {
      {"TAKE", small_world, "take lamp\nq\n", "Error in Opening File Start.wpd", 4, {}, refuse_all},
      // The lamp stays in the hand and the run goes on; at its end the lamp
      // fits in no file, and standard error says so.
      {"DROP",
       [](const fs::path& w) {
         MakeSmallWorld(w);
         WriteCrLf(w / "North.wpd",
                   PositionLines("North", "", "Start", "",
                                 "A cold wind blows down from the mountains far away."));
       },
       "take lamp\nn\ndrop lamp\n\ni\n\nq\n",
       "You still hold LAMP: North.wpd could not be written.",
       4,
       {{"Start.wpd", StartWithoutLamp()}},
       // Start is written whole by TAKE, without the lamp; North, longer,
       // and Start with the lamp cannot be.
       [](const fs::path& w) { return static_cast<unsigned long>(fs::file_size(w / "Start.wpd")); },
       "LAMP could not be saved anywhere; you stood at North.\n"},
      {"ZBUILD of a new room",
       small_world,
       kBuildNewRoom,
       "Error in Opening File NewRoom.wpd",
       4,
       {},
       refuse_all},
      {"ZBUILD over a room",
       small_world,
       kBuildOverNorth,
       "Error in Opening File North.wpd",
       4,
       {},
       refuse_all},
      {"PutConfig", small_world, "q\n", "Runtime error 101 at PutConfig.", 101, {}, refuse_all},
      {"first run",
       [](const fs::path& w) {
         WriteCrLf(w / "Start.wpd", PositionLines("Start", "", "", "MINE", "My own start."));
         WriteCrLf(w / "VelLOG.wpd", {"my own log"});
       },
       "",
       "Runtime error 101 at MakeDummy.",
       101,
       {},
       refuse_all},
  };
}

void CheckRefusedWrite(const RefusedWrite& c, const fs::path& world, const ChildResult& r,
                       const Files& before) {
  ASSERT_FALSE(r.timed_out) << r.out;
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
  Files expected = before;
  for (const auto& [name, bytes] : c.changed) expected[name] = bytes;
  EXPECT_EQ(Differences(expected, Snapshot(world)), "");
}

TEST(FaultInjection, AFileSizeLimitLeavesEveryOldFileWhole) {
  for (const RefusedWrite& c : RefusedWrites()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.setup(dir.path());
    const Files before = Snapshot(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.input = c.input;
    options.file_size_limit = c.limit(dir.path());
    CheckRefusedWrite(c, dir.path(), RunChild(options), before);
  }
}

TEST(FaultInjection, AFullDiskLeavesEveryOldFileWhole) {
  for (const RefusedWrite& c : RefusedWrites()) {
    if (c.changed.size() > 0) continue;  // needs room for the earlier writes
    SCOPED_TRACE(c.what);
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
    const fs::path world = disk.path() / "world";
    fs::create_directory(world);
    c.setup(world);
    disk.Fill();
    const Files before = Snapshot(world);
    ChildOptions options;
    options.folder = world;
    options.input = c.input;
    CheckRefusedWrite(c, world, RunChild(options), before);
  }
}

// A DROP on a full disk: the lamp stays in the hand and the game goes on.
// When room comes back it can be dropped; when none has by the end of the
// run, standard error says which item could not be saved, and where.
TEST(FaultInjection, ADropOnAFullDiskKeepsTheItemInTheHand) {
  const struct {
    const char* what;
    bool room_comes_back;
    int exit_code;
    int lamps;
  } cases[] = {{"room comes back", true, 0, 1}, {"the disk stays full", false, 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmallDisk disk;
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a small file system here";
    const fs::path world = disk.path() / "world";
    fs::create_directory(world);
    MakeSmallWorld(world);
    ChildOptions options;
    options.folder = world;
    options.keep_input_open = true;
    Child game(options);
    int prompts = 3;
    ASSERT_TRUE(game.Write("take lamp\nn\n"));
    ASSERT_TRUE(game.WaitForOccurrences("NSEWUDHQ ?: ", prompts)) << game.out();
    disk.Fill();
    const Files full = Snapshot(world);
    ASSERT_TRUE(game.Write("drop\nk\n"));
    ASSERT_TRUE(game.WaitForOccurrences("NSEWUDHQ ?: ", ++prompts)) << game.out();
    EXPECT_NE(game.out().find("You still hold LAMP: North.wpd could not be written."),
              std::string::npos)
        << game.out();
    EXPECT_NE(game.out().rfind("You are holding :LAMP"), std::string::npos);
    EXPECT_EQ(Differences(full, Snapshot(world)), "");
    if (c.room_comes_back) {
      fs::remove(disk.path() / "filler");
      ASSERT_TRUE(game.Write("drop\n"));
      ASSERT_TRUE(game.WaitForOccurrences("NSEWUDHQ ?: ", ++prompts)) << game.out();
    }
    ASSERT_TRUE(game.Write("q\n"));
    const ChildResult r = game.Wait(std::chrono::seconds(20));
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
    EXPECT_EQ(ItemCount(world, "LAMP"), c.lamps);
    if (c.room_comes_back) {
      EXPECT_EQ(CrLfLines(ReadBytes(world / "North.wpd"))[11], " LAMP");
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, "LAMP could not be saved anywhere; you stood at North.\n");
      EXPECT_EQ(Differences(full, Snapshot(world)), "") << "every file stays whole";
    }
    EXPECT_TRUE(TemporaryFiles(world).empty());
  }
}

// An fsync that fails means the new file may not be on the disk: it never
// replaces the old one. A TAKE then ends the run with 4; a DROP keeps the
// lamp in the hand, and at the end the lamp fits in no file (4 again).
TEST(FaultInjection, AFailedFsyncOfTheNewFileLeavesTheOldFile) {
  const auto strace = fs::path("/usr/bin/strace");
  if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed";
  const struct {
    const char* what;
    std::string input;
    const char* fails_from;  // the first fsync that fails
    std::string said;
    std::string err;
    Files changed;
  } cases[] = {
      {"TAKE", "take lamp\nq\n", "1", "Error in Opening File Start.wpd", "", {}},
      // The TAKE's write syncs the new file and the folder: two calls.
      {"DROP",
       "take lamp\nn\ndrop\nk\nq\n",
       "3",
       "You still hold LAMP: North.wpd could not be written.",
       "LAMP could not be saved anywhere; you stood at North.\n",
       {{"Start.wpd", StartWithoutLamp()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeSmallWorld(dir.path());
    const Files before = Snapshot(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.program = strace.string();
    options.args =
        GameUnderStrace({"-e", "trace=fsync", "-e",
                         std::string("inject=fsync:error=EIO:when=") + c.fails_from + "+"});
    options.input = c.input;
    const ChildResult r = RunChild(options);
    if (r.exited && r.exit_code != 4 && r.out.empty()) {
      GTEST_SKIP() << "strace cannot trace here: " << r.err;
    }
    ASSERT_TRUE(r.exited) << r.signal;
    EXPECT_EQ(r.exit_code, 4) << r.out << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
    Files expected = before;
    for (const auto& [name, bytes] : c.changed) expected[name] = bytes;
    EXPECT_EQ(Differences(expected, Snapshot(dir.path())), "");
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
}

// Read-only files bind every player: each case runs as the user the tests
// run as (root in CI, for whom access checks always pass) and, when that is
// root, once more as nobody.
struct ReadOnlyCase {
  const char* file;
  std::string input;
  std::string message;
  int exit_code;
  std::function<void(const fs::path&)> setup;
  std::function<void(const fs::path&, Files&)> expect_changes;
};

TEST(FaultInjection, ReadOnlyFilesAreNeverReplaced) {
  const auto small_world = [](const fs::path& w) { MakeSmallWorld(w); };
  const auto nothing = [](const fs::path&, Files&) {};
  const std::vector<ReadOnlyCase> cases = {
      {"Start.wpd", "take lamp\nq\n", "Error in Opening File Start.wpd", 4, small_world, nothing},
      // The lamp that cannot go into North stays in the hand; at the end of
      // the run it goes back where there is room.
      {"North.wpd", "take lamp\nn\ndrop lamp\n\nq\n",
       "You still hold LAMP: North.wpd could not be written.", 0, small_world,
       [](const fs::path& w, Files& f) {
         std::string text;
         for (const auto& line : PositionLines("Start", "North", "", " LAMP", "At the start.")) {
           text += line + "\r\n";
         }
         f["Start.wpd"] = text;
         f["VelCFG.wpd"] = ReadBytes(w / "VelCFG.wpd");
         f["VelLOG.wpd"] = ReadBytes(w / "VelLOG.wpd");
       }},
      {"North.wpd", kBuildOverNorth, "Error in Opening File North.wpd", 4, small_world, nothing},
      {"VelCFG.wpd", "n\nq\n", "Runtime error 101 at PutConfig.", 101, small_world, nothing},
      {"VelLOG.wpd", "n\nq\n", "WARNING!!! Error in Opening File Vellow.log", 0,
       [](const fs::path& w) {
         MakeSmallWorld(w);
         WriteCrLf(w / "VelLOG.wpd", {"New Start"});
       },
       [](const fs::path& w, Files& f) { f["VelCFG.wpd"] = ReadBytes(w / "VelCFG.wpd"); }},
      // A first run beside a world writes only its configuration and log.
      {"Start.wpd", "", "This folder holds a world", 0,
       [](const fs::path& w) {
         WriteCrLf(w / "Start.wpd", PositionLines("Start", "", "", "MINE", "My own start."));
       },
       [](const fs::path& w, Files& f) {
         for (const auto& [name, bytes] : Snapshot(w)) {
           if (name != "Start.wpd") f[name] = bytes;
         }
       }},
  };
  std::vector<std::optional<Unprivileged>> users = {std::nullopt};
  if (const std::optional<Unprivileged> nobody = UnprivilegedUser()) users.push_back(nobody);
  for (const std::optional<Unprivileged>& user : users)
    for (const ReadOnlyCase& c : cases) {
      SCOPED_TRACE(c.file + (" with " + c.input) + (user ? " as nobody" : " as this user"));
      TempDir dir;
      c.setup(dir.path());
      fs::permissions(dir.path() / c.file, fs::perms(0444));
      ChildOptions options;
      options.folder = dir.path();
      options.input = c.input;
      std::optional<ProgramCopy> program;
      if (user) {
        program.emplace(options.program, *user);
        if (program->path().empty()) GTEST_SKIP() << program->why();
        options.program = program->path();
        HandOver(dir.path(), *user);
        options.uid = user->uid;
        options.gid = user->gid;
      }
      const Files before = Snapshot(dir.path());
      const ChildResult r = RunChild(options);
      ASSERT_FALSE(r.timed_out) << r.out;
      ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
      EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
      Files expected = before;
      c.expect_changes(dir.path(), expected);
      EXPECT_EQ(Differences(expected, Snapshot(dir.path())), "");
      if (c.exit_code == 0 && !c.input.empty()) {
        EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd"))[0], "2");
      }
    }
}

// Standard output that cannot be written: the run ends at the first write
// with run-time error 101, reported on standard error, without waiting for
// anything and without touching the world.
TEST(FaultInjection, OutputThatCannotBeWrittenEndsWithError101) {
  const struct {
    const char* what;
    ChildOptions::Output output;
    bool close_input;
  } cases[] = {
      {"closed", ChildOptions::Output::kClosed, false},
      {"closed, input closed too", ChildOptions::Output::kClosed, true},
      {"full device", ChildOptions::Output::kFull, false},
      {"pipe without reader", ChildOptions::Output::kBrokenPipe, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeSmallWorld(dir.path());
    const Files before = Snapshot(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.input = "take lamp\nn\nq\n";
    options.output = c.output;
    options.close_input = c.close_input;
    const ChildResult r = RunChild(options, std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_NE(r.err.find("Runtime error 101"), std::string::npos) << r.err;
    EXPECT_EQ(Differences(before, Snapshot(dir.path())), "");
  }
}

// Standard input closed is input that has ended: an orderly end at once.
TEST(FaultInjection, ClosedInputEndsTheRunInOrder) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  ChildOptions options;
  options.folder = dir.path();
  options.close_input = true;
  const ChildResult r = RunChild(options, std::chrono::seconds(20));
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd"))[0], "2");
}

// `vellumark | head -c 1`: the reader goes away while the game waits for a
// command. The game notices at its very next write, the echo of the command
// typed, and stops quietly before that command can change the world.
TEST(FaultInjection, AReaderThatQuitsEndsTheRunAtTheNextWrite) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  const Files before = Snapshot(dir.path());
  ChildOptions options;
  options.folder = dir.path();
  options.keep_input_open = true;
  Child child(options);
  ASSERT_TRUE(child.WaitForOutput("NSEWUDHQ ?: "));
  child.CloseOutput();
  child.Write("take lamp\nn\n");
  const ChildResult r = child.Wait(std::chrono::seconds(20));
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_EQ(Differences(before, Snapshot(dir.path())), "");
}

// `vellumark | less` quit while the player carries the lamp: whatever the
// next command, the run ends with error 101 on standard error, and the lamp
// lies where the player stood. The output is simply no longer shown.
TEST(FaultInjection, AReaderThatQuitsWhileAnItemIsCarriedLeavesItWhereThePlayerStood) {
  for (const char* command : {"drop", "q", "look", "take lamp", "s"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    MakeSmallWorld(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.keep_input_open = true;
    Child child(options);
    ASSERT_TRUE(child.Write("take lamp\nn\n"));
    ASSERT_TRUE(child.WaitForOccurrences("NSEWUDHQ ?: ", 3)) << child.out();
    child.CloseOutput();
    child.Write(std::string(command) + "\n");
    const ChildResult r = child.Wait(std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 101) << r.err;
    EXPECT_NE(r.err.find("Runtime error 101"), std::string::npos) << r.err;
    EXPECT_EQ(ItemCount(dir.path(), "LAMP"), 1);
    const bool moved = std::string(command) == "s";
    EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / (moved ? "Start.wpd" : "North.wpd")))[11], " LAMP");
  }
}

// Input ends while the player holds the lamp, at each kind of read: the run
// ends in order with the lamp lying where the player stood, and the
// configuration and the log record that place.
TEST(FaultInjection, EndOfInputAtEveryKindOfReadPutsTheItemDown) {
  const struct {
    const char* read;
    std::string input;
  } cases[] = {
      {"command", ""},
      {"key", "look\n"},          // "You don't see anything interesting." and a key
      {"number", "zmodify\n\n"},  // a key after the record, then the line number
      {"builder dialogue", "zbuild\nA half-built room\n"},
      {"prayer answer", "pray\n"},
      {"confirmation", std::string(kBuildNewRoom).substr(0, std::string(kBuildNewRoom).size() - 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    TempDir dir;
    MakeSmallWorld(dir.path());
    ChildOptions options;
    options.folder = dir.path();
    options.input = "take lamp\nn\n" + c.input;
    const ChildResult r = RunChild(options);
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const auto north = CrLfLines(ReadBytes(dir.path() / "North.wpd"));
    ASSERT_EQ(north.size(), 12u);
    EXPECT_EQ(north[11], " LAMP");
    EXPECT_EQ(ItemCount(dir.path(), "LAMP"), 1);
    const auto config = CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd"));
    ASSERT_GE(config.size(), 5u);
    EXPECT_EQ(config[0], "2");
    EXPECT_EQ(config[1], "North");
    const std::string log = ReadBytes(dir.path() / "VelLOG.wpd");
    EXPECT_NE(log.find("Vellumark Attempt Number 1\r\nNorth\r\nA cold wind.\r\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(dir.path() / "NewRoom.wpd"));
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
}

}  // namespace
}  // namespace vellumark::testing
