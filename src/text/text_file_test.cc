#include "text/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "host/run_end.h"

namespace vellumark {
namespace {

// A long run of one character, then a tail; never held whole.
class RunSource : public ByteSource {
 public:
  RunSource(std::size_t length, char c, std::string tail) : left_(length), c_(c), tail_(tail) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    largest_request = std::max(largest_request, size);
    if (left_ > 0) {
      total_read += std::min(size, left_);
      const std::size_t n = std::min(size, left_);
      std::memset(buffer, c_, n);
      left_ -= n;
      return n;
    }
    return tail_source_.Read(buffer, size);
  }
  std::size_t largest_request = 0;
  std::size_t total_read = 0;  // of the run

 private:
  std::size_t left_;
  char c_;
  std::string tail_;
  MemorySource tail_source_{tail_};
};

std::vector<std::string> ReadLines(const std::string& text, int count, std::size_t limit) {
  MemorySource source(text);
  TextReader reader(source);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back(reader.ReadLine(limit));
  return lines;
}

TEST(TextReader, FollowsTheLineRules) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;  // the first four lines read, limit 5
  } cases[] = {
      {"CR LF ends a line", "ab\r\ncd\r\n", {"ab", "cd", "", ""}},
      {"CR alone ends a line", "ab\rcd\r\n", {"ab", "cd", "", ""}},
      {"only one LF belongs to the line end", "ab\r\n\ncd\r\n", {"ab", "\ncd", "", ""}},
      {"in a file with a CR, a lone LF is a character", "ab\ncd\r\nef", {"ab\ncd", "ef", "", ""}},
      {"a CR anywhere makes LF a character", "a\nb\nc\r", {"a\nb\nc", "", "", ""}},
      {"without any CR, LF ends a line", "ab\ncd\n\nef", {"ab", "cd", "", "ef"}},
      {"an LF line longer than the limit", "abcdefg\nh\n", {"abcde", "h", "", ""}},
      {"Ctrl-Z ends an LF text",
       "ab\nc\x1a"
       "d\r\nef\r\n",
       {"ab", "c", "", ""}},
      {"a long line keeps its first characters", "abcdefgh\r\nij", {"abcde", "ij", "", ""}},
      {"Ctrl-Z ends the text",
       "ab\r\nc\x1a"
       "d\r\nef\r\n",
       {"ab", "c", "", ""}},
      {"empty lines", "\r\n\r\nx", {"", "", "x", ""}},
      {"CR at the very end", "ab\r", {"ab", "", "", ""}},
      {"empty file", "", {"", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.text, 4, 5), c.lines) << c.what;
}

// A line ends at its first stop wherever that falls in the text, also among
// bytes that differ from a stop in one bit and right before a second stop.
TEST(TextReader, ALineEndsAtItsFirstStopAtEveryPlace) {
  struct Stop {
    std::string end;    // ends the first line
    std::string first;  // what the first line of the text holds before it
  } stops[] = {{"\r\n", "\n"}, {"\r", "\n"}, {"\n", ""}, {"\x1a", ""}};
  // Blanks right after a control, and bytes above 127, as well as plain text.
  const std::string fillers[] = {"abcdefgh", "\x0c\x0b\x1b\x0e\x0f\x1b\x19\x0c",
                                 "\t \x01 \xc3\xa9\t!"};
  for (const Stop& stop : stops) {
    for (const std::string& filler : fillers) {
      for (std::size_t before = 0; before < 20; ++before) {
        std::string line;
        for (std::size_t i = 0; i < before; ++i) line += filler[i % filler.size()];
        // The LF that starts a CR text's line is one of its characters.
        const std::string text = stop.first + line + stop.end + filler + stop.end + filler;
        MemorySource source(text);
        TextReader reader(source);
        EXPECT_EQ(reader.ReadLine(100), stop.first + line)
            << "stop " << int(stop.end[0]) << " after " << before;
      }
    }
  }
}

// Hands out its text a few bytes a read, so line ends fall at every place
// of the reader's buffer.
class ChunkSource : public ByteSource {
 public:
  ChunkSource(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// Lines read into a bounded text are the lines read as strings, and take the
// same bytes, however the source hands them out.
TEST(TextReader, ABoundedTextReadsTheSameLinesAsAString) {
  const std::string texts[] = {
      "ab\r\ncd\r\n",
      "ab\rcd\r\n\r",
      "ab\r\n\ncd\r\n",
      "ab\ncd\r\nef",
      "ab\ncd\n\nef\n",
      "abcdefghij\r\nk\r\n",
      "ab\r\x1a"
      "cd\r\n",
      "ab\r\n\x1a",
      "\r\n\r\n\r\n",
      "caf\xc3\xa9s\r\nx",
      "ab\r",
      "",
  };
  for (const std::string& text : texts) {
    for (const std::size_t chunk : {1, 2, 3, 5, 4096}) {
      MemorySource whole(text);
      ChunkSource chunks(text, chunk);
      TextReader as_string(whole);
      TextReader as_bounded(chunks);
      for (int line = 1; line <= 5; ++line) {
        Str<5> bounded;
        as_bounded.ReadLine(bounded);
        EXPECT_EQ(bounded.view(), as_string.ReadLine(5)) << text << " in reads of " << chunk;
        EXPECT_EQ(as_bounded.offset(), as_string.offset()) << text << " line " << line;
        EXPECT_EQ(as_bounded.AtEnd(), as_string.AtEnd()) << text << " line " << line;
      }
    }
  }
}

// A bounded line holds characters, however many bytes each takes: a UTF-8
// line is cut after its Nth character, never at a byte count that would
// split one (and so make the rest read as code page 437).
TEST(TextReader, ABoundedLineKeepsItsFirstCharactersWhole) {
  auto times = [](std::string_view text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const struct {
    const char* what;
    std::string line;
    std::string kept;  // by a Str<5>
  } cases[] = {
      {"ASCII", "abcdefg", "abcde"},
      {"two-byte characters", times("é", 7), times("é", 5)},
      {"exactly five", "abcdé", "abcdé"},
      {"four-byte characters", times("😀", 6), times("😀", 5)},
      {"wide characters", times("日本", 4), "日本日本日"},
      {"code page 437 bytes", times("\x82", 7), times("\x82", 5)},
      {"a character split by the byte bound", times("a", 19) + "é", "aaaaa"},
      {"UTF-8 past the byte bound", "é" + times("a", 30) + "\xff", "éaaaa"},
  };
  for (const auto& c : cases) {
    for (const char* end : {"\r\n", "\n"}) {
      const std::string text = c.line + end + "next" + end;
      MemorySource source(text);
      TextReader reader(source);
      Str<5> line;
      reader.ReadLine(line);
      EXPECT_EQ(line.view(), c.kept) << c.what;
      EXPECT_EQ(reader.ReadLine(5), "next") << c.what;
      MemorySource again(text);
      EXPECT_EQ(TextReader(again).ReadLine(5), c.kept) << c.what;
    }
  }
}

TEST(TextReader, SkipsAHugeLineInBoundedMemory) {
  // A file whose first CR lies beyond the look-ahead is read as an LF file,
  // in which that CR ends a line too.
  for (const char* end : {"\r\n", "\n", "\r"}) {
    RunSource source(TextReader::kMaxTakenPerRead - 100, 'x', std::string(end) + "next" + end);
    TextReader reader(source);
    EXPECT_EQ(reader.ReadLine(100), std::string(100, 'x'));
    EXPECT_EQ(reader.ReadLine(100), "next");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_LE(source.largest_request, kLineEndLookahead);
  }
}

TEST(TextReader, TellsHowTheFileEndsItsLines) {
  struct Case {
    std::string text;
    LineEnd end;
  } cases[] = {
      {"a\r\nb\r\n", LineEnd::kCrLf},
      {"a\nb\n", LineEnd::kLf},
      {"a\rb\r", LineEnd::kCr},
      {"a\nb\r\n", LineEnd::kCrLf},  // mixed: the file holds a CR, its first line ends in CR LF
      {"a\r\nb\n", LineEnd::kCrLf},
      {"a\rb\r\n", LineEnd::kCr},
      {"no line end", LineEnd::kCrLf},
      {"", LineEnd::kCrLf},
      {"a\x1a\nb\n", LineEnd::kCrLf},  // the LF lies after the end of the text
      {"a\n\x1a\r\n", LineEnd::kLf},   // so does the CR
      {std::string(kLineEndLookahead - 1, 'x') + "\r\n",
       LineEnd::kCrLf},  // its LF beyond the look-ahead
  };
  for (const Case& c : cases) {
    MemorySource source(c.text);
    TextReader reader(source);
    EXPECT_EQ(reader.line_end(), c.end) << c.text.substr(0, 20);
    // Asking first changes nothing about the lines read.
    std::vector<std::string> lines;
    for (int i = 0; i < 3; ++i) lines.push_back(reader.ReadLine(10));
    EXPECT_EQ(lines, ReadLines(c.text, 3, 10)) << c.text.substr(0, 20);
  }
}

// A read that runs on past the bound (a sparse file of gigabytes without a
// line end) ends the text there: the time spent does not grow with the file.
TEST(TextReader, ATextThatRunsOnPastTheBoundEndsThere) {
  constexpr std::size_t kHuge = std::size_t{64} << 20;
  constexpr std::size_t kSlack = 64 * 1024;
  {
    RunSource source(kHuge, 'x', "\r\nnext\r\n");
    TextReader reader(source);
    EXPECT_EQ(reader.ReadLine(100), std::string(100, 'x'));
    EXPECT_EQ(reader.ReadLine(100), "");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_LE(source.total_read, TextReader::kMaxTakenPerRead + kSlack);
  }
  {
    RunSource source(kHuge, '\r', "5\r\n");  // empty lines before a number
    TextReader reader(source);
    EXPECT_EQ(reader.ReadNumber("Test"), 0);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_LE(source.total_read, TextReader::kMaxTakenPerRead + kSlack);
  }
  {
    RunSource source(kHuge, '\0', "\r\n");  // a number word that never ends
    TextReader reader(source);
    EXPECT_THROW(reader.ReadNumber("Test"), RuntimeError);
    EXPECT_LE(source.total_read, TextReader::kMaxTakenPerRead + kSlack);
  }
}

TEST(TextReader, ReadsWholeNumbers) {
  struct Case {
    std::string text;
    std::int16_t value;
    std::string next_line;  // what the following ReadLine gives
  } cases[] = {
      {"25\r\nStart\r\n", 25, "Start"},
      {"  25  word\r\nStart\r\n", 25, "Start"},
      {"\t-7\r\nx", -7, "x"},
      {"+12\r\nx", 12, "x"},
      {"\r\n\r\n  \r\n8\r\nx", 8, "x"},
      {"$FF\r\nx", 255, "x"},
      {"$ffff\r\nx", -1, "x"},
      {"32767\r\nx", 32767, "x"},
      {"32768\r\nx", -32768, "x"},
      {"70000\r\nx", 4464, "x"},
      {"-32769\r\nx", 32767, "x"},
      {"100000000000000000000\r\nx", 0, "x"},  // 10^20 = 2^20 * 5^20
      {"1\nStart\r\nx", 1, "x"},
      {"1\nStart\nx", 1, "Start"},
      {"\n\n  7 x\nnext\n", 7, "next"},
      {"", 0, ""},
      {"  \r\n\t\r\n", 0, ""},
      {"\x1a"
       "12\r\n",
       0, ""},
  };
  for (const Case& c : cases) {
    MemorySource source(c.text);
    TextReader reader(source);
    EXPECT_EQ(reader.ReadNumber("GetConfig"), c.value) << c.text;
    EXPECT_EQ(reader.ReadLine(100), c.next_line) << c.text;
  }
}

TEST(TextReader, ANumberLineThatHoldsNoNumberIsError106) {
  for (const char* text :
       {"abc\r\n", "12abc\r\n", "-\r\n", "$\r\n", "$G\r\n", "-$1\r\n", "1.5\r\n", "0x10\r\n"}) {
    MemorySource source(text);
    TextReader reader(source);
    try {
      reader.ReadNumber("GetConfig");
      ADD_FAILURE() << "no error for " << text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code, 106) << text;
      EXPECT_EQ(e.place, "GetConfig");
    }
  }
}

TEST(TextReader, AReadErrorIsReportedAtTheReadersPlace) {
  class Failing : public ByteSource {
    std::size_t Read(char*, std::size_t) override { throw RuntimeError{100, "Road.wpd"}; }
  } source;
  TextReader reader(source, "GetRoom");
  try {
    reader.ReadLine(100);
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 100);
    EXPECT_EQ(e.place, "GetRoom");
  }
}

TEST(ParseWholeNumber, JudgesOneWord) {
  struct Case {
    const char* word;
    bool ok;
    std::int16_t value;
  } cases[] = {
      {"0", true, 0},          {"-0", true, 0},    {"600", true, 600}, {"$7FFF", true, 32767},
      {"$8000", true, -32768}, {"65536", true, 0}, {"", false, 0},     {" 1", false, 0},
      {"1 ", false, 0},        {"+", false, 0},    {"$1g", false, 0},  {"--1", false, 0},
  };
  for (const Case& c : cases) {
    std::int16_t value = 99;
    EXPECT_EQ(ParseWholeNumber(c.word, value), c.ok) << c.word;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.word;
    }
  }
}

TEST(WholeNumberParser, TellsANumberBeyondSixteenBits) {
  struct Case {
    const char* word;
    bool in_range;
  } cases[] = {
      {"32767", true},   {"32768", false},           {"-32768", true},
      {"-32769", false}, {"65542", false},           {"$FFFF", true},
      {"$10000", false}, {"0000000000032767", true}, {"99999999999999999999", false},
  };
  for (const Case& c : cases) {
    WholeNumberParser parser;
    for (const char ch : std::string_view(c.word)) parser.Feed(ch);
    std::int16_t value = 0;
    EXPECT_TRUE(parser.Finish(value)) << c.word;
    EXPECT_EQ(parser.InRange(), c.in_range) << c.word;
  }
}

TEST(TextWriter, EndsEveryLineInTheStyleAsked) {
  EXPECT_EQ(TextWriter().Line("a").Line().Line("b c ").text(), "a\r\n\r\nb c \r\n");
  EXPECT_EQ(TextWriter(LineEnd::kLf).Line("a").Line().text(), "a\n\n");
  EXPECT_EQ(TextWriter(LineEnd::kCr).Line("a").Line().text(), "a\r\r");
}

TEST(TextFile, ReadingAndWritingInTheFilesStyleGivesTheSameBytes) {
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kLf, LineEnd::kCr}) {
    TextWriter w(end);
    for (const char* line : {"Kitchen {DARK}", "A warm room.", "", "Hall", "LAMP KEYS"})
      w.Line(line);
    MemorySource source(w.text());
    TextReader reader(source);
    TextWriter again(reader.line_end());
    for (int i = 0; i < 5; ++i) again.Line(reader.ReadLine(100));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(again.text(), w.text());
  }
}

TEST(TextFile, LinesWithCarriageReturnEndsReadBackAsWritten) {
  // In a file with CRs an LF is an ordinary character, even at the start of
  // a line that follows a lone CR.
  const std::vector<std::string> lines = {"a", "\nb", "", "\n", "c\n", "\n\nd"};
  for (const LineEnd end : {LineEnd::kCrLf, LineEnd::kCr}) {
    TextWriter w(end);
    for (const std::string& line : lines) w.Line(line);
    MemorySource source(w.text());
    TextReader reader(source);
    for (const std::string& line : lines) EXPECT_EQ(reader.ReadLine(100), line);
    EXPECT_TRUE(reader.AtEnd());
  }
}

}  // namespace
}  // namespace vellumark
