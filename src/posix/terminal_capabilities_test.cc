/*
 * Checks the terminfo parser, the lookup by name and the folder order. Entry builds compiled
 * entries in memory with PutShort, and Strings supplies an offset table in which only
 * cursor_address varies. The parser tests use those bytes directly; the lookup tests write them
 * under a temporary folder, except one that reads the machine's own database and is skipped where
 * none is found.
 */
#include "posix/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first, the order the parser reads; -1 becomes FF FF and -2 becomes FE FF.
void PutShort(std::string& out, int value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

// A compiled terminfo entry with `strings` string offsets (cursor_address is
// the eleventh), as tic writes one.
std::string Entry(const std::vector<int>& strings, int magic = 0432, std::string names = "t|test",
                  int booleans = 1, int numbers = 1) {
  names += '\0';
  std::string out;
  // The closing 4 is the size of the string table: the three bytes of ESC [ H and their NUL,
  // appended at the end.
  for (int v : {magic, static_cast<int>(names.size()), booleans, numbers,
                static_cast<int>(strings.size()), 4}) {
    PutShort(out, v);
  }
  out += names;
  out.append(static_cast<std::size_t>(booleans), '\1');
  // Must match the parser's rounding to an even offset, or every later field would be read one
  // byte off. The default sizes give 12 + 7 + 1 = 20, so no byte is added.
  if (out.size() % 2 != 0) out += '\0';
  for (int n = 0; n < numbers; ++n) {
    PutShort(out, 80);
    if (magic == 01036) PutShort(out, 0);
  }
  for (int offset : strings) PutShort(out, offset);
  return out + "\x1b[H" + '\0';
}

// All other strings are absent, so a parser that reads a neighbouring index finds -1 and the cases
// expecting true fail.
std::vector<int> Strings(int cursor_address) {
  std::vector<int> strings(12, -1);
  strings[10] = cursor_address;
  return strings;
}

// The three 32-bit numbers take 12 bytes; counted as 16-bit ones they would put the lookup 6 bytes
// early, on an absent string. The entry cut to 20 bytes keeps a whole header, so only the bounds
// check before the offset is read can reject it.
TEST(TerminfoCanAddressCursor, ReadsCursorAddressFromACompiledEntry) {
  const struct {
    const char* what;
    std::string entry;
    std::optional<bool> can;
  } cases[] = {
      {"present", Entry(Strings(0)), true},
      {"absent", Entry(Strings(-1)), false},
      {"cancelled", Entry(Strings(-2)), false},
      {"32-bit numbers", Entry(Strings(0), 01036, "t|test", 1, 3), true},
      {"32-bit numbers, absent", Entry(Strings(-1), 01036, "t|test", 1, 3), false},
      {"names and booleans of even length", Entry(Strings(0), 0432, "t|tests", 2, 1), true},
      {"too few strings to hold it", Entry(std::vector<int>(5, 0)), false},
      {"not terminfo", std::string("#!/bin/sh\necho hello\n"), std::nullopt},
      {"cut short", Entry(Strings(0)).substr(0, 20), std::nullopt},
      {"empty", std::string(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TerminfoCanAddressCursor(c.entry), c.can) << c.what;
}

TEST(TerminalCanAddressCursor, LooksTheNameUpInTheTerminfoFolders) {
  testing::TempDir dir;
  const auto put = [&](const std::string& path, const std::string& bytes) {
    fs::create_directories((dir.path() / path).parent_path());
    std::ofstream(dir.path() / path, std::ios::binary) << bytes;
  };
  put("g/glass", Entry(Strings(-1)));
  // 0x67 is 'g'. No g/green exists, so this entry is found only through the second subfolder name.
  put("67/green", Entry(Strings(-1)));  // the hexadecimal layout of some systems
  put("s/smart", Entry(Strings(0)));
  put("b/broken", "junk");
  // The first folder does not exist, so each entry found also shows that the search goes on past a
  // missing folder.
  const std::vector<std::string> folders = {(dir.path() / "none").string(), dir.path().string()};
  const struct {
    const char* term;
    bool can;
  } cases[] = {
      {"glass", false},           {"green", false}, {"smart", true}, {"dumb", false},
      {"broken", true},  // an entry that cannot be read says nothing
      {"unknown-terminal", true}, {"", true},       {nullptr, true}, {"../g/glass", true},
  };
  for (const auto& c : cases) {
    // Streaming a null char pointer is undefined, so the unset case gets a text of its own.
    EXPECT_EQ(TerminalCanAddressCursor(c.term, folders), c.can) << (c.term ? c.term : "(unset)");
  }
}

TEST(TerminalCanAddressCursor, KnowsTheSystemsOwnEntries) {
  const std::vector<std::string> folders = TerminfoFolders(nullptr, nullptr, nullptr);
  bool found = false;
  // d/dumb only serves to detect a database; the answer for "dumb" itself comes from its name,
  // without reading an entry.
  for (const auto& folder : folders) found = found || fs::exists(fs::path(folder) / "d" / "dumb");
  if (!found) GTEST_SKIP() << "no terminfo database";
  EXPECT_FALSE(TerminalCanAddressCursor("dumb", folders));
  EXPECT_TRUE(TerminalCanAddressCursor("screen", folders));
  EXPECT_TRUE(TerminalCanAddressCursor("xterm", folders));
}

TEST(TerminfoFolders, SearchesTheUsersFoldersBeforeTheSystems) {
  using Folders = std::vector<std::string>;
  const Folders system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  EXPECT_EQ(TerminfoFolders(nullptr, nullptr, nullptr), system);
  // The empty part between /a and /b expands to the system folders, and they follow again at the
  // end, so the expected list holds them twice.
  Folders expected = {"/t", "/home/u/.terminfo", "/a"};
  expected.insert(expected.end(), system.begin(), system.end());
  expected.push_back("/b");
  expected.insert(expected.end(), system.begin(), system.end());
  EXPECT_EQ(TerminfoFolders("/t", "/home/u", "/a::/b"), expected);
}

}  // namespace
}  // namespace vellumark
