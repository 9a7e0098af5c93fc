// The bash completion of vellumark-world, run by bash itself on a small
// folder: what it offers for the verbs, the folders, the walkthroughs and
// the options of web.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vellumark::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kCompletion = fs::path(VELLUMARK_SOURCE_DIR) / "packaging/vellumark-world.bash";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What the completion offers for the command line `line` (the word being
// completed is its last, empty after a final blank), sorted, typed in
// `folder`.
std::vector<std::string> Offered(const fs::path& folder, const std::string& line) {
  std::string script =
      "cd " + Quote(folder.string()) + " || exit 1\n. " + Quote(kCompletion.string()) +
      " || exit 1\n" + "COMP_LINE=" + Quote(line) + "\nread -ra COMP_WORDS <<< \"$COMP_LINE\"\n" +
      "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n" + "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n" +
      "_vellumark_world\nprintf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
  TempDir io;
  std::ofstream(io.path() / "run.sh") << script;
  const std::string command = "bash --norc --noprofile " + Quote((io.path() / "run.sh").string());
  std::vector<std::string> words;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    std::string out;
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    std::istringstream lines(out);
    for (std::string word; std::getline(lines, word);) {
      if (!word.empty()) words.push_back(word);
    }
  }
  return words;
}

TEST(BashCompletion, OffersVerbsFoldersWalkthroughsAndTheOptionsOfWeb) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
  TempDir dir;
  fs::create_directory(dir.path() / "my world");
  fs::create_directory(dir.path() / "other");
  for (const char* file : {"win.walk", "notes.txt", "page.html", "Start.wpd"}) {
    std::ofstream(dir.path() / file) << "x\n";
  }
  using Words = std::vector<std::string>;
  const struct {
    const char* line;
    Words offered;
  } cases[] = {
      {"vellumark-world ", {"--help", "--version", "check", "map", "walk", "web"}},
      {"vellumark-world w", {"walk", "web"}},
      {"vellumark-world check ", {"my world", "other"}},
      {"vellumark-world map o", {"other"}},
      {"vellumark-world check other ", {}},  // one folder only
      {"vellumark-world walk ", {"my world", "other", "win.walk"}},
      {"vellumark-world walk other ", {"my world", "other", "win.walk"}},
      {"vellumark-world web ", {"my world", "other"}},
      {"vellumark-world web other -", {"--about", "--player", "--title", "-o"}},
      {"vellumark-world web other -o ", {"my world", "other", "page.html"}},
      {"vellumark-world web -o p", {"page.html"}},
      {"vellumark-world web --title ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Offered(dir.path(), c.line), c.offered) << c.line;
  }
}

}  // namespace
}  // namespace vellumark::testing
