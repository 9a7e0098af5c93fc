#include "posix/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "posix/regular_open.h"
#include "posix/unique_fd.h"

namespace vellumark {

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t max_bytes,
                                         std::string& error) {
  const UniqueFd named(::open(path.c_str(), O_PATH | O_CLOEXEC));
  struct stat st;
  if (named.get() < 0 || ::fstat(named.get(), &st) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::size_t>(st.st_size) > max_bytes) {
    error = "larger than " + std::to_string(max_bytes) + " bytes";
    return std::nullopt;
  }
  errno = 0;
  const UniqueFd file(OpenThroughHandle(
      named.get(), st, [&path](int flags) { return ::open(path.c_str(), flags); }));
  if (file.get() < 0) {
    // A failed open says why; a file that changed under the name does not.
    error = errno != 0 ? std::strerror(errno) : "not a regular file";
    return std::nullopt;
  }
  // The size may have grown since it was looked at: read one byte more than allowed.
  std::string text(max_bytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(file.get(), text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) {
    error = "larger than " + std::to_string(max_bytes) + " bytes";
    return std::nullopt;
  }
  text.resize(got);
  return text;
}

}  // namespace vellumark
