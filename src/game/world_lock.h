// The world's lock, held while the game changes files that other games in
// the same folder may be changing too.
#pragma once

#include <memory>

#include "game/game.h"

namespace vellumark {

// Taking it waits as long as another game or program holds the folder; after
// a second a line says so, and it stays on the screen until the lock comes.
// A stop signal ends the wait before anything is changed (InputStopped).
// While one is held, further ones take nothing more: a change made of several
// rewrites (a TAKE that first puts down what is held) is done whole under one
// hold or not at all.
class WorldLock {
 public:
  explicit WorldLock(Game& g);
  ~WorldLock();
  WorldLock(const WorldLock&) = delete;
  WorldLock& operator=(const WorldLock&) = delete;

 private:
  Game& g_;
  std::unique_ptr<FolderLock> lock_;
};

// The line shown while the game waits for the lock.
inline constexpr const char* kWorldHeldText =
    "Another game or program holds this world; waiting until it lets go...";

}  // namespace vellumark
