/*
 * Joins one run of the game to the page: console, clock, speaker and disk go to RunGame in a
 * Platform, while an EndKeeper receives the console's page events. Sleeps and tones are skipped
 * when they have no length or the page is stopping.
 */
#include "web/page_game.h"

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

int PlayRun(PageHost& host, BrowserDisk& disk, const std::vector<std::string>& args) {
  WebConsole console(host);
  PageClock clock(host);
  PageSpeaker speaker(host);
  NoPrograms runner;
  Platform platform{console, speaker, clock, disk, runner, args};
  // The keeper holds a reference to this pointer, not a copy, so it sees whatever RunGame sets
  // through `&running`. It must be declared first and outlive the keeper.
  const GameState* running = nullptr;
  EndKeeper keeper(host, disk, running);
  console.OnPageEvent([&keeper](int event) { keeper.OnPageEvent(event); });
  return RunGame(platform, &running);
}

}  // namespace vellumark::web
