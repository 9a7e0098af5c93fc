#include "world/folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/memory_disk.h"
#include "world/probe.h"

namespace vellumark::world {
namespace {

// Names shown in a tool's output: clean UTF-8 as it is, anything a terminal
// could take as a control (C0, C1, DEL, malformed or overlong forms) as the
// code page 437 glyphs of its bytes.
TEST(DisplayName, ShowsNoControlCharacterRaw) {
  const struct {
    std::string entry;
    std::string shown;
  } cases[] = {
      {"Road.wpd", "Road.wpd"},
      {"Caf\xC3\xA9.wpd", "Caf\xC3\xA9.wpd"},  // é stays
      {"x\xC2\x9B"
       "31m.wpd",
       "x\xE2\x94\xAC\xC2\xA2"
       "31m.wpd"},                                     // U+009B, a CSI
      {"x\xC2\x85.wpd", "x\xE2\x94\xAC\xC3\xA0.wpd"},  // U+0085, NEL
      {"x\x1b[2J.wpd", "x\xE2\x86\x90[2J.wpd"},        // ESC
      {"x\x7f.wpd", "x\xE2\x8C\x82.wpd"},              // DEL
      {"x\xC0\x9B.wpd", "x\xE2\x94\x94\xC2\xA2.wpd"},  // an overlong form
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayName(c.entry), c.shown) << c.entry;
}

// A folder whose files are endless: only names the game can open are read,
// each only as far as the game would read it.
class EndlessDisk : public Disk {
 public:
  class Endless : public ByteSource {
   public:
    explicit Endless(std::size_t& counter) : counter_(counter) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      std::memset(buffer, 'x', size);
      counter_ += size;
      return size;
    }

   private:
    std::size_t& counter_;
  };
  std::vector<std::string> List() override { return {"movie.mp4", "Huge.wpd", "Start.wpd"}; }
  std::uint64_t Generation() override { return 1; }
  std::unique_ptr<ByteSource> OpenRead(const std::string& name) override {
    opened.push_back(name);
    return std::make_unique<Endless>(read[name]);
  }
  bool Replace(const std::string&, std::string_view) override { return false; }
  bool Append(const std::string&, std::string_view) override { return false; }
  std::vector<std::string> opened;
  std::map<std::string, std::size_t> read;
};

TEST(ReadWorld, ReadsOnlyWhatTheGameCanOpenAndOnlyAsFarAsTheGameReads) {
  EndlessDisk disk;
  const World world = ReadWorld(disk);
  EXPECT_EQ(disk.opened, (std::vector<std::string>{"Huge.wpd", "Start.wpd"}));
  for (const auto& [name, bytes] : disk.read) EXPECT_LE(bytes, std::size_t{13} << 20) << name;
  ASSERT_EQ(world.positions.size(), 2u);
  EXPECT_EQ(world.positions[0].Line(1), std::string(100, 'x'));
}

// Whatever the file, each line the world tools see is the line the game
// loads: the load of the game itself is the measure.
TEST(PositionFile, LinesReadAsTheGameLoadsThem) {
  const std::string long_line(150, 'a');
  const std::string utf8_line = "\xC3\xA9" + std::string(120, 'b');
  const std::string texts[] = {
      "Start\r\nA room.\r\n\r\n\r\n\r\nHall\r\n\r\n\r\n\r\n\r\n\r\nLAMP\r\n",
      "one\r\ntwo\r\nthree",                                 // three lines
      long_line + "\r\n" + long_line.substr(0, 3) + "\r\n",  // cut, then the same bytes again
      "lf\nonly\nlines\n",                                   // read as LF lines
      "cr\ronly\rlines\r",
      "mixed\r\nlone\nfeed\r\n",
      "before\r\nctrl\x1az after\r\n",
      utf8_line + "\r\n\xC3\xA9\r\n",  // cut by characters
      "",
      std::string(20, '\n'),
  };
  for (const std::string& bytes : texts) {
    MemoryDisk disk;
    disk.Put("Room.wpd", bytes);
    const World world = ReadWorld(disk);
    ASSERT_EQ(world.positions.size(), 1u) << bytes;
    GameProbe probe(disk);
    ASSERT_TRUE(probe.Load("Room")) << bytes;
    for (LineNumber n : Lines(1, 12)) {
      EXPECT_EQ(world.positions[0].Line(n.number()), probe.game().Line(n).view())
          << n.number() << " of " << bytes;
    }
  }
}

// The game's writes change nothing on the frozen copy, so the game never
// needs to list it again: a check that plays TAKE at every BIBLE and then
// misses a name lists the world once, not once a BIBLE.
TEST(FrozenDisk, TheGameListsItOnceWhateverItPlays) {
  class CountingDisk : public ForwardingDisk {
   public:
    using ForwardingDisk::ForwardingDisk;
    std::vector<std::string> List() override {
      ++lists;
      return ForwardingDisk::List();
    }
    void ListInto(EntrySink& sink) override {
      ++lists;
      ForwardingDisk::ListInto(sink);
    }
    int lists = 0;
  };
  MemoryDisk disk;
  disk.Put("Start.wpd", "Start\r\n\r\n\r\n\r\n\r\nHall\r\n\r\n\r\n\r\n\r\n\r\nBIBLE\r\n");
  disk.Put("Hall.wpd", "Hall\r\n");
  const World world = ReadWorld(disk);
  CountingDisk counting(*world.frozen);
  GameProbe probe(counting);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(probe.Load("Start"));
    ASSERT_TRUE(probe.game().store.Replace("Start.wpd", world.positions[1].bytes()));
    EXPECT_FALSE(probe.Load("Nowhere"));
    EXPECT_TRUE(probe.Load("hall"));
  }
  EXPECT_EQ(counting.lists, 1);
  // And the write changed nothing.
  EXPECT_EQ(*world.frozen->Text("Start.wpd"), *disk.Get("Start.wpd"));
}

// Whatever was opened or marked at hand before, the frozen copy opens
// exactly the names it holds: with blanks and bytes that no name holds, and
// with names a byte away from one it holds.
TEST(FrozenDisk, OpensExactlyTheNamesItHolds) {
  for (const bool with_blank : {false, true}) {
    FrozenDisk frozen;
    std::vector<std::string> held = {"U1.wpd", "U10.wpd", "Start.wpd", "caf\xe9.wpd"};
    if (with_blank) held.push_back("U1      .wpd");
    std::vector<std::uint32_t> ids;
    for (const std::string& name : held) ids.push_back(frozen.Put(name, name + " text").id);
    const std::vector<std::string> asked = {
        "U1.wpd", "U1      .wpd", "U1 .wpd",     "u1.wpd",      "U10.wpd",  "U2.wpd",   "U1.wpd ",
        "",       "Start.wpd",    "caf\xe9.wpd", "caf\xc9.wpd", "U1.wpd\n", "Start.WPD"};
    for (std::size_t round = 0; round < ids.size() + 1; ++round) {
      if (round < ids.size()) frozen.AtHand(ids[round]);
      for (const std::string& name : asked) {
        const bool holds = std::find(held.begin(), held.end(), name) != held.end();
        const auto source = frozen.OpenRead(name);
        EXPECT_EQ(source != nullptr, holds) << name << (with_blank ? " with a blank" : "");
        EXPECT_EQ(frozen.Text(name).has_value(), holds) << name;
        if (holds) {
          EXPECT_EQ(*frozen.Text(name), name + " text");
        }
      }
    }
  }
}

}  // namespace
}  // namespace vellumark::world
