#ifdef VELLUMARK_HAVE_ALSA

#include "posix/sound_alsa.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "game/tunes.h"
#include "host/memory_disk.h"
#include "host/program_runner.h"
#include "posix/signals.h"
#include "screen/scripted_console.h"
#include "support/temp_dir.h"

namespace vellumark {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// The samples of a 16-bit mono WAV file, from its "data" chunk.
std::vector<std::int16_t> WavSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (bytes.compare(at, 4, "data") == 0) {
      const std::size_t available = std::min<std::size_t>(size, bytes.size() - at - 8);
      std::vector<std::int16_t> samples(available / 2);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
      return samples;
    }
    at += 8 + size;
  }
  return {};
}

// A device that writes what it plays into a WAV file.
std::string FileDevice(const std::filesystem::path& file) {
  return "file:'" + file.string() + "',wav";
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

// sox's estimate of the main frequency of a stretch of the file, after a
// low-pass filter has turned the square wave into something near a sine.
double MeasuredHertz(const std::filesystem::path& file, double start, double length, int expected) {
  const std::string out =
      Run("sox '" + file.string() + "' -n trim " + std::to_string(start) + " " +
          std::to_string(length) + " sinc -" + std::to_string(2 * expected) + " stat 2>&1");
  const std::size_t at = out.find("Rough   frequency:");
  if (at == std::string::npos) return -1;
  return std::atof(out.c_str() + at + std::strlen("Rough   frequency:"));
}

TEST(AlsaSpeaker, PlaysTheOpeningTuneAsSquareWavesOfItsNotes) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  TempDir dir;
  const auto wav = dir.path() / "flute.wav";
  {
    ScriptedConsole console;
    FixedClock clock;
    MemoryDisk disk;
    RecordingProgramRunner runner;
    std::unique_ptr<Speaker> speaker = MakeAlsaSpeaker(FileDevice(wav));
    Platform platform{console, *speaker, clock, disk, runner, {}};
    Game g(platform);
    FluteTune(g);
    if (!std::filesystem::exists(wav)) GTEST_SKIP() << "ALSA's file device is not available here";
  }  // closing the device completes the file

  const std::vector<std::int16_t> samples = WavSamples(wav);
  // 43000 nominal milliseconds at 50 microseconds each: 2.15 seconds.
  EXPECT_EQ(samples.size(), 2150u * kAlsaSampleRate / 1000);

  struct Note {
    int hertz;
    double seconds;
  } notes[] = {{196, 0.2}, {262, 0.2}, {330, 0.2}, {392, 0.4}, {330, 0.1}, {392, 1.05}};
  double start = 0;
  for (const Note& n : notes) {
    const double hertz = MeasuredHertz(wav, start + 0.2 * n.seconds, 0.6 * n.seconds, n.hertz);
    EXPECT_NEAR(hertz, n.hertz, n.hertz * 0.03) << "note at " << start << " s";
    start += n.seconds;
  }
}

TEST(AlsaSpeaker, LowNotesAreSilenceAndOthersSquareWaves) {
  TempDir dir;
  const auto wav = dir.path() / "low.wav";
  {
    FixedClock clock;
    std::unique_ptr<Speaker> speaker = MakeAlsaSpeaker(FileDevice(wav));
    speaker->Play(18, 100ms);
    speaker->Play(440, 100ms);
    if (!std::filesystem::exists(wav)) GTEST_SKIP() << "ALSA's file device is not available here";
  }
  const std::vector<std::int16_t> samples = WavSamples(wav);
  ASSERT_EQ(samples.size(), 9600u);
  for (std::size_t i = 0; i < 4800; ++i) ASSERT_EQ(samples[i], 0) << i;
  int flips = 0;
  for (std::size_t i = 4800; i < samples.size(); ++i) {
    ASSERT_NE(samples[i], 0) << i;
    if (i > 4800 && (samples[i] > 0) != (samples[i - 1] > 0)) ++flips;
  }
  // 440 Hz for a tenth of a second: 44 periods, two flips each.
  EXPECT_NEAR(flips, 88, 1);
}

TEST(AlsaSpeaker, AStopSignalCutsTheTuneShort) {
  TempDir dir;
  const auto wav = dir.path() / "stopped.wav";
  InstallSignalHandling();
  {
    std::unique_ptr<Speaker> speaker = MakeAlsaSpeaker(FileDevice(wav));
    speaker->Play(440, 100ms);
    if (!std::filesystem::exists(wav)) GTEST_SKIP() << "ALSA's file device is not available here";
    raise(SIGINT);
    speaker->Play(262, 100ms);
    speaker->Play(330, 100ms);
  }
  ClearStopSignal();
  EXPECT_EQ(WavSamples(wav).size(), 4800u);
}

// No device, no sound to wait for: a note of a whole day is over at once
// (a wait would hold the test until its time-out), and ALSA's complaints
// stay off the player's terminal.
TEST(AlsaSpeaker, WithoutADeviceEveryNoteIsOverAtOnce) {
  std::unique_ptr<Speaker> speaker = MakeAlsaSpeaker("vellumark_no_such_device");
  ::testing::internal::CaptureStderr();
  speaker->Play(440, 24h);
  speaker->Play(262, 24h);
  speaker->Play(10, 24h);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vellumark

#endif
