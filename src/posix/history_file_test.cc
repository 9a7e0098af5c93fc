#include "posix/history_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::TempDir;
using Lines = std::vector<std::string>;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(HistoryFolder, FollowsXdgStateHomeOrElseHome) {
  const struct {
    const char* state;
    const char* home;
    std::optional<fs::path> folder;
  } cases[] = {
      {"/s", "/h", fs::path("/s/vellumark")},
      {nullptr, "/h", fs::path("/h/.local/state/vellumark")},
      {"", "/h", fs::path("/h/.local/state/vellumark")},
      // A relative value means nothing: it would put the history in the world.
      {"state", "/h", fs::path("/h/.local/state/vellumark")},
      {nullptr, "home", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HistoryFolder(c.state, c.home), c.folder)
        << (c.state ? c.state : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(HistoryFile, KeepsTheNewestThousandLinesInAPrivateFolderItMakes) {
  TempDir dir;
  const fs::path folder = dir.path() / "state" / "vellumark";
  HistoryFile history(folder);
  EXPECT_EQ(history.Load(), Lines{});
  history.Add("go 1");
  std::string earlier;
  for (int i = 1; i <= 1003; ++i) earlier += "go " + std::to_string(i) + "\n";
  Write(folder / "history", earlier);
  history.Add("go 1004");
  history.Add("go 1005");
  history.Add("go 1005");  // a repeat of the last line is not kept twice

  const Lines lines = HistoryFile(folder).Load();
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines.front(), "go 6");
  EXPECT_EQ(lines.back(), "go 1005");
  struct stat made {};
  ASSERT_EQ(stat(folder.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);
  EXPECT_EQ(Entries(folder), Lines{"history"}) << "no temporary file is left";
}

// Two games at once: each line is added to the file as it stands, so
// neither game's lines are lost.
TEST(HistoryFile, KeepsTheLinesAnotherGameAddedMeanwhile) {
  TempDir dir;
  HistoryFile first(dir.path()), second(dir.path());
  first.Add("north");
  second.Add("look");
  first.Add("take lamp");
  EXPECT_EQ(Slurp(dir.path() / "history"), "north\nlook\ntake lamp\n");
}

// A history that is a link, no regular file, or unreadable is left exactly
// as it is, without a word; so is what a link points to.
TEST(HistoryFile, LeavesAHistoryItCannotUseAlone) {
  const struct {
    const char* what;
    void (*make)(const fs::path& folder, const fs::path& outside);
  } cases[] = {
      {"a link to a file elsewhere",
       [](const fs::path& folder, const fs::path& outside) {
         fs::create_symlink(outside, folder / "history");
       }},
      {"a folder",
       [](const fs::path& folder, const fs::path&) { fs::create_directory(folder / "history"); }},
      {"a pipe",
       [](const fs::path& folder, const fs::path&) { mkfifo((folder / "history").c_str(), 0600); }},
      {"a file without read permission",
       [](const fs::path& folder, const fs::path&) {
         Write(folder / "history", "secret\n");
         chmod((folder / "history").c_str(), 0200);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "a file without read permission" && geteuid() == 0) continue;
    TempDir dir;
    const fs::path outside = dir.path() / "notes.txt";
    Write(outside, "my notes\n");
    const fs::path folder = dir.path() / "vellumark";
    fs::create_directory(folder);
    c.make(folder, outside);
    const auto before = fs::symlink_status(folder / "history").type();

    HistoryFile history(folder);
    EXPECT_EQ(history.Load(), Lines{});
    history.Add("north");
    EXPECT_EQ(fs::symlink_status(folder / "history").type(), before);
    EXPECT_EQ(Entries(folder), Lines{"history"});
    EXPECT_EQ(Slurp(outside), "my notes\n");
    chmod((folder / "history").c_str(), 0600);
  }
}

// A state folder that is a link is not followed either, and one that cannot
// be made keeps nothing.
TEST(HistoryFile, NeitherFollowsALinkedFolderNorNeedsOne) {
  TempDir dir;
  fs::create_directory(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "vellumark");
  HistoryFile(dir.path() / "vellumark").Add("north");
  EXPECT_EQ(Entries(dir.path() / "elsewhere"), Lines{});

  Write(dir.path() / "file", "");
  HistoryFile below_a_file(dir.path() / "file" / "vellumark");
  below_a_file.Add("north");
  EXPECT_EQ(below_a_file.Load(), Lines{});
}

}  // namespace
}  // namespace vellumark
