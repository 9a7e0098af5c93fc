// Changing one line of a position file as it is now: under the folder's lock
// the file's bytes are read afresh, the bytes of that one line are changed,
// and the file is replaced; every other byte stays as it is.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/game.h"
#include "text/text_file.h"

namespace vellumark {

enum class Rewrite {
  kWritten,      // the file now holds the changed line
  kNothingToDo,  // the change does not apply to the line as it is now, or leaves it as it is
  kRefused,      // the file cannot be the base of a rewrite (RewriteResult::why); nothing written
  kWriteFailed,  // the new file could not be written; the old one is as it was
};

enum class Refusal {
  kNone,
  kMissing,         // the file cannot be opened now
  kTooLarge,        // larger than the game reads: never copied
  kKeepsChanging,   // caught in the middle of a save, try after try
  kWouldMoveLines,  // the new line would change how the other lines read
};

struct RewriteResult {
  Rewrite outcome = Rewrite::kNothingToDo;
  Refusal why = Refusal::kNone;
  bool operator==(const RewriteResult&) const = default;
};

// A file larger than this is never rewritten: the game reads no more of it.
inline constexpr std::size_t kMaxRewrittenFile = TextReader::kMaxTakenPerRead;
// A file that changes while it is read is looked at this often, this far
// apart, before the change is refused.
inline constexpr int kRewriteLooks = 6;
inline constexpr std::chrono::milliseconds kRewriteSettle{100};

// The new text of a line, from the whole line as the file holds it now
// (longer than the record's 100 characters, perhaps); nullopt when the change
// does not apply to it.
using LineChange = std::function<std::optional<std::string>(std::string_view line)>;

// Changes line `n` of the file FileName as it is now. The
// RoomRecord then holds that file's lines as read, with the change. The lock
// is let go while the game waits for a file that is being saved, unless the
// command holds it for longer (a TAKE that first puts down what is held).
// A stop signal ends that wait (InputStopped) before anything is written;
// once the run is ending, only a further one.
RewriteResult RewriteLine(Game& g, LineNumber n, const LineChange& change);

// As RewriteLine; a file that cannot be written ends the run as every failed
// save of a position file does ("Error in Opening File ", exit code 4).
RewriteResult RewriteLineOrEnd(Game& g, LineNumber n, const LineChange& change);

// The line that tells the player why a change was refused (empty for a
// missing file, which each command answers in its own way).
std::string RefusalText(Game& g, Refusal why);

}  // namespace vellumark
