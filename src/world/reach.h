// Where play can go from Start. The search plays the game's own command
// interpreter: at every place it can be in (the position text play has set,
// and the item carried) it types each command that can move the player and
// looks where the game puts him. The item carried is part of the place,
// since prayer out of a hell position needs the BIBLE and a FINISH location
// ends the game with the winning or losing object in hand.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "world/folder.h"
#include "world/probe.h"

namespace vellumark::world {

// The winning and losing objects of the configuration file.
struct Objects {
  std::string win;
  std::string lose;
};

struct Reach {
  bool start_found = false;
  std::vector<bool> positions;   // by index into World::positions: play loads it
  std::set<std::string> others;  // the other folder entries play loads
  bool can_win = false;
  bool can_lose = false;

  // Whether play loads the folder entry `entry` of `world`.
  bool Loads(const World& world, const std::string& entry) const;
};

struct SearchOptions {
  // A command that goes where it goes whatever is carried is played once per
  // position text and its result used for every item carried there; the game
  // is set up for a command from a copy of its state at that position rather
  // than by loading the file again. Off, every command is played at every
  // place from a fresh load: the plain search, kept to test the shortcut.
  bool reuse = true;
};

// Without `objects` no place ends the game.
Reach ReachFromStart(const World& world, const std::optional<Objects>& objects,
                     SearchOptions options = {});
// The same on a probe of `world` that the caller has already (its game is set
// back to a new run's state first), so the folder is indexed only once.
Reach ReachFromStart(const World& world, const std::optional<Objects>& objects, GameProbe& probe,
                     SearchOptions options = {});

// The commands tried at every place (the keyword of line 1 and the two
// prayers come on top).
inline constexpr const char* kMovingCommands[] = {
    "N",  "S",    "E",    "W",    "U",       "D",     "NW",    "NE",  "SW",
    "SE", "READ", "LOOK", "BACK", "GO HOME", "XYZZY", "PLUGH", "DAMN"};
// Answers to the prayer question: one that leads to HEAVEN, one to HELL.
inline constexpr const char* kPrayerAnswers[] = {"JESUS", "DEVIL"};

}  // namespace vellumark::world
