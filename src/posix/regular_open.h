// Opening a regular file for reading without ever opening anything else:
// what the name is, is found out on a handle that only names it (O_PATH),
// and only a regular file is then opened, through that very handle.
#pragma once

#include <sys/stat.h>

#include <functional>

namespace vellumark {

// The file that the O_PATH handle `path` names, whose fstat is `named` (a
// regular file), opened for reading without blocking or taking a terminal.
// It is reached through /proc/self/fd; without /proc, `reopen` opens the
// name again with the flags given, and that must still be the same file.
// -1 on any failure; `path` stays open.
int OpenThroughHandle(int path, const struct stat& named,
                      const std::function<int(int flags)>& reopen);

}  // namespace vellumark
