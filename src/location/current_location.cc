#include "location/current_location.h"

#include <string>

#include "location/room.h"

namespace vellumark {
namespace {

// Loads `name`; false when its file cannot be opened. A failed load puts
// Position back to Oldposition, so Oldposition is emptied for the call: no
// loaded name is empty.
bool TryLoad(Game& g, const Str<100> name) {
  if (name.empty()) return false;
  const Str<100> fallback = g.Oldposition;
  const std::string file = name.str();
  g.Oldposition.clear();
  g.Position = name;
  bool loaded = false;
  try {
    GetRoom(g, file);
    loaded = !g.Position.empty();
  } catch (...) {
    g.Oldposition = fallback;
    g.Position = name;
    throw;
  }
  g.Oldposition = fallback;
  g.Position = name;
  return loaded;
}

}  // namespace

bool LoadCurrentLocation(Game& g) {
  const Str<100> here = g.Position;
  const Str<100> shown = g.LoadedPosition;
  if (TryLoad(g, here)) return true;
  if (!(shown == here) && TryLoad(g, shown)) return true;
  if (!(g.Oldposition == here) && !(g.Oldposition == shown) && TryLoad(g, g.Oldposition)) {
    return true;
  }
  g.Position = here;
  return false;
}

}  // namespace vellumark
