// The keyboard: bytes from a terminal decoded into PC keys, and the line
// editor that echoes a line onto the screen model.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace vellumark {

// A key as the PC keyboard gives it: a character (Unicode, as typed), or 0
// and the scan code of an extended key (arrows, function keys, ...).
struct Key {
  char32_t ch = 0;
  unsigned char scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const Key&) const = default;
};

namespace scan {
inline constexpr unsigned char kShiftTab = 15, kF1 = 59, kF10 = 68, kHome = 71, kUp = 72,
                               kPageUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                               kPageDown = 81, kInsert = 82, kDelete = 83, kF11 = 133,
                               kF12 = 134, kCtrl2 = 3;
}  // namespace scan

// The key as a one-key read gives it: 0 for an extended key, the first byte
// of its UTF-8 for a character beyond ASCII (as a line's first key is).
char KeyByte(const Key& key);

// A byte of input, or one of these.
inline constexpr int kNoByte = -1;      // none arrived in the time given
inline constexpr int kEndOfInput = -2;  // the input is closed
// Gives the next byte, waiting at most `timeout_ms` (-1: as long as it takes).
using ByteReader = std::function<int(int timeout_ms)>;

// Turns terminal bytes into keys: escape sequences of the common terminals
// into extended keys, Delete/Backspace into 8, LF into CR, UTF-8 into its
// characters ('?' for a broken sequence or a C1 control).
class KeyDecoder {
 public:
  // How long the rest of an escape sequence or a UTF-8 character may take
  // to arrive; an Esc alone is a key of its own.
  static constexpr int kSequenceWaitMs = 50;

  explicit KeyDecoder(ByteReader read) : read_(std::move(read)) {}
  // The next key; nothing at end of input.
  std::optional<Key> Next();

 private:
  int Read(int timeout_ms);
  std::optional<Key> AfterEscape();
  std::optional<Key> Utf8(int lead);

  ByteReader read_;
  std::deque<int> pushed_back_;
};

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
