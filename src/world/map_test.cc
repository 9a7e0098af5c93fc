/*
 * Builds small worlds on a memory disk, maps them and looks for exact pieces of the DOT text. The
 * cases cover node styles, merged labels, missing targets, links without their marker and the
 * change to UTF-8. Since the text itself is compared, a new attribute order or spacing fails here
 * even where Graphviz would draw the same graph.
 */
#include "world/map.h"

#include <gtest/gtest.h>

#include "host/memory_disk.h"
#include "support/world_fixture.h"
#include "world/folder.h"

namespace vellumark::world {
namespace {

using testing::RoomText;

// Goes through ReadWorld, so the tests cover the reading of the folder along with the drawing.
std::string Map(const testing::Files& files) {
  MemoryDisk disk;
  testing::PutAll(disk, files);
  return MapWorld(ReadWorld(disk));
}

// Start leads north to Hall and names two files that do not exist. Hidden leads to Start but
// nothing leads to Hidden, which is why it is the grey one.
TEST(WorldMap, DrawsPositionsExitsLinksAndMissingTargets) {
  const std::string dot =
      Map({{"Start.wpd", RoomText("Start READ*Hall", {"Hall", "", "Say \"hi\"", "Cellar"})},
           {"Hall.wpd", RoomText("Hall FINISH @Start", {"", "Start", "", "Start"})},
           {"Hidden.wpd", RoomText("Hidden", {"Start"})},
           {"VelCFG.wpd", testing::ConfigText()}});
  const std::vector<std::string> lines = {
      "  \"Start.wpd\" [label=\"Start\", shape=house, penwidth=2];",
      "  \"Hall.wpd\" [label=\"Hall\\nFINISH\", shape=doubleoctagon, color=goldenrod, penwidth=2];",
      "  \"Hidden.wpd\" [label=\"Hidden\", style=\"rounded,filled\", fillcolor=gray90, "
      "fontcolor=gray40];",
      "  \"missing: CELLAR\" [label=\"Cellar\", color=red, fontcolor=red, "
      "style=\"rounded,dashed\"];",
      "  \"missing: SAY \\\"HI\\\"\" [label=\"Say \\\"hi\\\"\", color=red, fontcolor=red, "
      "style=\"rounded,dashed\"];",
      "  \"Start.wpd\" -> \"Hall.wpd\" [label=\"N\"];",
      "  \"Start.wpd\" -> \"Hall.wpd\" [label=\"READ\", style=dashed];",
      "  \"Start.wpd\" -> \"missing: CELLAR\" [label=\"W\", color=red];",
      "  \"Hall.wpd\" -> \"Start.wpd\" [label=\"S, W\"];",
      "  \"Hall.wpd\" -> \"Start.wpd\" [label=\"BACK\", style=dashed];",
      "  \"Hidden.wpd\" -> \"Start.wpd\" [label=\"N\"];",
  };
  // The added line end makes sure that the expected text is not just the beginning of a longer
  // line.
  for (const std::string& line : lines) {
    EXPECT_NE(dot.find(line + "\n"), std::string::npos) << line << "\nin\n" << dot;
  }
  EXPECT_TRUE(dot.starts_with("digraph world {\n"));
  EXPECT_TRUE(dot.ends_with("}\n"));
  // LOOK and BACK without their marker lead back to the same position here.
  EXPECT_EQ(dot.find("\"Start.wpd\" -> \"Start.wpd\""), std::string::npos) << dot;
}

TEST(WorldMap, LinksWithoutTheirMarkerAreDrawnWhereTheyLeadElsewhere) {
  // Line 1 of hill.wpd begins with "Road": LOOK and BACK lead to Road.
  const std::string dot = Map({{"Start.wpd", RoomText("Start", {"Hill"})},
                               {"hill.wpd", RoomText("Road  ", {"Start"})},
                               {"Road.wpd", RoomText("Road", {"Start"})}});
  // Both links have the same ends and are dashed, so they share one arrow, labelled in the order
  // LinksOf adds them.
  EXPECT_NE(dot.find("  \"hill.wpd\" -> \"Road.wpd\" [label=\"LOOK, BACK\", style=dashed];\n"),
            std::string::npos)
      << dot;
}

// In Cave no blank follows {SW}, so no diagonal is offered, and the star alone makes no link. The
// keyword brings its own quotes, which Dot then escapes.
TEST(WorldMap, KeywordAndDiagonalLinksAreLabelledAndDiagonalsWithoutTheirBlankAreNot) {
  const std::string dot = Map({{"Start.wpd", RoomText("Start &open {NE} *Cave")},
                               {"Cave.wpd", RoomText("Cave {SW}*Start")}});
  EXPECT_NE(
      dot.find("  \"Start.wpd\" -> \"Cave.wpd\" [label=\"\\\"OPEN\\\", NE\", style=dashed];\n"),
      std::string::npos)
      << dot;
  EXPECT_EQ(dot.find("\"Cave.wpd\" -> \"Start.wpd\""), std::string::npos) << dot;
}

TEST(WorldMap, TextsOfTheFilesAreWrittenInUtf8) {
  // "\x82" is é in code page 437; "\x01" a smiling face.
  const std::string dot = Map({{"Start.wpd", RoomText("Start", {"Caf\x82\x01"})}});
  // The id is upper-cased only in its plain letters: Caf turns into CAF while é stays as it is.
  EXPECT_NE(dot.find("  \"missing: CAF\xC3\xA9\xE2\x98\xBA\" [label=\"Caf\xC3\xA9\xE2\x98\xBA\""),
            std::string::npos)
      << dot;
}

}  // namespace
}  // namespace vellumark::world
