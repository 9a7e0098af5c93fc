/*
 * Works out what the files would be if the run ended now, and keeps the page's storage that way
 * while the page is hidden. EndedNow ends a copied game on a copied disk and returns the files
 * that differ. KeepEnded stores those and notes their names in `kept_`, from which KeepRunning
 * later restores the live content.
 */
#include "web/end_keeper.h"

#include <memory>

#include "host/memory_disk.h"
#include "host/run_end.h"
#include "host/speaker.h"
#include "play/orderly_end.h"
#include "screen/scripted_console.h"
#include "web/no_programs.h"

namespace vellumark::web {

PageFiles EndedNow(const GameState& state, BrowserDisk& disk, const LocalTime& now) {
  MemoryDisk copy;
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> before;
  for (const std::string& name : disk.List()) {
    before.emplace_back(name, disk.Shared(name));
    copy.Put(name, before.back().second);
  }
  // Nothing is typed and nothing shown: an end in order asks for nothing.
  ScriptedConsole console;
  FixedClock clock(now);
  SilentSpeaker speaker(clock);
  NoPrograms runner;
  Platform platform{console, speaker, clock, copy, runner, {}};
  Game g(platform);
  // Assigns the GameState part alone, so `g` still works on the platform built above and its end
  // writes to `copy`.
  static_cast<GameState&>(g) = state;
  try {
    OrderlyEnd(g, 0);
  } catch (const RunEnd&) {
  } catch (const RuntimeError&) {
  } catch (const InputStopped&) {
  }
  PageFiles changed;
  for (const std::string& name : copy.List()) {
    const std::string* content = copy.Get(name);
    bool same = false;
    for (const auto& [old_name, old_content] : before) {
      // The same pointer means the content was not replaced, which spares comparing the bytes. A
      // name missing from `before` leaves `same` false and so counts as changed.
      if (old_name == name) same = old_content.get() == content || *old_content == *content;
    }
    if (!same) changed.emplace_back(name, *content);
  }
  return changed;
}

void EndKeeper::KeepEnded() {
  // With names in `kept_` the ended files are already stored, so a second kHidden does nothing
  // until KeepRunning clears the list.
  if (running_ == nullptr || !kept_.empty()) return;
  for (const auto& [name, content] : EndedNow(*running_, disk_, host_.Now())) {
    host_.Store(name, content);
    kept_.push_back(name);
  }
}

void EndKeeper::KeepRunning() {
  for (const std::string& name : kept_) {
    // No entry in the live disk means that the end alone would have created the file, so it is
    // removed from storage again.
    if (const auto content = disk_.Shared(name)) {
      host_.Store(name, *content);
    } else {
      host_.Forget(name);
    }
  }
  kept_.clear();
}

void EndKeeper::OnPageEvent(int event) {
  switch (event) {
    case PageHost::kHidden:
      KeepEnded();
      break;
    case PageHost::kShown:
      KeepRunning();
      break;
    case PageHost::kWantEnded:
      host_.Ended(running_ ? EndedNow(*running_, disk_, host_.Now()) : PageFiles{});
      break;
    default:
      break;
  }
}

}  // namespace vellumark::web
