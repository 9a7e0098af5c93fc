/*
 * Provides a silent speaker built on the caller's clock and owned by the caller.
 */
#include "console/system_speaker.h"

namespace vellumark {

std::unique_ptr<Speaker> MakeSystemSpeaker(Clock& clock) {
  return std::make_unique<SilentSpeaker>(clock);
}

}  // namespace vellumark
