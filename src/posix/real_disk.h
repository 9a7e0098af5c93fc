// The world folder on the file system.
#pragma once

#include <memory>
#include <string>

#include "console/disk.h"

namespace vellumark {

// The real folder of the file system. Every operation stays inside it: names
// holding "/" or NUL, "." and ".." are refused, a symbolic link is followed
// only to a file inside the folder, and only regular files are read (never a
// FIFO or a device, so opening cannot hang).
std::unique_ptr<Disk> MakeRealDisk(std::string folder);

}  // namespace vellumark
