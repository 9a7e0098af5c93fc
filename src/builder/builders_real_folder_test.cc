// The builders in a real folder, where a typed name could reach a subfolder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "builder/builders.h"
#include "builder/make_five.h"
#include "support/builder_world.h"
#include "support/harness.h"
#include "support/real_folder.h"

namespace vellumark {
namespace {

using testing::AtticPass;
using testing::Harness;
using testing::kAtticFile;
using testing::kCellar;
using testing::kHall;
using testing::Room;
using testing::StandAt;

// A name that cannot be a file is found out when it is typed: the builder
// says so and asks for the name again, and the rest of the dialogue goes on.
TEST(Builders, AskAgainForANameThatCannotBeAFile) {
  struct Builder {
    const char* what;
    void (*run)(Game&);
    std::vector<std::string> before;  // typed before the name
    std::vector<std::string> after;   // typed after it
    std::vector<std::string> files;   // written, besides Hall and Cellar
  } builders[] = {
      {"ZBUILD",
       BuildRoom,
       {"Attic {DARK}"},
       {"Low beams.", "A round window.", "", "Dust everywhere.", "Roof", "", "", "", "", "Hall",
        "TRUNK", "y"},
       {"Attic.wpd"}},
      {"ZWRITEBOOK", WriteBook, {}, {"Chapter one.", "", "", "", "Page2", "y"}, {"Attic.wpd"}},
      {"ZJUSTLIKE", JustLike, {"memo", "Cellar", ""}, {}, {"Attic.wpd"}},
      {"ZMAKEFIVE",
       MakeFive,
       {"The Tall Tower"},
       {"Alpha", "Beta", "Gamma", "Delta", "y", "", ""},
       {"Attic1.wpd", "Attic2.wpd", "Attic3.wpd", "Attic4.wpd", "Attic5.wpd"}},
  };
  struct Name {
    const char* typed;
    const char* why;
  } names[] = {
      {"", "That cannot be a file name: type another."},
      {"   ", "That cannot be a file name: type another."},
      {"../Attic", "That cannot be a file name: type another."},
      {"sub/Attic", "That cannot be a file name: type another."},
  };
  for (const Builder& b : builders) {
    std::vector<Name> tried(std::begin(names), std::end(names));
    // Only 8 characters count: the five names of a long base are one file.
    if (b.run == MakeFive)
      tried.push_back({"Lighthse", "Only 8 characters of a name count: type a shorter one."});
    for (const Name& name : tried) {
      SCOPED_TRACE(std::string(b.what) + " '" + name.typed + "'");
      testing::RealFolderHarness h;
      std::filesystem::create_directory(h.dir.path() / "sub");
      h.WritePosition("Cellar.wpd", kCellar);
      Game& g = StandAt(h, "Hall", kHall);
      h.console.AddInputs(b.before);
      h.console.AddInputs({name.typed, "Attic"});
      h.console.AddInputs(b.after);
      b.run(g);
      EXPECT_NE(h.console.Transcript().find(std::string(name.typed) + "\n" + name.why + "\n"),
                std::string::npos);
      std::vector<std::string> expected = b.files;
      expected.insert(expected.end(), {"Cellar.wpd", "Hall.wpd", "sub"});
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(h.Files(), expected);
      EXPECT_TRUE(std::filesystem::is_empty(h.dir.path() / "sub"));
      EXPECT_EQ(h.Lines("Hall.wpd"), kHall);
    }
  }
  Harness h;
  Game& g = StandAt(h, "Hall", kHall);
  h.console.AddInputs(AtticPass("Attic"));
  h.console.AddInput("y");
  BuildRoom(g);
  EXPECT_EQ(h.Lines("Attic.wpd"), kAtticFile);
}

}  // namespace
}  // namespace vellumark
