#include "play/lifecycle.h"

#include <string>
#include <vector>

#include "files/config.h"
#include "game/tunes.h"
#include "host/run_end.h"
#include "play/end_of_run.h"
#include "play/information.h"
#include "play/orderly_end.h"
#include "play/start_position.h"
#include "play/turn_loop.h"
#include "screen/line_editor.h"

namespace vellumark {
namespace {

constexpr const char* kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

// The start-up sequence; every way out of it throws.
[[noreturn]] void StartUp(Game& g) {
  g.con.TextColor(3);
  g.con.TextBackground(0);
  g.DebugOn = false;
  InitGame(g);
  CheckParams(g);
  CheckallFiles(g);
  GetConfig(g);
  SettleStartPosition(g, "Start");
  FluteTune(g);
  g.con.TextColor(2);
  PlayLoop(g);
  StopWatchingBeforeTheEnd(g);
  PutConfig(g);
  MakeLogFile(g);
  EndShowUsage(g);
}

}  // namespace

std::string DateString(const LocalTime& now) {
  const int weekday = now.weekday >= 0 && now.weekday < 7 ? now.weekday : 0;
  const int hour = now.hour > 12 ? now.hour - 12 : now.hour;
  return std::string(kWeekdays[weekday]) + ", " + std::to_string(now.month) + "/" +
         std::to_string(now.day) + "/" + std::to_string(now.year) +
         "   Time : " + std::to_string(hour) + ":" + TwoDigits(now.minute) + ":" +
         TwoDigits(now.second) + (now.hour > 12 ? " p.m." : " a.m.");
}

void InitGame(Game& g) {
  g.ColorNumber = 2;
  g.LastKey = ' ';
  g.DebugText1 = "Debug1";
  g.DebugText2 = "Debug2";
  g.DebugText3 = "Debug3";
  g.TitleLine = "Vellumark v. Beta 8.6 ";
  g.TitleLine += DateString(g.clock.Now());
  WriteLn(g, g.TitleLine);
}

void CheckParams(Game& g) {
  // Arguments are text given like typed text, and made safe the same way: a
  // control character stored in the configuration would break its lines.
  std::vector<std::string> given;
  for (const std::string& a : g.args) given.push_back(CleanInputLine(a));
  std::vector<std::string> args = SplitAtBlanks(given);
  // Not part of the joined command line: a /P name would run on into it.
  if (std::erase(args, kNoSoundSwitch) > 0) g.SoundOff = true;
  if (!args.empty() && args[0] == "/?") {
    g.ShowUsage = true;
    EndShowUsage(g);
  }
  Text joined;
  for (const auto& a : args) joined += a;
  g.Parword = UpperCase(joined);
  if (Contains(g.Parword, "/DEBUG")) g.DebugOn = true;
  if (const std::size_t p = Pos("/P", g.Parword); p != 0) {
    GetConfig(g);
    SettleStartPosition(g, "Start");
    // Only a position that loads is stored: a name without a file keeps the
    // start the configuration named.
    const Str<100> stored = g.Position;
    g.Position = CharactersFrom(g.Parword, p + 1, 8);
    SettleStartPosition(g, stored);
    PutConfig(g);
  }
}

int RunGame(Platform& platform, const GameState** running) {
  Game g(platform);
  struct Shown {
    const GameState** running;
    ~Shown() {
      if (running) *running = nullptr;
    }
  } shown{running};
  if (running) *running = &g;
  try {
    try {
      try {
        StartUp(g);
      } catch (const EndOfPlayRequest&) {
        if (!PutDownBeforeTheEnd(g)) throw RunEnd{4};
        EndShowUsage(g);
      }
    } catch (const InputStopped& stop) {
      OrderlyEnd(g, stop.signal);
      g.con.Flush();
      return stop.signal == 0 ? 0 : 128 + stop.signal;
    }
  } catch (const RunEnd& end) {
    const bool saved = end.exit_code == 0 || PutDownBeforeTheEnd(g);
    try {
      g.con.Flush();
    } catch (const RuntimeError& e) {
      const int code = ReportError(g, e);
      return saved ? code : 4;
    }
    return saved ? end.exit_code : 4;
  } catch (const RuntimeError& e) {
    const bool saved = PutDownBeforeTheEnd(g);
    const int code = ReportError(g, e);
    return saved ? code : 4;
  } catch (const InputStopped& stop) {
    // Input stopped again while the run was ending in order.
    return stop.signal == 0 ? 0 : 128 + stop.signal;
  }
  return 0;
}

}  // namespace vellumark
