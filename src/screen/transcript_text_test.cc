#include "screen/transcript_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vellumark {
namespace {

// The transcript of `writes`, one Write each, its last line ended.
std::string Transcript(const std::vector<std::string>& writes) {
  TranscriptText text;
  for (const std::string& w : writes) text.Write(w);
  text.EndLine();
  return text.Take();
}

TEST(TranscriptText, WritesLinesAsTheyAreShown) {
  struct Case {
    std::vector<std::string> writes;
    std::string transcript;
  };
  const Case cases[] = {
      // Plain text around the eight-byte steps, CR LF anywhere in them.
      {{"1234567\r\n"}, "1234567\n"},
      {{"12345678\r\n"}, "12345678\n"},
      {{"123456789\r\n"}, "123456789\n"},
      {{"\r\n\r\n\r\nabcdefghijklmnop\r\nq"}, "\n\n\nabcdefghijklmnop\nq\n"},
      {{"abc", "def\r\n", "\r\n"}, "abcdef\n\n"},
      // A line already ended gets no second line end at the end.
      {{"abcdefgh\r\n"}, "abcdefgh\n"},
      // A lone CR, BS and BEL show nothing; a lone LF ends the line.
      {{"abc\rdefghijk\bl\am\n"}, "abcdefghijklm\n"},
      {{"abcdefgh\r"}, "abcdefgh\n"},
      // Beyond printable ASCII: UTF-8 as it is, other bytes as code page 437.
      {{"caf\xc3\xa9 au lait\r\n"}, "caf\xc3\xa9 au lait\n"},
      {{"long plain start, then \x82t\xe9\r\n"}, "long plain start, then \xc3\xa9t\xce\x98\n"},
      {{"tab\there\r\n"}, "tab\xe2\x97\x8bhere\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Transcript(c.writes), c.transcript) << testing::PrintToString(c.writes);
  }
}

// However long a run of empty lines, and whatever ends it, each CR LF of it
// is one line end.
TEST(TranscriptText, ARunOfEmptyLinesIsALineEndForEach) {
  struct After {
    std::string written;
    std::string shown;  // the last line ended
  } const afters[] = {{"", ""},       {"x", "x\n"}, {"\r", ""},
                      {"\rx", "x\n"}, {"\n", "\n"}, {"\xc3\xa9", "\xc3\xa9\n"}};
  for (std::size_t n = 1; n <= 13; ++n) {
    std::string run;
    for (std::size_t i = 0; i < n; ++i) run += "\r\n";
    for (const After& after : afters) {
      EXPECT_EQ(Transcript({"ab" + run + after.written}), "ab" + std::string(n, '\n') + after.shown)
          << n << " ends, then " << testing::PrintToString(after.written);
    }
  }
}

// Each line is read as characters on its own, so writing a text whole or
// line by line gives the same transcript, whichever way each piece is taken.
TEST(TranscriptText, ATextWrittenWholeReadsAsItsLinesWrittenOneByOne) {
  const std::string alphabet[] = {"a",  "Z",  " ",  "~",    "\r\n",     "\r",   "\n",
                                  "\b", "\a", "\t", "\x7f", "\xc3\xa9", "\x82", "\xff"};
  std::mt19937 random(26);
  for (int trial = 0; trial < 2000; ++trial) {
    std::string whole;
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) {
      // Mostly plain letters, so long plain runs meet the rarer bytes.
      const std::size_t pick = random() % 4 == 0 ? random() % std::size(alphabet) : random() % 2;
      whole += alphabet[pick];
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf = whole.find('\n'); lf != std::string::npos; lf = whole.find('\n', start)) {
      lines.push_back(whole.substr(start, lf + 1 - start));
      start = lf + 1;
    }
    lines.push_back(whole.substr(start));
    EXPECT_EQ(Transcript({whole}), Transcript(lines)) << testing::PrintToString(whole);
  }
}

}  // namespace
}  // namespace vellumark
