#include "posix/folder_settle.h"

#include <algorithm>

namespace vellumark {
namespace {

constexpr std::int64_t kMillisecond = 1'000'000;
// Several times the longest clock tick that stamps files with finer digits
// (a kernel at 100 Hz, a server's 15.6 ms).
constexpr std::int64_t kFineSettleNanoseconds = 100 * kMillisecond;
// Covers file systems that keep even seconds only.
constexpr std::int64_t kCoarseSettleNanoseconds = 3'000 * kMillisecond;

bool Fine(std::int64_t stamp) { return stamp % kMillisecond != 0; }

}  // namespace

std::int64_t SettleNanoseconds(const FolderStamps& stamps) {
  return Fine(stamps.modified) || Fine(stamps.changed) ? kFineSettleNanoseconds
                                                       : kCoarseSettleNanoseconds;
}

bool FolderSettled(const FolderStamps& stamps, std::int64_t now, std::int64_t unchanged_for) {
  if (unchanged_for > SettleNanoseconds(stamps)) return true;
  // Stamps long past by this machine's clock are settled from the first
  // look. One in the future proves nothing: the server's clock may be ahead.
  const std::int64_t age = now - std::max(stamps.modified, stamps.changed);
  return age > kCoarseSettleNanoseconds;
}

}  // namespace vellumark
