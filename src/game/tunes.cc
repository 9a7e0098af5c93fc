#include "game/tunes.h"

#include <algorithm>
#include <span>

namespace vellumark {
namespace {

// Nominal milliseconds play uniformly faster: the tunes keep their shape but
// the opening one takes about two seconds instead of forty-three.
constexpr long kMicrosecondsPerNominalMs = 50;

struct Note {
  int hertz;
  int milliseconds;
};

constexpr Note kFlute[] = {{196, 4000}, {262, 4000}, {330, 4000},
                           {392, 8000}, {330, 2000}, {392, 21000}};
constexpr Note kMighty[] = {{392, 8000}, {392, 8000}, {392, 8000}, {294, 4000}, {330, 4000},
                            {370, 8000}, {392, 4000}, {370, 4000}, {330, 8000}, {294, 16000}};
constexpr Note kObject[] = {{392, 8000}, {392, 8000}, {294, 4000}, {330, 4000}, {370, 16000}};
constexpr Note kBad[] = {{370, 4000}, {349, 4000}, {330, 4000},
                         {311, 4000}, {294, 4000}, {267, 21000}};

void Play(Game& g, std::span<const Note> notes) {
  for (const Note& n : notes) Tone(g, n.hertz, n.milliseconds);
}

}  // namespace

void Tone(Game& g, int hertz, int milliseconds) {
  const std::chrono::microseconds duration(std::max(milliseconds, 0) * kMicrosecondsPerNominalMs);
  // The screen shows what led to the tune before it sounds.
  g.con.Flush();
  if (g.SoundOff) return;
  if (hertz <= 18) {
    g.clock.Sleep(duration);  // too low to sound: only the pause
    return;
  }
  g.speaker.Play(static_cast<std::uint16_t>(std::min(hertz, 65535)), duration);
}

void FluteTune(Game& g) { Play(g, kFlute); }
void MightyTune(Game& g) { Play(g, kMighty); }
void ObjectTune(Game& g) { Play(g, kObject); }
void BadTune(Game& g) { Play(g, kBad); }

void WinningTune(Game& g) {
  FluteTune(g);
  MightyTune(g);
}

void LosingTune(Game& g) {
  Tone(g, 196, 4000);
  BadTune(g);
  Play(g, std::span<const Note>(kFlute).subspan(1));
  MightyTune(g);
}

}  // namespace vellumark
