#include "text/bounded.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumark {
namespace {

TEST(Str, KeepsFirstCharactersOnEveryAssignmentAndAppend) {
  Str<5> s = "abcdefgh";
  EXPECT_EQ(s.view(), "abcde");
  s = "xy";
  s += "12345";
  EXPECT_EQ(s.view(), "xy123");
  Str<3> t = s;
  EXPECT_EQ(t.view(), "xy1");
  s += 'z';
  EXPECT_EQ(s.view(), "xy123");
}

TEST(Str, HoldsTheFull255) {
  Text t = std::string(300, 'a');
  EXPECT_EQ(t.size(), 255u);
}

TEST(Str, CountsUtf8CharactersAndNeverSplitsOne) {
  const struct {
    std::string text;
    std::string kept;  // by a Str<5>
  } cases[] = {
      {"caf\xc3\xa9s et th\xc3\xa9", "caf\xc3\xa9s"},  // 5 characters, 6 bytes
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe9\x83\xa8\xe5\xb1\x8b",
       "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe9\x83\xa8"},
      {"\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f"
       "\x98\x80",
       "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
      {"caf\x82s et th\x82", "caf\x82s"},                        // code page 437: bytes
      {"\x82\xc3\xa9\xc3\xa9\xc3\xa9", "\x82\xc3\xa9\xc3\xa9"},  // not UTF-8 as a whole: bytes
  };
  for (const auto& c : cases) {
    const Str<5> s = c.text;
    EXPECT_EQ(s.view(), c.kept) << c.text;
    Str<5> appended = "ab";
    appended += std::string_view(c.text);
    EXPECT_EQ(appended.view(), "ab" + std::string(FirstCharacters(c.text, 3))) << c.text;
  }
  // A UTF-8 line of 100 characters is kept whole, however many bytes it has.
  std::string line;
  for (int i = 0; i < 100; ++i) line += "\xe2\x80\x94";
  EXPECT_EQ(Str<100>(line).view(), line);
  EXPECT_EQ(Str<100>(line + "x").view(), line);
}

TEST(Containment, FollowsThePositionRules) {
  struct Case {
    std::string_view pattern, text;
    std::size_t pos;
  } cases[] = {
      {"KEY", "LAMP KEYS FOOD", 6},
      {"", "X", 1},
      {"", "", 0},
      {"N ", "N   ", 1},
      {"n", "N", 0},
      {"ABC", "AB", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pos(c.pattern, c.text), c.pos) << c.pattern << "|" << c.text;
}

TEST(Copy, ClampsStartAndCount) {
  EXPECT_EQ(Copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(Copy("abcdef", 3, 100), "cdef");
  EXPECT_EQ(Copy("abcdef", 7, 1), "");
  EXPECT_EQ(Copy("abcdef", 2, 0), "");
  EXPECT_EQ(Copy("abcdef", 2, -3), "");
  // Counted in bytes, but a part never ends inside a UTF-8 character.
  EXPECT_EQ(Copy("*Cr\xc3\xa8me   ", 2, 4), "Cr\xc3\xa8");
  EXPECT_EQ(Copy("*\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e   ", 2, 8),
            "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
  EXPECT_EQ(Copy("*\x82\xc3\xa9 ", 2, 2), "\x82\xc3");  // not UTF-8: bytes
}

TEST(UpperCase, ChangesOnlyAtoZ) {
  EXPECT_EQ(UpperCase("go North! \x82").view(), "GO NORTH! \x82");
  EXPECT_EQ(UpperCase("cr\xc3\xa8me \xc3\xa9t\xc3\xa9").view(), "CR\xc3\xa8ME \xc3\xa9T\xc3\xa9");
}

// Whatever its length, the capitals keep what a Text keeps of the text:
// its first 255 characters, counted as UTF-8 only where the whole text is.
TEST(UpperCase, KeepsWhatATextKeepsAtEveryLength) {
  const std::string e_acute = "\xc3\xa9";
  std::vector<std::string> texts;
  for (std::size_t n : {254u, 255u, 256u, 1019u, 1020u, 1021u, 3000u}) {
    texts.push_back(std::string(n, 'a'));
    std::string accented;
    while (accented.size() < n) accented += accented.size() % 3 == 0 ? e_acute : "b";
    texts.push_back(accented);
    texts.push_back(accented + "\xff");  // no longer UTF-8: its bytes count
  }
  for (const std::string& text : texts) {
    std::string capitals = text;
    for (char& c : capitals) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    EXPECT_EQ(UpperCase(text).view(), Text(capitals).view()) << text.size() << " bytes";
  }
}

TEST(Wrap16, WrapsLikeTheCounters) {
  EXPECT_EQ(Wrap16(32767 + 1L), -32768);
  EXPECT_EQ(Wrap16(70000), 4464);
  EXPECT_EQ(Wrap16(-1), -1);
}

}  // namespace
}  // namespace vellumark
