// Notes as square waves through the ALSA sound service. Only built where the
// system has ALSA (VELLUMARK_HAVE_ALSA); this header names no ALSA type.
#pragma once

#include <memory>
#include <string>

#include "host/speaker.h"

namespace vellumark {

inline constexpr unsigned kAlsaSampleRate = 48000;

// A speaker on the ALSA playback device `device`: a PCM name such as
// "default", or a plugin string such as "file:'out.wav',wav". The device is
// opened at the first note. Where it is missing or fails, that note and every
// later one is over at once, so no tune holds the game back; nothing is
// reported. Notes of 18 Hz or less are silence of their length.
std::unique_ptr<Speaker> MakeAlsaSpeaker(std::string device);

}  // namespace vellumark
