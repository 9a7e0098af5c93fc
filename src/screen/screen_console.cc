/*
 * Connects the screen model, its painter and the line editor to a stream of keys. Changes gather
 * in the model until TakeOutput turns them into bytes, remembering the scroll and bell counts it
 * last saw. Reading a key ends in a thrown InputStopped when the keys run out.
 */
#include "screen/screen_console.h"

#include "host/run_end.h"

namespace vellumark {

void ScreenConsole::ClearScreen(bool keep) {
  // Must come before Clear, which wipes what is to be kept.
  if (keep) pending_ += painter_.KeepInScrollback(screen_);
  screen_.Clear();
  cleared_ = true;
}

std::string ScreenConsole::TakeOutput() {
  // Clear resets the scroll count, so the difference would mean nothing; -1 keeps Paint from
  // scrolling.
  const int scrolled = cleared_ ? -1 : screen_.scrolled() - last_scrolled_;
  cleared_ = false;
  last_scrolled_ = screen_.scrolled();
  std::string out;
  out.swap(pending_);
  out += painter_.Paint(screen_, scrolled);
  if (screen_.bells() != last_bells_) {
    last_bells_ = screen_.bells();
    out += '\a';
  }
  return out;
}

std::string ScreenConsole::EditLine(KeyDecoder& keys) {
  owed_scan_.reset();
  editor_.Start();
  for (;;) {
    const std::optional<Key> key = keys.Next();
    if (!key) throw InputStopped{0};
    const LineEditor::Result result = editor_.Apply(*key);
    if (result == LineEditor::Result::kEndOfInput) throw InputStopped{0};
    Flush();
    if (result == LineEditor::Result::kDone) return editor_.line();
  }
}

void ScreenConsole::UseHistory(std::unique_ptr<LineHistory> history) {
  history_ = std::move(history);
  if (history_) editor_.Recall(history_->Load());
}

void ScreenConsole::KeepCommandLine(std::string_view line) {
  if (history_ && !line.empty()) history_->Add(line);
}

std::optional<char> ScreenConsole::TakeOwedScan() {
  if (!owed_scan_) return std::nullopt;
  const unsigned char code = *owed_scan_;
  owed_scan_.reset();
  return static_cast<char>(code);
}

char ScreenConsole::NextKey(KeyDecoder& keys) {
  const std::optional<Key> key = keys.Next();
  if (!key) throw InputStopped{0};
  // The caller gets one byte at a time, so the scan code waits here for TakeOwedScan.
  if (key->extended()) owed_scan_ = key->scan;
  return KeyByte(*key);
}

}  // namespace vellumark
