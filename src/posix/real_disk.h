// The world folder on the file system.
#pragma once

#include <memory>
#include <string>

#include "host/disk.h"

namespace vellumark {

enum class DiskAccess {
  kReadWrite,  // the game's: also clears away temporary files of killed runs
  kReadOnly,   // the world tool's: creates, removes, renames and changes nothing
};

// The real folder of the file system. Every operation stays inside it: names
// holding "/" or NUL, "." and ".." are refused, a symbolic link is followed
// only to a file inside the folder, and only regular files are opened for
// reading (never a FIFO or a device, so opening cannot hang or act). The
// folder is watched by the kernel where it can be (`watch` false: never), so
// the name index learns of every change at once; elsewhere changes show in
// its timestamps.
std::unique_ptr<Disk> MakeRealDisk(std::string folder, DiskAccess access = DiskAccess::kReadWrite,
                                   bool watch = true);

}  // namespace vellumark
