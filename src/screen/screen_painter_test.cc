#include "screen/screen_painter.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/fake_terminal.h"

namespace vellumark {
namespace {

TEST(AnsiColour, MapsThePcPaletteOntoTheAnsiOne) {
  const struct {
    int pc;
    int ansi;
    const char* name;
  } cases[] = {
      {0, 0, "black"},         {1, 4, "blue"},
      {2, 2, "green"},         {3, 6, "cyan"},
      {4, 1, "red"},           {5, 5, "magenta"},
      {6, 3, "brown"},         {7, 7, "light grey"},
      {8, 8, "dark grey"},     {9, 12, "light blue"},
      {10, 10, "light green"}, {11, 14, "light cyan"},
      {12, 9, "light red"},    {13, 13, "light magenta"},
      {14, 11, "yellow"},      {15, 15, "white"},
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiColour(c.pc), c.ansi) << c.name;
}

TEST(SgrFor, SelectsForegroundBackgroundAndBlink) {
  EXPECT_EQ(SgrFor(Cell{'x', 3, false, 0}), "\x1b[0;36;40m");
  EXPECT_EQ(SgrFor(Cell{'x', 14, false, 1}), "\x1b[0;93;44m");
  EXPECT_EQ(SgrFor(Cell{'x', 12, true, 6}), "\x1b[0;91;43;5m");
  // Without colours only the blinking stays.
  EXPECT_EQ(SgrFor(Cell{'x', 14, false, 1}, false), "\x1b[0m");
  EXPECT_EQ(SgrFor(Cell{'x', 12, true, 6}, false), "\x1b[0;5m");
}

// NO_COLOR: the same screen, with no colour code in any sequence.
TEST(ScreenPainter, WithoutColoursNoSequenceSelectsAColour) {
  ScreenModel model;
  ScreenPainter painter;
  painter.SetColours(false);
  painter.StartPage();
  for (int n = 0; n < 20; ++n) {
    model.SetTextColor(n);
    model.SetBackground(n);
    model.Write("colour " + std::to_string(n) + "\r\n");
  }
  const std::string out = painter.Paint(model, 0) + painter.Leave(model);
  EXPECT_NE(out.find("colour 19"), std::string::npos);
  for (std::size_t at = out.find("\x1b["); at != std::string::npos;
       at = out.find("\x1b[", at + 1)) {
    const std::size_t end = out.find_first_of("ABCDHJKmr", at + 2);
    ASSERT_NE(end, std::string::npos);
    if (out[end] != 'm') continue;
    const std::string sgr = out.substr(at, end - at + 1);
    EXPECT_TRUE(sgr == "\x1b[0m" || sgr == "\x1b[0;5m") << sgr.substr(1);
  }
}

// A painter that has drawn the model once on an 80x25 terminal.
struct Painted {
  ScreenModel model;
  ScreenPainter painter;
  std::string first;
  explicit Painted(TerminalSize size = {}) {
    painter.Resize(size);
    painter.StartPage();
    model.Write("Title line\r\n");
    first = painter.Paint(model, 0);
  }
};

TEST(ScreenPainter, FirstPaintKeepsTheTerminalsLinesInItsScrollback) {
  Painted p;
  std::string page = "\x1b[0m";
  for (int i = 0; i < 25; ++i) page += "\r\n";
  page += "\x1b[H";
  EXPECT_EQ(p.first.rfind(page, 0), 0u);
  EXPECT_NE(p.first.find("Title line"), std::string::npos);
  EXPECT_EQ(p.first.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(p.first.find("\x1b[?1049h"), std::string::npos) << "no alternate screen";
}

TEST(ScreenPainter, RedrawWritesOnlyTheCellsThatChanged) {
  Painted p;
  EXPECT_EQ(p.painter.Paint(p.model, 0), "") << "nothing changed";
  p.model.GotoXY(10, 5);
  p.model.Write("X");
  EXPECT_EQ(p.painter.Paint(p.model, 0), "\x1b[5;10HX");
  p.model.SetTextColor(3);
  p.model.Write("YZ");
  EXPECT_EQ(p.painter.Paint(p.model, 0), "\x1b[0;36;40mYZ");
  // The same character in another colour is a change too.
  p.model.GotoXY(1, 1);
  p.model.SetTextColor(18);  // green, blinking
  p.model.Write("T");
  EXPECT_EQ(p.painter.Paint(p.model, 0), "\x1b[1;1H\x1b[0;32;40;5mT");
}

TEST(ScreenPainter, ScrollMovesTheTerminalAndDrawsOnlyTheNewRow) {
  Painted p;
  p.model.GotoXY(1, 25);
  p.model.Write("bottom");
  p.painter.Paint(p.model, 0);
  const int before = p.model.scrolled();
  p.model.Write("\r\nnew");
  const std::string out = p.painter.Paint(p.model, p.model.scrolled() - before);
  EXPECT_EQ(out.rfind("\x1b[25;1H\n", 0), 0u) << out;
  EXPECT_EQ(out.find("Title"), std::string::npos) << "rows already shown are not drawn again";
  EXPECT_EQ(out.find("bottom"), std::string::npos) << out;
  EXPECT_NE(out.find("new"), std::string::npos);
}

TEST(ScreenPainter, LeaveResetsColoursAndPutsTheCursorBelowTheLastRow) {
  Painted p;
  p.model.GotoXY(1, 12);
  p.model.Write("last words");
  p.model.GotoXY(1, 3);
  EXPECT_EQ(p.painter.Leave(p.model), "\x1b[0m\x1b[12;1H\r\n");
  ScreenModel empty;
  EXPECT_EQ(p.painter.Leave(empty), "\x1b[0m\x1b[1;1H");
  // A screen cleared to a background colour, as the losing ending's may be:
  // the cursor goes below the text, and nothing scrolls.
  ScreenModel grey;
  grey.SetBackground(7);
  grey.Clear();
  grey.GotoXY(38, 12);
  grey.Write("Sorry!!!!! You Lose!");
  grey.GotoXY(38, 14);
  grey.Write("Better Luck Next Time !!!!!");
  grey.Write("\r\n");
  EXPECT_EQ(p.painter.Leave(grey), "\x1b[0m\x1b[14;1H\r\n");
}

TEST(ScreenPainter, SmallTerminalShowsTheCursorsPartAndANotice) {
  Painted p(TerminalSize{60, 20});
  EXPECT_NE(p.first.find("This terminal is 60x20; the game needs 80x25."), std::string::npos);
  // 19 rows fit above the notice; the cursor on row 22 pulls the view down.
  p.model.GotoXY(1, 22);
  p.model.Write("prompt");
  const std::string out = p.painter.Paint(p.model, 0);
  EXPECT_NE(out.find("prompt"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b[19;7H");
  // Nothing beyond column 60 is drawn.
  ScreenPainter wide_text;
  wide_text.Resize({60, 20});
  ScreenModel model;
  model.GotoXY(61, 1);
  model.Write("hidden");
  EXPECT_EQ(wide_text.Paint(model, 0).find("hidden"), std::string::npos);
}

TEST(ScreenPainter, ResizeClearsAndDrawsEverything) {
  Painted p;
  p.painter.Resize({100, 40});
  const std::string out = p.painter.Paint(p.model, 0);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(out.find("Title line"), std::string::npos);
}

using testing::FakeTerminal;
using testing::TermCell;

// A painter drawing a model on a fake terminal, fed as the console feeds
// the real one: a clear first keeps the screen in the scrollback.
struct Rig {
  FakeTerminal term;
  ScreenPainter painter;
  ScreenModel model;
  bool cleared = false;
  int last_scrolled = 0;
  explicit Rig(TerminalSize size = {}) : term(size.columns, size.rows) {
    painter.Resize(size);
    painter.StartPage();
  }
  void Paint() {
    term.Feed(painter.Paint(model, cleared ? -1 : model.scrolled() - last_scrolled));
    cleared = false;
    last_scrolled = model.scrolled();
  }
  void Clear() {
    term.Feed(painter.KeepInScrollback(model));
    model.Clear();
    cleared = true;
  }
};

// The first cell where the terminal's rows 1..`rows` differ from the model's
// top left corner, or "" when they show it.
std::string Difference(const FakeTerminal& term, const ScreenModel& model, int rows) {
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= std::min(term.columns(), ScreenModel::kColumns); ++c) {
      const Cell& cell = model.At(c, r);
      TermCell expected;
      expected.ch = cell.Utf8();
      expected.fg = AnsiColour(cell.fg);
      expected.bg = AnsiColour(cell.bg);
      expected.blink = cell.blink;
      const TermCell& shown = term.At(c, r);
      if (shown != expected) {
        return "column " + std::to_string(c) + " row " + std::to_string(r) + ": '" + shown.ch +
               "' " + std::to_string(shown.fg) + "/" + std::to_string(shown.bg) + " instead of '" +
               expected.ch + "' " + std::to_string(expected.fg) + "/" + std::to_string(expected.bg);
      }
    }
  }
  return "";
}

std::vector<std::string> Rows(const FakeTerminal& term, int from, int to) {
  std::vector<std::string> rows;
  for (int r = from; r <= to; ++r) rows.push_back(term.RowText(r));
  return rows;
}

template <typename T>
std::vector<T> Joined(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ScreenPainterScrollback, ClearKeepsTheWrittenRowsAndShowsTheClearedScreen) {
  const std::string long_row(75, 'w');
  // On a small terminal the view follows the cursor; a tiny one keeps the
  // rows a few at a time.
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{60, 20}, TerminalSize{100, 40},
                                  TerminalSize{80, 24}, TerminalSize{40, 4}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Rig rig(size);
    // A shell's lines, some in the scrollback already, some on the screen.
    for (int i = 1; i <= 60; ++i) rig.term.Feed("shell line " + std::to_string(i) + "\r\n");
    const std::vector<std::string> old_scrollback = rig.term.ScrollbackText();
    const std::vector<std::string> old_screen = Rows(rig.term, 1, rig.term.CursorRow());

    // A location screen: blank rows around the text, a row of nothing but
    // coloured spaces, the prompt at the bottom.
    ScreenModel& m = rig.model;
    m.SetTextColor(2);
    m.GotoXY(1, 8);
    m.Write("You stand in a dim hall.");
    m.GotoXY(1, 9);
    m.Write(long_row);
    m.SetTextColor(14);
    m.SetBackground(1);
    m.GotoXY(5, 11);
    m.Write("A blue sign.");
    m.SetBackground(4);
    m.GotoXY(1, 12);
    m.Write(std::string(79, ' '));
    m.SetBackground(0);
    m.SetTextColor(3);
    m.GotoXY(1, 25);
    m.Write("Moves: 1 NSEWUDHQ ?: n");
    rig.Paint();

    m.SetBackground(1);
    rig.Clear();
    rig.Paint();

    const auto width = static_cast<std::size_t>(std::min(size.columns, 80));
    const std::vector<std::string> kept = {"You stand in a dim hall.", long_row.substr(0, width),
                                           "    A blue sign.", "Moves: 1 NSEWUDHQ ?: n"};
    EXPECT_EQ(rig.term.ScrollbackText(), Joined(Joined(old_scrollback, old_screen), kept));
    // The kept lines have their colours.
    const auto& history = rig.term.scrollback();
    const TermCell& hall = history[history.size() - 4][0];
    EXPECT_EQ(hall.fg, 2);
    EXPECT_EQ(hall.bg, 0);
    const TermCell& sign = history[history.size() - 2][4];
    EXPECT_EQ(sign.fg, 11);
    EXPECT_EQ(sign.bg, 4);

    // The screen is the cleared one, in the background colour.
    const bool small = size.columns < 80 || size.rows < 25;
    const int visible = small ? std::min(size.rows - 1, 25) : 25;
    EXPECT_EQ(Difference(rig.term, m, visible), "");
    if (small) {
      EXPECT_EQ(rig.term.RowText(size.rows).rfind("This terminal is", 0), 0u);
    }
    EXPECT_EQ(rig.term.CursorColumn(), 1);
    EXPECT_EQ(rig.term.CursorRow(), 1);

    // Redrawing goes on from what the terminal really shows.
    EXPECT_EQ(rig.painter.Paint(m, 0), "");
    m.Write("Hi");
    rig.Paint();
    EXPECT_EQ(Difference(rig.term, m, visible), "");

    rig.term.Feed(rig.painter.Leave(m));
    EXPECT_EQ(rig.term.attributes(), TermCell{}) << "colours reset at the end";
    EXPECT_EQ(rig.term.unknown(), std::vector<std::string>{});
  }
}

// Dark locations show their words one by one, each on a cleared screen and
// not always with a flush between: every word goes into the scrollback, in
// order, flushed or not.
TEST(ScreenPainterScrollback, EveryClearedScreenIsKeptInOrderFlushedOrNot) {
  for (const bool flush_each : {false, true}) {
    SCOPED_TRACE(flush_each ? "flushed" : "not flushed");
    Rig rig;
    rig.model.Write("Title");
    rig.Paint();
    const std::vector<std::string> words = {"Darkness", "hides", "everything."};
    for (const auto& word : words) {
      rig.Clear();
      rig.model.GotoXY(38, 12);
      rig.model.Write(word);
      if (flush_each) rig.Paint();
    }
    rig.Clear();
    rig.model.GotoXY(10, 20);
    rig.model.Write("Moves: 1 NSEWUDHQ ?:");
    rig.Paint();
    std::vector<std::string> expected = {"", "Title"};  // "": the empty terminal's first row
    for (const auto& word : words) expected.push_back(std::string(37, ' ') + word);
    EXPECT_EQ(rig.term.ScrollbackText(), expected);
    EXPECT_EQ(Difference(rig.term, rig.model, 25), "");
  }
}

TEST(ScreenPainter, TerminalShowsUtf8AndCodePage437LinesAsTheModelHoldsThem) {
  // The narrow terminal cuts a wide character at its right edge.
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{61, 30}}) {
    Rig rig(size);
    rig.model.Write("caf\x82 \xc9\xcd\xbb\r\n");
    rig.model.Write("caf\xc3\xa9 \xe2\x80\x9cwelcome\xe2\x80\x9d \xe2\x80\x94 e\xcc\x81\r\n");
    rig.model.Write("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80|\r\n");
    rig.model.Write(std::string(59, '.') + "\xe6\x97\xa5\xe6\x9c\xac" + std::string(16, '.') +
                    "\xe8\xaa\x9e\xe8\xaa\x9e");
    rig.Paint();
    EXPECT_EQ(Difference(rig.term, rig.model, 25), "") << size.columns;
    EXPECT_EQ(rig.term.RowText(2), "caf\u00e9 \u201cwelcome\u201d \u2014 e\u0301");
    // Half of a wide character overwritten: both of its cells change.
    rig.model.GotoXY(2, 3);
    rig.model.Write("x");
    rig.model.GotoXY(3, 3);
    rig.model.Write("\xc3\xa9");
    rig.Paint();
    EXPECT_EQ(Difference(rig.term, rig.model, 25), "") << size.columns;
    EXPECT_EQ(rig.term.RowText(3), " x\u00e9 \u8a9e \U0001F600|");
    for (int i = 0; i < 30; ++i) rig.model.Write("\xe6\x97\xa5 \r\n");  // scrolls
    rig.Paint();
    EXPECT_EQ(Difference(rig.term, rig.model, 25), "") << size.columns;
  }
}

// Whatever the game writes, in whatever colours and order, the terminal
// shows the model after each paint, its cursor where the model's is.
TEST(ScreenPainter, TerminalShowsTheModelAfterEveryPaint) {
  const char* const pieces[] = {
      "x",         "look",        "You are in a garage. ", "\xe6\x97\xa5\xe6\x9c\xac",  // wide
      "e\xcc\x81", "caf\xc3\xa9", "\xc9\xcd\xbb",          "\r\n",
      "\b",        "  "};
  for (const TerminalSize size :
       {TerminalSize{80, 25}, TerminalSize{100, 40}, TerminalSize{61, 30}}) {
    Rig rig(size);
    std::mt19937 random(7);
    const auto below = [&random](int n) { return static_cast<int>(random() % n); };
    for (int step = 0; step < 400; ++step) {
      switch (below(8)) {
        case 0:
          rig.model.GotoXY(1 + below(80), 1 + below(25));
          break;
        case 1:
          rig.model.SetTextColor(below(32));
          break;
        case 2:
          rig.model.SetBackground(below(8));
          break;
        case 3:
          rig.model.Write(std::string(static_cast<std::size_t>(below(120)), "ab. "[below(4)]));
          break;
        default:
          rig.model.Write(pieces[below(std::size(pieces))]);
      }
      if (below(40) == 0) rig.Clear();
      if (below(3) == 0) {
        rig.Paint();
        ASSERT_EQ(Difference(rig.term, rig.model, 25), "") << size.columns << " step " << step;
        if (size.columns >= 80) {
          ASSERT_EQ(rig.term.CursorColumn(), rig.model.CursorColumn()) << step;
          ASSERT_EQ(rig.term.CursorRow(), rig.model.CursorRow()) << step;
        }
      }
    }
  }
}

TEST(ScreenPainter, NeverSendsAC1ControlOfAUtf8Line) {
  Painted p;
  p.model.Write(
      "\xc2\x9b"
      "31m\xc2\x85\xc2\x90 caf\xc3\xa9");
  const std::string out = p.painter.Paint(p.model, 0);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const auto lead = static_cast<unsigned char>(out[i]);
    const auto next = static_cast<unsigned char>(out[i + 1]);
    EXPECT_FALSE(lead == 0xC2 && next >= 0x80 && next <= 0x9F) << i;
  }
  EXPECT_NE(out.find("\ufffd"
                     "31m\ufffd\ufffd"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("caf\u00e9"), std::string::npos) << out;
}

TEST(ScreenPainterScrollback, ScreenOfSpacesKeepsNothing) {
  const struct {
    const char* name;
    void (*fill)(ScreenModel&);
  } cases[] = {
      {"blank", [](ScreenModel&) {}},
      {"cleared in a colour",
       [](ScreenModel& m) {
         m.SetBackground(7);
         m.Clear();
       }},
      {"spaces written in colours",
       [](ScreenModel& m) {
         m.SetBackground(3);
         m.GotoXY(1, 5);
         m.Write(std::string(200, ' '));
       }},
  };
  for (const auto& c : cases) {
    Rig rig;
    c.fill(rig.model);
    rig.Paint();
    EXPECT_EQ(rig.painter.KeepInScrollback(rig.model), "") << c.name;
  }
}

}  // namespace
}  // namespace vellumark
