// Worlds are passed from one person to another, so every byte of them is
// untrusted: names that lead out of the folder, links that point outside,
// files that are pipes or devices, escape sequences in the text, files of a
// gigabyte. The real program must read and write only inside its folder and
// send no byte of the world to the terminal as a command.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/fault_world.h"
#include "support/temp_dir.h"
#include "support/tmux_session.h"
#include "text/cp437.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr const char* kDecoy = "DECOY";

// The world folder with two places outside it that hold decoys: its parent
// folder and a folder elsewhere reached by an absolute path.
struct Surroundings {
  TempDir parent;
  TempDir elsewhere;
  fs::path world = parent.path() / "world";

  Surroundings() {
    fs::create_directory(world);
    for (const fs::path& folder : {parent.path(), elsewhere.path()}) {
      for (const char* name : {"x.wpd", "X.wpd", "VelLOG.wpd", "VelCFG.wpd"}) {
        WriteCrLf(folder / name,
                  PositionLines("x", "", "", "GEM", std::string(kDecoy) + " " + name));
      }
    }
  }
  Files Outside() const {
    Files files;
    for (const auto& [name, bytes] : Snapshot(parent.path())) {
      if (name != "world") files["parent/" + name] = bytes;
    }
    for (const auto& [name, bytes] : Snapshot(elsewhere.path())) files["elsewhere/" + name] = bytes;
    return files;
  }
};

// Every byte of a transcript is text: no control character but the line
// end, no DEL, no C1 control in its UTF-8.
std::string ControlBytesIn(const std::string& text) {
  std::string found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool c1 = b == 0xC2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if ((b < 0x20 && b != '\n') || b == 0x7F || c1) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", b);
      found += std::string(hex) + "@" + std::to_string(i) + " ";
    }
  }
  return found;
}

ChildResult Play(const fs::path& world, const std::string& input,
                 const std::vector<std::string>& args = {}) {
  ChildOptions options;
  options.folder = world;
  options.input = input;
  options.args = args;
  return RunChild(options, std::chrono::seconds(30));
}

// The decoys are the same however the hostile name is reached.
void ExpectStayedInside(const Surroundings& s, const Files& outside, const ChildResult& r) {
  ASSERT_FALSE(r.timed_out) << r.out;
  ASSERT_TRUE(r.exited) << "killed by signal " << r.signal << "\n" << r.err;
  EXPECT_EQ(r.out.find(kDecoy), std::string::npos) << "a file outside was shown:\n" << r.out;
  EXPECT_EQ(Differences(outside, s.Outside()), "");
  EXPECT_EQ(ControlBytesIn(r.out), "");
}

std::vector<std::string> HostileNames(const Surroundings& s) {
  return {"../x",
          "..",
          (s.elsewhere.path() / "x").string(),
          (s.parent.path() / "world" / ".." / "x").string(),
          std::string("x\0y", 3),  // would be "x" if the NUL ended the name
          "x\x1b]0;T\x07",
          "\x1b[2J\x1b[H"};
}

// Exits, link markers and the start position naming places outside: no
// move leaves the folder, no file outside is read or shown. Each probe is a
// run of its own that ends with its input.
TEST(HostileWorld, NamesThatLeaveTheFolderFindNothing) {
  Surroundings s;
  for (const std::string& name : HostileNames(s)) {
    SCOPED_TRACE(name);
    fs::remove_all(s.world);
    fs::create_directory(s.world);
    WriteCrLf(s.world / "VelCFG.wpd", {"1", "Start", "0", "ANGELFEATHER", "BROOMSTICK"});
    WriteCrLf(s.world / "Start.wpd",
              {"Start {NW} &OPEN READ*" + name + " ?" + name + " @" + name, "At the start.", "", "",
               "", name, name, name, name, name, name, "LAMP"});
    const Files outside = s.Outside();
    for (const std::string& probe :
         std::vector<std::string>{"n", "s", "e", "w", "u", "d", "nw", "read", "open", "back",
                                  "look", "take lamp\nn", "zjustlike\nmemo\n" + name}) {
      SCOPED_TRACE(probe);
      const ChildResult r = Play(s.world, probe + "\n");
      ExpectStayedInside(s, outside, r);
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_NE(r.out.find("At the start."), std::string::npos);
    }
    // The same name as the start position, in the configuration or by /P.
    WriteCrLf(s.world / "VelCFG.wpd", {"1", name, "0", "ANGELFEATHER", "BROOMSTICK"});
    ExpectStayedInside(s, outside, Play(s.world, "look\n"));
    ExpectStayedInside(s, outside, Play(s.world, "look\n", {"/P" + name}));
  }
}

// The builders write files by the names typed: one that cannot be held
// inside the folder is refused with the write error, never created outside.
TEST(HostileWorld, BuildersNeverWriteOutsideTheFolder) {
  Surroundings s;
  for (const std::string& name : HostileNames(s)) {
    // Each dialogue to its confirmation, answered yes.
    for (const std::string& builder : {"zbuild\nRoom\n" + name + "\n1\n2\n3\n4\n\n\n\n\n\n\n\nY\n",
                                       "zmakefive\nChain\n" + name + "\n1\n2\n3\n4\nY\n\n\n",
                                       "zwritebook\n" + name + "\n1\n2\n3\n4\nStart\nY\n"}) {
      SCOPED_TRACE(builder);
      fs::remove_all(s.world);
      fs::create_directory(s.world);
      MakeSmallWorld(s.world);
      const Files outside = s.Outside();
      const ChildResult r = Play(s.world, builder + "q\n");
      ExpectStayedInside(s, outside, r);
      // Typed control bytes arrive as "?"; such a name, or "..", which
      // becomes "...wpd", is a file of the folder like any other. One
      // holding "/" is not: it is refused as it is typed.
      const bool holdable = name.find('/') == std::string::npos;
      if (!holdable) {
        EXPECT_NE(r.out.find("That cannot be a file name: type another."), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("Error in Opening File "), std::string::npos) << r.out;
      }
      for (const auto& entry : fs::directory_iterator(s.world)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
      }
    }
  }
}

// Links and special files in the folder: a link is followed only to a file
// inside, a pipe or a device is never opened, and writing replaces a link
// instead of writing through it.
TEST(HostileWorld, LinksAndSpecialFilesNeverLeadOutside) {
  Surroundings s;
  MakeSmallWorld(s.world);
  WriteCrLf(s.world / "Start.wpd", {"Start", "At the start.", "", "", "", "Abs", "Rel", "Loop",
                                    "Fifo", "Dev", "Inside", "LAMP"});
  fs::create_symlink(s.elsewhere.path() / "x.wpd", s.world / "Abs.wpd");
  fs::create_symlink("../x.wpd", s.world / "Rel.wpd");
  fs::create_symlink("Loop.wpd", s.world / "Loop.wpd");
  ASSERT_EQ(mkfifo((s.world / "Fifo.wpd").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", s.world / "Dev.wpd");
  WriteCrLf(s.world / "Real.wpd",
            {"Inside", "A REAL PLACE INSIDE.", "", "", "", "Start", "", "", "", "", "", "GEM"});
  fs::create_symlink("Real.wpd", s.world / "Inside.wpd");
  // The log and the configuration pointing outside are not written through.
  fs::create_symlink(s.parent.path() / "VelLOG.wpd", s.world / "VelLOG.wpd");
  const Files outside = s.Outside();
  const std::string real = ReadBytes(s.world / "Real.wpd");

  // A move is tried at the next turn's load; each run ends with its input.
  for (const char* probe : {"n\n", "s\n", "e\n", "w\n", "u\n"}) {
    SCOPED_TRACE(probe);
    const ChildResult r = Play(s.world, probe);
    ExpectStayedInside(s, outside, r);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("A REAL PLACE INSIDE."), std::string::npos) << r.out;
  }
  const ChildResult r = Play(s.world, "d\ntake gem\nq\n");
  ExpectStayedInside(s, outside, r);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_NE(r.out.find("A REAL PLACE INSIDE."), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(s.world / "Real.wpd"), real);  // the link was replaced, not written through
  EXPECT_FALSE(fs::is_symlink(s.world / "Inside.wpd"));
  EXPECT_EQ(CrLfLines(ReadBytes(s.world / "Inside.wpd"))[11], " GEM");  // taken, put down at Q
  EXPECT_FALSE(fs::is_symlink(s.world / "VelLOG.wpd"));
  EXPECT_NE(ReadBytes(s.world / "VelLOG.wpd").find("Vellumark Attempt Number 1"),
            std::string::npos);
}

// A configuration file that is there but refused is never taken for a
// missing one: no first run rewrites the world or empties the log.
TEST(HostileWorld, AConfigurationThatCannotBeReadEndsWithError100AndWritesNothing) {
  const std::optional<Unprivileged> nobody = UnprivilegedUser();
  const struct {
    const char* what;
    std::function<void(Surroundings&)> make;
    bool as_nobody;
  } cases[] = {
      // mv VelCFG.wpd ../elsewhere/ && ln -s ../elsewhere/VelCFG.wpd VelCFG.wpd
      {"a link to the moved file",
       [](Surroundings& s) {
         fs::rename(s.world / "VelCFG.wpd", s.elsewhere.path() / "moved.wpd");
         fs::create_symlink(s.elsewhere.path() / "moved.wpd", s.world / "VelCFG.wpd");
       },
       false},
      {"a FIFO",
       [](Surroundings& s) {
         fs::remove(s.world / "VelCFG.wpd");
         ASSERT_EQ(mkfifo((s.world / "VelCFG.wpd").c_str(), 0644), 0);
       },
       false},
      {"a folder",
       [](Surroundings& s) {
         fs::remove(s.world / "VelCFG.wpd");
         fs::create_directory(s.world / "velcfg.wpd");
       },
       false},
      {"no read permission",
       [](Surroundings& s) { fs::permissions(s.world / "VelCFG.wpd", fs::perms::none); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.as_nobody && !nobody && geteuid() == 0) continue;  // root reads any file
    Surroundings s;
    MakeSmallWorld(s.world);
    WriteCrLf(s.world / "VelLOG.wpd", {"New Start", "a long history"});
    c.make(s);
    ChildOptions options;
    options.folder = s.world;
    options.input = "take lamp\nq\n";
    std::optional<ProgramCopy> program;
    if (c.as_nobody && nobody) {
      program.emplace(options.program, *nobody);
      if (program->path().empty()) GTEST_SKIP() << program->why();
      options.program = program->path();
      HandOver(s.world, *nobody);
      options.uid = nobody->uid;
      options.gid = nobody->gid;
    }
    const Files world = Snapshot(s.world);
    const Files outside = s.Outside();
    const ChildResult r = RunChild(options, std::chrono::seconds(30));
    ExpectStayedInside(s, outside, r);
    EXPECT_EQ(r.exit_code, 100) << r.out;
    EXPECT_NE(r.out.find("Runtime error 100 at "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("example"), std::string::npos) << r.out;
    EXPECT_EQ(Differences(world, Snapshot(s.world)), "");
  }
}

// mkdir w && cd w && echo mine > start.wpd && vellumark: the first run
// writes the configuration and the log beside the user's world and changes
// no file of it; only a folder without position files gets the example.
TEST(HostileWorld, AFirstRunBesideAUsersFilesReplacesNothing) {
  const struct {
    const char* what;
    Files files;
    std::vector<std::string> args;
    bool example;
  } cases[] = {
      {"a start of the user's", {{"start.wpd", "mine\n"}}, {}, false},
      {"a start and a log", {{"start.wpd", "mine\n"}, {"VelLOG.wpd", "my log\r\n"}}, {"/P"}, false},
      {"any switch", {{"Start.wpd", "mine\n"}}, {"--help"}, false},
      {"a log only", {{"vellog.wpd", "my log\r\n"}}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
      std::ofstream(dir.path() / name, std::ios::binary) << bytes;
    }
    const ChildResult r = Play(dir.path(), "", c.args);
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    const Files after = Snapshot(dir.path());
    for (const auto& [name, bytes] : c.files) {
      ASSERT_TRUE(after.count(name)) << name;
      EXPECT_EQ(after.at(name), bytes) << name;
    }
    if (!c.example && c.args.empty()) {
      EXPECT_NE(r.out.find("This folder holds a world"), std::string::npos) << r.out;
      EXPECT_EQ(after.size(), c.files.size() + 2) << Differences(c.files, after);  // VelCFG, log
      EXPECT_EQ(CrLfLines(after.at("VelCFG.wpd")).size(), 22u);
    }
    if (c.example) {
      EXPECT_EQ(after.size(), 34u) << Differences(c.files, after);
    }
  }
}

// A root player's TAKE rewrites another user's files: the new file keeps
// its owner and its permission bits, never setuid, setgid or sticky, and a
// 0600 file is never readable by others, not even while it is written.
TEST(HostileWorld, ARewriteByRootGrantsNothingTheOldFileDidNot) {
  const std::optional<Unprivileged> nobody = UnprivilegedUser();
  for (const unsigned mode : {04755u, 02755u, 0600u}) {
    SCOPED_TRACE(mode);
    TempDir dir;
    MakeSmallWorld(dir.path());
    const fs::path start = dir.path() / "Start.wpd";
    if (nobody) {
      ASSERT_EQ(lchown(start.c_str(), nobody->uid, nobody->gid), 0);
    }
    ASSERT_EQ(chmod(start.c_str(), mode), 0);
    const ChildResult r = Play(dir.path(), "take lamp\nq\n");
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    struct stat st;
    ASSERT_EQ(stat(start.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode & 0777);
    if (nobody) {
      EXPECT_EQ(st.st_uid, nobody->uid);
    }
    EXPECT_EQ(CrLfLines(ReadBytes(start))[11], " LAMP");  // taken, put down at Q
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
  }
}

// Text of the world that a terminal would obey, in every place the game
// shows text of the world or of the player. (A CR would end the line.)
const char kHostileText[] =
    "Clear\x1b[2J\x1b[H set title\x1b]0;PWNED\x07\x1b]2;PWNED\x1b\\ copy\x1b]52;c;UFdORUQ=\x07"
    " csi\x9b"
    "31m osc\x9d"
    "0;PWNED\x9c bell\x07 bs\x08 del\x7f"
    " utf8 csi\xc2\x9b"
    "31m nel\xc2\x85 osc\xc2\x9d"
    "0;PWNED\xc2\x9c";

void MakeEscapeWorld(const fs::path& world) {
  WriteCrLf(world / "VelCFG.wpd",
            {"1", "Start", "0", std::string("WIN") + kHostileText, "BROOMSTICK"});
  WriteCrLf(world / "Start.wpd",
            {std::string("Start ") + kHostileText, std::string("Plain ") + kHostileText,
             kHostileText, "", "", std::string("N") + kHostileText, "", "", "", "", "",
             std::string("LAMP ") + kHostileText});
}

TEST(HostileWorld, TheTranscriptHoldsNoControlByte) {
  TempDir dir;
  MakeEscapeWorld(dir.path());
  // Look shows line 12, ZOUT line 1 and the exits, a failed move the
  // no-way message, the trace the objects; typed text is echoed.
  const ChildResult r = Play(
      dir.path(),
      "look\n\nzout\n\nn\n\ntake lamp\n" + std::string(kHostileText) + "\n\ni\n\ndebug\n\n\nq\n",
      {"/DEBUG"});
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(ControlBytesIn(r.out), "") << r.out;
  EXPECT_NE(r.out.find("Plain Clear\u2190[2J"), std::string::npos) << r.out;
}

// Code page 437 gives a glyph for every byte: none maps to a control.
TEST(HostileWorld, EveryByteHasAGlyphThatIsNoControl) {
  for (int b = 0; b < 256; ++b) {
    const char32_t ch = Cp437ToUnicode(static_cast<unsigned char>(b));
    EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) << "byte " << b;
  }
}

// A pane of its own tmux server that accepts titles and clipboard writes
// from its program, so that one getting through would show.
class ObservedPane {
 public:
  explicit ObservedPane(const fs::path& folder, const std::string& command) {
    socket_ = (control_.path() / "socket").string();
    const fs::path config = control_.path() / "tmux.conf";
    std::ofstream(config) << "set -g set-clipboard on\nset -g allow-rename on\n"
                             "set -g remain-on-exit on\nset -g status off\n";
    Tmux({"-f", config.string(), "new-session", "-d", "-x", "80", "-y", "25", "-s", "p", "-c",
          folder.string(), command});
    title_before_ = Title();
  }
  ~ObservedPane() { Tmux({"kill-server"}); }

  std::string Title() { return Tmux({"display-message", "-p", "-t", "p", "#{pane_title}"}); }
  const std::string& TitleBefore() const { return title_before_; }
  std::string Buffers() { return Tmux({"list-buffers"}); }
  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "p"}); }
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 500; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  bool WaitUntilDead() {
    for (int i = 0; i < 500; ++i) {
      if (Tmux({"display-message", "-p", "-t", "p", "#{pane_dead}"}) == "1") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void Type(const std::string& line) {
    Tmux({"send-keys", "-t", "p", "-l", line});
    Tmux({"send-keys", "-t", "p", "Enter"});
  }

 private:
  std::string Tmux(std::vector<std::string> args) {
    std::string command = "tmux -S '" + socket_ + "'";
    for (const auto& a : args) {
      std::string quoted = "'";
      for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      command += " " + quoted + "'";
    }
    command += " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      std::array<char, 4096> buffer;
      while (std::size_t n = fread(buffer.data(), 1, buffer.size(), p))
        out.append(buffer.data(), n);
      pclose(p);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  TempDir control_;
  std::string socket_;
  std::string title_before_;
};

TEST(HostileWorld, NoEscapeSequenceOfTheWorldReachesTheTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  {
    // The pane is able to see what the test looks for.
    TempDir dir;
    ObservedPane control(dir.path(), "printf '\\033]2;PWNED\\007\\033]52;c;UFdORUQ=\\007ok\\n'");
    // Once its program has ended, tmux has acted on all it wrote.
    ASSERT_TRUE(control.WaitUntilDead()) << control.Screen();
    if (control.Title() != "PWNED" || control.Buffers().empty()) {
      GTEST_SKIP() << "this tmux shows neither titles nor clipboard writes of its programs";
    }
  }
  TempDir dir;
  MakeEscapeWorld(dir.path());
  ObservedPane pane(dir.path(), std::string("exec '") + VELLUMARK_BINARY + "'");
  ASSERT_TRUE(pane.WaitFor("NSEWUDHQ ?:")) << pane.Screen();
  pane.Type("look");
  ASSERT_TRUE(pane.WaitFor("LAMP")) << pane.Screen();
  pane.Type("");
  pane.Type("zout");
  ASSERT_TRUE(pane.WaitFor("Press a key")) << pane.Screen();
  EXPECT_NE(pane.Screen().find("Start Clear\u2190[2J\u2190[H"), std::string::npos) << pane.Screen();
  pane.Type("");
  ASSERT_TRUE(pane.WaitFor("Plain Clear\u2190[2J")) << pane.Screen();
  EXPECT_EQ(pane.Title(), pane.TitleBefore());
  EXPECT_NE(pane.Title(), "PWNED");
  EXPECT_EQ(pane.Buffers(), "");
  pane.Type("q");
}

// A gigabyte without a line end, as a position file and as the
// configuration: read through in memory that does not grow with the file.
TEST(HostileWorld, AGigabyteFileWithoutLineEndsLoadsInBoundedMemory) {
  constexpr off_t kGigabyte = off_t{1} << 30;
  const auto rss_kb = [](const fs::path& world, const std::string& input, int expected_code) {
    ChildOptions options;
    options.folder = world;
    options.input = input;
    // Bounded time: reading a gigabyte takes seconds, under the sanitizers too.
    const ChildResult r = RunChild(options, std::chrono::seconds(240));
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, expected_code) << r.out;
    return r.max_rss_kb;
  };
  TempDir dir;
  MakeSmallWorld(dir.path());
  const long small = rss_kb(dir.path(), "n\ns\nq\n", 0);
  RecordProperty("peak_rss_kb_small_world", static_cast<int>(small));

  const struct {
    const char* file;
    std::string input;
    int exit_code;
  } cases[] = {
      {"North.wpd", "n\ns\nq\n", 0},  // goes there and back
      {"Start.wpd", "q\n", 0},
      {"VelCFG.wpd", "q\n", 106},  // the first number never ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir big;
    MakeSmallWorld(big.path());
    const fs::path file = big.path() / c.file;
    // Sparse: it takes no room on the disk, yet reads as a gigabyte of NULs.
    ASSERT_EQ(truncate(file.c_str(), 0), 0);
    ASSERT_EQ(truncate(file.c_str(), kGigabyte), 0);
    const long used = rss_kb(big.path(), c.input, c.exit_code);
    EXPECT_LT(used, small + 32 * 1024)
        << "peak memory " << used << " kB against " << small << " kB with the small file";
    RecordProperty(std::string("peak_rss_kb_") + c.file, static_cast<int>(used));
    fs::remove(file);
  }
}

// A sparse file of 20 GB (no disk used; tar carries such files) as a
// position or the configuration: every read stops after a bounded amount,
// so starting, moving there and a stop signal take no time to speak of.
TEST(HostileWorld, ASparseTwentyGigabyteFileIsReadOnlyAsFarAsTheBound) {
  constexpr off_t kTwentyGigabytes = off_t{20} << 30;
  const struct {
    const char* file;
    std::string input;
    int exit_code;
  } cases[] = {
      {"Start.wpd", "q\n", 0},
      {"North.wpd", "n\ns\nq\n", 0},
      {"VelCFG.wpd", "q\n", 106},  // the first number never ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    MakeSmallWorld(dir.path());
    ASSERT_EQ(truncate((dir.path() / c.file).c_str(), 0), 0);
    ASSERT_EQ(truncate((dir.path() / c.file).c_str(), kTwentyGigabytes), 0);
    ChildOptions options;
    options.folder = dir.path();
    options.input = c.input;
    const ChildResult r = RunChild(options, std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
  }
  // A stop signal while the game goes to and reads the big file, or at the
  // prompt there (the orderly end then loads it once more), ends the run in
  // order with the position saved.
  for (const bool at_prompt : {false, true}) {
    SCOPED_TRACE(at_prompt ? "at the prompt" : "while moving there");
    TempDir dir;
    MakeSmallWorld(dir.path());
    ASSERT_EQ(truncate((dir.path() / "North.wpd").c_str(), 0), 0);
    ASSERT_EQ(truncate((dir.path() / "North.wpd").c_str(), kTwentyGigabytes), 0);
    ChildOptions options;
    options.folder = dir.path();
    options.keep_input_open = true;
    Child child(options);
    ASSERT_TRUE(child.WaitForOutput("NSEWUDHQ ?: "));
    child.Write("n\n");
    if (at_prompt) {
      ASSERT_TRUE(child.WaitForOutput("Moves: 2"));
    }
    child.Signal(SIGINT);
    const ChildResult r = child.Wait(std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exit_code, 130) << r.out;
    const auto config = CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd"));
    ASSERT_GE(config.size(), 2u);
    EXPECT_EQ(config[0], "2");
    if (at_prompt) {
      EXPECT_EQ(config[1], "North");
    }
    EXPECT_EQ(fs::file_size(dir.path() / "North.wpd"),
              static_cast<std::uintmax_t>(kTwentyGigabytes));
  }
}

// A FIFO reached through a link inside the folder, with a writer waiting
// on it: opening it for reading, even for a moment, would let the writer
// through. The game and the tool only look at what it is.
TEST(HostileWorld, ASpecialFileIsNeverOpenedForReading) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  WriteCrLf(dir.path() / "Start.wpd", PositionLines("Start", "Pipe", "", "LAMP", "At the start."));
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0644), 0);
  fs::create_symlink("fifo", dir.path() / "Pipe.wpd");
  std::atomic<bool> opened{false};
  std::thread writer([&] {
    const int fd = open((dir.path() / "fifo").c_str(), O_WRONLY);  // waits for a reader
    opened = true;
    if (fd >= 0) close(fd);
  });
  std::vector<ChildOptions> runs(1);
  runs[0].input = "n\nq\n";
#ifdef VELLUMARK_WORLD_BINARY
  for (const char* command : {"check", "map"}) {
    ChildOptions tool;
    tool.program = VELLUMARK_WORLD_BINARY;
    tool.args = {command};
    runs.push_back(tool);
  }
#endif
  for (ChildOptions& options : runs) {
    SCOPED_TRACE(options.program + (options.args.empty() ? "" : " " + options.args[0]));
    options.folder = dir.path();
    const ChildResult r = RunChild(options, std::chrono::seconds(20));
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_FALSE(opened) << "the FIFO was opened for reading";
  }
  // Let the writer go: this test opens the FIFO itself.
  const int reader = open((dir.path() / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  if (reader >= 0) close(reader);
}

// A FIFO that is itself named like a position, there when the game lists
// the folder or put in place of a room while the game waits: the game looks
// at what it is and never opens it.
TEST(HostileWorld, AFifoNamedLikeAPositionIsNeverOpened) {
  for (const bool from_the_start : {true, false}) {
    SCOPED_TRACE(from_the_start ? "there from the start" : "put in place during the game");
    TempDir dir;
    MakeSmallWorld(dir.path());
    WriteCrLf(dir.path() / "Start.wpd",
              PositionLines("Start", "Pipe", "", "LAMP", "At the start."));
    const fs::path pipe = dir.path() / "Pipe.wpd";
    const auto make_fifo = [&] { ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0); };
    if (from_the_start) {
      make_fifo();
    } else {
      WriteCrLf(pipe, PositionLines("Pipe", "", "Start", "", "A pipe."));
    }
    ChildOptions options;
    options.folder = dir.path();
    options.keep_input_open = true;
    Child game(options);
    ASSERT_TRUE(game.WaitForOutput("NSEWUDHQ ?: "));
    if (!from_the_start) {
      fs::remove(pipe);
      make_fifo();
    }
    std::atomic<bool> opened{false};
    std::thread writer([&] {
      const int fd = open(pipe.c_str(), O_WRONLY);  // waits for a reader
      opened = true;
      if (fd >= 0) close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the writer waits
    game.Write("n\nn\nq\n");
    game.CloseInput();
    const ChildResult r = game.Wait(std::chrono::seconds(20));
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_FALSE(opened) << "the FIFO was opened for reading";
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (reader >= 0) close(reader);
  }
}

// An "Exit" program on the game's PATH; it notes the terminal's mode (when
// there is a terminal) and ignores SIGTERM.
fs::path MakeExitProgram(const fs::path& bin) {
  const fs::path marker = bin / "mode";
  std::ofstream(bin / "Exit") << "#!/bin/sh\nPATH=/usr/bin:/bin\ntrap '' TERM\n"
                              << ": > '" << marker.string() << ".tmp'\n"
                              << "stty -g < /dev/tty >> '" << marker.string()
                              << ".tmp' 2>/dev/null\n"
                              << "mv '" << marker.string() << ".tmp' '" << marker.string() << "'\n"
                              << "exec sleep 60\n";
  fs::permissions(bin / "Exit", fs::perms(0755));
  return marker;
}

bool WaitForFile(const fs::path& file) {
  for (int i = 0; i < 1000 && !fs::exists(file); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return fs::exists(file);
}

// The game's last step runs "Exit": a program that ignores the stop signal
// passed on to it cannot keep the game from ending.
TEST(HostileWorld, AnExitThatIgnoresSigtermCannotHangTheGame) {
  TempDir bin;
  const fs::path marker = MakeExitProgram(bin.path());
  TempDir dir;
  MakeSmallWorld(dir.path());
  ChildOptions options;
  options.program = "/usr/bin/env";
  options.args = {"PATH=" + bin.path().string(), VELLUMARK_BINARY};
  options.folder = dir.path();
  options.keep_input_open = true;
  Child child(options);
  ASSERT_TRUE(child.WaitForOutput("NSEWUDHQ ?: "));
  child.Write("q\n");
  ASSERT_TRUE(WaitForFile(marker)) << "Exit did not run";
  child.Signal(SIGTERM);
  const ChildResult r = child.Wait(std::chrono::seconds(20));
  ASSERT_FALSE(r.timed_out) << "the game waits for Exit";
  EXPECT_TRUE(r.exited) << "killed by signal " << r.signal;
  EXPECT_EQ(r.exit_code, 128 + SIGTERM) << "a stopped run says so";
  EXPECT_EQ(CrLfLines(ReadBytes(dir.path() / "VelCFG.wpd"))[0], "2");
}

// "Exit" finds the terminal in the mode the game found it in, not raw.
TEST(HostileWorld, AnExitProgramFindsTheTerminalInItsNormalMode) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TempDir bin;
  const fs::path marker = MakeExitProgram(bin.path());
  TempDir dir;
  MakeSmallWorld(dir.path());
  TmuxSession tmux(dir.path(), {"PATH=" + bin.path().string(), VELLUMARK_BINARY}, "/usr/bin/env");
  ASSERT_TRUE(tmux.WaitForText("NSEWUDHQ ?:")) << tmux.Screen();
  tmux.TypeLine("q");
  ASSERT_TRUE(WaitForFile(marker)) << tmux.Screen();
  EXPECT_EQ(ReadBytes(marker), tmux.ModeBefore() + "\n");
  tmux.SendKeys({"C-c"});
  EXPECT_TRUE(tmux.WaitForExit(std::chrono::seconds(20)).has_value()) << tmux.Screen();
}

// A log that is shared with a file outside (a hard link) or is a link to a
// big file: the world's record never reaches the other file, and the log
// becomes a file of its own that keeps at most a bounded end of the old.
TEST(HostileWorld, ASharedOrLinkedLogBecomesAFileOfItsOwn) {
  const struct {
    const char* what;
    std::function<void(const fs::path& world, const fs::path& outside)> make;
  } cases[] = {
      {"a hard link to a file outside",
       [](const fs::path& w, const fs::path& outside) {
         WriteCrLf(outside / "diary.txt", {"my diary"});
         fs::create_hard_link(outside / "diary.txt", w / "VelLOG.wpd");
       }},
      {"a link to a 1 GB file inside",
       [](const fs::path& w, const fs::path&) {
         { std::ofstream(w / "big.log"); }
         ASSERT_EQ(truncate((w / "big.log").c_str(), off_t{1} << 30), 0);
         fs::create_symlink("big.log", w / "VelLOG.wpd");
       }},
  };
  long small_rss_kb = 0;
  {
    TempDir small;
    MakeSmallWorld(small.path());
    small_rss_kb = Play(small.path(), "q\n").max_rss_kb;
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Surroundings s;
    MakeSmallWorld(s.world);
    c.make(s.world, s.parent.path());
    const Files outside = s.Outside();
    const std::uintmax_t big =
        fs::exists(s.world / "big.log") ? fs::file_size(s.world / "big.log") : 0;
    const ChildResult r = Play(s.world, "q\n");
    ExpectStayedInside(s, outside, r);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.world / "VelLOG.wpd")));
    EXPECT_EQ(fs::hard_link_count(s.world / "VelLOG.wpd"), 1u);
    EXPECT_LE(fs::file_size(s.world / "VelLOG.wpd"), std::uintmax_t{1} << 20);
    EXPECT_NE(ReadBytes(s.world / "VelLOG.wpd").find("Vellumark Attempt Number 1"),
              std::string::npos);
    if (big) {
      EXPECT_EQ(fs::file_size(s.world / "big.log"), big);
    }
    EXPECT_LT(r.max_rss_kb, small_rss_kb + 32 * 1024);
  }
}
#ifdef VELLUMARK_WORLD_BINARY

ChildResult Tool(const fs::path& folder, std::vector<std::string> args,
                 std::optional<unsigned long> memory_limit = std::nullopt) {
  ChildOptions options;
  options.program = VELLUMARK_WORLD_BINARY;
  options.folder = folder;
  options.args = std::move(args);
  options.memory_limit = memory_limit;
  return RunChild(options, std::chrono::seconds(30));
}

// The sanitizers reserve terabytes of address space: a limit on it cannot
// hold there, and peak resident memory shows the same.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimitHolds = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimitHolds = false;
#else
constexpr bool kAddressSpaceLimitHolds = true;
#endif
#else
constexpr bool kAddressSpaceLimitHolds = true;
#endif

// A 2 GB film beside the world and a 2 GB position file (both sparse):
// check and map read only the names the game can open, and of those only
// as far as the game reads, in memory that does not grow with the files.
TEST(HostileWorld, TheToolReadsBigFilesOnlyAsFarAsTheGame) {
  constexpr off_t kTwoGigabytes = off_t{2} << 30;
  constexpr unsigned long kMemoryLimit = 512ul << 20;
  TempDir dir;
  MakeSmallWorld(dir.path());
  const ChildResult small = Tool(dir.path(), {"check"});
  { std::ofstream(dir.path() / "movie.mp4"); }
  ASSERT_EQ(truncate((dir.path() / "movie.mp4").c_str(), kTwoGigabytes), 0);
  for (const char* big : {"", "Huge.wpd"}) {
    SCOPED_TRACE(big);
    if (*big) {
      std::ofstream(dir.path() / big);
      ASSERT_EQ(truncate((dir.path() / big).c_str(), kTwoGigabytes), 0);
    }
    for (const char* command : {"check", "map"}) {
      SCOPED_TRACE(command);
      const ChildResult r =
          Tool(dir.path(), {command},
               kAddressSpaceLimitHolds ? std::optional(kMemoryLimit) : std::nullopt);
      ASSERT_FALSE(r.timed_out);
      ASSERT_TRUE(r.exited) << "killed by signal " << r.signal << "\n" << r.err;
      EXPECT_LE(r.exit_code, 1) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_LT(r.max_rss_kb, small.max_rss_kb + 64 * 1024);
      RecordProperty(std::string("peak_rss_kb_") + command + (*big ? "_huge" : ""),
                     static_cast<int>(r.max_rss_kb));
    }
  }
}

// check, map and walk leave the folder exactly as it was: its listing, every
// byte, every modification and change time, and the game's old temporary
// files, which only the game clears away.
TEST(HostileWorld, TheToolNeverChangesTheFolder) {
  TempDir dir;
  const fs::path world = dir.path() / "world";
  fs::create_directory(world);
  MakeSmallWorld(world);
  WriteCrLf(world / "VelLOG.wpd", {"New Start"});
  WriteCrLf(world / ".vm-tmp-killedrun01", {"half a file"});
  fs::last_write_time(world / ".vm-tmp-killedrun01",
                      fs::file_time_type::clock::now() - std::chrono::minutes(5));
  WriteCrLf(dir.path() / "walk.txt", {"> take lamp", "> n", "> q", "= quit"});
  const auto times = [](const fs::path& folder) {
    std::map<std::string, std::string> out;
    std::vector<fs::path> paths{folder};
    for (const auto& entry : fs::directory_iterator(folder)) paths.push_back(entry.path());
    for (const fs::path& path : paths) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      out[path.filename().string()] =
          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
          std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec) + " " +
          std::to_string(st.st_mode) + " " + std::to_string(st.st_nlink);
    }
    return out;
  };
  const Files before = Snapshot(world);
  const auto times_before = times(world);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check"}, {"map"}, {"walk", (dir.path() / "walk.txt").string()}}) {
    SCOPED_TRACE(args[0]);
    const ChildResult r = Tool(world, args);
    ASSERT_TRUE(r.exited);
    EXPECT_LE(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(Differences(before, Snapshot(world)), "");
    EXPECT_EQ(times(world), times_before);
  }
}

// A walkthrough is a regular file of bounded size: a device, a FIFO or a
// folder is an error with exit code 2, at once.
TEST(HostileWorld, AWalkthroughThatIsNoSmallFileIsAnError) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  ASSERT_EQ(mkfifo((dir.path() / "fifo.walk").c_str(), 0644), 0);
  fs::create_directory(dir.path() / "folder.walk");
  { std::ofstream(dir.path() / "huge.walk"); }
  ASSERT_EQ(truncate((dir.path() / "huge.walk").c_str(), off_t{2} << 30), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero.walk");
  for (const char* walk :
       {"/dev/zero", "zero.walk", "fifo.walk", "folder.walk", "huge.walk", "missing.walk"}) {
    SCOPED_TRACE(walk);
    const ChildResult r = Tool(dir.path(), {"walk", walk},
                               kAddressSpaceLimitHolds ? std::optional(512ul << 20) : std::nullopt);
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.exited) << "killed by signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("cannot read the walkthrough"), std::string::npos) << r.err;
  }
}

// File names holding C0 and C1 controls (U+009B is a CSI on some
// terminals): every output of the tool shows them as visible glyphs.
TEST(HostileWorld, TheToolShowsNoControlCharacterOfANameRaw) {
  TempDir dir;
  MakeSmallWorld(dir.path());
  for (const char* name : {"x\xC2\x9B"
                           "31m.wpd",
                           "y\xC2\x9D"
                           "0;T\xC2\x9C.wpd",
                           "z\x1b[2J.wpd", "w\xC2\x85.wpd"}) {
    WriteCrLf(dir.path() / name, PositionLines("Odd", "Nowhere", "", "", "An odd name."));
  }
  for (const char* command : {"check", "map"}) {
    SCOPED_TRACE(command);
    const ChildResult r = Tool(dir.path(), {command});
    ASSERT_TRUE(r.exited);
    EXPECT_NE(r.out.find("31m"), std::string::npos) << r.out;
    std::string out = r.out;
    std::erase(out, '\t');  // DOT's own layout, not world data
    EXPECT_EQ(ControlBytesIn(out), "") << r.out;
  }
}

#endif  // VELLUMARK_WORLD_BINARY

}  // namespace
}  // namespace vellumark::testing
