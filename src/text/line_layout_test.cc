/*
 * Checks LayOutLines and WithLine against TextReader, which serves as the authority on where lines
 * begin and end. Two tests build thousands of small random files and compare the layout, or the
 * file after a one-line change, with what a reader gives for the same bytes. Fixed tables then pin
 * exact output bytes and the texts that must be refused, and a last test covers UpperCaseAll on a
 * long line.
 */
#include "text/line_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vellumark {
namespace {

// The twelve lines as the game reads them, whole.
std::vector<std::string> ReadLines(std::string_view bytes) {
  MemorySource source(bytes);
  TextReader reader(source);
  std::vector<std::string> lines;
  // A read past the end of the text gives an empty line, so there are twelve entries even for an
  // empty file.
  for (int n = 1; n <= 12; ++n) lines.push_back(reader.ReadLine(TextReader::kMaxTakenPerRead));
  return lines;
}

// Files made of the bytes that matter to the line rules.
std::string RandomFile(std::mt19937& random) {
  // A separate "\r" and "\n" may also land side by side and form one line end. "\x82" is not UTF-8
  // where it stands, so files holding it exercise the code page 437 reading.
  static constexpr std::string_view kPieces[] = {"a",    "LAMP", " ",        "\r",  "\n",
                                                 "\r\n", "\x1a", "\xc3\xa9", "\x82"};
  std::string bytes;
  const int pieces = static_cast<int>(random() % 60);
  for (int i = 0; i < pieces; ++i) bytes += kPieces[random() % std::size(kPieces)];
  return bytes;
}

TEST(LayOutLines, FindsEachLineWhereTheReaderReadsIt) {
  // The fixed seed gives the same files on each run, so a failure can be repeated.
  std::mt19937 random(12);
  for (int i = 0; i < 3000; ++i) {
    const std::string bytes = RandomFile(random);
    const LineLayout layout = LayOutLines(bytes);
    const std::vector<std::string> read = ReadLines(bytes);
    SCOPED_TRACE(testing::PrintToString(bytes));
    for (int n = 1; n <= 12; ++n) {
      EXPECT_EQ(layout.Text(bytes, n), read[static_cast<std::size_t>(n - 1)]) << n;
      Str<100> shown;
      MemorySource source(bytes);
      TextReader reader(source);
      for (int k = 1; k <= n; ++k) reader.ReadLine(shown);
      EXPECT_EQ(ShownLine(layout.Text(bytes, n)), shown) << n;
    }
    EXPECT_LE(layout.text_end, bytes.size());
  }
}

// The invariant of a one-line change: the line reads as the new text, every
// other line reads as before, and the bytes outside the line stay as they
// were (when the line was there) or the text after the file's end stays.
TEST(WithLine, ChangesOnlyThatLine) {
  std::mt19937 random(21);
  const std::string texts[] = {"", "LAMP KEYS", " SWORD ", "\xc3\xa9T\xc3\xa9",
                               std::string(300, 'X')};
  // Counted so that the test cannot pass by WithLine refusing nearly everything: fewer than 300 of
  // the 3000 tries may end that way.
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string bytes = RandomFile(random);
    const LineLayout layout = LayOutLines(bytes);
    const int n = 1 + static_cast<int>(random() % 12);
    const std::string& text = texts[random() % std::size(texts)];
    SCOPED_TRACE(testing::PrintToString(bytes) + " line " + std::to_string(n) + " := " + text);
    const auto changed = WithLine(bytes, layout, n, text);
    if (!changed) {
      ++refused;
      continue;
    }
    std::vector<std::string> expected = ReadLines(bytes);
    expected[static_cast<std::size_t>(n - 1)] = text;
    EXPECT_EQ(ReadLines(*changed), expected);
    if (n <= layout.present) {
      const LineSpan& span = layout.lines[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(changed->substr(0, span.begin), bytes.substr(0, span.begin));
      EXPECT_EQ(changed->substr(span.begin + text.size()), bytes.substr(span.end));
    } else {
      // The line had to be added, so only the bytes before and after the insertion can be compared
      // here; the empty lines put between are covered by the reading above.
      EXPECT_EQ(changed->substr(0, layout.text_end), bytes.substr(0, layout.text_end));
      EXPECT_TRUE(changed->ends_with(bytes.substr(layout.text_end)));
    }
  }
  // Refusals are the rare files whose line ends a new line would upset.
  EXPECT_LT(refused, 300);
}

TEST(WithLine, KeepsWhatLiesAroundTheTwelveLines) {
  const std::string twelve = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n";
  struct Case {
    const char* what;
    std::string before;
    int line;
    std::string after;
  } cases[] = {
      {"a 13th line", twelve + "LAMP\r\nextra\r\n", 12, twelve + "KEYS\r\nextra\r\n"},
      {"a Ctrl-Z and what follows", twelve + "LAMP\r\n\x1a junk\r\n", 12,
       twelve + "KEYS\r\n\x1a junk\r\n"},
      {"no last line end", twelve + "LAMP", 12, twelve + "KEYS"},
      {"LF lines", "a\nb\nc\n", 12, "a\nb\nc\n\n\n\n\n\n\n\n\nKEYS\n"},
      {"a text that ends in line 2", "a\r\nb\x1a more", 12,
       "a\r\nb\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nKEYS\r\n\x1a more"},
      {"an empty file", "", 3, "\r\n\r\nKEYS\r\n"},
      {"a lone CR and an LF inside", "a\rb\nc\rLAMP\r", 3, "a\rb\nc\rKEYS\r"},
  };
  for (const Case& c : cases) {
    const auto changed = WithLine(c.before, LayOutLines(c.before), c.line, "KEYS");
    ASSERT_TRUE(changed) << c.what;
    EXPECT_EQ(*changed, c.after) << c.what;
  }
}

TEST(WithLine, RefusesATextThatWouldEndTheLineOrTheFile) {
  const std::string file = "a\r\nb\r\nLAMP\r\n";
  // In an LF file all three must fail: an LF ends the line, a Ctrl-Z ends the text, and a CR would
  // also turn the file's other LFs into ordinary characters.
  for (const std::string& text :
       {std::string("KE\rYS"), std::string("KEYS\x1a"), std::string("\nKEYS")}) {
    EXPECT_FALSE(WithLine("a\nb\nLAMP\n", LayOutLines("a\nb\nLAMP\n"), 3, text))
        << testing::PrintToString(text);
  }
  EXPECT_FALSE(WithLine(file, LayOutLines(file), 3, "KE\rYS"));
  EXPECT_FALSE(
      WithLine("a\rLAMP\r", LayOutLines("a\rLAMP\r"), 2, "\nKEYS"));  // the LF would join the CR
  EXPECT_TRUE(
      WithLine(file, LayOutLines(file), 3, "KE\nYS"));  // LF is a character where CR ends lines
}

TEST(UpperCaseAll, CapitalisesATextOfAnyLength) {
  const std::string line = std::string(300, 'a') + " lamp " + std::string(200, 'b');
  std::string expected = line;
  // The line holds only small letters and blanks, so blanks are the one exception this needs.
  for (char& c : expected) c = c == ' ' ? ' ' : static_cast<char>(c - 'a' + 'A');
  EXPECT_EQ(UpperCaseAll(line), expected);
}

}  // namespace
}  // namespace vellumark
