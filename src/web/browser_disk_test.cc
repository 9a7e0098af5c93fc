/*
 * Runs the browser's disk against a ScriptedPage and compares what the disk lists and reads back,
 * what its calls return and what the page was told to store. The cases cover refused names, writes
 * to old and new entries, the generation number and a read that overlaps a write.
 */
#include "web/browser_disk.h"

#include <gtest/gtest.h>

#include "support/scripted_page.h"

namespace vellumark::web {
namespace {

std::string ReadAll(Disk& disk, const std::string& name) {
  auto source = disk.OpenRead(name);
  if (!source) return "<none>";
  std::string out;
  // Seven bytes at a time, so the 14 bytes of "run 1\r\nrun 2\r\n" need at least two reads before
  // the 0 that ends the loop.
  char buffer[7];
  while (const std::size_t n = source->Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

TEST(BrowserDisk, NamesThatReachOutsideTheFolderAreRefused) {
  // The explicit length 9 keeps the NUL inside the name; without it the string would end at "St".
  // The 256 letters are one more than the longest name accepted at the end of this test.
  const std::string names[] = {"",
                               ".",
                               "..",
                               "../Start.wpd",
                               "sub/Start.wpd",
                               "/etc/passwd",
                               std::string("St\0rt.wpd", 9),
                               std::string(256, 'a')};
  ScriptedPage page;
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : names) files.emplace_back(name, "published");
  files.emplace_back("Start.wpd", "start");
  BrowserDisk disk(page, files);
  EXPECT_EQ(disk.List(), std::vector<std::string>{"Start.wpd"});
  for (const std::string& name : names) {
    EXPECT_EQ(disk.OpenRead(name), nullptr) << name;
    EXPECT_FALSE(disk.Replace(name, "x")) << name;
    EXPECT_FALSE(disk.Append(name, "x")) << name;
  }
  EXPECT_EQ(page.stores, 0) << "nothing refused reaches the storage";
  EXPECT_EQ(disk.List(), std::vector<std::string>{"Start.wpd"});
  EXPECT_TRUE(disk.Replace(std::string(255, 'a'), "longest name"));
}

TEST(BrowserDisk, EveryWriteIsStoredWhole) {
  ScriptedPage page;
  BrowserDisk disk(page, {{"VelLOG.wpd", "run 1\r\n"}});
  // Appending must join the content given to the constructor, which the page was never asked to
  // store, while appending to a name not yet there starts a new entry.
  ASSERT_TRUE(disk.Append("VelLOG.wpd", "run 2\r\n"));
  ASSERT_TRUE(disk.Append("New.wpd", "first\r\n"));
  ASSERT_TRUE(disk.Replace("Start.wpd", "old"));
  ASSERT_TRUE(disk.Replace("Start.wpd", "new"));
  EXPECT_EQ(page.stored, (std::map<std::string, std::string>{{"VelLOG.wpd", "run 1\r\nrun 2\r\n"},
                                                             {"New.wpd", "first\r\n"},
                                                             {"Start.wpd", "new"}}));
  for (const auto& [name, content] : page.stored) EXPECT_EQ(ReadAll(disk, name), content) << name;
}

TEST(BrowserDisk, GenerationChangesWhenAnEntryIsAdded) {
  ScriptedPage page;
  BrowserDisk disk(page, {{"Start.wpd", "a"}});
  const auto before = disk.Generation();
  disk.Replace("Start.wpd", "b");
  EXPECT_EQ(disk.Generation(), before);
  disk.Replace("Other.wpd", "c");
  EXPECT_NE(disk.Generation(), before);
}

TEST(BrowserDisk, ReadInProgressKeepsTheBytesItOpened) {
  ScriptedPage page;
  BrowserDisk disk(page, {{"Start.wpd", "before the write"}});
  auto source = disk.OpenRead("Start.wpd");
  disk.Replace("Start.wpd", "after");
  char buffer[64];
  // Read runs while the constructor's arguments are evaluated, so the buffer is filled before the
  // string copies from it. The 16 bytes expected fit the buffer.
  EXPECT_EQ(std::string(buffer, source->Read(buffer, sizeof buffer)), "before the write");
}

}  // namespace
}  // namespace vellumark::web
