#include "web/web_console.h"

#include <gtest/gtest.h>

#include "host/run_end.h"
#include "support/fake_terminal.h"
#include "support/scripted_page.h"

namespace vellumark::web {
namespace {

// The widget as the player sees it: the bytes the console wrote, shown by
// a terminal.
testing::FakeTerminal Widget(const ScriptedPage& page) {
  testing::FakeTerminal term(80, 25);
  term.Feed(page.output);
  return term;
}

TEST(WebConsole, WidgetShowsTheScreenModelInItsColours) {
  ScriptedPage page;
  WebConsole con(page);
  con.TextColor(14);
  con.TextBackground(1);
  con.WriteLn("You fly down through the clouds");
  con.TextColor(2);
  con.GotoXY(38, 12);
  con.Write("You Win! \x03");  // code page 437: a heart
  con.Flush();
  const testing::FakeTerminal term = Widget(page);
  EXPECT_TRUE(term.unknown().empty());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(term.RowText(row), con.screen().RowText(row)) << "row " << row;
  }
  EXPECT_EQ(term.RowText(12).substr(37), "You Win! \u2665");
  EXPECT_EQ(term.At(1, 1).fg, 11);  // PC yellow is ANSI bright yellow
  EXPECT_EQ(term.At(1, 1).bg, 4);   // PC blue is ANSI blue
  EXPECT_EQ(term.At(38, 12).fg, 2);
}

TEST(WebConsole, ClearedScreenGoesIntoTheWidgetsScrollback) {
  ScriptedPage page;
  WebConsole con(page);
  con.WriteLn("Title line");
  con.Flush();
  con.ClrScr();
  con.WriteLn("The box");
  con.Flush();
  const testing::FakeTerminal term = Widget(page);
  EXPECT_EQ(term.ScrollbackText().back(), "Title line");
  EXPECT_EQ(term.RowText(1), "The box");
}

TEST(WebConsole, LinesAreEditedAndRecalledAsInTheTerminal) {
  const struct {
    const char* typed;
    const char* line;
  } cases[] = {
      {"tkae\x7f\x7f\x7f"
       "ake lamp\r",
       "take lamp"},  // Backspace as browsers send it
      {"look\r", "look"},
      {"\x1b[A\x1b[A\r", "take lamp"},  // Up twice: the line before the last
      {"wrong\x1b"
       "n\r",
       "n"},                             // Esc drops the whole line
      {"caf\xc3\xa9\r", "caf\xc3\xa9"},  // UTF-8 typed, kept as typed
  };
  ScriptedPage page;
  WebConsole con(page);
  for (const auto& c : cases) {
    page.Type(c.typed);
    EXPECT_EQ(con.ReadLine(), c.line) << c.typed;
  }
  EXPECT_EQ(page.first_prompts, 1);
  EXPECT_EQ(con.screen().RowText(4), "n");  // each line echoed on its own row
  EXPECT_EQ(con.screen().RowText(5), "caf\xc3\xa9");
}

// Keys typed at once (a pasted line, a command button) are echoed in one
// write; the widget and the text view end up as with keys typed one by one.
TEST(WebConsole, KeysTypedAtOnceShowAsKeysTypedOneByOne) {
  const char* const lines[] = {
      "tkae\x7f\x7f\x7f"
      "ake lamp\r",
      "look\r",
      "\x1b[A\x1b[A\r",  // Up twice
      "wrong\x1b"
      "n\r",  // Esc drops the whole line
      "caf\xc3\xa9 \xe6\x97\xa5\r",
      "a line long enough to wrap past the right edge of the screen and onto the next "
      "row\x7f\x7f\x7f"
      "below\r",
      "\r",
  };
  ScriptedPage at_once;
  ScriptedPage one_by_one;
  one_by_one.one_key_at_a_time = true;
  WebConsole fast(at_once);
  WebConsole slow(one_by_one);
  for (int round = 0; round < 4; ++round) {  // the last rounds scroll the screen
    for (const char* typed : lines) {
      at_once.Type(typed);
      one_by_one.Type(typed);
    }
    for (const char* typed : lines) {
      EXPECT_EQ(fast.ReadLine(), slow.ReadLine()) << typed;
      // A line read has been echoed, whatever came with it.
      const testing::FakeTerminal widget = Widget(at_once);
      for (int row = 1; row <= 25; ++row) {
        ASSERT_EQ(widget.RowText(row), fast.screen().RowText(row)) << typed << " row " << row;
      }
      fast.Write("> ");
      slow.Write("> ");
    }
  }
  fast.Flush();
  slow.Flush();
  const testing::FakeTerminal shown = Widget(at_once);
  const testing::FakeTerminal expected = Widget(one_by_one);
  EXPECT_TRUE(shown.unknown().empty());
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(shown.RowText(row), expected.RowText(row)) << "row " << row;
    EXPECT_EQ(shown.RowText(row), fast.screen().RowText(row)) << "row " << row;
  }
  EXPECT_EQ(shown.ScrollbackText(), expected.ScrollbackText());
  EXPECT_EQ(shown.CursorColumn(), expected.CursorColumn());
  EXPECT_EQ(shown.CursorRow(), expected.CursorRow());
  EXPECT_EQ(at_once.text, one_by_one.text);
  // Typed one by one, every key is echoed before the next is read.
  EXPECT_LT(at_once.writes * 4, one_by_one.writes);
}

TEST(WebConsole, ExtendedKeyGivesZeroThenItsScanCode) {
  ScriptedPage page;
  WebConsole con(page);
  page.Type("\x1b[Bx");
  EXPECT_EQ(con.ReadKey(), 0);
  EXPECT_EQ(con.ReadKey(), 80);
  EXPECT_EQ(con.ReadKey(), 'x');
}

// When nothing more is typed, the scripted page closes, as a tab does.
TEST(WebConsole, PageGoingAwayStopsEveryRead) {
  ScriptedPage page;
  WebConsole con(page);
  page.Type("ab");
  EXPECT_EQ(con.ReadKey(), 'a');
  EXPECT_EQ(con.ReadKey(), 'b');
  EXPECT_THROW(con.ReadKey(), InputStopped);
  EXPECT_TRUE(page.stopping);

  ScriptedPage other;
  WebConsole line_reader(other);
  other.Type("half a li");
  try {
    (void)line_reader.ReadLine();
    FAIL() << "a line was read from a page that went away";
  } catch (const InputStopped& stop) {
    EXPECT_EQ(stop.signal, 0);  // ends the run in order, as end of input does
  }
  // Keys that come once the page is going away are not read.
  other.Type("q\r");
  EXPECT_THROW(line_reader.ReadLine(), InputStopped);
  EXPECT_THROW(line_reader.ReadKey(), InputStopped);
}

TEST(WebConsole, BellReachesTheWidget) {
  ScriptedPage page;
  WebConsole con(page);
  con.Write("\a");
  con.Flush();
  EXPECT_NE(page.output.find('\a'), std::string::npos);
}

}  // namespace
}  // namespace vellumark::web
