#include "text/name_match.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/bounded.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

TEST(CapitalOf, SmallLettersBeyondAsciiMatchTheirCapitals) {
  struct Pair {
    char32_t small, capital;
  } pairs[] = {
      {U'a', U'A'}, {U'é', U'É'}, {U'ä', U'Ä'}, {U'ÿ', U'Ÿ'}, {U'ł', U'Ł'}, {U'ž', U'Ž'},
      {U'ω', U'Ω'}, {U'ς', U'Σ'}, {U'ά', U'Ά'}, {U'я', U'Я'}, {U'ё', U'Ё'}, {U'ѣ', U'Ѣ'},
      {U'ß', U'ß'}, {U'µ', U'µ'}, {U'÷', U'÷'}, {U'1', U'1'}, {U'€', U'€'},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(CapitalOf(p.small), p.capital) << static_cast<unsigned>(p.small);
    EXPECT_EQ(CapitalOf(p.capital), p.capital) << static_cast<unsigned>(p.capital);
  }
  // A capital is its own capital, so matching either way is one comparison.
  for (char32_t ch = 0; ch < 0x600; ++ch) {
    EXPECT_EQ(CapitalOf(CapitalOf(ch)), CapitalOf(ch)) << static_cast<unsigned>(ch);
  }
}

TEST(FindName, MatchesTheSameCharactersInEitherFormAndCase) {
  struct Case {
    const char* text;
    const char* name;
    long at;  // -1: not found
    std::size_t length;
  } cases[] = {
      {"LAMP KEYS", "KEY", 5, 3},
      {"LAMP KEYS", "keys", 5, 4},
      {"LAMP", "", 0, 0},
      {"", "", -1, 0},
      {"LAMP", "SWORD", -1, 0},
      {"CAF\x90 LAMP", "CAFÉ", 0, 4},  // code page 437 line, UTF-8 typing
      {"CAF\x90 LAMP", "café", 0, 4},
      {"CAF\x82", "CAFÉ", 0, 4},         // é in the file, É typed
      {"LAMP CAFÉ", "café", 5, 5},       // UTF-8 line
      {"CAF\xC3\x89", "CAF\x90", 0, 5},  // code page 437 typing, UTF-8 line
      {"STRASSE", "straße", -1, 0},      // ß has no capital of its own
      {"ΚΑΛΟΣ ΣΟΦΙΑ", "καλος", 0, 10},
      {"КЛЮЧ", "ключ", 0, 8},
      {"\xC0\xBF", "└┐", 0, 2},  // not UTF-8: code page 437 bytes
      {"\xC0\xBF", "\xC0\xBF", 0, 2},
      {"CAF\x90", "CAFE", -1, 0},
  };
  for (const Case& c : cases) {
    const auto found = FindName(c.text, c.name);
    SCOPED_TRACE(std::string(c.text) + " / " + c.name);
    if (c.at < 0) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->at, static_cast<std::size_t>(c.at));
    EXPECT_EQ(found->length, c.length);
  }
  EXPECT_EQ(FindName("KEY KEYS", "KEY", 1)->at, 4u);
  EXPECT_EQ(FindName("CAF\x90 CAF\x90", "CAFÉ", 1)->at, 5u);
}

// On ASCII it is the containment test of two upper-cased texts.
TEST(FindName, OnAsciiIsThePositionOfTheCapitalisedTexts) {
  std::mt19937 random(22);
  const std::string letters = "abAB ";
  const auto text_of = [&](std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) out += letters[random() % letters.size()];
    return out;
  };
  for (int i = 0; i < 2000; ++i) {
    const std::string text = text_of(random() % 12);
    const std::string name = text_of(random() % 4);
    const std::size_t pos = Pos(UpperCase(name), UpperCase(text));
    const auto found = FindName(text, name);
    ASSERT_EQ(found.has_value(), pos != 0) << text << " / " << name;
    if (found) {
      EXPECT_EQ(found->at + 1, pos) << text << " / " << name;
    }
  }
}

TEST(NameInFormOf, WritesTheNameInTheFilesOwnForm) {
  struct Case {
    const char* file;
    const char* name;
    const char* written;
  } cases[] = {
      {"Caf\x82\r\nLAMP\r\n", "ÄPFEL",
       "\x8e"
       "PFEL"},                                 // code page 437 file
      {"Café\r\nLAMP\r\n", "NO\x89L", "NOëL"},  // UTF-8 file
      {"Caf\x82\r\n", "NOËL", "NOËL"},          // Ë has no byte in code page 437: kept whole
      {"Cafe\r\nLAMP\r\n", "NOËL", "NOËL"},     // ASCII: as it is
      {"Cafe\r\nLAMP\r\n", "NO\x89L", "NO\x89L"},
      {"Caf\x82\r\n", "ŁÓDŹ", "ŁÓDŹ"},  // no byte for it there: kept whole
      {"Caf\x82\r\n", "LAMP", "LAMP"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameInFormOf(c.file, c.name), c.written) << c.name;
  }
}

}  // namespace
}  // namespace vellumark
