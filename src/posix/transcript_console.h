// The console when standard output is not a terminal: a plain UTF-8
// transcript in the order things were written, one line per line written,
// with no escape sequence ever. Input comes line by line.
#pragma once

#include <memory>
#include <string>

#include "host/console.h"
#include "posix/line_source.h"
#include "screen/transcript_text.h"

namespace vellumark {

class TranscriptConsole : public Console {
 public:
  // Writes to `out_fd`; reads lines from `in_fd`.
  TranscriptConsole(int out_fd, int in_fd);
  ~TranscriptConsole() override;
  TranscriptConsole(const TranscriptConsole&) = delete;
  TranscriptConsole& operator=(const TranscriptConsole&) = delete;

  // A new screen or a jump of the cursor starts a new line (if the current
  // one has text), so words placed about the screen come one per line.
  void ClrScr() override;
  void GotoXY(int column, int row) override;
  void TextColor(int) override {}
  void TextBackground(int) override {}
  // CR LF ends a line; other CR, BS and BEL have nothing to act on; every
  // other character is its glyph, each line read as the screen reads it.
  void Write(std::string_view text) override;
  void Flush() override;
  // Takes the next input line and echoes it after the prompt, unless input
  // and output are a terminal (a dumb one), which shows what is typed itself.
  // Output that is not a terminal is written before any read that has to
  // wait for its line; while the lines are already at hand (a script), the
  // turns' output gathers into writes of up to kBufferBytes.
  std::string ReadLine() override;
  // Takes the first character of the next input line, or CR when it is empty.
  char ReadKey() override;
  // Written after the output before it, which it follows where both go to
  // one file.
  void ReportFailure(std::string_view text) override;

  static constexpr std::size_t kBufferBytes = 8192;

 private:
  // Before a read: the output goes out unless it may wait for the next.
  void FlushBeforeRead();

  int out_fd_;
  bool gathers_;  // output that is no terminal waits while input is at hand
  LineSource input_;
  TranscriptText text_;  // UTF-8 not yet written
  bool failed_ = false;
  bool terminal_echoes_ = false;
};

}  // namespace vellumark
