/*
 * Runs FolderSettled over a table of stamps placed around one fixed present, so no real clock or
 * folder affects the outcome.
 */
#include "posix/folder_settle.h"

#include <gtest/gtest.h>

namespace vellumark {
namespace {

constexpr std::int64_t kMs = 1'000'000;
// A whole number of milliseconds, so the offsets below alone decide whether a stamp is fine.
constexpr std::int64_t kNow = 1'800'000'000'000 * kMs;

TEST(FolderSettled, WaitsOneTickOfTheClockThatStampedTheFolder) {
  // The 123'456 ns make these stamps fine, with a 100 ms window: 50 ms unchanged falls short, 150
  // ms passes.
  const FolderStamps fine{kNow - 5 * kMs + 123'456, kNow - 5 * kMs + 123'456};
  const FolderStamps seconds{kNow - 1'000 * kMs, kNow - 1'000 * kMs};
  const FolderStamps even_seconds{kNow - 2'000 * kMs, kNow - 2'000 * kMs};
  const FolderStamps hundredths{kNow - 10 * kMs, kNow - 10 * kMs};  // stamped to 10 ms
  const FolderStamps fine_change{kNow - 1'000 * kMs, kNow - 7 * kMs + 1};
  // Its age comes out negative, so only the time seen unchanged can settle it.
  const FolderStamps ahead{kNow + 60'000 * kMs + 789, kNow + 60'000 * kMs + 789};
  // An age of 4,000 ms less 789 ns still exceeds 3,000 ms, so it settles at first sight.
  const FolderStamps old{kNow - 4'000 * kMs + 789, kNow - 4'000 * kMs + 789};
  struct Case {
    const char* what;
    FolderStamps stamps;
    std::int64_t unchanged_for;
    bool settled;
  } cases[] = {
      {"fine, just seen", fine, 0, false},
      {"fine, seen for less than a tick", fine, 50 * kMs, false},
      {"fine, seen for longer than a tick", fine, 150 * kMs, true},
      {"fine change time, whole-second modification", fine_change, 150 * kMs, true},
      {"whole seconds, seen briefly", seconds, 150 * kMs, false},
      {"whole seconds, seen for a second", seconds, 1'500 * kMs, false},
      {"whole seconds, seen past the window", seconds, 3'100 * kMs, true},
      {"even seconds, seen for two", even_seconds, 2'100 * kMs, false},
      {"hundredths are not fine", hundredths, 150 * kMs, false},
      {"stamped long ago", old, 0, true},
      {"a clock ahead, just seen", ahead, 0, false},
      {"a clock ahead, seen for longer than a tick", ahead, 150 * kMs, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderSettled(c.stamps, kNow, c.unchanged_for), c.settled) << c.what;
  }
}

}  // namespace
}  // namespace vellumark
