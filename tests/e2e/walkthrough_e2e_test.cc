// The example world played through by the real program: once with its
// output going to a file, once in a real terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/temp_dir.h"
#include "support/tmux_session.h"

namespace vellumark::testing {
namespace {

using Lines = std::vector<std::string>;

struct Outcome {
  int exit_code = -1;
  std::string output;
};

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs the program in `folder` with `input` as its standard input and its
// standard output and error going to a file.
Outcome RunProgram(const std::filesystem::path& folder, const std::vector<std::string>& args,
                   const std::string& input) {
  TempDir io;
  const auto in_file = io.path() / "input";
  const auto out_file = io.path() / "output";
  std::ofstream(in_file, std::ios::binary) << input;

  std::vector<std::string> argv = {VELLUMARK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_file.c_str(), O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || chdir(folder.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(out, 2) < 0) {
      _exit(127);
    }
    execv(raw[0], raw.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  outcome.output = Slurp(out_file);
  return outcome;
}

// The lines of a file split at CR LF.
Lines FileLines(const std::filesystem::path& file) {
  const std::string text = Slurp(file);
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A folder in which the first run has written the example world.
class ExampleWorldFolder {
 public:
  ExampleWorldFolder() {
    const Outcome first = RunProgram(dir_.path(), {}, "");
    EXPECT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()),
                            std::filesystem::directory_iterator()),
              34);
  }
  const std::filesystem::path& path() const { return dir_.path(); }
  Lines Config() const { return FileLines(dir_.path() / "VelCFG.wpd"); }
  Lines Log() const { return FileLines(dir_.path() / "Vellog.wpd"); }
  Lines Position(const std::string& file) const { return FileLines(dir_.path() / file); }

 private:
  TempDir dir_;
};

// The record the log gains when a run ends in Heaven, the FINISH location.
void ExpectHeavenRecord(const ExampleWorldFolder& world, int attempt) {
  const Lines log = world.Log();
  ASSERT_EQ(log.size(), 9u);
  EXPECT_EQ(log[0], "New Start");
  EXPECT_EQ(log[1].rfind("Vellumark v. Beta 8.6 ", 0), 0u) << log[1];
  EXPECT_EQ(log[2], "Vellumark Attempt Number " + std::to_string(attempt));
  const Lines heaven = world.Position("Heaven.wpd");
  EXPECT_EQ(Lines(log.begin() + 3, log.begin() + 8), Lines(heaven.begin(), heaven.begin() + 5));
  EXPECT_EQ(log[3], " Heaven {MIGHTY}{FINISH} %TC(BLUE)%");
  EXPECT_EQ(log[8], "");
}

TEST(WalkthroughEndToEnd, TakingTheBroomstickAndPrayingLoses) {
  ExampleWorldFolder world;
  const Outcome run = RunProgram(world.path(), {}, "S\nE\nTAKE BROOMSTICK\nPRAY\nGOD\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("Sorry!!!!! You Lose!"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Better Luck Next Time !!!!!"), std::string::npos) << run.output;

  const Lines config = world.Config();
  ASSERT_EQ(config.size(), 17u);
  EXPECT_EQ(config[0], "2");
  EXPECT_EQ(config[1], "Start");
  ExpectHeavenRecord(world, 1);
  // The broomstick went with the player: it lies nowhere now.
  EXPECT_EQ(world.Position("Hallclos.wpd")[11], "TRAPDOOR ");
}

TEST(WalkthroughEndToEnd, StartingInSeventhHeavenWithTheFeatherWins) {
  ExampleWorldFolder world;
  const Outcome run = RunProgram(world.path(), {"/PHEAVEN7"}, "TAKE ANGELFEATHER\nN\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("You Win!"), std::string::npos) << run.output;

  const Lines config = world.Config();
  ASSERT_EQ(config.size(), 17u);
  // The start switch stored the counter once more before play began.
  EXPECT_EQ(config[0], "3");
  EXPECT_EQ(config[1], "Start");
  ExpectHeavenRecord(world, 2);
  EXPECT_EQ(world.Position("Heaven7.wpd")[11], "");
}

TEST(WalkthroughEndToEnd, TheWinningScreenInARealTerminal) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  ExampleWorldFolder world;
  TmuxSession tmux(world.path(), {"/PHEAVEN7"});
  ASSERT_TRUE(tmux.WaitForText("NSEWUDHQ ?:")) << tmux.Screen();
  tmux.TypeLine("TAKE ANGELFEATHER");
  ASSERT_TRUE(tmux.WaitForText("You are holding :ANGELFEATHER")) << tmux.Screen();
  tmux.TypeLine("N");
  // The arrival tune of Heaven plays before the ending shows.
  ASSERT_TRUE(tmux.WaitForText("You Win!", std::chrono::seconds(30))) << tmux.Screen();
  const Lines rows = tmux.Rows();
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[11], std::string(37, ' ') + "You Win!") << tmux.Screen();

  tmux.Type("x");  // the key the ending waits for, once its tune is over
  EXPECT_EQ(tmux.WaitForExit(std::chrono::seconds(30)), 0) << tmux.Screen();
  EXPECT_EQ(world.Config().at(1), "Start");
  ExpectHeavenRecord(world, 2);
}

}  // namespace
}  // namespace vellumark::testing
