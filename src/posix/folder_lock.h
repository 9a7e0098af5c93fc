// The lock that games sharing one world folder take in turn while one of them
// rewrites a file.
#pragma once

#include <memory>

#include "host/disk.h"

namespace vellumark {

// An advisory lock on the folder itself (its open directory `dir_fd`), so no
// lock file ever appears among the author's files. Waits as long as another
// game or program holds it: anyone who can read the folder can, and a game
// on slow storage holds it for as long as its write takes. A stop signal
// ends the wait as `wait` tells (InputStopped). nullptr on a file system
// that cannot lock a folder: the rewrite then goes on without it, and the
// re-read before the replacement still guards the file.
std::unique_ptr<FolderLock> LockFolder(int dir_fd, const LockWait& wait);

}  // namespace vellumark
