#include "posix/sound_alsa.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "posix/signals.h"

namespace vellumark {
namespace {

constexpr std::int16_t kAmplitude = 6000;  // a square wave is loud; keep it moderate
constexpr unsigned kLatencyMicroseconds = 100000;
constexpr std::size_t kChunkFrames = 1024;
constexpr int kMaxRecoveries = 3;

// ALSA writes its own complaints to standard error, which is the player's
// terminal; a missing sound card must stay silent.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker : public Speaker {
 public:
  explicit AlsaSpeaker(std::string device) : device_(std::move(device)) {}
  ~AlsaSpeaker() override {
    if (pcm_ != nullptr) {
      // Lets the last note finish, unless the player asked to stop.
      if (PendingStopSignal() != 0) {
        snd_pcm_drop(pcm_);
      } else {
        snd_pcm_drain(pcm_);
      }
      snd_pcm_close(pcm_);
    }
  }
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void Play(std::uint16_t hertz, std::chrono::microseconds duration) override {
    // After a stop signal the tune is cut short, as the clock cuts pauses.
    if (duration.count() <= 0 || PendingStopSignal() != 0) return;
    // Without a device there is no sound to wait for: the prompt comes at once.
    if (!Open()) return;
    Write(hertz, static_cast<std::uint64_t>(duration.count()) * kAlsaSampleRate / 1000000);
  }

 private:
  bool Open() {
    if (pcm_ != nullptr) return true;
    if (failed_) return false;
    snd_lib_error_set_handler(IgnoreAlsaError);
    // Opened without blocking so a busy device cannot hang the game; writes
    // then block, which paces the notes.
    if (snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm_ = nullptr;
      failed_ = true;
      return false;
    }
    if (snd_pcm_nonblock(pcm_, 0) < 0 ||
        snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           kAlsaSampleRate, 1, kLatencyMicroseconds) < 0) {
      Fail();
      return false;
    }
    return true;
  }

  void Fail() {
    if (pcm_ != nullptr) {
      snd_pcm_drop(pcm_);
      snd_pcm_close(pcm_);
    }
    pcm_ = nullptr;
    failed_ = true;
  }

  // Writes the note's frames; returns how many were written (all of them
  // unless the device failed or a stop signal came on the way).
  std::uint64_t Write(std::uint16_t hertz, std::uint64_t frames) {
    std::array<std::int16_t, kChunkFrames> samples;
    std::uint64_t done = 0;
    int recoveries = 0;
    while (done < frames) {
      if (PendingStopSignal() != 0) {
        snd_pcm_drop(pcm_);  // silent at once
        snd_pcm_prepare(pcm_);
        return done;
      }
      const std::size_t count =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunkFrames, frames - done));
      for (std::size_t i = 0; i < count; ++i) samples[i] = Sample(hertz, done + i);
      std::size_t offset = 0;
      while (offset < count) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data() + offset, count - offset);
        if (n >= 0) {
          offset += static_cast<std::size_t>(n);
          recoveries = 0;
          continue;
        }
        if (n == -EINTR) {
          if (PendingStopSignal() != 0) break;
          continue;  // another signal; the note goes on
        }
        // An underrun (after a long pause between tunes) or a suspend.
        if (++recoveries > kMaxRecoveries || snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
          Fail();
          return done + offset;
        }
      }
      done += count;
    }
    return done;
  }

  // Square wave: high for the first half of each period, low for the second;
  // frequencies of 18 Hz or less are silence.
  static std::int16_t Sample(std::uint16_t hertz, std::uint64_t frame) {
    if (hertz <= 18) return 0;
    const std::uint64_t half_periods = frame * 2 * hertz / kAlsaSampleRate;
    return half_periods % 2 == 0 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
  }

  std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<Speaker> MakeAlsaSpeaker(std::string device) {
  return std::make_unique<AlsaSpeaker>(std::move(device));
}

}  // namespace vellumark
