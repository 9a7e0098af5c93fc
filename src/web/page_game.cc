#include "web/page_game.h"

#include <algorithm>

#include "game/game.h"
#include "play/lifecycle.h"
#include "web/end_keeper.h"
#include "web/web_console.h"

namespace vellumark::web {

void PageClock::Sleep(std::chrono::microseconds duration) {
  if (duration.count() > 0 && !host_.Stopping()) host_.Sleep(duration);
}

void PageSpeaker::Play(std::uint16_t hertz, std::chrono::microseconds duration) {
  if (duration.count() > 0 && !host_.Stopping()) host_.Tone(hertz, duration);
}

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(line.find(' ', start), line.size());
    args.emplace_back(line.substr(start, end - start));
    at = end;
  }
  return args;
}

int PlayRun(PageHost& host, BrowserDisk& disk, const std::vector<std::string>& args) {
  WebConsole console(host);
  PageClock clock(host);
  PageSpeaker speaker(host);
  NoPrograms runner;
  Platform platform{console, speaker, clock, disk, runner, args};
  const GameState* running = nullptr;
  EndKeeper keeper(host, disk, running);
  console.OnPageEvent([&keeper](int event) { keeper.OnPageEvent(event); });
  return RunGame(platform, &running);
}

}  // namespace vellumark::web
