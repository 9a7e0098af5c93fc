#include "store/position_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/memory_disk_double.h"

namespace vellumark {
namespace {

TEST(MatchKey, FollowsTheEightDotThreeRules) {
  struct Case {
    std::string_view file_name;
    std::optional<std::string> key;
  } cases[] = {
      {"road.wpd", "ROAD.WPD"},
      {"DiningRm.wpd", "DININGRM.WPD"},
      {"BIBLE   .wpd", "BIBLE.WPD"},     // trailing blanks of the name part
      {"HEAVEN %.wpd", "HEAVEN %.WPD"},  // a blank inside counts
      {" road.wpd", " ROAD.WPD"},
      {"Tower12345.wpd", "TOWER123.WPD"},  // 8 significant characters
      {"abc     defg.wpd", "ABC.WPD"},     // cut to 8, then blanks dropped
      {"road.wpdx", "ROAD.WPD"},           // 3 of the extension
      {"abcdefghijklmnopq.wp", "ABCDEFGH.WP"},
      {"abcdefghijklmnopqr.w", "ABCDEFGH.W"},
      {"abcdefghijklmnopqrst", "ABCDEFGH."},
      {"NoExt", "NOEXT."},
      {"caf\x82.wpd", "CAF\x82.WPD"},  // only a to z change case
      // UTF-8 names count characters, and no cut splits one.
      {"Cr\xc3\xa8merie.wpd", "CR\xc3\xa8MERIE.WPD"},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\xe3\x81\xae\xe5"
       "\xa5\xa5\xe3\x81\xae.wpd",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b\xe3\x81\xae\xe5"
       "\xa5\xa5.WPD"},
      {".wpd", std::nullopt},  // empty name part
      {"    .wpd", std::nullopt},
      {".vm-tmp-abc123", std::nullopt},  // the store's temporary files
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PositionStore::MatchKey(c.file_name), c.key) << c.file_name;
    EXPECT_EQ(PositionStore::HasMatchKey(c.file_name), c.key.has_value()) << c.file_name;
  }
}

TEST(IsPlainEntryName, RefusesNamesThatCouldLeaveTheFolder) {
  for (std::string_view name : {"../x.wpd", "/tmp/x.wpd", "a/b.wpd", ".", "..", ""}) {
    EXPECT_FALSE(IsPlainEntryName(name)) << name;
  }
  EXPECT_FALSE(IsPlainEntryName(std::string_view("a\0b.wpd", 7)));
  for (std::string_view name : {"Road.wpd", "...wpd", ".wpd", "a b.wpd"}) {
    EXPECT_TRUE(IsPlainEntryName(name)) << name;
  }
}

// Wherever in a name of any length a slash or a NUL stands, it is refused.
TEST(IsPlainEntryName, RefusesASlashOrANulAtEveryPlace) {
  for (std::size_t size = 1; size <= 24; ++size) {
    const std::string plain(size, 'a');
    EXPECT_TRUE(IsPlainEntryName(plain)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char bad : {'/', '\0'}) {
        std::string name = plain;
        name[at] = bad;
        EXPECT_FALSE(IsPlainEntryName(name)) << size << " " << at << " " << int{bad};
      }
    }
  }
  // Bytes that differ from those only in their high bit are ordinary.
  EXPECT_TRUE(IsPlainEntryName(std::string(16, '\xaf') + std::string(16, '\x80')));
  EXPECT_TRUE(IsPlainEntryName(std::string(255, 'a')));
  EXPECT_FALSE(IsPlainEntryName(std::string(256, 'a')));
}

struct StoreTest : ::testing::Test {
  MemoryDiskDouble disk;
  PositionStore store{disk};
  void SetUp() override {
    for (const char* name :
         {"Fronhall.wpd", "Heaven.wpd", "Bible.wpd", "Driveway.wpd", "road.wpd", "Road.wpd",
          "LongName12.wpd", "VelCFG.wpd", "Vellog.wpd", "Kitchen (copy).wpd", "Kitchen - Copy.wpd",
          "Kitchen.wpd", "Cellar12 (copy).wpd", "Cellar1234.wpd", "Attic.wpd~", "attic.wpd",
          "Name1234 (copy).wpd", "name1234.wpd",
          // A name no position name can mean: its name part is blanks.
          "   .wpd"}) {
      disk.Put(name, name);
    }
  }
};

TEST_F(StoreTest, ResolvesANameToTheFileItMatches) {
  struct Case {
    std::string_view file_name;
    std::optional<std::string> entry;
  } cases[] = {
      {"fronhall.wpd", "Fronhall.wpd"},
      {"HEAVEN.wpd", "Heaven.wpd"},
      {"BIBLE   .wpd", "Bible.wpd"},
      {"driveway .wpd", "Driveway.wpd"},
      {"HEAVEN %.wpd", std::nullopt},
      {"Road.wpd", "Road.wpd"},  // the exact spelling first
      {"road.wpd", "road.wpd"},
      {"ROAD.wpd", "Road.wpd"},  // then byte order
      {"ROAD    .wpd", "Road.wpd"},
      {"longname.wpd", "LongName12.wpd"},
      {"LONGNAME99.WPD", "LongName12.wpd"},
      {"VelLOG.wpd", "Vellog.wpd"},
      // Copies a file manager makes, and an editor's backup, match the same
      // name but never hide the file itself.
      {"KITCHEN.wpd", "Kitchen.wpd"},
      {"Kitchen (copy).wpd", "Kitchen (copy).wpd"},
      {"attic.WPD", "attic.wpd"},
      {"CELLAR12.wpd", "Cellar12 (copy).wpd"},  // no 8.3 name among them: byte order
      {"NAME1234.wpd", "name1234.wpd"},         // 8 characters are 8.3, though the copy sorts first
      {"Missing.wpd", std::nullopt},
      {".wpd", std::nullopt},
      {"../Road.wpd", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(store.Resolve(c.file_name), c.entry) << c.file_name;
}

// However the names asked before were spelled, a name opens the file it
// resolves to: each file holds its own name.
TEST_F(StoreTest, OpensTheFileANameResolvesToInAnyOrderOfAsking) {
  std::vector<std::string_view> names = {
      "Heaven.wpd",  "HEAVEN.wpd",  "Road.wpd",       "ROAD.wpd",    "road.wpd",     "Road.wpd",
      "Kitchen.wpd", "KITCHEN.wpd", "CELLAR12.wpd",   "Missing.wpd", "attic.wpd",    "Attic.wpd~",
      ".wpd",        "../Road.wpd", "LONGNAME99.WPD", "Bible.wpd",   "BIBLE   .wpd", "Vellog.wpd",
      "Vellog.wpd",  "VelLOG.wpd",  "   .wpd"};
  for (int order = 0; order < 2; ++order) {
    for (std::string_view name : names) {
      const std::optional<std::string> entry = store.Resolve(name);
      const std::unique_ptr<ByteSource> source = store.OpenRead(name);
      ASSERT_EQ(source != nullptr, entry.has_value()) << name;
      if (!source) continue;
      char text[64];
      EXPECT_EQ(std::string(text, source->Read(text, sizeof text)), *entry) << name;
    }
    std::reverse(names.begin(), names.end());
  }
}

TEST_F(StoreTest, WritesGoToTheMatchedFileOrToTheNamesShortForm) {
  struct Case {
    std::string_view file_name;
    std::string written;
    bool created;
  } cases[] = {
      {"FRONHALL.wpd", "Fronhall.wpd", false},
      {"bible   .wpd", "Bible.wpd", false},
      {"LongName99.wpd", "LongName12.wpd", false},
      {"vellog.wpd", "Vellog.wpd", false},
      {"kitchen.wpd", "Kitchen.wpd", false},
      {"Tower12345.wpd", "Tower123.wpd", true},
      {"Cellar  .wpd", "Cellar.wpd", true},
      {"abcdefghijklmnopq.wp", "abcdefgh.wp", true},
      {"abcdefghijklmnopqrst", "abcdefgh", true},
      {"\xc3\x85ngstr\xc3\xb6mHall.wpd", "\xc3\x85ngstr\xc3\xb6m.wpd",
       true},  // 8 characters, 10 bytes
  };
  for (const Case& c : cases) {
    const std::size_t before = disk.List().size();
    ASSERT_TRUE(store.Replace(c.file_name, "new")) << c.file_name;
    ASSERT_NE(disk.Get(c.written), nullptr) << c.file_name;
    EXPECT_EQ(*disk.Get(c.written), "new") << c.file_name;
    EXPECT_EQ(store.Resolve(c.file_name), c.written) << c.file_name;
    EXPECT_EQ(disk.List().size(), before + (c.created ? 1 : 0)) << c.file_name;
  }
}

TEST_F(StoreTest, RefusesWritesItCannotPlace) {
  for (std::string_view name : {".wpd", "   .wpd", "../x.wpd", "/tmp/x.wpd"}) {
    const std::size_t before = disk.List().size();
    EXPECT_FALSE(store.Replace(name, "x")) << name;
    EXPECT_FALSE(store.Append(name, "x")) << name;
    EXPECT_EQ(disk.List().size(), before) << name;
  }
  disk.fail_writes = true;
  EXPECT_FALSE(store.Replace("Road.wpd", "x"));
  EXPECT_EQ(*disk.Get("Road.wpd"), "Road.wpd");
}

TEST_F(StoreTest, AppendGoesToTheMatchedFile) {
  ASSERT_TRUE(store.Append("VelLOG.wpd", "+rec"));
  EXPECT_EQ(*disk.Get("Vellog.wpd"), "Vellog.wpd+rec");
  ASSERT_TRUE(store.Append("Newlog.wpd", "first"));
  EXPECT_EQ(*disk.Get("Newlog.wpd"), "first");
}

TEST_F(StoreTest, SeesFilesAddedAndRemovedBySomeoneElse) {
  EXPECT_EQ(store.Resolve("cellar.wpd"), std::nullopt);
  disk.Put("Cellar.wpd", "c");
  EXPECT_EQ(store.Resolve("cellar.wpd"), "Cellar.wpd");
  disk.Remove("Road.wpd");
  EXPECT_EQ(store.Resolve("ROAD.wpd"), "road.wpd");
}

// A folder whose changes the generation may miss (as when they fall within
// one file-system timestamp tick), and which counts its listings.
class CoarseDisk : public MemoryDisk {
 public:
  std::uint64_t Generation() override { return 1; }
  bool Settled() override { return settled; }
  std::vector<std::string> List() override {
    ++listings;
    return MemoryDisk::List();
  }
  bool settled = false;
  int listings = 0;
};

TEST(StoreIndex, AMissListsAgainWhileTheFolderMayHideAChange) {
  CoarseDisk disk;
  PositionStore store(disk);
  EXPECT_EQ(store.Resolve("Road.wpd"), std::nullopt);
  disk.Put("Road.wpd", "r");  // same generation
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
}

TEST(StoreIndex, AHitWhoseFileVanishedListsAgainOnce) {
  CoarseDisk disk;
  disk.settled = true;
  disk.Put("Road.wpd", "old");
  PositionStore store(disk);
  ASSERT_NE(store.OpenRead("road.wpd"), nullptr);
  disk.Remove("Road.wpd");
  disk.Put("ROAD.WPD", "new");
  auto source = store.OpenRead("road.wpd");
  ASSERT_NE(source, nullptr);
  char text[8];
  EXPECT_EQ(std::string(text, source->Read(text, sizeof text)), "new");
}

TEST(StoreIndex, TheGamesOwnWritesNeedNoNewListing) {
  CoarseDisk disk;
  disk.settled = true;
  PositionStore store(disk);
  EXPECT_EQ(store.Resolve("Road.wpd"), std::nullopt);
  const int listings = disk.listings;
  ASSERT_TRUE(store.Replace("Road.wpd", "r"));
  EXPECT_EQ(store.Resolve("ROAD.wpd"), "Road.wpd");
  ASSERT_TRUE(store.Append("road.wpd", "l"));
  ASSERT_TRUE(store.Replace("ROAD.WPD", "r"));
  EXPECT_EQ(store.Resolve("Road.wpd"), "Road.wpd");
  EXPECT_EQ(disk.listings, listings);
  // A new name written after that is remembered as well.
  ASSERT_TRUE(store.Append("Vellog.wpd", "l"));
  const int after = disk.listings;
  EXPECT_EQ(store.Resolve("VelLOG.wpd"), "Vellog.wpd");
  EXPECT_EQ(disk.listings, after);
}

// Without a watch, a name another program makes while the game's own write
// is in flight is found: the folder's generation after the write covers both
// changes, so a miss lists again rather than trust the index.
class BusyDisk : public CoarseDisk {
 public:
  std::uint64_t Generation() override { return generation; }
  bool Replace(const std::string& name, std::string_view content) override {
    Put("Upland.wpd", "made meanwhile");
    ++generation;
    const bool done = MemoryDisk::Replace(name, content);
    ++generation;
    return done;
  }
  std::uint64_t generation = 1;
};

TEST(StoreIndex, ANameMadeWhileTheGamesOwnWriteIsInFlightIsFound) {
  BusyDisk disk;
  disk.settled = true;
  disk.Put("Road.wpd", "r");
  PositionStore store(disk);
  EXPECT_EQ(store.Resolve("Upland.wpd"), std::nullopt);
  ASSERT_TRUE(store.Replace("Road.wpd", "r2"));
  EXPECT_EQ(store.Resolve("UPLAND.wpd"), "Upland.wpd");
  // Once listed, settled and unchanged, a miss is trusted again.
  const int listings = disk.listings;
  EXPECT_EQ(store.Resolve("Other.wpd"), std::nullopt);
  EXPECT_EQ(store.Resolve("Other.wpd"), std::nullopt);
  EXPECT_EQ(disk.listings, listings);
}

// A folder under a watch that reports every change made through Put and
// Remove; its generation never moves and it never settles, so the store can
// rely on nothing but the watch.
class WatchedDisk : public CoarseDisk {
 public:
  FolderChanges Changes() override {
    FolderChanges changes;
    changes.watched = watching;
    changes.overflowed = overflowed;
    changes.entries = std::move(pending);
    pending.clear();
    overflowed = false;
    return changes;
  }
  void Add(const std::string& name) {
    Put(name, name);
    pending.push_back({name, true});
  }
  void Drop(const std::string& name) {
    Remove(name);
    pending.push_back({name, false});
  }
  bool watching = true;
  bool overflowed = false;
  std::vector<EntryChange> pending;
};

TEST(StoreWatch, ChangesFromTheWatchNeedNoListing) {
  WatchedDisk disk;
  disk.Add("Road.wpd");
  PositionStore store(disk);
  EXPECT_EQ(store.Resolve("cellar.wpd"), std::nullopt);
  const int listings = disk.listings;
  disk.Add("Cellar.wpd");
  EXPECT_EQ(store.Resolve("cellar.wpd"), "Cellar.wpd");
  disk.Add("road.wpd");  // an exact spelling now wins
  EXPECT_EQ(store.Resolve("road.wpd"), "road.wpd");
  disk.Drop("road.wpd");
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  disk.Drop("Road.wpd");  // a rename: the old name goes, the new one comes
  disk.Add("Lane.wpd");
  EXPECT_EQ(store.Resolve("ROAD.wpd"), std::nullopt);
  EXPECT_EQ(store.Resolve("lane.wpd"), "Lane.wpd");
  EXPECT_EQ(store.Resolve("Missing.wpd"), std::nullopt);
  ASSERT_TRUE(store.Replace("Tower12345.wpd", "t"));
  EXPECT_EQ(store.Resolve("tower123.wpd"), "Tower123.wpd");
  EXPECT_EQ(disk.listings, listings);
}

TEST(StoreWatch, LostEventsListTheFolderOnce) {
  WatchedDisk disk;
  PositionStore store(disk);
  EXPECT_EQ(store.Resolve("Road.wpd"), std::nullopt);
  const int listings = disk.listings;
  disk.Put("Road.wpd", "r");  // not reported...
  disk.overflowed = true;     // ...because the events were lost
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  EXPECT_EQ(store.Resolve("Other.wpd"), std::nullopt);
  EXPECT_EQ(disk.listings, listings + 1);
}

TEST(StoreWatch, AWatchThatEndsFallsBackToTheGenerationCheck) {
  WatchedDisk disk;
  PositionStore store(disk);
  EXPECT_EQ(store.Resolve("Road.wpd"), std::nullopt);
  disk.watching = false;
  disk.Put("Road.wpd", "r");  // unreported; the folder is not settled
  EXPECT_EQ(store.Resolve("road.wpd"), "Road.wpd");
  disk.Put("Lane.wpd", "l");
  EXPECT_EQ(store.Resolve("lane.wpd"), "Lane.wpd");
}

}  // namespace
}  // namespace vellumark
