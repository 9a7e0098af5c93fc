#include "posix/system_speaker.h"

#ifdef VELLUMARK_HAVE_ALSA
#include "posix/sound_alsa.h"
#endif

namespace vellumark {

std::unique_ptr<Speaker> MakeSystemSpeaker(Clock& clock) {
#ifdef VELLUMARK_HAVE_ALSA
  return MakeAlsaSpeaker(clock, "default");
#else
  return std::make_unique<SilentSpeaker>(clock);
#endif
}

}  // namespace vellumark
