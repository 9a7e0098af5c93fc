// The line editor: keys applied to a line of input, echoed onto the screen
// model.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "screen/key_decoder.h"
#include "screen/screen.h"

namespace vellumark {

// Line input with echo on the screen model, as the PC reads a line: Enter
// ends it, Backspace deletes the character before the cursor, Esc the whole
// line, at most 126 characters. Besides, the keys of a Linux shell: Left,
// Right, Home, End (Ctrl-A, Ctrl-E) move in the line, Delete deletes the
// character at the cursor, Ctrl-U the text before it, Ctrl-K the text from
// it on, Ctrl-W the word before it; Tab types a blank; Up and Down recall
// the lines entered earlier. The line is edited by characters, as typed:
// Backspace takes a whole UTF-8 character, and a wide one's two columns.
class LineEditor {
 public:
  enum class Result { kEditing, kDone, kEndOfInput };

  explicit LineEditor(ScreenModel& screen) : screen_(screen) {}
  // Begins a new, empty line at the screen's cursor.
  void Start();
  // Applies one key. On kDone the cursor has moved to the next line and
  // line() is the text; kEndOfInput is Ctrl-D on an empty line.
  Result Apply(const Key& key);
  // The line as typed, in UTF-8.
  const std::string& line() const { return line_; }
  // Lines entered before this run, oldest first, for Up and Down; they come
  // before the lines entered since.
  void Recall(const std::vector<std::string>& earlier);

 private:
  void ApplyExtended(unsigned char scan);
  void Insert(char32_t ch);
  // Removes characters [from, to) and shows the line again.
  void Erase(std::size_t from, std::size_t to);
  void Replace(const std::string& text);
  void SyncLine();
  // The cell of character `index` (or of the end of the line), counted from
  // the top left cell with the rows the screen scrolled away since Start.
  long CellOf(std::size_t index) const;
  void GoToCell(long cell);
  // Moves the screen's cursor to the cell of character `index` of the line.
  void ShowCursorAt(std::size_t index);
  // Shows the line from character `from` on, and blanks what is left of it
  // up to `old_end`, the cell where the line ended before.
  void Redraw(std::size_t from, long old_end);

  ScreenModel& screen_;
  std::vector<char32_t> chars_;
  std::string line_;        // chars_ in UTF-8
  std::size_t cursor_ = 0;  // where the next character goes, 0..chars_.size()
  int start_column_ = 1;    // where the line began
  long start_line_ = 1;     // its row plus the rows scrolled away then
  std::vector<std::string> history_;
  std::size_t browsing_ = 0;  // index into history_; history_.size() = the new line
  std::string draft_;         // the new line while older ones are shown
};

// A line of input text as it is kept: as typed (UTF-8 or any other bytes).
// Control characters, which the screen would act on or which would split a
// line, become '?' (a tab a blank), and so do the C1 controls of a UTF-8 line.
std::string CleanInputLine(std::string_view line);

}  // namespace vellumark
