// The machine's speaker: real sound where the system has a sound service,
// otherwise silent pauses of the same length.
#pragma once

#include <memory>

#include "console/clock.h"
#include "console/speaker.h"

namespace vellumark {

std::unique_ptr<Speaker> MakeSystemSpeaker(Clock& clock);

}  // namespace vellumark
