// The prompt's history in a file of its own, shared by every world:
// $XDG_STATE_HOME/vellumark/history, or ~/.local/state/vellumark/history.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/line_history.h"

namespace vellumark {

// The folder that holds the history file, from the values of XDG_STATE_HOME
// and HOME (either may be null); none without an absolute one to go by.
std::optional<std::filesystem::path> HistoryFolder(const char* xdg_state_home, const char* home);

// The history file in `folder` (made, mode 0700, when missing). Each line
// kept rewrites the file whole through a temporary file and a rename, so a
// crash never leaves it cut short, and lines that another game kept in the
// meantime stay. A folder or file that is a symbolic link, a history that is
// no regular file, or one that cannot be read is left alone.
class HistoryFile : public LineHistory {
 public:
  explicit HistoryFile(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::vector<std::string> Load() override;
  void Add(std::string_view line) override;

 private:
  std::filesystem::path folder_;
};

}  // namespace vellumark
