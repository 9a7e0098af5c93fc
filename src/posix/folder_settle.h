// Whether a listing of a folder, made now, holds every change that the
// folder's timestamps will not tell apart from those before it. A change
// stamped within the same tick of the file system's clock as the last one
// leaves the timestamps as they were; once a whole tick has passed since the
// folder was first seen as it is, every later change shows.
#pragma once

#include <cstdint>

namespace vellumark {

struct FolderStamps {
  // Nanoseconds since the epoch, on the clock of whoever stamped them (a
  // file server's clock may be ahead of or behind this machine's).
  std::int64_t modified = 0;
  std::int64_t changed = 0;
};

// The longest a tick of the clock that stamped `stamps` may last: a short
// one where they show digits below the millisecond (the kernel's or a
// server's clock tick), seconds where they do not (file systems that keep
// whole or even seconds).
std::int64_t SettleNanoseconds(const FolderStamps& stamps);

// `now`: this machine's time; `unchanged_for`: how long, on this machine's
// steady clock, the folder has been seen with these stamps. The second
// needs no clock shared with the file server: the tick of the last change
// ended at most one tick after the change was first seen.
bool FolderSettled(const FolderStamps& stamps, std::int64_t now, std::int64_t unchanged_for);

}  // namespace vellumark
