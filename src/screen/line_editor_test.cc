/*
 * Feeds keys to a line editor one at a time and checks the result code, the kept line, and the
 * rows and cursor of the screen it echoes on. Small helpers turn text into key lists, and a rig
 * pairs a screen with an editor after a two-column prompt. Table cases type a whole line and
 * compare the end state, while two long pseudo-random runs check the screen after each key. The
 * rest cover the length limit, wide characters, recall, end of input and the cleaning of text.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/characters.h"

namespace vellumark {
namespace {

Key Ch(char32_t c) { return Key{c, 0}; }
Key Ext(unsigned char s) { return Key{0, s}; }

// Feeds keys to a line editor on a screen that shows a prompt.
struct EditorRig {
  // Declared before the editor, which is built from it: members are initialised in the order they
  // are declared.
  ScreenModel screen;
  LineEditor editor{screen};
  // The prompt takes columns 1 and 2, so a line starts at column 3.
  EditorRig() { screen.Write("? "); }
  // Stops at the first result that is not kEditing, so later keys are dropped; an empty list
  // returns kEditing. No prompt is written here: a second call on the same rig starts where the
  // cursor stands, and the editor keeps its history.
  LineEditor::Result Type(const std::vector<Key>& keys) {
    editor.Start();
    LineEditor::Result r = LineEditor::Result::kEditing;
    for (const Key& k : keys) {
      r = editor.Apply(k);
      if (r != LineEditor::Result::kEditing) break;
    }
    return r;
  }
};

// Makes one key per byte, which suits ASCII only. The cast keeps a byte from 0x80 up from turning
// negative, and so into a huge char32_t, where char is signed.
std::vector<Key> Keys(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Ch(static_cast<unsigned char>(c)));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Typing `keys` ends the line as `line`; the screen shows what was kept, and
// the cursor is on the next line.
void ExpectTyped(const char* name, const std::vector<Key>& keys, const std::string& line) {
  EditorRig rig;
  EXPECT_EQ(rig.Type(keys), LineEditor::Result::kDone) << name;
  EXPECT_EQ(rig.editor.line(), line) << name;
  EXPECT_EQ(rig.screen.RowText(1), "? " + line) << name;
  EXPECT_EQ(rig.screen.CursorRow(), 2) << name;
  EXPECT_EQ(rig.screen.CursorColumn(), 1) << name;
}

// Makes one key per code point, so an accented letter is one key where Keys would make two of its
// UTF-8 bytes.
std::vector<Key> Chars(std::u32string_view text) {
  std::vector<Key> keys;
  for (char32_t c : text) keys.push_back(Ch(c));
  return keys;
}

TEST(LineEditor, EditsAndEchoesLikeThePcLineInput) {
  const struct {
    const char* name;
    std::vector<Key> keys;
    std::string line;
  } cases[] = {
      {"plain", Keys("look\r"), "look"},
      {"backspace deletes the last character", Keys("lool\bk\r"), "look"},
      {"backspace on an empty line does nothing", Keys("\b\bn\r"), "n"},
      {"Esc empties the line", Keys("xyz\x1bn\r"), "n"},
      {"other control keys and extended keys are ignored",
       Keys("a\x02\x0f") + std::vector<Key>{Ext(scan::kF1), Ext(scan::kPageUp)} + Keys("b\r"),
       "ab"},
      {"Down with no history does nothing", std::vector<Key>{Ext(scan::kDown)} + Keys("s\r"), "s"},
  };
  for (const auto& c : cases) ExpectTyped(c.name, c.keys, c.line);
}

const Key kLeft = Ext(scan::kLeft), kRight = Ext(scan::kRight), kHome = Ext(scan::kHome),
          kEnd = Ext(scan::kEnd), kDelete = Ext(scan::kDelete);

// Two Ctrl-W after "take the lamp  " remove first "lamp  " with its blanks, then "the ", which
// leaves "take " for the x. In "go north" two Lefts put the cursor before "th", so just "nor"
// goes. The Ctrl-U text is two literals because the d of "drop" would otherwise be read as another
// hex digit of the escape.
TEST(LineEditor, MovesAndEditsInsideTheLineAsAShellDoes) {
  const struct {
    const char* name;
    std::vector<Key> keys;
    std::string line;
  } cases[] = {
      {"Left, then typing inserts", Keys("tke") + std::vector<Key>{kLeft, kLeft} + Keys("a\r"),
       "take"},
      {"Right stops at the end", Keys("ab") + std::vector<Key>{kLeft, kRight, kRight} + Keys("c\r"),
       "abc"},
      {"Left stops at the start", Keys("b") + std::vector<Key>{kLeft, kLeft} + Keys("a\r"), "ab"},
      {"Home and End",
       Keys("ook") + std::vector<Key>{kHome} + Keys("l") + std::vector<Key>{kEnd} + Keys("!\r"),
       "look!"},
      {"Ctrl-A and Ctrl-E", Keys("ook\x01l\x05!\r"), "look!"},
      {"Backspace deletes before the cursor",
       Keys("loxok") + std::vector<Key>{kLeft, kLeft} + Keys("\b\r"), "look"},
      {"Delete deletes at the cursor",
       Keys("loxok") + std::vector<Key>{kHome, kRight, kRight, kDelete} + Keys("\r"), "look"},
      {"Delete at the end does nothing", Keys("n") + std::vector<Key>{kDelete} + Keys("\r"), "n"},
      {"Ctrl-U deletes before the cursor",
       Keys("take lamp") + std::vector<Key>{kLeft, kLeft, kLeft, kLeft} +
           Keys("\x15"
                "drop \r"),
       "drop lamp"},
      {"Ctrl-K deletes from the cursor on",
       Keys("take lamp") + std::vector<Key>{kHome, kRight, kRight, kRight, kRight} + Keys("\x0b\r"),
       "take"},
      {"Ctrl-W deletes the word before the cursor", Keys("take the lamp  \x17\x17x\r"), "take x"},
      {"Ctrl-W inside a word", Keys("go north") + std::vector<Key>{kLeft, kLeft} + Keys("\x17\r"),
       "go th"},
      {"Esc empties the line wherever the cursor is",
       Keys("xyz") + std::vector<Key>{kLeft} + Keys("\x1bn\r"), "n"},
      {"Tab types a blank", Keys("take\tlamp\r"), "take lamp"},
      {"Enter takes the whole line from anywhere",
       Keys("look") + std::vector<Key>{kHome} + Keys("\r"), "look"},
  };
  for (const auto& c : cases) ExpectTyped(c.name, c.keys, c.line);
}

// Whatever keys come, the screen shows the prompt and the line as it stands,
// across the rows it wraps to and after the screen scrolled, and the cursor
// stays inside the line's cells.
TEST(LineEditor, TheScreenAlwaysShowsTheLine) {
  // Enter is left out because it would end the line, and Ctrl-D because it ends input when the
  // line is empty.
  const std::vector<Key> keys = {Ch('a'), Ch('b'),        Ch(' '),         Ch('x'), Ch('\t'),
                                 Ch(8),   Ch(1),          Ch(5),           Ch(11),  Ch(21),
                                 Ch(23),  kLeft,          kRight,          kHome,   kEnd,
                                 kDelete, Ext(scan::kUp), Ext(scan::kDown)};
  // The prompt and 126 characters fill 147 cells, two rows at most: from row 24 they just fit,
  // from row 25 the screen scrolls once.
  for (const int start_row : {1, 24, 25}) {
    EditorRig rig;
    rig.Type(Keys("look at it\r"));
    rig.screen.GotoXY(1, start_row);
    rig.screen.Write("Moves: 1 NSEWUDHQ ?: ");
    rig.editor.Start();
    // The fixed seed makes a failing step come up again at the same number.
    std::uint32_t state = 12345;
    std::size_t longest = 0;
    for (int step = 0; step < 3000; ++step) {
      // The pick below uses the upper half because the low bits of such a generator repeat after
      // short periods.
      state = state * 1103515245u + 12345u;
      // Mostly letters, so the line grows long enough to wrap.
      const std::size_t pick = (state >> 16) % (keys.size() + 12);
      // With 18 listed keys, pick runs from 0 to 29, and the 12 values past the list all type c.
      rig.editor.Apply(pick < keys.size() ? keys[pick] : Ch('c'));
      const std::string& line = rig.editor.line();
      ASSERT_LE(line.size(), 126u);
      // The prompt's row moves up as the screen scrolls under a long line
      // (the cell after the line, where the cursor may stand, counts).
      longest = std::max(longest, line.size());
      // Counts by the longest line so far, since rows scrolled away do not come back when the line
      // shrinks. 58 characters give 79 / 80 + 1 = 1 row; 59 give 80 / 80 + 1 = 2, as the cursor
      // then stands on the next row.
      const int rows = static_cast<int>((21 + longest) / 80) + 1;
      const int first = std::min(start_row, 26 - rows);
      std::string shown;
      for (int r = first; r < first + rows && r <= 25; ++r) {
        // RowText drops trailing blanks, so each row is padded to 80 to keep the joined text in
        // step with the cells. Bytes count as columns here because the keys are ASCII.
        std::string text = rig.screen.RowText(r);
        text.resize(80, ' ');
        shown += text;
      }
      const std::string expected = "Moves: 1 NSEWUDHQ ?: " + line;
      ASSERT_EQ(shown.substr(0, expected.size()), expected) << "step " << step;
      ASSERT_EQ(shown.find_first_not_of(' ', expected.size()), std::string::npos)
          << "step " << step;
      const int at = (rig.screen.CursorRow() - first) * 80 + rig.screen.CursorColumn() - 1;
      ASSERT_GE(at, 21) << "step " << step;
      ASSERT_LE(at, static_cast<int>(expected.size())) << "step " << step;
    }
  }
}

// The same with UTF-8, wide characters and combining marks typed: the rows
// from the prompt on show just what writing the prompt and the line afresh
// shows, and the cursor stays inside the line's cells.
TEST(LineEditor, TheScreenAlwaysShowsTheLineOfAnyCharacters) {
  const std::vector<Key> keys = {
      Ch('a'),         Ch(U'\u00e9'), Ch(U'\u65e5'), Ch(U'\u0301'), Ch(' '), Ch(U'\U0001F600'),
      Ch(8),           Ch(1),         Ch(5),         Ch(11),        Ch(21),  Ch(23),
      kLeft,           kRight,        kHome,         kEnd,          kDelete, Ext(scan::kUp),
      Ext(scan::kDown)};
  const std::string prompt = "Moves: 1 NSEWUDHQ ?: ";
  for (const int start_row : {1, 24, 25}) {
    EditorRig rig;
    rig.Type(Chars(U"\u65e5\u672c e\u0301\r"));
    rig.screen.GotoXY(1, start_row);
    rig.screen.Write(prompt);
    const int scrolled_at_start = rig.screen.scrolled();
    rig.editor.Start();
    std::uint32_t state = 777;
    for (int step = 0; step < 3000; ++step) {
      state = state * 1103515245u + 12345u;
      const std::size_t pick = (state >> 16) % (keys.size() + 8);
      // Picks 19 to 26 lie past the list: the four odd ones type a wide character and the four
      // even ones c.
      rig.editor.Apply(pick < keys.size() ? keys[pick] : Ch(pick % 2 ? U'\u672c' : U'c'));
      const std::string& line = rig.editor.line();
      ASSERT_LE(CharacterCount(line), 126u);
      ScreenModel fresh;
      fresh.GotoXY(1, start_row);
      fresh.Write(prompt);
      // Writing the 21 characters already left the cursor at column 22. The call matters because
      // GotoXY makes the screen forget the last cell written, so a mark that opens the line gets a
      // blank of its own.
      fresh.GotoXY(22, start_row);  // the line joins nothing of the prompt
      fresh.Write(line);
      // The edited screen may have scrolled further than the fresh one, because it once held a
      // longer line. Started on row 25, a line that wrapped once and was then cut short has row 24
      // here and fresh_row 25.
      const int row = start_row - (rig.screen.scrolled() - scrolled_at_start);
      const int fresh_row = start_row - fresh.scrolled();
      for (int k = 0; fresh_row + k <= 25; ++k) {
        ASSERT_EQ(rig.screen.RowText(row + k), fresh.RowText(fresh_row + k)) << "step " << step;
      }
      // What a longer line left below must be blank. With row 24 and fresh_row 25 the loop above
      // compares one row, and this one starts at 24 + 26 - 25 = 25.
      for (int r = row + 26 - fresh_row; r <= 25; ++r) {
        ASSERT_EQ(rig.screen.RowText(r), "") << "step " << step;
      }
      const int at = (rig.screen.CursorRow() - row) * 80 + rig.screen.CursorColumn() - 1;
      const int end = (fresh.CursorRow() - fresh_row) * 80 + fresh.CursorColumn() - 1;
      ASSERT_GE(at, 21) << "step " << step;
      ASSERT_LE(at, end) << "step " << step;
    }
  }
}

TEST(LineEditor, KeepsAtMost126CharactersAndErasesAcrossRows) {
  EditorRig rig;
  rig.editor.Start();
  for (int i = 0; i < 130; ++i) rig.editor.Apply(Ch(static_cast<unsigned char>('a' + i % 26)));
  EXPECT_EQ(rig.editor.line().size(), 126u);
  // "? " and 126 characters: 78 on row 1, 48 on row 2.
  EXPECT_EQ(rig.screen.RowText(2).size(), 48u);
  // 126 - 50 = 76 characters and the prompt's 2 fill 78 columns, so the cursor goes back to column
  // 79 of row 1.
  for (int i = 0; i < 50; ++i) rig.editor.Apply(Ch(8));
  EXPECT_EQ(rig.editor.line().size(), 76u);
  EXPECT_EQ(rig.screen.RowText(2), "");
  EXPECT_EQ(rig.screen.RowText(1).size(), 78u);
  EXPECT_EQ(rig.screen.CursorRow(), 1);
  EXPECT_EQ(rig.screen.CursorColumn(), 79);
  rig.editor.Apply(Ch(27));
  // RowText trims the prompt's blank; the cursor at 3 shows that it still counts.
  EXPECT_EQ(rig.screen.RowText(1), "?");
  EXPECT_EQ(rig.screen.CursorColumn(), 3);
}

// Columns start from 3, after the prompt: two wide characters end at 3 + 4 = 7, and a letter with
// its combining mark at 3 + 1 = 4.
TEST(LineEditor, KeepsUtf8AsTypedAndErasesWholeCharacters) {
  const struct {
    const char* name;
    std::u32string keys;
    std::string line;
    int column;  // of the cursor before Enter
  } cases[] = {
      {"accented letters", U"caf\u00e9", "caf\xc3\xa9", 7},
      {"Backspace takes a two-byte character", U"caf\u00e9\be", "cafe", 7},
      {"Backspace takes a three-byte character", U"a\u2014\u201c\b\bb", "ab", 5},
      {"wide characters take two columns", U"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac", 7},
      {"Backspace takes both columns", U"\u65e5\u672c\bx", "\xe6\x97\xa5x", 6},
      {"a combining mark joins its letter", U"e\u0301", "e\xcc\x81", 4},
      {"Backspace takes the mark alone", U"e\u0301\b", "e", 4},
      {"emoji", U"\U0001F600!", "\xf0\x9f\x98\x80!", 6},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    rig.editor.Start();
    for (const Key& k : Chars(c.keys)) rig.editor.Apply(k);
    EXPECT_EQ(rig.editor.line(), c.line) << c.name;
    EXPECT_EQ(rig.screen.CursorColumn(), c.column) << c.name;
    EXPECT_EQ(rig.editor.Apply(Ch(13)), LineEditor::Result::kDone) << c.name;
    EXPECT_EQ(rig.screen.RowText(1), "? " + c.line) << c.name;
  }
}

TEST(LineEditor, AWideCharacterAtTheRightEdgeStartsTheNextRowAndErasesCleanly) {
  EditorRig rig;
  rig.editor.Start();
  for (int i = 0; i < 77; ++i) rig.editor.Apply(Ch('a'));  // "? " and 77: the cursor is at 80
  ASSERT_EQ(rig.screen.CursorColumn(), 80);
  // One column is left and the character needs two, so column 80 stays blank and it takes columns
  // 1 and 2 of row 2.
  rig.editor.Apply(Ch(U'\u65e5'));
  EXPECT_EQ(rig.screen.RowText(2), "\xe6\x97\xa5");
  EXPECT_EQ(rig.screen.At(80, 1).ch, U' ');
  EXPECT_EQ(rig.screen.CursorColumn(), 3);
  rig.editor.Apply(Ch(8));
  EXPECT_EQ(rig.screen.RowText(2), "");
  EXPECT_EQ(rig.screen.CursorRow(), 1);
  EXPECT_EQ(rig.screen.CursorColumn(), 80);
  rig.editor.Apply(Ch(8));
  EXPECT_EQ(rig.screen.RowText(1), "? " + std::string(76, 'a'));
  EXPECT_EQ(rig.editor.line(), std::string(76, 'a'));
}

// The limit counts characters, not bytes: 126 two-byte characters make a line of 252 bytes.
TEST(LineEditor, KeepsAtMost126CharactersOfAnyLength) {
  EditorRig rig;
  rig.editor.Start();
  for (int i = 0; i < 130; ++i) rig.editor.Apply(Ch(U'\u00e9'));
  std::string expected;
  for (int i = 0; i < 126; ++i) expected += "\xc3\xa9";
  EXPECT_EQ(rig.editor.line(), expected);
}

TEST(LineEditor, UpAndDownRecallEarlierLines) {
  EditorRig rig;
  rig.Type(Keys("north\r"));
  rig.Type(Keys("\r"));  // empty lines are not kept
  rig.Type(Keys("look\r"));
  rig.Type(Keys("look\r"));  // nor a line twice in a row
  rig.screen.Write("? ");
  rig.editor.Start();
  const int row = rig.screen.CursorRow();
  const auto shown = [&] { return rig.screen.RowText(row); };
  rig.editor.Apply(Ch('t'));  // a new line in progress
  rig.editor.Apply(Ext(scan::kUp));
  EXPECT_EQ(shown(), "? look");
  rig.editor.Apply(Ext(scan::kUp));
  EXPECT_EQ(shown(), "? north");
  rig.editor.Apply(Ext(scan::kUp));  // there is nothing older
  EXPECT_EQ(shown(), "? north");
  rig.editor.Apply(Ext(scan::kDown));
  EXPECT_EQ(shown(), "? look");
  rig.editor.Apply(Ext(scan::kDown));  // back to the new line
  EXPECT_EQ(shown(), "? t");
  rig.editor.Apply(Ext(scan::kUp));
  rig.editor.Apply(Ch('s'));
  EXPECT_EQ(rig.editor.Apply(Ch(13)), LineEditor::Result::kDone);
  EXPECT_EQ(rig.editor.line(), "looks");
}

// Lines of earlier runs come before this run's; what a history file holds
// is made harmless as typed text is, and empty lines and repeats are dropped.
TEST(LineEditor, RecalledLinesComeBeforeThisRunsLines) {
  EditorRig rig;
  rig.Type(Keys("east\r"));
  // Of these five lines three are kept: the empty one and the repeat go. The escape character
  // becomes ?, and the rest of its sequence stays as plain text.
  rig.editor.Recall({"north", "", "take \x1b[2Jlamp", "take \x1b[2Jlamp", "look"});
  rig.screen.Write("? ");
  rig.editor.Start();
  const int row = rig.screen.CursorRow();
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    rig.editor.Apply(Ext(scan::kUp));
    shown.push_back(rig.screen.RowText(row));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"? east", "? look", "? take ?[2Jlamp", "? north",
                                             "? north"}));
}

TEST(LineEditor, CtrlDOnAnEmptyLineEndsInput) {
  EditorRig rig;
  // With a on the line Ctrl-D does nothing; Type would otherwise stop there and return
  // kEndOfInput.
  EXPECT_EQ(rig.Type(Keys("a\x04\b\r")), LineEditor::Result::kDone);
  EXPECT_EQ(rig.editor.line(), "");
  EXPECT_EQ(rig.Type(Keys("\x04")), LineEditor::Result::kEndOfInput);
}

// A control turns into one ?, even the C1 control that takes two bytes in UTF-8, while Tab becomes
// a blank. Bytes that do not form valid UTF-8, such as a lone 0x82, pass unchanged.
TEST(CleanInputLine, KeepsTheTextAsTypedAndMakesControlsHarmless) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"go north", "go north"},
      {"caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac",
       "caf\xc3\xa9 \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac"},
      {"caf\x82 \xc9\xcd", "caf\x82 \xc9\xcd"},  // code page 437 bytes stay as they came
      {"a\tb", "a b"},
      {"\x1b[31m\x07\x08", "?[31m??"},
      {"\xe2\x99\xaa", "\xe2\x99\xaa"},         // a note, not the byte 13 it shows in code page 437
      {"x\xc2\x85y \xc3\xa9", "x?y \xc3\xa9"},  // a C1 control in a UTF-8 line
  };
  for (const auto& c : cases) EXPECT_EQ(CleanInputLine(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vellumark
