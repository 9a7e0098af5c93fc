#include "posix/history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "posix/regular_open.h"
#include "posix/unique_fd.h"

namespace vellumark {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "history";
// Enough for the kept lines at their longest; a longer file is read from
// its end.
constexpr off_t kMaxRead = 1 << 20;

// Makes each missing folder of `folder` (mode 0700: a history is private),
// then opens the last one, which must not be a link.
int OpenFolder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

enum class ReadResult { kRead, kMissing, kLeaveAlone };

// The history file's text, or why there is none.
ReadResult ReadHistory(int folder, std::string& text) {
  UniqueFd path(openat(folder, kFileName, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (path.get() < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kLeaveAlone;
  struct stat named {};
  if (fstat(path.get(), &named) != 0 || !S_ISREG(named.st_mode)) return ReadResult::kLeaveAlone;
  UniqueFd in(OpenThroughHandle(path.get(), named, [folder](int flags) {
    return openat(folder, kFileName, flags | O_NOFOLLOW);
  }));
  if (in.get() < 0) return ReadResult::kLeaveAlone;
  struct stat opened {};
  if (fstat(in.get(), &opened) != 0) return ReadResult::kLeaveAlone;
  off_t at = opened.st_size > kMaxRead ? opened.st_size - kMaxRead : 0;
  text.clear();
  char buffer[8192];
  for (;;) {
    const ssize_t n = pread(in.get(), buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ReadResult::kLeaveAlone;
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
    if (text.size() >= static_cast<std::size_t>(kMaxRead)) break;
  }
  return ReadResult::kRead;
}

std::deque<std::string> SplitLines(const std::string& text) {
  std::deque<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (end > at) lines.emplace_back(text, at, end - at);
    at = end + 1;
    if (lines.size() > LineHistory::kMaxLines) lines.pop_front();
  }
  return lines;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<fs::path> HistoryFolder(const char* xdg_state_home, const char* home) {
  // A relative value is to be ignored, as if it were not set.
  if (xdg_state_home != nullptr && xdg_state_home[0] == '/') {
    return fs::path(xdg_state_home) / "vellumark";
  }
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local/state/vellumark";
  return std::nullopt;
}

std::vector<std::string> HistoryFile::Load() {
  UniqueFd folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  std::string text;
  if (folder.get() < 0 || ReadHistory(folder.get(), text) != ReadResult::kRead) return {};
  const std::deque<std::string> lines = SplitLines(text);
  return {lines.begin(), lines.end()};
}

void HistoryFile::Add(std::string_view line) {
  if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) return;
  UniqueFd folder(OpenFolder(folder_));
  if (folder.get() < 0) return;
  // Read again at this moment: another game may have kept lines since.
  std::string text;
  const ReadResult read = ReadHistory(folder.get(), text);
  if (read == ReadResult::kLeaveAlone) return;
  std::deque<std::string> lines = SplitLines(text);
  if (!lines.empty() && lines.back() == line) return;
  lines.emplace_back(line);
  while (lines.size() > kMaxLines) lines.pop_front();
  std::string out;
  for (const std::string& l : lines) out += l + '\n';

  const std::string temporary = std::string(".") + kFileName + "." + std::to_string(getpid());
  const auto create = [&] {
    return openat(folder.get(), temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  };
  int fd = create();
  if (fd < 0 && errno == EEXIST) {
    // Left by a game of this process number that did not live to rename it.
    unlinkat(folder.get(), temporary.c_str(), 0);
    fd = create();
  }
  if (fd < 0) return;
  const bool written = WriteAll(fd, out) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!written || !closed ||
      renameat(folder.get(), temporary.c_str(), folder.get(), kFileName) != 0) {
    unlinkat(folder.get(), temporary.c_str(), 0);
  }
}

}  // namespace vellumark
