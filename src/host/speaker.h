// The PC speaker: one note at a time, each lasting its whole duration.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/clock.h"

namespace vellumark {

class Speaker {
 public:
  virtual ~Speaker() = default;
  // Sounds `hertz` for `duration`, returning when the note is over.
  virtual void Play(std::uint16_t hertz, std::chrono::microseconds duration) = 0;
};

// No sound: each note is a pause of its length on the given clock.
class SilentSpeaker : public Speaker {
 public:
  explicit SilentSpeaker(Clock& clock) : clock_(clock) {}
  void Play(std::uint16_t, std::chrono::microseconds duration) override { clock_.Sleep(duration); }

 private:
  Clock& clock_;
};

// Sound turned off, or no device to play it: a note is over at once.
class MutedSpeaker : public Speaker {
 public:
  void Play(std::uint16_t, std::chrono::microseconds) override {}
};

// Keeps every note for tests.
class RecordingSpeaker : public Speaker {
 public:
  struct Note {
    std::uint16_t hertz;
    std::chrono::microseconds duration;
    bool operator==(const Note&) const = default;
  };
  void Play(std::uint16_t hertz, std::chrono::microseconds duration) override {
    notes.push_back({hertz, duration});
  }
  std::vector<Note> notes;
};

}  // namespace vellumark
