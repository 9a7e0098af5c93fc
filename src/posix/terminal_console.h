// The console on a real terminal: the screen model drawn with ANSI/ECMA-48
// sequences, redrawing only what changed, and the keyboard in raw mode when
// standard input is the terminal too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "posix/line_source.h"
#include "screen/key_decoder.h"
#include "screen/screen_console.h"

namespace vellumark {

class TerminalConsole : public ScreenConsole {
 public:
  // Draws on `out_fd` (a terminal), in colour unless `colours` is off. Reads
  // keys from `in_fd` in raw mode when it is a terminal, otherwise whole
  // lines from it.
  TerminalConsole(int in_fd, int out_fd, bool colours = true);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void ClrScr() override;
  void Flush() override;
  std::string ReadLine() override;
  char ReadKey() override;
  void ReportFailure(std::string_view text) override;

  // Leaves the terminal as the game found it, with the last screen on it,
  // before another program uses it; the console writes nothing after this.
  void ReleaseTerminal() { Restore(); }

 private:
  int ReadByte(int timeout_ms);
  void RedrawIfAsked();
  void TakeTerminalChanges();
  void Restore();
  static TerminalSize QuerySize(int fd);

  int in_fd_;
  int out_fd_;
  bool restored_ = false;
  bool output_lost_ = false;

  bool raw_ = false;
  std::unique_ptr<KeyDecoder> keys_;
  std::unique_ptr<LineSource> lines_;
  std::string input_;
  std::size_t input_pos_ = 0;
};

}  // namespace vellumark
