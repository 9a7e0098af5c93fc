/*
 * Drives the disk that MakeRealDisk returns against real files, links, FIFOs, modes and signals,
 * and checks both the results of the calls and what is left in the folder. The fixture puts the
 * world one level below a temporary folder, so a test can place a file just outside the world and
 * see that it is neither read nor altered. Folders are prepared through std::filesystem or system
 * calls, changed through the Disk interface, then looked at with helpers that do not use the disk.
 * Some tests make a second disk, because the mode for new files, the clearing of temporaries and
 * what is known of the entries are state of one disk object.
 */
#include "posix/real_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "host/run_end.h"
#include "posix/signals.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;
using testing::Entries;
using testing::FileSizeLimit;
using testing::TempDir;

// The stream is a temporary, so the bytes are flushed and the file closed before this returns. An
// existing file is truncated in place: it keeps its inode and its other names.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadAll(Disk& disk, const std::string& name) {
  auto source = disk.OpenRead(name);
  if (!source) return "<none>";
  std::string text;
  char buffer[7];  // small, so reads span several calls
  while (std::size_t n = source->Read(buffer, sizeof buffer)) text.append(buffer, n);
  return text;
}

// The order of the members matters: `world` is built from `outer`, and on destruction the disk
// goes first, closing its folder handle and ending its watch before the temporary folder goes.
struct RealDiskTest : ::testing::Test {
  TempDir outer;
  fs::path world = outer.path() / "world";
  std::unique_ptr<Disk> disk;
  void SetUp() override {
    // The folder has to exist first: the disk opens its handle once, in its constructor, and
    // without one it opens and writes nothing.
    fs::create_directory(world);
    disk = MakeRealDisk(world.string());
  }
};

TEST_F(RealDiskTest, ReplaceCreatesAndReplacesWithoutLeavingTemporaryFiles) {
  ASSERT_TRUE(disk->Replace("Road.wpd", "one\r\n"));
  EXPECT_EQ(testing::ReadBytes(world / "Road.wpd"), "one\r\n");
  // 0640 differs from the 0600 a temporary file starts with and from the 0644 a new file gets
  // under the usual umask, so finding it after the second Replace shows that it was taken from the
  // old file.
  fs::permissions(world / "Road.wpd", fs::perms(0640));
  ASSERT_TRUE(disk->Replace("Road.wpd", "two\r\n"));
  EXPECT_EQ(ReadAll(*disk, "Road.wpd"), "two\r\n");
  EXPECT_EQ(fs::status(world / "Road.wpd").permissions(), fs::perms(0640));
  // A temporary file that was not renamed into place would show up here as a second entry.
  EXPECT_EQ(Entries(world), std::vector<std::string>{"Road.wpd"});
}

TEST_F(RealDiskTest, NeverReadsOrWritesThroughALinkLeavingTheFolder) {
  Write(outer.path() / "secret.wpd", "outside\r\n");
  fs::create_symlink(outer.path() / "secret.wpd", world / "Abs.wpd");
  // Both ways out are tried, an absolute target and one through "..", while Alias.wpd below names
  // a plain entry of the folder and may be followed.
  fs::create_symlink("../secret.wpd", world / "Rel.wpd");
  Write(world / "Inside.wpd", "inside\r\n");
  fs::create_symlink("Inside.wpd", world / "Alias.wpd");

  EXPECT_EQ(ReadAll(*disk, "Abs.wpd"), "<none>");
  EXPECT_EQ(ReadAll(*disk, "Rel.wpd"), "<none>");
  EXPECT_EQ(ReadAll(*disk, "Alias.wpd"), "inside\r\n");

  // Replace renames its temporary file over the link itself, so the target is not touched. Append
  // sees a link and builds a new file instead: nothing can be read through Rel.wpd, so that one
  // holds just the new text, while Alias.wpd first gets a copy of what it showed.
  ASSERT_TRUE(disk->Replace("Abs.wpd", "new\r\n"));
  ASSERT_TRUE(disk->Append("Rel.wpd", "more\r\n"));
  ASSERT_TRUE(disk->Append("Alias.wpd", "more\r\n"));
  EXPECT_EQ(testing::ReadBytes(outer.path() / "secret.wpd"), "outside\r\n");
  EXPECT_EQ(testing::ReadBytes(world / "Inside.wpd"), "inside\r\n");
  EXPECT_FALSE(fs::is_symlink(world / "Abs.wpd"));
  EXPECT_EQ(testing::ReadBytes(world / "Abs.wpd"), "new\r\n");
  EXPECT_EQ(testing::ReadBytes(world / "Rel.wpd"), "more\r\n");
  EXPECT_EQ(testing::ReadBytes(world / "Alias.wpd"), "inside\r\nmore\r\n");
}

TEST_F(RealDiskTest, OpensOnlyRegularFiles) {
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever. The disk
  // finds out the type through an O_PATH handle, which does not open the FIFO itself.
  ASSERT_EQ(mkfifo((world / "Pipe.wpd").c_str(), 0666), 0);
  fs::create_directory(world / "Dir.wpd");
  fs::create_symlink("Pipe.wpd", world / "ToPipe.wpd");
  EXPECT_EQ(disk->OpenRead("Pipe.wpd"), nullptr);  // and does not hang
  EXPECT_EQ(disk->OpenRead("ToPipe.wpd"), nullptr);
  EXPECT_EQ(disk->OpenRead("Dir.wpd"), nullptr);
  EXPECT_EQ(disk->OpenRead("Missing.wpd"), nullptr);
  EXPECT_FALSE(disk->Append("Pipe.wpd", "x"));
  // A file cannot be renamed over a folder, so this fails only at the last step, after the
  // temporary file was written. The check of the entries at the end shows that it was removed
  // again.
  EXPECT_FALSE(disk->Replace("Dir.wpd", "x"));
  std::vector<std::string> listed = disk->List();
  // The kernel gives directory entries in no particular order.
  std::sort(listed.begin(), listed.end());
  // Every entry is listed, so a name that exists is never taken for a missing one.
  EXPECT_EQ(listed, (std::vector<std::string>{"Dir.wpd", "Pipe.wpd", "ToPipe.wpd"}));
  EXPECT_EQ(Entries(world), (std::vector<std::string>{"Dir.wpd", "Pipe.wpd", "ToPipe.wpd"}));
}

// What the folder showed an entry to be may be out of date by the time it is
// read: whatever it has become since, only a regular file inside is read.
TEST_F(RealDiskTest, AnEntryChangedSinceItWasListedIsReadOnlyAsARegularFile) {
  Write(outer.path() / "secret.wpd", "outside\r\n");
  Write(world / "Other.wpd", "other\r\n");
  const struct {
    const char* becomes;
    // The lambdas capture nothing, so they convert to plain function pointers. They return void,
    // which ASSERT_EQ needs; a failed one leaves just the lambda.
    void (*change)(const fs::path& world);
    const char* read;
  } cases[] = {
      {"a FIFO", [](const fs::path& w) { ASSERT_EQ(mkfifo((w / "North.wpd").c_str(), 0666), 0); },
       "<none>"},
      {"a folder", [](const fs::path& w) { fs::create_directory(w / "North.wpd"); }, "<none>"},
      {"a link to a FIFO",
       [](const fs::path& w) {
         ASSERT_EQ(mkfifo((w / "Pipe").c_str(), 0666), 0);
         fs::create_symlink("Pipe", w / "North.wpd");
       },
       "<none>"},
      {"a link out of the folder",
       [](const fs::path& w) { fs::create_symlink("../secret.wpd", w / "North.wpd"); }, "<none>"},
      {"a link to a file inside",
       [](const fs::path& w) { fs::create_symlink("Other.wpd", w / "North.wpd"); }, "other\r\n"},
      {"another file",
       [](const fs::path& w) {
         Write(w / "New", "new\r\n");
         // The rename puts a different inode under the listed name, still a regular file, so the
         // new content has to be read and not refused.
         fs::rename(w / "New", w / "North.wpd");
       },
       "new\r\n"},
  };
  for (const bool asked_for_changes : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.becomes) + (asked_for_changes ? ", changes asked" : ""));
      Write(world / "North.wpd", "north\r\n");
      // A new disk for each case, so nothing learned about North.wpd in the case before carries
      // over.
      disk = MakeRealDisk(world.string());
      disk->Changes();
      disk->List();
      // An open takes the short way only for an entry known from a watched listing, and only if
      // Changes was called since the last open. Each open uses that up, hence the call before each
      // of the two reads. Where the folder is watched, both reads then go through
      // OpenKnownRegular.
      disk->Changes();
      ASSERT_EQ(ReadAll(*disk, "North.wpd"), "north\r\n");
      disk->Changes();
      ASSERT_EQ(ReadAll(*disk, "North.wpd"), "north\r\n");
      fs::remove(world / "North.wpd");
      c.change(world);
      // With the call, the watch reports North.wpd and the disk no longer relies on its listed
      // type. Without it, the read above has used up the last call. Either way the careful open
      // has to find out what the entry is now.
      if (asked_for_changes) disk->Changes();
      EXPECT_EQ(ReadAll(*disk, "North.wpd"), c.read);
      // Reads once more after the careful open, which may have vouched for the entry again: a
      // regular file may now take the short way, and the other kinds must give the same result as
      // before.
      disk->Changes();
      EXPECT_EQ(ReadAll(*disk, "North.wpd"), c.read);
      fs::remove(world / "North.wpd");
      // Removing a missing file is no error for fs::remove, so this also suits the cases that made
      // no Pipe.
      fs::remove(world / "Pipe");
    }
  }
}

TEST_F(RealDiskTest, RefusesNamesThatLeaveTheFolder) {
  Write(outer.path() / "x.wpd", "outside\r\n");
  // The length 3 keeps the NUL inside the string. Passed on as a C string, that name would shrink
  // to "a", and a write would leave an entry of that name, which the last check would catch.
  for (const std::string& name :
       {std::string("../x.wpd"), (outer.path() / "x.wpd").string(), std::string("."),
        std::string(".."), std::string("a\0b", 3), std::string()}) {
    EXPECT_EQ(disk->OpenRead(name), nullptr) << name;
    EXPECT_FALSE(disk->Replace(name, "in\r\n")) << name;
    EXPECT_FALSE(disk->Append(name, "in\r\n")) << name;
  }
  EXPECT_EQ(testing::ReadBytes(outer.path() / "x.wpd"), "outside\r\n");
  EXPECT_TRUE(Entries(world).empty());
}

TEST_F(RealDiskTest, AppendCreatesThenAppends) {
  // Here the name is still missing and the open creates it; the second call finds a regular file
  // with one name and adds to its end.
  ASSERT_TRUE(disk->Append("Vellog.wpd", "New Start\r\n"));
  ASSERT_TRUE(disk->Append("Vellog.wpd", "record\r\n"));
  EXPECT_EQ(testing::ReadBytes(world / "Vellog.wpd"), "New Start\r\nrecord\r\n");
}

TEST_F(RealDiskTest, AFailedWriteLeavesTheOldFileExactly) {
  Write(world / "Road.wpd", "old\r\n");
  Write(world / "Vellog.wpd", "New Start\r\n");
  {
    // With 16 bytes allowed, the temporary file of Replace fails partway and is removed.
    // Vellog.wpd holds 11 bytes, so 5 bytes of the record still fit before the write fails; Append
    // then cuts the file back to 11.
    FileSizeLimit limit(16);
    EXPECT_FALSE(disk->Replace("Road.wpd", std::string(100, 'n')));
    EXPECT_FALSE(disk->Append("Vellog.wpd", std::string(100, 'n')));
  }
  EXPECT_EQ(testing::ReadBytes(world / "Road.wpd"), "old\r\n");
  EXPECT_EQ(testing::ReadBytes(world / "Vellog.wpd"), "New Start\r\n");
  EXPECT_EQ(Entries(world), (std::vector<std::string>{"Road.wpd", "Vellog.wpd"}));
}

TEST_F(RealDiskTest, TheFirstListingClearsTemporaryFilesOfKilledRuns) {
  Write(world / ".vm-tmp-killedrun01", "half a position file");
  Write(world / ".vm-tmp-writingnow", "a write in progress");
  Write(world / ".hidden", "not ours");
  Write(world / "Start.wpd", "Start\r\n");
  // Five minutes is past the 60 seconds after which a temporary file counts as left behind. The
  // one written just now is younger and stays; .hidden is made as old but lacks the prefix.
  fs::last_write_time(world / ".vm-tmp-killedrun01",
                      fs::file_time_type::clock::now() - std::chrono::minutes(5));
  fs::last_write_time(world / ".hidden",
                      fs::file_time_type::clock::now() - std::chrono::minutes(5));
  disk = MakeRealDisk(world.string());
  std::vector<std::string> listed = disk->List();
  std::sort(listed.begin(), listed.end());
  const std::vector<std::string> kept = {".hidden", ".vm-tmp-writingnow", "Start.wpd"};
  EXPECT_EQ(listed, kept);
  EXPECT_EQ(Entries(world), kept);
}

// Names handed over one by one are the names of the listing, of every kind
// of entry, and the first of either form clears the temporaries of killed runs.
TEST_F(RealDiskTest, ListingIntoASinkGivesWhatListGives) {
  struct Collect : EntrySink {
    void Take(std::string_view name) override { names.emplace_back(name); }
    std::vector<std::string> names;
  };
  // Clearing happens once per disk, in whichever listing comes first, so each order starts with a
  // new folder, a new stale file and a new disk. The old disk's handle still refers to the removed
  // folder.
  for (const bool sink_first : {true, false}) {
    SCOPED_TRACE(sink_first ? "sink first" : "list first");
    fs::remove_all(world);
    fs::create_directory(world);
    Write(world / ".vm-tmp-killedrun01", "half a position file");
    fs::last_write_time(world / ".vm-tmp-killedrun01",
                        fs::file_time_type::clock::now() - std::chrono::minutes(5));
    Write(world / "Start.wpd", "Start\r\n");
    fs::create_symlink("Start.wpd", world / "Link.wpd");
    fs::create_directory(world / "Folder.wpd");
    ASSERT_EQ(::mkfifo((world / "Pipe.wpd").c_str(), 0600), 0);
    disk = MakeRealDisk(world.string());
    Collect first, second;
    std::vector<std::string> listed;
    if (sink_first) {
      disk->ListInto(first);
      listed = disk->List();
    } else {
      listed = disk->List();
      disk->ListInto(first);
    }
    // A further listing has to start from the first entry again, which it does because ListInto
    // opens the folder anew each time.
    disk->ListInto(second);
    std::sort(listed.begin(), listed.end());
    std::sort(first.names.begin(), first.names.end());
    std::sort(second.names.begin(), second.names.end());
    const std::vector<std::string> all = {"Folder.wpd", "Link.wpd", "Pipe.wpd", "Start.wpd"};
    EXPECT_EQ(listed, all);
    EXPECT_EQ(first.names, all);
    EXPECT_EQ(second.names, all);
  }
}

// A rewrite keeps the permission bits and never the setuid, setgid or sticky
// bit, which would hand the rights of whoever rewrites to whoever runs it.
TEST_F(RealDiskTest, ReplaceKeepsOnlyThePermissionBits) {
  const struct {
    unsigned old_mode;
    unsigned new_mode;
  } cases[] = {{04755, 0755}, {02775, 0775}, {01777, 0777},
               {06711, 0711}, {0600, 0600},  {0640, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_mode);
    Write(world / "Road.wpd", "old\r\n");
    // The mode is set after the content, since writing to a file may clear its setuid and setgid
    // bits.
    ASSERT_EQ(chmod((world / "Road.wpd").c_str(), c.old_mode), 0);
    ASSERT_TRUE(disk->Replace("Road.wpd", "new\r\n"));
    struct stat st;
    ASSERT_EQ(stat((world / "Road.wpd").c_str(), &st), 0);
    // The mask 07777 keeps the setuid, setgid and sticky bits in view: 04755 must come out as
    // 0755, and a mask of 0777 would hide a bit that was kept.
    EXPECT_EQ(st.st_mode & 07777, c.new_mode);
    EXPECT_EQ(testing::ReadBytes(world / "Road.wpd"), "new\r\n");
  }
  // A new file gets what the umask lets through, however the temporary was made.
  const mode_t old_mask = umask(0);
  // The umask is read once, when the disk is made, so the disk has to be made while the mask is 0:
  // 0666 & ~0 is 0666, although the temporary file is created with 0600.
  disk = MakeRealDisk(world.string());
  ASSERT_TRUE(disk->Replace("Lane.wpd", "new\r\n"));
  umask(old_mask);
  EXPECT_EQ(fs::status(world / "Lane.wpd").permissions(), fs::perms(0666));
}

// A file without any write bit is read-only for every player, root included
// (for whom an access check always passes).
TEST_F(RealDiskTest, AFileWithoutWriteBitsIsNeverRewritten) {
  Write(world / "Road.wpd", "old\r\n");
  Write(world / "Vellog.wpd", "New Start\r\n");
  fs::permissions(world / "Road.wpd", fs::perms(0444));
  fs::permissions(world / "Vellog.wpd", fs::perms(0440));
  // The rename in Replace needs only the folder's permission and would succeed, so the refusal has
  // to come from the look at the file's own mode bits, before a temporary file is made.
  EXPECT_FALSE(disk->Replace("Road.wpd", "new\r\n"));
  EXPECT_FALSE(disk->Append("Vellog.wpd", "record\r\n"));
  EXPECT_EQ(testing::ReadBytes(world / "Road.wpd"), "old\r\n");
  EXPECT_EQ(testing::ReadBytes(world / "Vellog.wpd"), "New Start\r\n");
  EXPECT_EQ(Entries(world), (std::vector<std::string>{"Road.wpd", "Vellog.wpd"}));
}

// Create writes only a name that is free; whatever holds the name keeps it.
TEST_F(RealDiskTest, CreateNeverReplacesAnEntry) {
  Write(world / "File.wpd", "mine\r\n");
  // The target does not exist, yet the name counts as taken: Create looks at the link and not at
  // what it leads to.
  fs::create_symlink("../elsewhere.wpd", world / "Link.wpd");
  ASSERT_EQ(mkfifo((world / "Pipe.wpd").c_str(), 0644), 0);
  fs::create_directory(world / "Dir.wpd");
  for (const char* name : {"File.wpd", "Link.wpd", "Pipe.wpd", "Dir.wpd"}) {
    EXPECT_EQ(disk->Create(name, "example\r\n"), Created::kExisted) << name;
  }
  EXPECT_EQ(testing::ReadBytes(world / "File.wpd"), "mine\r\n");
  EXPECT_TRUE(fs::is_symlink(world / "Link.wpd"));
  EXPECT_EQ(disk->Create("New.wpd", "example\r\n"), Created::kNew);
  EXPECT_EQ(testing::ReadBytes(world / "New.wpd"), "example\r\n");
  // The four entries made above and New.wpd.
  EXPECT_EQ(Entries(world).size(), 5u);  // no temporary file left
}

// The log shared with another name (a hard link) or reached through a link
// becomes a file of its own; of a big file it keeps only the end, from a
// line start.
TEST_F(RealDiskTest, AppendToASharedLogMakesItAFileOfItsOwn) {
  Write(outer.path() / "outside.log", "outside\r\n");
  // The file now has two names, and the link count of 2 sends Append to copying and replacing
  // instead of writing in place.
  fs::create_hard_link(outer.path() / "outside.log", world / "Vellog.wpd");
  ASSERT_TRUE(disk->Append("Vellog.wpd", "record\r\n"));
  EXPECT_EQ(testing::ReadBytes(outer.path() / "outside.log"), "outside\r\n");
  EXPECT_EQ(testing::ReadBytes(world / "Vellog.wpd"), "outside\r\nrecord\r\n");
  EXPECT_EQ(fs::hard_link_count(world / "Vellog.wpd"), 1u);

  std::string big;
  // Three MiB is well over the 1 MiB that is copied, so the copy starts in the middle of the file.
  for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "line " + std::to_string(i) + "\r\n";
  Write(world / "Big.txt", big);
  fs::remove(world / "Vellog.wpd");
  fs::create_symlink("Big.txt", world / "Vellog.wpd");
  ASSERT_TRUE(disk->Append("Vellog.wpd", "record\r\n"));
  EXPECT_FALSE(fs::is_symlink(world / "Vellog.wpd"));
  EXPECT_EQ(testing::ReadBytes(world / "Big.txt"), big);
  const std::string log = testing::ReadBytes(world / "Vellog.wpd");
  // At most 1 MiB is kept, plus the 8 bytes of "record\r\n". The lower bound leaves room for the
  // cut to the next line start, which drops no more than one short line.
  EXPECT_LE(log.size(), 1024u * 1024u + 8u);
  EXPECT_GT(log.size(), 1000u * 1024u);
  // Searching backwards from position 0 can match only there, so this asks whether the log starts
  // with a whole line.
  EXPECT_EQ(log.rfind("line ", 0), 0u);
  EXPECT_TRUE(log.ends_with(big.substr(big.size() - 100) + "record\r\n"));
}

// The world tool's disk reads as the game's does and changes nothing.
TEST_F(RealDiskTest, AReadOnlyDiskChangesNothing) {
  Write(world / ".vm-tmp-killedrun01", "half a position file");
  fs::last_write_time(world / ".vm-tmp-killedrun01",
                      fs::file_time_type::clock::now() - std::chrono::minutes(5));
  Write(world / "Road.wpd", "old\r\n");
  // Read-only access makes the three writing calls return before they look at any entry, so Create
  // gives kFailed even for a free name. It also turns off the clearing of old temporary files.
  disk = MakeRealDisk(world.string(), DiskAccess::kReadOnly);
  EXPECT_EQ(ReadAll(*disk, "Road.wpd"), "old\r\n");
  EXPECT_FALSE(disk->Replace("Road.wpd", "new\r\n"));
  EXPECT_FALSE(disk->Append("Road.wpd", "new\r\n"));
  EXPECT_EQ(disk->Create("Lane.wpd", "new\r\n"), Created::kFailed);
  EXPECT_EQ(Entries(world), (std::vector<std::string>{".vm-tmp-killedrun01", "Road.wpd"}));
  EXPECT_EQ(testing::ReadBytes(world / "Road.wpd"), "old\r\n");
}

// A stop signal cuts short a read going on far beyond any world file when
// it comes; files opened after it (by the orderly end) read to their end.
TEST_F(RealDiskTest, AStopSignalEndsALongReadGoingOnWhenItComes) {
  // Comes before raise, because the default action of SIGINT would end the test program.
  InstallSignalHandling();
  const std::string big(4 << 20, 'x');
  Write(world / "Big.wpd", big);
  Write(world / "Small.wpd", "small\r\n");
  // Opened before the signal, which is what makes this source check for one as it reads.
  auto source = disk->OpenRead("Big.wpd");
  ASSERT_NE(source, nullptr);
  std::size_t read = 0;
  char buffer[4096];
  try {
    while (std::size_t n = source->Read(buffer, sizeof buffer)) {
      read += n;
      // True once, after the first full buffer. The signal is looked at only when more than 65536
      // bytes were read: with full buffers that is after 17 reads, 69632 bytes, so the next call
      // throws, far below the 1 MiB checked below.
      if (read == sizeof buffer) raise(SIGINT);
    }
    ADD_FAILURE() << "read to the end";
  } catch (const InputStopped& stop) {
    EXPECT_EQ(stop.signal, SIGINT);
  }
  EXPECT_LT(read, std::size_t{1} << 20);
  EXPECT_EQ(ReadAll(*disk, "Small.wpd"), "small\r\n");
  // The signal is still pending, but a source opened now does not check for it, so even 4 MiB are
  // read whole.
  EXPECT_EQ(ReadAll(*disk, "Big.wpd"), big);
  // A signal left pending would also turn off the check in sources that later tests open.
  ClearStopSignal();
}

TEST_F(RealDiskTest, GenerationChangesWhenEntriesChange) {
  const std::uint64_t empty = disk->Generation();
  EXPECT_EQ(disk->Generation(), empty);
  Write(world / "Road.wpd", "x");
  const std::uint64_t one = disk->Generation();
  EXPECT_NE(one, empty);
  // The folder holds one entry before and after, so the count alone would not tell; the generation
  // also takes in the folder's own timestamps.
  fs::rename(world / "Road.wpd", world / "Lane.wpd");
  EXPECT_NE(disk->Generation(), one);
  EXPECT_FALSE(disk->Settled());  // changed just now
}

// Games in one folder take the lock in turn; it lies on the folder itself, so
// no lock file ever joins the author's files.
TEST(RealDiskLock, KeepsOtherGamesOutUntilReleasedAndLeavesNoFile) {
  TempDir dir;
  Write(dir.path() / "Start.wpd", "Start\r\n");
  const auto disk = MakeRealDisk(dir.path().string());
  const auto other_game = [&dir] {
    // A flock belongs to the open file description, so this separate open competes with the disk's
    // lock as another process would. LOCK_NB returns at once instead of waiting, and closing the
    // descriptor gives up a lock the probe got.
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
  };
  {
    const auto lock = disk->Lock({});
    ASSERT_NE(lock, nullptr);
    EXPECT_FALSE(other_game());
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Start.wpd"});
  }
  // The disk is still alive here, so it was the end of the lock object that let the folder go.
  EXPECT_TRUE(other_game());
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Start.wpd"});
}

}  // namespace
}  // namespace vellumark
