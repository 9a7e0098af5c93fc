// A console that keeps the 80x25 screen model and shows it by painting: the
// text operations change the model, and a flush paints what changed. The
// terminal and the web page differ only in where the bytes go and where the
// keys come from.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/console.h"
#include "host/line_history.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "screen/screen_painter.h"

namespace vellumark {

class ScreenConsole : public Console {
 public:
  void GotoXY(int column, int row) override { screen_.GotoXY(column, row); }
  void TextColor(int n) override { screen_.SetTextColor(n); }
  void TextBackground(int n) override { screen_.SetBackground(n); }
  void Write(std::string_view text) override { screen_.Write(text); }

  const ScreenModel& screen() const { return screen_; }

  // Up and Down reach the lines of `history` too, and the prompt's lines
  // are kept there.
  void UseHistory(std::unique_ptr<LineHistory> history);
  void KeepCommandLine(std::string_view line) override;

 protected:
  // Clears the screen; with `keep`, the screen as it stood (even one never
  // flushed) goes into the scrollback first, so the player can reread it.
  void ClearScreen(bool keep);
  // The bytes that bring the display up to the model: what clears sent to
  // the scrollback, then what changed, then a bell if one rang since.
  std::string TakeOutput();
  // A line typed with the line editor, keys from `keys`, the display
  // flushed after each.
  std::string EditLine(KeyDecoder& keys);
  // The scan code owed after an extended key's 0, if one is owed.
  std::optional<char> TakeOwedScan();
  // The next key from `keys` as ReadKey gives it (an extended key as 0, its
  // scan code at the next ReadKey).
  char NextKey(KeyDecoder& keys);
  void ForgetOwedScan() { owed_scan_.reset(); }

  ScreenModel screen_;
  ScreenPainter painter_;

 private:
  LineEditor editor_{screen_};
  std::unique_ptr<LineHistory> history_;
  std::string pending_;  // what clears sent to the scrollback, not yet written
  bool cleared_ = false;
  int last_scrolled_ = 0;
  int last_bells_ = 0;
  std::optional<unsigned char> owed_scan_;
};

}  // namespace vellumark
