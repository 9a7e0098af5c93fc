/*
 * Checks how the configuration and the log are created, read, rewritten and appended to. Whole-run
 * cases put files into a Harness, call Run and compare the exit code, the folder and the screen;
 * narrower ones set up a Game and call GetConfig, PutConfig or MakeLogFile directly. MemoryWorld
 * serves the cases in which writes must fail. One rule links many of them: the log records the
 * attempt number held in memory, while the configuration stores that number plus one for the next
 * run.
 */
#include "files/config.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/run_end.h"
#include "support/harness.h"
#include "support/memory_disk_double.h"

namespace vellumark {
namespace {

using testing::Harness;
using Lines = std::vector<std::string>;

// The 18 lines that open a first run's configuration. The first five are the data GetConfig reads
// back: attempt number, position, delay, winning object and losing object. The others are advice
// to the player, which GetConfig never reaches.
const Lines kFirstConfig = {
    "1",
    "Start",
    "600",
    "ANGELFEATHER",
    "BROOMSTICK",
    "The above two lines hold the WINNING and LOSING Objects (Capitals only!)",
    "Change them for more fun!!!!!",
    " Hide them in 2 of your locations.",
    "Create a finish point by putting 'FINISH' in Line 1 of a location!",
    "You will WIN, or LOSE, if you are holding the object at the FINISH location!",
    "Be Creative! Hide many objects, or few,, and move them around!",
    "You can move the objects by look, take, and drop!",
    "You can change the Win Object and the Lose Object by editing VelCFG.wpd.",
    "Have Fun!!!!!",
    "",
    "In the example ADVENTURE, get to Seventh Heaven, look, take what you find,",
    "and continue... To Win, hold the winning object, and get to the FINISH",
    "",
};

// The 8 lines PutConfig writes after the five data lines. They are shorter than the first run's
// advice and write {FINISH} in braces, so the two lists can't be merged.
const Lines kConfigExplanation = {
    "The above two lines hold the WINNING and LOSING Objects",
    "Change them for more fun!!!!!",
    " Hide them in 2 of your locations.",
    "Create a finish point by putting {FINISH} in Line 1 of a location!",
    "You will WIN, or LOSE, if you are holding the object at the FINISH location!",
    "Be Creative! Hide many objects, or few,, and move them around!",
    "Have Fun!!!!!",
    "",
};

// The maker's credit, an empty line, a label and a web address.
void ExpectMakerLines(const Lines& lines, std::size_t from) {
  // The exact count also guards the four indexes below. A failed ASSERT leaves just this helper,
  // so the calling test goes on.
  ASSERT_EQ(lines.size(), from + 4);
  EXPECT_FALSE(lines[from].empty());
  EXPECT_EQ(lines[from + 1], "");
  EXPECT_FALSE(lines[from + 2].empty());
  EXPECT_EQ(lines[from + 3], "man vellumark");
}

// A world on an in-memory disk, whose writes can be made to fail.
struct MemoryWorld {
  // The platform is built from the members declared before it. Members are constructed in
  // declaration order, so it has to stay last.
  explicit MemoryWorld(std::vector<std::string> args = {})
      : platform{console, speaker, clock, disk, runner, std::move(args)} {}
  ScriptedConsole console;
  FixedClock clock{testing::kTuesday};
  RecordingSpeaker speaker;
  RecordingProgramRunner runner;
  MemoryDiskDouble disk;
  Platform platform;
};

// Runs the whole program once in an empty folder and checks what is left there and what is shown.
// The 34 files are the configuration, the log and 32 files of the example world.
TEST(FirstRun, InAnEmptyFolderWritesTheWorldTheConfigurationAndTheLog) {
  Harness h;
  EXPECT_EQ(h.Run(), 0);
  EXPECT_EQ(h.Files().size(), 34u);

  const Lines config = h.Lines("VelCFG.wpd");
  ASSERT_EQ(config.size(), 22u);
  // 18 fixed lines and 4 maker's lines make up the 22.
  EXPECT_EQ(Lines(config.begin(), config.begin() + 18), kFirstConfig);
  ExpectMakerLines(config, 18);
  EXPECT_EQ(h.Lines("Vellog.wpd"), Lines{"New Start"});

  const std::string screen = h.console.Transcript();
  EXPECT_NE(screen.find("\n\nA small example set of TEXT ADVENTURE files has been created ! \n\n"),
            std::string::npos);
  EXPECT_NE(screen.find("Have fun creating your own TEXT ADVENTURES!!!!!!\n"
                        "In this example ADVENTURE, get to SEVENTH HEAVEN, look, take what you "
                        "find,\nand continue!\n\n"
                        "Start vellumark again to play!\n"),
            std::string::npos);
  // The run ends before the opening tune.
  EXPECT_TRUE(h.speaker.notes.empty());

  // Every line fits the 80 columns, and none sends the reader to a program
  // or a gesture that a Linux terminal does not have.
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
    for (const char* foreign : {"WordPad", "Wordpad", "Click", "click", "window"}) {
      EXPECT_EQ(line.find(foreign), std::string::npos) << line;
    }
  }
}

// A first run writes only names that no entry matches, and no example
// world at all beside position files that are there.
TEST(FirstRun, NeverReplacesAFileThatExists) {
  const std::string start = "Changed\r\nmy own start\r\n";
  const std::string log = std::string(5000, 'l') + "\r\n";
  // The counts follow from what is created. Beside a position file, just the configuration and a
  // missing log are added, which gives 3 with or without a log of the user's. Without one the
  // example's 32 files come too: 34 with the user's log taking the place of a new one, 35 with
  // notes.txt as an extra.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::size_t files_after;
    const char* screen;
  } cases[] = {
      {"a start of the user's", {{"start.wpd", start}}, 3, "This folder holds a world"},
      {"a start and a log",
       {{"start.wpd", start}, {"VELLOG.WPD", log}},
       3,
       "This folder holds a world"},
      {"a log only", {{"VELLOG.WPD", log}}, 34, "A small example set"},
      {"a file that is no position", {{"notes.txt", start}}, 35, "A small example set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    for (const auto& [name, bytes] : c.files) h.WriteFile(name, bytes);
    EXPECT_EQ(h.Run(), 0);
    // Compares whole contents, so an append to the user's log would fail here as well as a
    // rewrite.
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(h.ReadFile(name), bytes) << name;
    EXPECT_EQ(h.Files().size(), c.files_after);
    EXPECT_EQ(h.Lines("VelCFG.wpd").size(), 22u);
    // The user's file is start.wpd in lower case, so Start.wpd with a capital can come just from
    // the example. The counts 34 and 35 pass the threshold, 3 does not.
    EXPECT_EQ(h.Exists("Start.wpd"), c.files_after > 30);  // only the example's own
    EXPECT_NE(h.console.Transcript().find(c.screen), std::string::npos) << h.console.Transcript();
  }
}

TEST(FirstRun, TracesEachStepWhenStartedWithDebug) {
  Harness h({"/Debug"});
  EXPECT_EQ(h.Run(), 0);
  // CheckForFiles appears twice because CheckallFiles calls it for the configuration and then for
  // the log.
  std::string expected = "CheckallFiles\nCheckForFiles\nCheckForFiles\nGetConfig\n";
  for (int i = 0; i < 32; ++i) expected += "MakeDummy\n";
  // The empty line is the first entry of the first-run screen, so the traces must end before the
  // explanation starts.
  expected += "\nA small example set";
  const std::string screen = h.console.Transcript();
  // Skips the first line on the screen and compares from the second on.
  EXPECT_EQ(screen.substr(screen.find('\n') + 1, expected.size()), expected);
}

TEST(GetConfig, ReadsTheFiveDataLinesByTheNumberRules) {
  struct Case {
    const char* name;
    std::string file;
    int attempt;
    const char* position;
    int delay;
    const char* win;
    const char* lose;
  } cases[] = {
      {"plain", "7\r\nStart\r\n600\r\nANGELFEATHER\r\nBROOMSTICK\r\nmore\r\n", 7, "Start", 600,
       "ANGELFEATHER", "BROOMSTICK"},
      {"empty line 1 shifts every read down", "\r\n7\r\nStart\r\n600\r\nWIN\r\nLOSE\r\n", 7,
       "Start", 600, "WIN", "LOSE"},
      {"blanks and a word around the number", "1\r\nRoad\r\n  25  word\r\nW\r\nL\r\n", 1, "Road",
       25, "W", "L"},
      {"text lines as they stand", "1\r\n Road  \r\n0\r\nangelfeather \r\n\r\n", 1, " Road  ", 0,
       "angelfeather ", ""},
      {"fewer than five lines", "3\r\nRoad\r\n", 3, "Road", 0, "", ""},
      {"an empty file", "", 0, "", 0, "", ""},
      {"sign, tab and hexadecimal", "\t-12\r\nX\r\n$1F\r\nW\r\nL\r\n", -12, "X", 31, "W", "L"},
      {"beyond 16 bits keeps the low bits", "70000\r\nX\r\n32768\r\nW\r\nL\r\n", 4464, "X", -32768,
       "W", "L"},
      {"LF line ends", "7\nStart\n600\nANGELFEATHER\nBROOMSTICK\nmore\n", 7, "Start", 600,
       "ANGELFEATHER", "BROOMSTICK"},
      {"LF, an empty line 1 shifts every read down", "\n7\nStart\n  25 x\nWIN\nLOSE\n", 7, "Start",
       25, "WIN", "LOSE"},
      // A file that holds a CR keeps the CR rules: the lone LF after the
      // number is a separator, and the rest of that CR line is skipped.
      {"mixed", "7\nStart\r\nRoad\r\n600\r\nW\r\nL\r\n", 7, "Road", 600, "W", "L"},
  };
  // ReadNumber skips empty lines ahead of a number and then drops the rest of its line, so after "
  // 25  word" the next read starts at W. Hexadecimal $1F is 16 + 15 = 31. Numbers keep their low
  // 16 bits: 70000 - 65536 = 4464, and 32768 turns into -32768. Missing lines read as 0 or empty
  // text.
  for (const Case& c : cases) {
    Harness h;
    h.WriteFile("VelCFG.wpd", c.file);
    Game& g = h.game();
    GetConfig(g);
    EXPECT_EQ(g.AttemptNumber, c.attempt) << c.name;
    EXPECT_EQ(g.Position, c.position) << c.name;
    EXPECT_EQ(g.DelayCount, c.delay) << c.name;
    EXPECT_EQ(g.WinOBJ, c.win) << c.name;
    EXPECT_EQ(g.LoseOBJ, c.lose) << c.name;
    EXPECT_FALSE(g.FirstRun) << c.name;
  }
}

TEST(GetConfig, FindsTheFileWhateverItsLetterCaseAndCutsLongLines) {
  Harness h;
  // Position holds 100 characters. The other 50 must be skipped with their line, or the delay
  // would be read from the p's instead of the 5.
  h.WritePosition("velcfg.WPD", {"2", std::string(150, 'p'), "5", "W", "L"});
  Game& g = h.game();
  GetConfig(g);
  EXPECT_EQ(g.Position, std::string(100, 'p'));
  EXPECT_EQ(g.DelayCount, 5);
  EXPECT_EQ(g.WinOBJ, "W");
}

TEST(GetConfig, ANumberLineWithoutANumberEndsTheRunWithError106) {
  // Each word breaks the number rules in its own way: no digits at all, a letter after digits, a
  // non-hex letter after the dollar sign, and a sign with nothing behind it.
  for (const char* bad : {"seven", "12x", "$G1", "+"}) {
    Harness h;
    h.WritePosition("VelCFG.wpd", {bad, "Start", "0", "W", "L"});
    const std::string before = h.ReadFile("VelCFG.wpd");
    EXPECT_EQ(h.Run(), 106) << bad;
    EXPECT_NE(h.console.Transcript().find("Runtime error 106"), std::string::npos) << bad;
    EXPECT_EQ(h.ReadFile("VelCFG.wpd"), before) << bad;
    // The error comes while the configuration is being read, before the run has written anything,
    // so no log may appear.
    EXPECT_FALSE(h.Exists("VelLOG.wpd")) << bad;
  }
}

TEST(PutConfig, WritesSeventeenLinesWithTheCounterOneUp) {
  // The written number is the counter plus one in 16 bits, so 41 gives 42 and 32767 wraps round to
  // -32768.
  struct Case {
    std::int16_t attempt;
    const char* written;
  } cases[] = {{0, "1"}, {41, "42"}, {-5, "-4"}, {32767, "-32768"}};
  for (const Case& c : cases) {
    Harness h;
    // Lines a player added after line 5 are not kept.
    h.WritePosition("VelCFG.wpd", {"9", "Old", "1", "W", "L", "my own note"});
    Game& g = h.game();
    g.AttemptNumber = c.attempt;
    // The trailing blank here and in LoseOBJ must reach the file, since text lines are stored
    // untrimmed.
    g.Position = "Heaven7 ";
    g.DelayCount = -3;
    g.WinOBJ = "angelfeather";
    g.LoseOBJ = "BROOM STICK ";
    PutConfig(g);
    const Lines config = h.Lines("VelCFG.wpd");
    // 5 data lines, 8 lines of explanation and 4 maker's lines.
    ASSERT_EQ(config.size(), 17u);
    EXPECT_EQ(Lines(config.begin(), config.begin() + 5),
              (Lines{c.written, "Heaven7 ", "-3", "angelfeather", "BROOM STICK "}));
    EXPECT_EQ(Lines(config.begin() + 5, config.begin() + 13), kConfigExplanation);
    ExpectMakerLines(config, 13);
    EXPECT_EQ(g.AttemptNumber, c.attempt) << "the counter in memory stays for the log";
    // The rewrite may leave nothing else behind in the folder.
    EXPECT_EQ(h.Files(), Lines{"VelCFG.wpd"});
  }
}

TEST(PutConfig, AFailedWriteKeepsTheOldFileAndEndsWithARuntimeError) {
  MemoryWorld w;
  const std::string old = "5\r\nRoad\r\n0\r\nW\r\nL\r\n";
  w.disk.Put("VelCFG.wpd", old);
  // Set after the old file is in place, so that the rewrite is what fails.
  w.disk.fail_writes = true;
  Game g(w.platform);
  g.Position = "Start";
  // Caught by hand because both the code and the place are checked; the ADD_FAILURE catches a
  // normal return.
  try {
    PutConfig(g);
    ADD_FAILURE() << "PutConfig returned";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code, 101);
    EXPECT_EQ(e.place, "PutConfig");
  }
  EXPECT_EQ(*w.disk.Get("VelCFG.wpd"), old);
}

TEST(PutConfig, AFailedWriteForTheStartSwitchEndsTheRunWithItsErrorNumber) {
  // The switch names Heaven while the stored position is Road, and both position files exist. The
  // error raised in PutConfig must come out as the run's exit code and as a message on the screen.
  MemoryWorld w({"/PHEAVEN"});
  const std::string old = "5\r\nRoad\r\n0\r\nW\r\nL\r\n";
  w.disk.Put("VelCFG.wpd", old);
  w.disk.Put("Road.wpd", "Road\r\n");
  w.disk.Put("Heaven.wpd", "Heaven\r\n");
  w.disk.fail_writes = true;
  EXPECT_EQ(testing::RunWholeGame(w.platform), 101);
  EXPECT_NE(w.console.Transcript().find("Runtime error 101 at PutConfig."), std::string::npos);
  // The old configuration still names Road, so the failed switch has changed nothing for the next
  // run.
  EXPECT_EQ(*w.disk.Get("VelCFG.wpd"), old);
}

TEST(MakeLogFile, AppendsOneRecordToTheLogWhateverItsLetterCase) {
  Harness h;
  h.WritePosition("Vellog.wpd", {"New Start"});
  Game& g = h.game();
  g.TitleLine = "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.";
  g.AttemptNumber = -7;
  g.Line(1) = "Road  {SE}*Stream";
  g.Line(2) = "  The end of a road.  ";
  g.Line(6) = "not logged";
  MakeLogFile(g);
  EXPECT_EQ(h.Files(), Lines{"Vellog.wpd"});
  EXPECT_EQ(h.Lines("Vellog.wpd"),
            (Lines{"New Start", "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.",
                   "Vellumark Attempt Number -7", "Road  {SE}*Stream", "  The end of a road.  ", "",
                   "", "", ""}));
  // The single line end is what MakeLogFile prints even when the append succeeds.
  EXPECT_EQ(h.console.Transcript(), "\n");
}

TEST(MakeLogFile, CreatesAMissingLog) {
  Harness h;
  Game& g = h.game();
  g.AttemptNumber = 1;
  MakeLogFile(g);
  // A log created here holds the record alone, without the "New Start" line that a first run
  // writes.
  EXPECT_EQ(h.Lines("VelLOG.wpd").size(), 8u);
}

TEST(MakeLogFile, AnUnwritableLogGivesAWarningAndTheRunGoesOn) {
  MemoryWorld w;
  w.disk.Put("VelLOG.wpd", "New Start\r\n");
  w.disk.fail_writes = true;
  Game g(w.platform);
  // Must return normally: unlike PutConfig, a failed append is reported on the screen and throws
  // nothing out of the function.
  MakeLogFile(g);
  EXPECT_EQ(w.console.Transcript(), "\nWARNING!!! Error in Opening File Vellow.log\n");
  EXPECT_EQ(*w.disk.Get("VelLOG.wpd"), "New Start\r\n");
}

// A world written with a Linux editor stays in its style: the configuration
// and the log are rewritten and appended with LF, the CR LF log with CR LF.
TEST(LineEnds, TheConfigurationAndTheLogKeepTheirStyleThroughARun) {
  // The log's style varies while the configuration stays LF, which shows that each file's line
  // ends are taken from that file and not from the other.
  for (const bool lf_log : {true, false}) {
    Harness h;
    h.WriteFile("VelCFG.wpd", "4\nStart\n0\nANGELFEATHER\nBROOMSTICK\nmy note\n");
    h.WriteFile("VelLOG.wpd", lf_log ? "New Start\n" : "New Start\r\n");
    h.WriteFile("Start.wpd", "Start\nThe start.\n\n\n\n\n\n\n\n\n\n\n");
    h.console.AddInput("q");
    ASSERT_EQ(h.Run(), 0);
    const std::string config = h.ReadFile("VelCFG.wpd");
    EXPECT_EQ(config.find('\r'), std::string::npos);
    // The stored counter goes from 4 to 5, while the record checked below still says 4.
    EXPECT_EQ(config.rfind("5\nStart\n0\nANGELFEATHER\nBROOMSTICK\n", 0), 0u) << config;
    const std::string log = h.ReadFile("VelLOG.wpd");
    const std::string end = lf_log ? "\n" : "\r\n";
    // 9 is the length of "New Start"; what follows its line end is the appended record.
    EXPECT_EQ(log.substr(0, 9 + end.size()), "New Start" + end);
    const std::string record = log.substr(9 + end.size());
    // Looking for the line ends together with the text proves the record's style, not just its
    // words.
    EXPECT_NE(
        record.find(end + "Vellumark Attempt Number 4" + end + "Start" + end + "The start." + end),
        std::string::npos)
        << record;
    if (lf_log) {
      EXPECT_EQ(record.find('\r'), std::string::npos);
    }
    EXPECT_EQ(h.ReadFile("Start.wpd"), "Start\nThe start.\n\n\n\n\n\n\n\n\n\n\n");
  }
}

TEST(RunCounter, TwoRunsEndedWithQLogOneAndTwoAndStoreThree) {
  Harness h;
  // Stores attempt number 1 and ends without playing. The second run then logs 1 and stores 2, the
  // third logs 2 and stores 3.
  ASSERT_EQ(h.Run(), 0);  // the first run writes the world
  // One run is ended with a capital and the next with a small letter, so both must be accepted.
  h.console.AddInput("Q");
  ASSERT_EQ(h.Run(), 0);
  h.console.AddInput("q");
  ASSERT_EQ(h.Run(), 0);

  // The log stayed one file although it was created and appended to under
  // names of different letter case.
  EXPECT_EQ(h.Files().size(), 34u);
  EXPECT_EQ(h.Lines("VelCFG.wpd").at(0), "3");
  EXPECT_EQ(h.Lines("VelCFG.wpd").at(1), "Start");
  const Lines log = h.Lines("Vellog.wpd");
  // The opening line and two records of 8 lines: 1 + 2 * 8 = 17.
  ASSERT_EQ(log.size(), 17u);
  EXPECT_EQ(log[0], "New Start");
  const std::string title = "Vellumark v. Beta 8.6 Tuesday, 3/9/2004   Time : 2:05:07 p.m.";
  const Lines start = h.Lines("Start.wpd");
  for (int record = 0; record < 2; ++record) {
    // Record 0 covers indexes 1 to 8 and record 1 covers 9 to 16.
    const auto at = log.begin() + 1 + record * 8;
    Lines expected = {title, "Vellumark Attempt Number " + std::to_string(record + 1)};
    // Neither run moves, so both records repeat the first five lines of Start.wpd.
    expected.insert(expected.end(), start.begin(), start.begin() + 5);
    expected.push_back("");
    EXPECT_EQ(Lines(at, at + 8), expected) << "record " << record + 1;
  }
}

}  // namespace
}  // namespace vellumark
