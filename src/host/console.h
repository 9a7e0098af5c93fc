// The console: the PC text screen and keyboard as the game sees them.
// Texts are bytes: a line that is UTF-8 shows as UTF-8, any other line as
// code page 437 (text/characters.h); typed lines come as typed.
// Implementations: the terminal and the web page's terminal widget (both on
// the screen model, screen/screen_console.h), a plain transcript, the world
// tool's probe that plays without a screen, and the scripted console that
// tests and the walkthrough runner drive.
#pragma once

#include <string>
#include <string_view>

namespace vellumark {

class Console {
 public:
  virtual ~Console() = default;

  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // Line input gives at most this many characters.
  static constexpr std::size_t kMaxLine = 126;

  // Fills the screen with the background colour; cursor to column 1, row 1.
  virtual void ClrScr() = 0;
  // Cursor to (column, row), counted from 1; outside the screen it stays.
  virtual void GotoXY(int column, int row) = 0;
  // Text colour 0-15; 16 and more is n mod 16, blinking.
  virtual void TextColor(int n) = 0;
  // Background colour n mod 8.
  virtual void TextBackground(int n) = 0;
  // Writes at the cursor. CR, LF, BS and BEL act as on the PC console; every
  // other character is shown as its glyph. Throws RuntimeError (101) on failure.
  virtual void Write(std::string_view text) = 0;
  // Shows everything written so far (before a pause or a tune).
  virtual void Flush() = 0;

  // Reads a line with echo (at most kMaxLine characters); the cursor then
  // moves to the next line. Throws InputStopped at end of input or on a stop
  // signal.
  virtual std::string ReadLine() = 0;
  // The line just read was typed at the prompt: a console with a history
  // that outlives the run keeps it there. Answers to questions never go in.
  virtual void KeepCommandLine(std::string_view) {}
  // Reads one key without echo; an extended key gives 0, then its scan code.
  // Throws InputStopped like ReadLine.
  virtual char ReadKey() = 0;

  // Reports a failure of the console itself where a person can still see
  // it (standard error for the real front ends).
  virtual void ReportFailure(std::string_view text) = 0;

  void WriteLn(std::string_view text = {}) {
    Write(text);
    Write("\r\n");
  }
};

}  // namespace vellumark
