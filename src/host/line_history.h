// The lines typed at the prompt, kept from one run to the next the way a
// shell keeps its history.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

class LineHistory {
 public:
  // At most this many lines are kept, the newest.
  static constexpr std::size_t kMaxLines = 1000;

  virtual ~LineHistory() = default;
  // The lines kept by earlier runs, oldest first; none where they cannot be
  // read.
  virtual std::vector<std::string> Load() = 0;
  // Keeps one more line. A failure changes nothing and is not reported.
  virtual void Add(std::string_view line) = 0;
};

}  // namespace vellumark
