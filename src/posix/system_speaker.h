// The machine's speaker: real sound where the system has a sound service,
// otherwise none, and no waiting for it.
#pragma once

#include <memory>

#include "host/speaker.h"

namespace vellumark {

std::unique_ptr<Speaker> MakeSystemSpeaker();

}  // namespace vellumark
