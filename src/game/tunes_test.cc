/*
 * Plays tunes and single tones on a harness whose speaker and clock record what is asked of them,
 * then compares the recorded notes and pauses. Each recording starts on a fresh harness, so
 * nothing carries over from an earlier tune. Expected lengths are on the shortened scale, where
 * 4000 nominal milliseconds become 200 real ones.
 */
#include "game/tunes.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace vellumark {
namespace {

using namespace std::chrono_literals;
using testing::Harness;
using Notes = std::vector<RecordingSpeaker::Note>;

// The notes are returned as a copy, since the harness and its speaker end with this call.
Notes Record(void (*tune)(Game&)) {
  Harness h;
  tune(h.game());
  return h.speaker.notes;
}

std::chrono::microseconds Length(const Notes& notes) {
  std::chrono::microseconds total{0};
  for (const auto& n : notes) total += n.duration;
  return total;
}

Notes Join(std::initializer_list<Notes> parts) {
  Notes all;
  for (const Notes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The losing tune's row adds up from its parts: 1 + 6 + 5 + 10 = 22 notes and 4000 + 41000 + 39000
// + 72000 = 156000 nominal milliseconds, where the flute tune without its first note gives 5 notes
// and 39000.
TEST(Tunes, PlayTheirNotesAtOneNominalMillisecondPerFiftyMicroseconds) {
  struct Case {
    const char* name;
    void (*tune)(Game&);
    std::size_t notes;
    long nominal_ms;
    RecordingSpeaker::Note first, last;
  } cases[] = {
      {"FluteTune", FluteTune, 6, 43000, {196, 200ms}, {392, 1050ms}},
      {"MightyTune", MightyTune, 10, 72000, {392, 400ms}, {294, 800ms}},
      {"ObjectTune", ObjectTune, 5, 40000, {392, 400ms}, {370, 800ms}},
      {"BadTune", BadTune, 6, 41000, {370, 200ms}, {267, 1050ms}},
      {"WinningTune", WinningTune, 16, 115000, {196, 200ms}, {294, 800ms}},
      {"LosingTune", LosingTune, 22, 156000, {196, 200ms}, {294, 800ms}},
  };
  for (const Case& c : cases) {
    const Notes notes = Record(c.tune);
    // A wrong count ends the test here, because front() and back() below need at least one note.
    ASSERT_EQ(notes.size(), c.notes) << c.name;
    EXPECT_EQ(Length(notes), std::chrono::microseconds(c.nominal_ms * 50)) << c.name;
    EXPECT_EQ(notes.front(), c.first) << c.name;
    EXPECT_EQ(notes.back(), c.last) << c.name;
  }
  // The opening tune takes about two seconds, the losing one under eight.
  EXPECT_EQ(Length(Record(FluteTune)), 2150ms);
  EXPECT_EQ(Length(Record(LosingTune)), 7800ms);
}

TEST(Tunes, EndingTunesAreMadeOfTheOthers) {
  const Notes flute = Record(FluteTune), mighty = Record(MightyTune), bad = Record(BadTune);
  EXPECT_EQ(Record(WinningTune), Join({flute, mighty}));
  EXPECT_EQ(Record(LosingTune),
            Join({{{196, 200ms}}, bad, Notes(flute.begin() + 1, flute.end()), mighty}));
}

// 18 and 19 are the two sides of the limit. A negative pitch must be caught before the cast to 16
// bits, which would turn -440 into 65096. A length of zero still reaches the speaker as a note.
TEST(Tone, SoundsAboveEighteenHertzAndOtherwiseOnlyPauses) {
  struct Case {
    int hertz, ms;
    bool sounds;
  } cases[] = {
      {19, 100, true}, {18, 100, false}, {0, 40, false}, {-440, 20, false}, {1000, 0, true}};
  for (const Case& c : cases) {
    Harness h;
    Tone(h.game(), c.hertz, c.ms);
    const std::chrono::microseconds length(c.ms * 50);
    if (c.sounds) {
      EXPECT_EQ(h.speaker.notes, (Notes{{static_cast<std::uint16_t>(c.hertz), length}})) << c.hertz;
      EXPECT_TRUE(h.clock.sleeps.empty()) << c.hertz;
    } else {
      EXPECT_TRUE(h.speaker.notes.empty()) << c.hertz;
      EXPECT_EQ(h.clock.sleeps, std::vector<std::chrono::microseconds>{length}) << c.hertz;
    }
  }
}

}  // namespace
}  // namespace vellumark
