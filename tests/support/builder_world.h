// The small world the builders' tests stand in: a hall, a dark cellar below
// it, and the attic a ZBUILD pass makes.
#pragma once

#include <string>
#include <vector>

#include "game/game.h"
#include "game/line_number.h"
#include "support/harness.h"

namespace vellumark::testing {

inline const std::vector<std::string> kHall =
    Room("Hall @Start", {"Kitchen", "Start", "", "", "", "Cellar"}, "LAMP", {"A long hall."});
inline const std::vector<std::string> kCellar =
    Room("Cellar {DARK} READ*Note", {"", "", "", "", "Hall", ""}, "BARREL",
         {"Damp walls.", "A rack of bottles.", "", "Cold."});
inline const std::vector<std::string> kAtticFile = {
    "Attic {DARK}", "Low beams.", "A round window.", "", "Dust everywhere.", "Roof", "", "", "", "",
    "Hall",         "TRUNK"};

// The current location as a turn leaves it: its file on disk and its record loaded.
inline Game& StandAt(Harness& h, const std::string& position,
                     const std::vector<std::string>& lines) {
  h.WritePosition(position + ".wpd", lines);
  Game& g = h.game();
  for (LineNumber n : Lines(1, 12)) g.Line(n) = lines[n.index()];
  g.Position = position;
  g.Oldposition = position;
  return g;
}

// One ZBUILD pass, up to the question.
inline std::vector<std::string> AtticPass(const std::string& file = "Attic") {
  return {"Attic {DARK}",
          file,
          "Low beams.",
          "A round window.",
          "",
          "Dust everywhere.",
          "Roof",
          "",
          "",
          "",
          "",
          "Hall",
          "TRUNK"};
}

}  // namespace vellumark::testing
