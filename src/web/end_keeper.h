// A page may be killed without another word once it is hidden (phones do it
// to background tabs). While it is hidden, the browser keeps the world as an
// orderly end of the run would leave it, the carried item put down and the
// position stored; when it is shown again, as the running game has it.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "web/browser_disk.h"
#include "web/page_host.h"

namespace vellumark::web {

// The files an orderly end of the run at this moment would change, and
// their contents then, worked out on a copy: `disk` and `state` stay as
// they are.
PageFiles EndedNow(const GameState& state, BrowserDisk& disk, const LocalTime& now);

class EndKeeper {
 public:
  // `running` points at the state of the run in progress, or is null.
  EndKeeper(PageHost& host, BrowserDisk& disk, const GameState* const& running)
      : host_(host), disk_(disk), running_(running) {}

  // Acts on a page event that ended a wait: kHidden, kShown or kWantEnded.
  void OnPageEvent(int event);

 private:
  void KeepEnded();
  void KeepRunning();

  PageHost& host_;
  BrowserDisk& disk_;
  const GameState* const& running_;
  std::vector<std::string> kept_;  // stored as the end would leave them
};

}  // namespace vellumark::web
