// The Debian package as a user gets it: built by CPack from this build,
// unpacked into a scratch root, and the game installed there run in an empty
// folder. And the manual pages, which must render without a single warning.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

struct Result {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs `argv` (the program looked up on PATH) in `folder`, with standard
// input from /dev/null and both outputs kept.
Result RunCommand(const std::vector<std::string>& argv,
                  const fs::path& folder = fs::current_path()) {
  TempDir io;
  const fs::path out_file = io.path() / "out";
  const fs::path err_file = io.path() / "err";
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || chdir(folder.c_str()) != 0 || dup2(in, 0) < 0 ||
        dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(127);
    }
    execvp(raw[0], raw.data());
    _exit(127);
  }
  Result result;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = Slurp(out_file);
  result.err = Slurp(err_file);
  return result;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string FirstLine(const fs::path& file) {
  const std::string text = Slurp(file);
  return text.substr(0, text.find_first_of("\r\n"));
}

// The Debian package of this build, made by CPack in `folder`; empty, with
// a failure, when none is made.
fs::path MakePackage(const fs::path& folder) {
  const Result cpack = RunCommand(
      {VELLUMARK_CPACK_COMMAND, "-G", "DEB", "--config", VELLUMARK_CPACK_CONFIG, "-B", folder});
  EXPECT_EQ(cpack.exit_code, 0) << cpack.out << cpack.err;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() == ".deb") return e.path();
  }
  ADD_FAILURE() << "no .deb in " << cpack.out;
  return {};
}

TEST(Package, InstallsIntoAScratchRootAndTheInstalledGameRuns) {
  if (!OnPath("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  if (access(VELLUMARK_CPACK_COMMAND, X_OK) != 0) GTEST_SKIP() << "cpack is not installed";

  TempDir packaging;
  const fs::path deb = MakePackage(packaging.path());
  ASSERT_FALSE(deb.empty());

  // The control fields a user's package manager goes by.
  const auto field = [&](const std::string& name) {
    const Result r = RunCommand({"dpkg-deb", "--field", deb, name});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Trimmed(r.out);
  };
  EXPECT_EQ(field("Package"), "vellumark");
  EXPECT_EQ(field("Version"), "8.6.0-1");
  EXPECT_EQ(field("Section"), "games");
  EXPECT_FALSE(field("Maintainer").empty());
  EXPECT_FALSE(field("Description").empty());
  const std::string depends = field("Depends");
  EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
  EXPECT_NE(depends.find("libstdc++6"), std::string::npos) << depends;
#ifdef VELLUMARK_HAVE_ALSA
  EXPECT_NE(depends.find("libasound2"), std::string::npos) << depends;
#else
  EXPECT_EQ(depends.find("libasound2"), std::string::npos) << depends;
#endif

  // Nothing lands outside /usr, and nothing from this machine's build tree.
  const Result contents = RunCommand({"dpkg-deb", "--contents", deb});
  ASSERT_EQ(contents.exit_code, 0) << contents.err;
  std::istringstream listing(contents.out);
  for (std::string line; std::getline(listing, line);) {
    const std::string path = line.substr(line.rfind(' ') + 1);
    EXPECT_TRUE(path == "./" || path.rfind("./usr/", 0) == 0) << line;
  }

  TempDir root;
  const Result unpack = RunCommand({"dpkg-deb", "-x", deb, root.path()});
  ASSERT_EQ(unpack.exit_code, 0) << unpack.err;
  const fs::path game = root.path() / "usr" / VELLUMARK_GAMES_DIR / "vellumark";
  ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not an installed program";
  std::vector<fs::path> installed = {
      "usr/share/man/man6/vellumark.6.gz", "usr/share/doc/vellumark/README.md.gz",
      "usr/share/doc/vellumark/changelog.Debian.gz", "usr/share/doc/vellumark/copyright"};
#ifdef VELLUMARK_WORLD_BINARY
  installed.push_back("usr/bin/vellumark-world");
  installed.push_back("usr/share/man/man1/vellumark-world.1.gz");
  installed.push_back("usr/share/bash-completion/completions/vellumark-world");
#endif
#ifdef VELLUMARK_PLAYER_PAGE
  installed.push_back("usr/share/vellumark/web/vellumark-player.html");
#endif
  for (const auto& file : installed) EXPECT_TRUE(fs::exists(root.path() / file)) << file;
  // The license as Debian reads it: a machine-readable copyright file.
  EXPECT_EQ(FirstLine(root.path() / "usr/share/doc/vellumark/copyright"),
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");

  // The installed manual page, as `man -l` shows it to a reader.
  if (OnPath("man")) {
    const Result page = RunCommand({"man", "--warnings", "-l", root.path() / installed[0]});
    EXPECT_EQ(page.exit_code, 0);
    EXPECT_EQ(page.err, "");
    EXPECT_NE(page.out.find("EXIT STATUS"), std::string::npos) << page.out;
  }

  // The first run in an empty folder writes the example world and stops.
  TempDir world;
  const Result first = RunCommand({game}, world.path());
  EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
  EXPECT_NE(first.out.find("A small example set of TEXT ADVENTURE files has been created !"),
            std::string::npos)
      << first.out;
  const std::vector<std::string> files = Entries(world.path());
  EXPECT_EQ(files.size(), 34u) << ::testing::PrintToString(files);
  std::vector<std::string> lower;
  for (const auto& f : files) lower.push_back(Lower(f));
  for (const char* name : {"velcfg.wpd", "vellog.wpd", "start.wpd", "heaven7.wpd"}) {
    EXPECT_TRUE(Contains(lower, name)) << name;
  }
  EXPECT_EQ(FirstLine(world.path() / "VelCFG.wpd"), "1");

  // The second run plays: the input ends at once, the run ends in order and
  // counts itself in the configuration file.
  const Result second = RunCommand({game}, world.path());
  EXPECT_EQ(second.exit_code, 0) << second.out << second.err;
  EXPECT_NE(second.out.find("Moves: 1 NSEWUDHQ ?:"), std::string::npos) << second.out;
  EXPECT_EQ(FirstLine(world.path() / "VelCFG.wpd"), "2");

#ifdef VELLUMARK_WORLD_BINARY
  // The installed world tool reads that world, and a shipped walkthrough
  // wins it.
  const std::string tool = root.path() / "usr/bin/vellumark-world";
  const Result map = RunCommand({tool, "map", world.path()});
  EXPECT_EQ(map.exit_code, 0) << map.err;
  EXPECT_EQ(map.out.rfind("digraph", 0), 0u) << map.out;
  const fs::path walk = root.path() / "usr/share/doc/vellumark/examples/example-win.walk";
  if (fs::exists(fs::path(VELLUMARK_SOURCE_DIR) / "walkthroughs/example-win.walk")) {
    ASSERT_TRUE(fs::exists(walk));
    const Result won = RunCommand({tool, "walk", world.path(), walk});
    EXPECT_EQ(won.exit_code, 0) << won.out << won.err;
  }
#endif
#ifdef VELLUMARK_PLAYER_PAGE
  // The installed tool publishes the world with the installed player page,
  // no build tree needed.
  TempDir site;
  const Result web = RunCommand({tool, "web", world.path(), "-o", site.path() / "play.html"});
  EXPECT_EQ(web.exit_code, 0) << web.out << web.err;
  const std::string page = Slurp(site.path() / "play.html");
  EXPECT_EQ(page.find("@@VELLUMARK_WORLD@@"), std::string::npos);
  EXPECT_NE(page.find("createVellumark"), std::string::npos) << "the game module is inlined";
#endif
}

// What Debian checks a package with finds no error and no warning (the
// overrides the package carries say why for the two it expects).
TEST(Package, LintianFindsNoErrorAndNoWarning) {
  if (!OnPath("lintian")) GTEST_SKIP() << "lintian is not installed: the package is not checked";
  if (!OnPath("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  if (access(VELLUMARK_CPACK_COMMAND, X_OK) != 0) GTEST_SKIP() << "cpack is not installed";
  TempDir packaging;
  const fs::path deb = MakePackage(packaging.path());
  ASSERT_FALSE(deb.empty());
  const Result lint = RunCommand({"lintian", "--fail-on", "error,warning", deb});
  EXPECT_EQ(lint.exit_code, 0) << lint.out << lint.err;
  EXPECT_EQ(lint.out, "") << lint.err;
}

// Each page with the sections a reader looks for, in the order they come.
struct ManPage {
  const char* file;
  std::vector<std::string> sections;
};
// Test listings name the page, not its bytes.
void PrintTo(const ManPage& page, std::ostream* out) { *out << page.file; }

const std::vector<std::string> kUsualSections = {"NAME",  "SYNOPSIS",    "DESCRIPTION", "COMMANDS",
                                                 "FILES", "EXIT STATUS", "EXAMPLES",    "SEE ALSO"};

class ManPageTest : public ::testing::TestWithParam<ManPage> {
 protected:
  std::string Page() const { return std::string(VELLUMARK_SOURCE_DIR) + "/man/" + GetParam().file; }
};

TEST_P(ManPageTest, MandocFindsNothingToWarnAbout) {
  if (!OnPath("mandoc")) GTEST_SKIP() << "mandoc is not installed";
  const Result r = RunCommand({"mandoc", "-T", "lint", "-W", "warning", Page()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out + r.err, "");
}

TEST_P(ManPageTest, GroffRendersItWithoutWarnings) {
  if (!OnPath("groff")) GTEST_SKIP() << "groff is not installed";
  const Result r = RunCommand({"groff", "-ww", "-man", "-z", Page()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out + r.err, "");
}

TEST_P(ManPageTest, HasTheUsualSectionsInOrder) {
  std::ifstream in(Page());
  ASSERT_TRUE(in) << Page();
  std::vector<std::string> headings;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH ", 0) != 0) continue;
    std::string heading = line.substr(4);
    heading.erase(std::remove(heading.begin(), heading.end(), '"'), heading.end());
    headings.push_back(heading);
  }
  auto at = headings.begin();
  for (const auto& wanted : GetParam().sections) {
    at = std::find(at, headings.end(), wanted);
    ASSERT_NE(at, headings.end()) << wanted << " missing or out of order in "
                                  << ::testing::PrintToString(headings);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, ManPageTest,
                         ::testing::Values(ManPage{"vellumark.6", kUsualSections},
                                           ManPage{"vellumark-world.1", kUsualSections}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });

}  // namespace
}  // namespace vellumark::testing
