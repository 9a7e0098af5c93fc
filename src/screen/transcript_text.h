// The game's output as a plain UTF-8 transcript: one line per line written,
// in the order things were written, with no escape sequence ever. The
// terminal game writes it when its output is not a terminal; the web page
// shows it as its text view.
#pragma once

#include <string>
#include <string_view>

namespace vellumark {

class TranscriptText {
 public:
  // A new screen or a jump of the cursor starts a new line (if the current
  // one has text), so words placed about the screen come one per line.
  void ClrScr() { EndLine(); }
  // Only a place on the screen counts; any other leaves the line as it is.
  void GotoXY(int column, int row);
  // CR LF ends a line; other CR, BS and BEL have nothing to act on; every
  // other character is its glyph, each line read as the screen reads it.
  void Write(std::string_view text) {
    // Most writes end a line or are empty: the rules give just this for them.
    if (text == "\r\n") {
      pending_ += '\n';
      line_has_text_ = false;
    } else if (!text.empty()) {
      WriteText(text);
    }
  }
  // A line the player typed, shown after its prompt.
  void Echo(std::string_view line);
  // The prompt's line was ended by the terminal that echoed the typing.
  void LineEndedElsewhere() { line_has_text_ = false; }
  // Ends the line in progress, if it has text (the end of the transcript).
  void EndLine();

  // The UTF-8 not yet taken.
  const std::string& pending() const { return pending_; }
  std::string Take();
  void Clear() { pending_.clear(); }

 private:
  void WriteText(std::string_view text);
  // Printable ASCII and CR LF line ends only, as nearly every write is: the
  // bytes go out as they are, each CR LF as LF, in one pass. False, with
  // nothing written, for any other text.
  bool WritePlain(std::string_view text);

  std::string pending_;
  bool line_has_text_ = false;
};

}  // namespace vellumark
