// The lock that games sharing one world folder take in turn while one of them
// rewrites a file.
#pragma once

#include <memory>

#include "console/disk.h"

namespace vellumark {

// An advisory lock on the folder itself (its open directory `dir_fd`), so no
// lock file ever appears among the author's files. Waits while another game
// holds it. On a file system that cannot lock a folder, or when the holder
// does not let go within seconds (a game stopped at that very moment), the
// rewrite goes on without it: the re-read before the replacement still
// guards the file. nullptr then.
std::unique_ptr<FolderLock> LockFolder(int dir_fd);

}  // namespace vellumark
