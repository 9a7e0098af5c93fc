/*
 * Tests the world checker from files in memory to the list of findings, which is matched by file,
 * line, severity and a phrase of the text. The table-driven cases each take a fresh clean world,
 * let the case's change spoil one thing or more, and hand the files through Check, which stores,
 * reads and checks them. ExpectFindings then compares the whole list, so a stray extra finding
 * fails a case just as a lost one does. The clean world is therefore the baseline: if it ever gave
 * a finding of its own, the table cases would fail with it. Separate tests cover the example
 * world, character encodings, and how findings are formatted, summed up and searched for errors.
 */
#include "world/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>

#include "host/memory_disk.h"
#include "support/world_fixture.h"
#include "world/folder.h"

namespace vellumark::world {
namespace {

using testing::CleanWorld;
using testing::ConfigText;
using testing::Files;
using testing::RoomText;

// Mirrors Finding, but holds a phrase in place of the full text, so a message can be reworded
// around its phrase without breaking a case.
struct Expected {
  std::string file;
  // Counts from 1. A finding about a file that does not exist also needs a line and takes 1, as
  // with a missing Start.wpd or VelCFG.wpd.
  int line;
  Severity severity;
  std::string phrase;  // a part of the text that names the fault
};

// Runs the same path as a world on disk: files stored, folder read, world checked. The disk dies
// on return, which is no problem for the result because a Finding owns its strings.
std::vector<Finding> Check(const Files& files) {
  MemoryDisk disk;
  testing::PutAll(disk, files);
  return CheckWorld(ReadWorld(disk));
}

// Used as the failure message of the assertions, so that a mismatch shows the complete list and
// not just one entry. The folder "." leaves the file name without a path in front.
std::string Listing(const std::vector<Finding>& findings) {
  std::ostringstream out;
  for (const Finding& f : findings) out << "  " << FormatFinding(f, ".") << "\n";
  return out.str();
}

// The findings are exactly the expected ones, in order.
void ExpectFindings(const std::vector<Finding>& findings, const std::vector<Expected>& expected) {
  // The sizes must agree before the loop, which indexes findings up to expected.size(). A failed
  // ASSERT returns from this helper alone; the calling test goes on after the call. It also forces
  // the helper to return void.
  ASSERT_EQ(findings.size(), expected.size()) << Listing(findings);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Finding& f = findings[i];
    const Expected& e = expected[i];
    // EXPECT and not ASSERT from here on, so one run shows all the differing fields. The listing
    // is repeated because one lost and one extra finding keep the sizes equal but shift the
    // entries between them.
    EXPECT_EQ(f.file, e.file) << "finding " << i << "\n" << Listing(findings);
    EXPECT_EQ(f.line, e.line) << "finding " << i << "\n" << Listing(findings);
    EXPECT_EQ(f.severity, e.severity) << "finding " << i << "\n" << Listing(findings);
    // A plain substring search that heeds letter case. An empty phrase would match any text and so
    // check nothing.
    EXPECT_NE(f.text.find(e.phrase), std::string::npos)
        << "finding " << i << " lacks \"" << e.phrase << "\"\n"
        << Listing(findings);
  }
}

// These short names sit in the unnamed namespace, so they cannot clash with the same names in
// another source file at link time.
constexpr Severity E = Severity::kError;
constexpr Severity W = Severity::kWarning;
constexpr Severity N = Severity::kNote;

TEST(WorldCheck, ACleanWorldReportsNothing) {
  const std::vector<Finding> findings = Check(CleanWorld());
  EXPECT_TRUE(findings.empty()) << Listing(findings);
  // The number of positions is passed in by the caller, not worked out from the findings, so an
  // empty list still gives a full line. Zero takes the plural: "0 errors".
  EXPECT_EQ(Summary(findings, 4), "4 positions: 0 errors, 0 warnings, 0 notes");
}

// Holds the checker to a larger world with many faults at once. The list is exact, so a change to
// the example world's files or to any check that touches them means updating it here.
TEST(WorldCheck, TheExampleWorld) {
  MemoryDisk disk;
  testing::WriteExampleWorld(disk);
  const std::string exits = "names no file";
  const std::string long_name = "more than 8 significant characters";
  const std::string unreached = "no way of play leads here from Start";
  ExpectFindings(CheckWorld(ReadWorld(disk)),
                 {
                     {"Bible.wpd", 1, E, "its target is \"HEAVEN %\""},
                     {"Bible.wpd", 6, E, "North exit \"Read don't move\" names no file"},
                     {"Bible.wpd", 6, W, long_name},
                     {"Bible.wpd", 7, E, exits},
                     {"Bible.wpd", 7, W, long_name},
                     {"Bible.wpd", 8, E, exits},
                     {"Bible.wpd", 8, W, long_name},
                     {"Bible.wpd", 9, E, exits},
                     {"Bible.wpd", 9, W, long_name},
                     {"Bible.wpd", 10, E, exits},
                     {"Bible.wpd", 10, W, long_name},
                     {"Bible.wpd", 11, E, exits},
                     {"Bible.wpd", 11, W, long_name},
                     {"Bible.wpd", 12, W, "\"TAKE READ\" also sets off READ"},
                     {"Driveway.wpd", 7, E, "\"street\" names no file"},
                     {"Driveway.wpd", 8, E, "\"alley\" names no file"},
                     {"Driveway.wpd", 11, E, "\"street\" names no file"},
                     {"Fronhall.wpd", 9, E, "\"hallswit\" names no file"},
                     {"Garage.wpd", 6, E, "\"garage2\" names no file"},
                     {"Garage.wpd", 8, E, "\"riding\" names no file"},
                     {"Garage.wpd", 10, E, "\"rafters\" names no file"},
                     {"Grate.wpd", 1, W, "\"{NW}\" has no blank after it"},
                     {"Grate.wpd", 1, W, unreached},
                     {"Hallclos.wpd", 1, W, "\"*\" target \"TRAPDOOR\" is never followed"},
                     {"Heaven6.wpd", 1, W, unreached},
                     {"Heaven7.wpd", 1, W, "\"%TC(BlueHeaven)%\" names no colour"},
                     {"Heaven7.wpd", 1, W, unreached},
                     {"Hell.wpd", 1, E, "its target is \"BIBLE %T\""},
                     {"Hell.wpd", 6, E, "\"HELL21\" names no file"},
                     {"Hell.wpd", 7, E, "\"HELL22\" names no file"},
                     {"Hell.wpd", 8, E, "\"HELL23\" names no file"},
                     {"Hell.wpd", 9, E, "\"HELL24\" names no file"},
                     {"Hell.wpd", 10, E, "\"HELL25\" names no file"},
                     {"Road.wpd", 1, W, "\"{SE}\" has no blank after it"},
                     {"Slit.wpd", 1, W, "\"{NW}\" has no blank after it"},
                     {"Slit.wpd", 1, W, unreached},
                     {"Start.wpd", 1, E, "\"*\" target \"NOTEBOOK\" names no file"},
                     {"Start.wpd", 8, E, "\"upland\" names no file"},
                     {"Start.wpd", 9, E, "\"computer\" names no file"},
                     {"Start.wpd", 10, E, "\"bland\" names no file"},
                     {"Stream.wpd", 1, W, "\"{NW}\" has no blank after it"},
                     {"Stream.wpd", 1, W, unreached},
                     {"Trapdoor.wpd", 1, W, "\"{Bad}\" is not the marker \"{BAD}\""},
                     {"Upbland.wpd", 7, E, "\"bstairs\" names no file"},
                     {"Upbland.wpd", 11, E, "\"bstairs\" names no file"},
                     {"VelCFG.wpd", 4, E,
                      "\"ANGELFEATHER\" lies only in Heaven7.wpd, which play cannot reach"},
                 });
}

// One row of the table: a change to the clean world and the complete list of findings it must lead
// to. An empty list means that the change is harmless.
struct Case {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits, or GoogleTest refuses the suite.
  const char* name;
  // Edits the files in place. Assigning to a name adds or replaces a file, and erase removes one;
  // whatever is not touched stays as in the clean world.
  std::function<void(Files&)> change;
  std::vector<Expected> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Puts `end` after each line, the last one included, so twelve strings make a file of exactly
// twelve lines and an empty string makes an empty line. An LF inside a string is kept as it is,
// which is how a case gets mixed line ends.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string Attic(const std::string& line1, const std::vector<std::string>& exits = {}) {
  std::vector<std::string> all = exits;
  // Pads a short list with empty exits, so that index 5 below exists. Entries after the sixth
  // would be dropped.
  all.resize(6);
  if (all[5].empty()) all[5] = "Start";
  return RoomText(line1, all);
}

const std::vector<Case>& Cases() {
  // Built on the first call and kept until the program ends, so the reference returned stays valid
  // and the table exists whenever the suite asks for it.
  static const std::vector<Case> cases = {
      // The format of a file.
      // LF alone ends lines in a file without any CR, as Linux editors write.
      {"LfOnlyIsFine",
       [](Files& f) {
         // Twelve lines with Start as the eleventh, the Down exit. Since no CR occurs in the file,
         // the lone LFs count as line ends and nothing is reported.
         f["Attic.wpd"] =
             Lines({"Attic", "Dusty.", "", "", "", "", "", "", "", "", "Start", ""}, "\n");
       },
       {}},
      {"MixedLineEnds",
       [](Files& f) {
         f["Attic.wpd"] = Lines(
             {"Attic", "Dusty.", "Cobwebs.\nBeams.", "", "", "", "", "", "", "", "Start", ""});
       },
       {{"Attic.wpd", 3, W, "the file mixes line ends"}}},
      // The configuration and the log are read by the same line rules; a
      // mixed line there shifts every later data line (sed -i leaves one LF
      // line in a CR LF file).
      {"ConfigurationMixesLineEnds",
       [](Files& f) { f["VelCFG.wpd"] = "1\r\nStart\r\n0\r\nCROWN\nSKULL\r\n"; },
       {{"VelCFG.wpd", 4, E, "the file mixes line ends"},
        {"VelCFG.wpd", 4, E, "the winning object \"CROWN\nSKULL\" lies in no position"},
        {"VelCFG.wpd", 5, N, "the losing object is empty"}}},
      {"LogMixesLineEnds",
       [](Files& f) { f["VelLOG.wpd"] = "New Start\r\nVellumark v. Beta 8.6\nAttempt\r\n"; },
       {{"VelLOG.wpd", 2, E, "the file mixes line ends"}}},
      {"LfOnlyConfigurationAndLogAreFine",
       [](Files& f) {
         f["VelCFG.wpd"] = "1\nStart\n0\nCROWN\nSKULL\n";
         // The spelling differs in case from the VelLOG.wpd of the case above, yet no finding is
         // expected, so the file is not taken for a position that play cannot reach.
         f["Vellog.wpd"] = "New Start\n";
       },
       {}},
      // TAKE with an item's name runs every command the line holds anywhere.
      {"ItemNamesThatSetOffCommands",
       [](Files& f) {
         // CROWN and SKULL stay in the list because a winning or losing object that lies nowhere
         // is a finding of its own, and the two exits keep Goal within reach. The last three names
         // expect no finding, although BREADCRUMB also contains READ.
         f["Hall.wpd"] = RoomText("Hall", {"Goal", "Start"},
                                  "CROWN SKULL BREAD BACKPACK cushion DAMNATION xyzzy PLUGHOLE "
                                  "HELPER BREADCRUMB PRAYER");
       },
       {{"Hall.wpd", 12, W, "\"BREAD\" holds \"READ\""},
        {"Hall.wpd", 12, W, "\"TAKE BACKPACK\" also sets off BACK"},
        {"Hall.wpd", 12, W, "\"cushion\" holds \"SHI\", which the game finds anywhere"},
        {"Hall.wpd", 12, W, "\"TAKE DAMNATION\" also sets off DAMN (a curse word"},
        {"Hall.wpd", 12, W, "\"TAKE XYZZY\" also sets off XYZZY"},
        {"Hall.wpd", 12, W, "\"PLUGHOLE\" holds \"PLUGH\""}}},
      {"LfOnlyCtrlZBeforeTheEnd",
       [](Files& f) {
         f["Attic.wpd"] = Lines({"Attic", "Dusty.", "", "", ""}, "\n") + "\x1a" +
                          Lines({"", "", "", "", "", "Start", ""}, "\n");
       },
       {{"Attic.wpd", 5, W, "has 5 lines"}, {"Attic.wpd", 6, W, "Ctrl-Z"}}},
      {"TooFewLines",
       [](Files& f) {
         f["Attic.wpd"] = Lines({"Attic", "Dusty.", "", "", "", "", "", "", ""});
       },
       {{"Attic.wpd", 9, W, "has 9 lines instead of twelve: lines 10 to 12 read as empty"}}},
      {"TooManyLines",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic") + "Line thirteen\r\nLine fourteen\r\n"; },
       {{"Attic.wpd", 13, W, "has 14 lines instead of twelve"}}},
      {"EmptyFile",
       [](Files& f) { f["Attic.wpd"] = ""; },
       {{"Attic.wpd", 1, W, "the file is empty"}}},
      {"LongLine",
       [](Files& f) {
         // 100 + 12 = 112 characters. The text past the limit is exactly the part that the message
         // must quote as cut off.
         f["Attic.wpd"] = Lines({"Attic", std::string(100, 'x') + "CUT OFF HERE", "", "", "", "",
                                 "", "", "", "", "Start", ""});
       },
       {{"Attic.wpd", 2, W,
         "has 112 characters; the game reads only the first 100 and cuts "
         "\"CUT OFF HERE\""}}},
      {"LongUtf8LineCountsCharacters",
       [](Files& f) {
         // Each dash is one character in three bytes. With "café" the line has 100 + 4 = 104
         // characters but 300 + 5 = 305 bytes, so a count of bytes would give both a wrong number
         // and a wrong cut.
         std::string line;
         for (int i = 0; i < 100; ++i) line += "\xe2\x80\x94";
         f["Attic.wpd"] =
             Lines({"Attic", line + "caf\xc3\xa9", "", "", "", "", "", "", "", "", "Start", ""});
       },
       {{"Attic.wpd", 2, W,
         "has 104 characters; the game reads only the first 100 and cuts "
         "\"caf\xc3\xa9\""}}},
      {"CtrlZBeforeTheEnd",
       [](Files& f) {
         // The same content as the LF case above with CR LF ends; the findings must not depend on
         // the kind of line end.
         f["Attic.wpd"] = Lines({"Attic", "Dusty.", "", "", ""}) + "\x1a" +
                          Lines({"", "", "", "", "", "Start", ""});
       },
       {{"Attic.wpd", 5, W, "has 5 lines"}, {"Attic.wpd", 6, W, "Ctrl-Z"}}},
      {"CtrlZAtTheVeryEndIsHarmless",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic") + "\x1a"; },
       {}},

      // Links that name no file.
      {"ExitToNoFile",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic", {"Nowhere"}); },
       {{"Attic.wpd", 6, E, "North exit \"Nowhere\" names no file"}}},
      {"ExitToTheConfigurationFile",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic", {"velcfg"}); },
       {{"Attic.wpd", 6, E,
         "North exit \"velcfg\" leads to VelCFG.wpd, which the game keeps "
         "for itself"}}},
      {"LinkToTheConfigurationFile",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic @VelCFG"); },
       {{"Attic.wpd", 1, E, "the BACK link leads to VelCFG.wpd"}}},
      {"BlankExit",
       [](Files& f) {
         f["Attic.wpd"] = Attic("Attic", {"", "   "});
       },
       {{"Attic.wpd", 7, W, "only blanks"}}},
      {"ReadTargetMissing",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic READ*Diary"); },
       {{"Attic.wpd", 1, E, "\"*\" target \"DIARY\" names no file, so READ leads nowhere"}}},
      {"KeywordTargetMissing",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic &open *Vault"); },
       {{"Attic.wpd", 1, E, "\"VAULT\" names no file, so the keyword link leads nowhere"}}},
      {"DiagonalTargetMissing",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic {NE} *Tower"); },
       {{"Attic.wpd", 1, E, "\"TOWER\" names no file, so NE leads nowhere"}}},
      {"LookTargetMissing",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic ?Chest"); },
       {{"Attic.wpd", 1, E, "\"?\" target \"CHEST\" names no file"}}},
      {"BackTargetMissing",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic @Cellar"); },
       {{"Attic.wpd", 1, E, "\"@\" target \"CELLAR\" names no file"}}},
      {"WindowSwallowsTheNextMarker",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic READ*Start %TC(RED)%"); },
       {{"Attic.wpd", 1, E,
         "the \"*\" link reads the 8 characters after \"*\", so its target is \"START %T\": it "
         "takes in the text after \"Start\""}}},
      {"WindowFilledWithBlanksIsFine",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic READ*Start    %TC(RED)%"); },
       {}},

      // Markers that do nothing.
      {"DiagonalWithoutItsBlank",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic {NW}*Start"); },
       {{"Attic.wpd", 1, W, "\"{NW}\" has no blank after it, so NW does nothing"}}},
      {"MarkerInTheWrongCase",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic {Flute}"); },
       {{"Attic.wpd", 1, W, "\"{Flute}\" is not the marker \"{FLUTE}\""}}},
      {"ColourTagInTheWrongCase",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic %tc(RED)%"); },
       {{"Attic.wpd", 1, W, "\"%tc(\" is not the marker \"%TC(\""}}},
      {"UnknownColour",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic %TC(Pink)%"); },
       {{"Attic.wpd", 1, W, "\"%TC(Pink)%\" names no colour"}}},
      {"ColourNamesAreUpperCased",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic %TC(back-gray)%"); },
       {}},
      {"ReadWithoutStar",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic, a place to read"); },
       {{"Attic.wpd", 1, W,
         "offers READ but has no \"*\" target, so it follows the first 8 characters of line 1, "
         "\"ATTIC, A\", which names no file"}}},
      {"EmptyKeyword",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic & *Start"); },
       {{"Attic.wpd", 1, W, "keyword after \"&\" comes out empty"}}},
      {"StarNeverFollowed",
       [](Files& f) { f["Attic.wpd"] = Attic("Attic *Start"); },
       {{"Attic.wpd", 1, W, "\"*\" target \"START\" is never followed"}}},

      // Names.
      {"TwoFilesOnePosition",
       [](Files& f) { f["ATTIC.WPD"] = Attic("Attic"); },
       {{"Attic.wpd", 1, E, "this file and ATTIC.WPD are one position"}}},
      {"LongNames",
       [](Files& f) {
         // Attic.wpd has to go because Start no longer leads to it and it would be reported as
         // unreachable.
         f.erase("Attic.wpd");
         f["Start.wpd"] = RoomText("Start", {"Hall", "", "", "", "Atticroomy", ""});
         f["Atticroom.wpd"] = Attic("Atticroom");
       },
       {{"Atticroom.wpd", 1, W, "the name \"Atticroom\" has more than 8 significant characters"},
        {"Start.wpd", 10, W,
         "Up exit \"Atticroomy\" has more than 8 significant characters; "
         "the game matches only \"Atticroo\""}}},

      // Findings of one file and line come in the order the checks make
      // them: the file's own lines, then its name, then reachability.
      {"OneLineInTheOrderOfTheChecks",
       [](Files& f) {
         // Both names shorten to "Vaultroo" and so are one position. Their findings alternate
         // check by check instead of being grouped by file. READ in the line makes the "*" target
         // count as followed, so its missing file is an error and not the "never followed"
         // warning.
         f["VaultroomA.wpd"] = RoomText("VaultroomA *Nowhere READ");
         f["VaultroomB.wpd"] = RoomText("VaultroomB *Nowhere READ");
       },
       {{"VaultroomA.wpd", 1, E, "names no file, so READ leads nowhere"},
        {"VaultroomB.wpd", 1, E, "names no file, so READ leads nowhere"},
        {"VaultroomA.wpd", 1, W, "has more than 8 significant characters"},
        {"VaultroomB.wpd", 1, E, "this file and VaultroomA.wpd are one position"},
        {"VaultroomB.wpd", 1, W, "has more than 8 significant characters"},
        {"VaultroomA.wpd", 1, W, "no way of play leads here"},
        {"VaultroomB.wpd", 1, W, "no way of play leads here"}}},

      // Reachability.
      {"Unreachable",
       [](Files& f) { f["Start.wpd"] = RoomText("Start", {"Hall"}); },
       {{"Attic.wpd", 1, W, "no way of play leads here from Start"}}},
      {"OnlyUnreachedPlacesLeadHere",
       [](Files& f) {
         // Start now leads to Hall alone, which cuts off Attic. Loft is reached from Attic only,
         // so its finding names Attic.wpd as the sole way in, itself out of reach.
         f["Start.wpd"] = RoomText("Start", {"Hall"});
         f["Attic.wpd"] = Attic("Attic", {"Loft"});
         f["Loft.wpd"] = Attic("Loft");
       },
       {{"Attic.wpd", 1, W, "no way of play leads here from Start"},
        {"Loft.wpd", 1, W, "; only Attic.wpd leads here, and play does not reach it either"}}},
      {"OnlyTwoUnreachedPlacesLeadHere",
       [](Files& f) {
         // As above, but with two unreached files leading to Loft, which puts the message in the
         // plural: "lead here" and "them" in place of "leads here" and "it".
         f["Start.wpd"] = RoomText("Start", {"Hall"});
         f["Attic.wpd"] = Attic("Attic", {"Loft"});
         f["Cellar.wpd"] = Attic("Cellar", {"", "Loft"});
         f["Loft.wpd"] = Attic("Loft");
       },
       {{"Attic.wpd", 1, W, "no way of play leads here from Start"},
        {"Cellar.wpd", 1, W, "no way of play leads here from Start"},
        {"Loft.wpd", 1, W,
         "; only Attic.wpd and Cellar.wpd lead here, and play does not reach them either"}}},
      {"NoStart",
       [](Files& f) {
         f.erase("Start.wpd");
         // Play is set to start at Hall, or the configuration would also name a missing file and
         // add a finding for VelCFG.wpd.
         f["VelCFG.wpd"] = ConfigText("Hall");
       },
       {{"Attic.wpd", 11, E, "Down exit \"Start\" names no file"},
        {"Hall.wpd", 7, E, "South exit \"Start\" names no file"},
        {"Start.wpd", 1, E, "there is no position file Start.wpd"}}},

      // The game's goal.
      {"NoFinish",
       [](Files& f) {
         // Replaces Goal with a room whose line lacks the FINISH mark. Its South exit still leads
         // back to Hall, so the missing goal is the one fault left.
         f["Goal.wpd"] = RoomText("Goal", {"", "Hall"});
       },
       {{"VelCFG.wpd", 4, W, "no location is marked FINISH"}}},
      {"FinishUnreachable",
       [](Files& f) {
         f["Hall.wpd"] = RoomText("Hall", {"", "Start"}, "CROWN SKULL");
       },
       {{"Goal.wpd", 1, W, "no way of play leads here from Start"},
        {"Goal.wpd", 1, E, "this FINISH location cannot be reached"}}},
      {"WinningObjectInSmallLetters",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Start", "crown"); },
       {{"VelCFG.wpd", 4, E, "\"crown\" has small letters"}}},
      {"WinningObjectWithABlank",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Start", "CROWN "); },
       {{"VelCFG.wpd", 4, E, "holds a blank"}}},
      {"WinningObjectNowhere",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Start", "SCEPTRE"); },
       {{"VelCFG.wpd", 4, E, "\"SCEPTRE\" lies in no position"}}},
      {"WinningObjectOnlyWherePlayCannotGo",
       [](Files& f) {
         // The object does exist, but in a room that Start no longer leads to. The message must
         // therefore name that file and not say that the object lies in no position.
         f["Start.wpd"] = RoomText("Start", {"Hall"});
         f["Attic.wpd"] = RoomText("Attic", {}, "SCEPTRE");
         f["VelCFG.wpd"] = ConfigText("Start", "SCEPTRE");
       },
       {{"Attic.wpd", 1, W, "no way of play leads here"},
        {"VelCFG.wpd", 4, E, "\"SCEPTRE\" lies only in Attic.wpd, which play cannot reach"}}},
      {"EmptyWinningObject",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Start", ""); },
       {{"VelCFG.wpd", 4, N, "with nothing in hand"}}},
      {"LosingObjectInSmallLetters",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Start", "CROWN", "skull"); },
       {{"VelCFG.wpd", 5, W, "the losing object \"skull\" has small letters"}}},
      {"LosingObjectNowhere",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Start", "CROWN", "BONE"); },
       {{"VelCFG.wpd", 5, W, "\"BONE\" lies in no position"}}},
      {"ObjectLinesFollowEmptyLinesBeforeANumber",
       [](Files& f) { f["VelCFG.wpd"] = "\r\n1\r\nStart\r\n\r\n0\r\ncrown\r\nSKULL\r\n"; },
       {{"VelCFG.wpd", 6, E, "\"crown\" has small letters"}}},

      // The configuration file.
      {"StartPositionNamesNoFile",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText("Cellar"); },
       {{"VelCFG.wpd", 2, E, "\"Cellar\", names no file: the next run says so"}}},
      {"EmptyStartPosition",
       [](Files& f) { f["VelCFG.wpd"] = ConfigText(""); },
       {{"VelCFG.wpd", 2, E, "the position to start at is empty: the next run says so"}}},
      {"NumberLineWithoutANumber",
       [](Files& f) { f["VelCFG.wpd"] = "one\r\nStart\r\n0\r\nCROWN\r\nSKULL\r\n"; },
       {{"VelCFG.wpd", 1, E, "Runtime error 106"}}},
      {"NoConfigurationFile",
       [](Files& f) { f.erase("VelCFG.wpd"); },
       {{"VelCFG.wpd", 1, W, "writes one and a log, changes no file of this world"}}},
  };
  return cases;
}

// Has no members of its own; the base class supplies GetParam(), which returns the row under test.
class WorldCheckCase : public ::testing::TestWithParam<Case> {};

TEST_P(WorldCheckCase, FindsWhatIsWrong) {
  // A new copy for each case, so one case's change cannot leak into the next.
  Files files = CleanWorld();
  GetParam().change(files);
  ExpectFindings(Check(files), GetParam().expected);
}

// The last argument takes the row's name in place of its index, so a case can be picked by a
// filter such as Fixtures/WorldCheckCase.FindsWhatIsWrong/LongLine.
INSTANTIATE_TEST_SUITE_P(Fixtures, WorldCheckCase, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A world of one room, without Start.wpd and a configuration, has other findings too. The test
// therefore looks for the one about VelCFG.wpd instead of comparing the whole list.
TEST(WorldCheck, ANoConfigurationFileThatReplacesNothingIsAWarning) {
  Files files = {{"Cellar.wpd", RoomText("Cellar")}};
  const std::vector<Finding> findings = Check(files);
  const auto config = std::find_if(findings.begin(), findings.end(),
                                   [](const Finding& f) { return f.file == "VelCFG.wpd"; });
  // Must stop the test here, since the lines below dereference the iterator.
  ASSERT_NE(config, findings.end()) << Listing(findings);
  EXPECT_EQ(config->severity, W) << Listing(findings);
  EXPECT_NE(config->text.find("there is no configuration file"), std::string::npos);
}

TEST(WorldCheck, CodePage437TextIsShownInUtf8) {
  Files files = CleanWorld();
  // A byte 0x82 straight after a letter is not valid UTF-8, so the file is read as code page 437.
  // The target is shown in capitals except for the last letter: the message has "CAFé", because
  // "é" is not changed by the upper-casing.
  files["Attic.wpd"] = Attic("Attic READ*Caf\x82");  // é in code page 437
  const std::vector<Finding> findings = Check(files);
  // Guards the access to findings[0] below.
  ASSERT_EQ(findings.size(), 1u) << Listing(findings);
  EXPECT_NE(findings[0].text.find("\"CAF\xC3\xA9\""), std::string::npos) << findings[0].text;
}

// The limit is inclusive: 100 characters pass, although they take 200 bytes here.
TEST(WorldCheck, AUtf8LineOfAHundredCharactersIsNotLong) {
  Files files = CleanWorld();
  std::string line;
  for (int i = 0; i < 100; ++i) line += "\xc3\xa9";
  files["Attic.wpd"] = Attic("Attic");
  const std::string fixture_line = "A room of the fixture world.";
  // Swaps the fixture's description for the long line and leaves the rest of the room alone. If
  // RoomText's wording changes, find returns npos and replace throws std::out_of_range, so the
  // test fails loudly instead of checking a file without the long line.
  files["Attic.wpd"].replace(files["Attic.wpd"].find(fixture_line), fixture_line.size(), line);
  const std::vector<Finding> findings = Check(files);
  EXPECT_TRUE(findings.empty()) << Listing(findings);
}

TEST(WorldCheck, FindingsReadLikeACompilers) {
  const Finding f{"Start.wpd", 8, E, "East exit \"upland\" names no file"};
  // The folder forms differ in the slash: "." and an empty folder add nothing, "world" gets a
  // slash after it, and "w/" keeps its own without a second one.
  EXPECT_EQ(FormatFinding(f, "."), "Start.wpd:8: error: East exit \"upland\" names no file");
  EXPECT_EQ(FormatFinding(f, "world"),
            "world/Start.wpd:8: error: East exit \"upland\" names no file");
  EXPECT_EQ(FormatFinding({"Attic.wpd", 1, W, "x"}, "w/"), "w/Attic.wpd:1: warning: x");
  EXPECT_EQ(FormatFinding({"VelCFG.wpd", 4, N, "x"}, ""), "VelCFG.wpd:4: note: x");
  // A count of one takes the singular for positions, errors and warnings alike, while zero notes
  // stays plural.
  EXPECT_EQ(Summary({f, {"A.wpd", 1, W, "x"}}, 1), "1 position: 1 error, 1 warning, 0 notes");
  EXPECT_TRUE(HasError({f}));
  // A warning alone does not count as an error.
  EXPECT_FALSE(HasError({{"A.wpd", 1, W, "x"}}));
}

}  // namespace
}  // namespace vellumark::world
