/*
 * Chooses the speaker at compile time: ALSA's "default" device when built with ALSA, otherwise a
 * muted one.
 */
#include "posix/system_speaker.h"

#ifdef VELLUMARK_HAVE_ALSA
#include "posix/sound_alsa.h"
#endif

namespace vellumark {

std::unique_ptr<Speaker> MakeSystemSpeaker() {
#ifdef VELLUMARK_HAVE_ALSA
  return MakeAlsaSpeaker("default");
#else
  return std::make_unique<MutedSpeaker>();
#endif
}

}  // namespace vellumark
