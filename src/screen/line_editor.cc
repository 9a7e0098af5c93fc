/*
 * Applies keys to one line of input and keeps the screen model in step with it. Start fixes where
 * the line begins; Apply then edits chars_, from which SyncLine rebuilds the UTF-8 copy in line_,
 * and Redraw writes the changed tail. Positions on the screen are not stored but worked out by
 * CellOf from the start cell and the character widths. After kDone the text stays in place for
 * line(), so Start must come before the keys of the next line.
 */
#include "screen/line_editor.h"

#include <algorithm>

#include "host/console.h"
#include "text/characters.h"
#include "text/cp437.h"

namespace vellumark {
namespace {

constexpr unsigned char kBackspace = 8;
constexpr unsigned char kEnter = 13;
constexpr unsigned char kEscape = 27;
// A control key's code is its letter's ASCII code less 64: Ctrl-A is 65 - 64 = 1, Ctrl-W is 87 -
// 64 = 23.
constexpr unsigned char kCtrlA = 1;
constexpr unsigned char kCtrlD = 4;
constexpr unsigned char kCtrlE = 5;
constexpr unsigned char kCtrlK = 11;
constexpr unsigned char kCtrlU = 21;
constexpr unsigned char kCtrlW = 23;

}  // namespace

void LineEditor::Start() {
  chars_.clear();
  line_.clear();
  draft_.clear();
  cursor_ = 0;
  start_column_ = screen_.CursorColumn();
  // Adding the rows scrolled away gives a row number that stays valid when the screen scrolls
  // later: row 25 after 3 scrolled rows is kept as 28, and after one more scroll GoToCell finds it
  // at 28 - 4 = 24.
  start_line_ = screen_.CursorRow() + screen_.scrolled();
  browsing_ = history_.size();
}

void LineEditor::Recall(const std::vector<std::string>& earlier) {
  std::vector<std::string> lines;
  for (const std::string& line : earlier) {
    // A history file is anyone's text: nothing in it may act on the screen.
    std::string clean = CleanInputLine(line);
    // The comparison is between cleaned lines and only with the one just before, so a, a, b, a
    // becomes a, b, a.
    if (!clean.empty() && (lines.empty() || lines.back() != clean))
      lines.push_back(std::move(clean));
  }
  history_.insert(history_.begin(), lines.begin(), lines.end());
  browsing_ = history_.size();
}

LineEditor::Result LineEditor::Apply(const Key& key) {
  if (key.extended()) {
    ApplyExtended(key.scan);
    return Result::kEditing;
  }
  switch (key.ch) {
    case kEnter:
      // The cursor may stand in the middle of a line that spans several rows; going to its end
      // first keeps the line break from landing inside the text.
      ShowCursorAt(chars_.size());
      screen_.Write("\r\n");
      if (!line_.empty() && (history_.empty() || history_.back() != line_)) {
        history_.push_back(line_);
      }
      return Result::kDone;
    case kBackspace:
      if (cursor_ > 0) Erase(cursor_ - 1, cursor_);
      return Result::kEditing;
    case kEscape:
      // This empties the line but leaves browsing_ alone, so Up and Down go on from the entry last
      // shown.
      Replace({});
      return Result::kEditing;
    case kCtrlD:
      return chars_.empty() ? Result::kEndOfInput : Result::kEditing;
    case kCtrlA:
      cursor_ = 0;
      break;
    case kCtrlE:
      cursor_ = chars_.size();
      break;
    case kCtrlU:
      Erase(0, cursor_);
      break;
    case kCtrlK:
      Erase(cursor_, chars_.size());
      break;
    // Blanks before the cursor go first, then the word: in "foo bar  " with the cursor at 9, from
    // drops to 7 and then to 4, leaving "foo ".
    case kCtrlW: {
      std::size_t from = cursor_;
      while (from > 0 && chars_[from - 1] == U' ') --from;
      while (from > 0 && chars_[from - 1] != U' ') --from;
      Erase(from, cursor_);
      break;
    }
    case '\t':
      // As from a pipe: a tab separates words like a blank.
      Insert(U' ');
      break;
    default:
      if (key.ch >= 0x20 && key.ch != 0x7F) Insert(key.ch);
      break;
  }
  ShowCursorAt(cursor_);
  return Result::kEditing;
}

// With two lines in history_, browsing_ starts at 2; Up shows entry 1, then 0, then does nothing.
// The new line is saved in draft_ only on leaving it, and Down past the last entry brings it back.
// Edits made to a recalled line change chars_ but not history_, so they are lost on moving to
// another entry.
void LineEditor::ApplyExtended(unsigned char code) {
  switch (code) {
    case scan::kUp:
      if (browsing_ == 0) return;
      if (browsing_ == history_.size()) draft_ = line_;
      Replace(history_[--browsing_]);
      return;
    case scan::kDown:
      if (browsing_ >= history_.size()) return;
      ++browsing_;
      Replace(browsing_ == history_.size() ? draft_ : history_[browsing_]);
      return;
    case scan::kLeft:
      if (cursor_ > 0) --cursor_;
      break;
    case scan::kRight:
      if (cursor_ < chars_.size()) ++cursor_;
      break;
    case scan::kHome:
      cursor_ = 0;
      break;
    case scan::kEnd:
      cursor_ = chars_.size();
      break;
    case scan::kDelete:
      if (cursor_ < chars_.size()) Erase(cursor_, cursor_ + 1);
      break;
    default:
      return;
  }
  ShowCursorAt(cursor_);
}

void LineEditor::Insert(char32_t ch) {
  if (chars_.size() >= Console::kMaxLine) return;
  // This has to be measured before chars_ changes, because CellOf walks the characters as they are
  // now.
  const long old_end = CellOf(chars_.size());
  chars_.insert(chars_.begin() + static_cast<std::ptrdiff_t>(cursor_), ch);
  SyncLine();
  Redraw(cursor_, old_end);
  ++cursor_;
  ShowCursorAt(cursor_);
}

void LineEditor::Erase(std::size_t from, std::size_t to) {
  if (from >= to) return;
  const long old_end = CellOf(chars_.size());
  chars_.erase(chars_.begin() + static_cast<std::ptrdiff_t>(from),
               chars_.begin() + static_cast<std::ptrdiff_t>(to));
  SyncLine();
  cursor_ = from;
  Redraw(from, old_end);
  ShowCursorAt(cursor_);
}

void LineEditor::Replace(const std::string& text) {
  const long old_end = CellOf(chars_.size());
  chars_.clear();
  const CharacterSteps steps(text);
  // The limit counts characters, not bytes, as in Insert; a longer text is cut off there.
  for (std::size_t at = 0; at < text.size() && chars_.size() < Console::kMaxLine;
       at += steps.LengthAt(at)) {
    chars_.push_back(steps.At(at));
  }
  SyncLine();
  Redraw(0, old_end);
  cursor_ = chars_.size();
  ShowCursorAt(cursor_);
}

void LineEditor::SyncLine() {
  line_.clear();
  for (char32_t ch : chars_) AppendUtf8(line_, ch);
}

long LineEditor::CellOf(std::size_t index) const {
  // Cells are counted on from the line's first cell across rows, as the
  // screen places them: a wide character that would take the last column
  // starts the next row, and a combining mark takes no cell of its own but
  // at the start of the line, where the screen gives it a blank to stand on.
  long cell = (start_line_ - 1) * ScreenModel::kColumns + (start_column_ - 1);
  for (std::size_t i = 0; i < index && i < chars_.size(); ++i) {
    const int width = i == 0 ? std::max(CharacterWidth(chars_[i]), 1) : CharacterWidth(chars_[i]);
    // If a row has 80 columns and the line starts at cell 78, 'a' moves the cell to 79, the last
    // column; a wide character after it then skips to 80 and ends at 82.
    if (width == 2 && cell % ScreenModel::kColumns == ScreenModel::kColumns - 1) ++cell;
    cell += width;
  }
  // The loop stops before the character at index, so its own move to the next row is made here;
  // otherwise the cursor would stand on the cell left empty.
  if (index < chars_.size() && CharacterWidth(chars_[index]) == 2 &&
      cell % ScreenModel::kColumns == ScreenModel::kColumns - 1) {
    ++cell;
  }
  return cell;
}

// The inverse of the count in CellOf: with 80 columns, cell 165 is column 6 of row 3, less the
// rows scrolled away by now.
void LineEditor::GoToCell(long cell) {
  screen_.GotoXY(static_cast<int>(cell % ScreenModel::kColumns) + 1,
                 static_cast<int>(cell / ScreenModel::kColumns) + 1 - screen_.scrolled());
}

void LineEditor::ShowCursorAt(std::size_t index) { GoToCell(CellOf(index)); }

void LineEditor::Redraw(std::size_t from, long old_end) {
  // The character before is drawn again too: a combining mark is drawn with
  // the character it joins, and one that was taken away leaves it.
  if (from > 0) --from;
  while (from > 0 && CharacterWidth(chars_[from]) == 0) --from;
  GoToCell(CellOf(from));
  std::string text;
  for (std::size_t i = from; i < chars_.size(); ++i) AppendUtf8(text, chars_[i]);
  // Writing may scroll the screen; cells count with the rows scrolled away.
  screen_.Write(text);
  // If "abc" starts at cell 0 and 'b' is deleted, "ac" is written from cell 0 and now ends at 2,
  // so cell 2, up to the old end 3, is blanked of its leftover 'c'.
  for (long cell = CellOf(chars_.size()); cell < old_end; ++cell) {
    screen_.Erase(static_cast<int>(cell % ScreenModel::kColumns) + 1,
                  static_cast<int>(cell / ScreenModel::kColumns) + 1 - screen_.scrolled());
  }
}

std::string CleanInputLine(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  const CharacterSteps steps(line);
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t length = steps.LengthAt(at);
    // In a line that is not UTF-8, the bytes 0x80 to 0x9F may be ordinary characters of some code
    // page, so they are kept; only a UTF-8 line has them tested as C1 controls.
    const char32_t ch = steps.utf8() ? steps.At(at) : static_cast<unsigned char>(line[at]);
    if (ch == U'\t') {
      out += ' ';
    } else if (ch < 0x20 || (steps.utf8() && ch >= 0x80 && ch <= 0x9F)) {
      out += '?';
    } else {
      out.append(line, at, length);
    }
    at += length;
  }
  return out;
}

}  // namespace vellumark
