// Writing the console's bytes to a file descriptor.
#pragma once

#include <string_view>

namespace vellumark {

// Writes every byte, waiting out interruptions and a full non-blocking
// descriptor. Throws RuntimeError 101 (a failure of the console itself) when
// the write fails: a closed pipe, a full disk, a terminal that hung up.
void WriteToFd(int fd, std::string_view bytes);

// The same, but a failure is only reported by the result (for the last
// words on the way out, where nothing can be done about it).
bool TryWriteToFd(int fd, std::string_view bytes);

}  // namespace vellumark
