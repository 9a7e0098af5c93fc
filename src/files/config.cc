#include "files/config.h"

#include <string>

#include "files/config_text.h"
#include "files/example_world.h"
#include "files/world_files.h"
#include "host/run_end.h"
#include "text/text_file.h"

namespace vellumark {
namespace {

constexpr const char* kFirstRunScreen[] = {
    "",
    "A small example set of TEXT ADVENTURE files has been created ! ",
    "",
    "The position files are of type .wpd; edit them in Vellumark or any text editor.",
    "",
    "Have a look at them in any text editor to see how a location is made.",
    "",
    "The real fun is in making your own locations",
    "and linking them into an adventure of your own,",
    "built together with your friends!",
    "",
    "You may put objects on line 12 of a location;",
    "a player can take them and drop them somewhere else.",
    "",
    "Q stores the position where you stopped,",
    "and the next run starts from there.",
    "",
    "Have fun creating your own TEXT ADVENTURES!!!!!!",
    "In this example ADVENTURE, get to SEVENTH HEAVEN, look, take what you find,",
    "and continue!",
    "",
    "Start vellumark again to play!",
};

// The first run in a folder that already holds a world.
constexpr const char* kFoundWorldScreen[] = {
    "",
    "This folder holds a world but no configuration file.",
    "A configuration file and a log have been created; no file of the world",
    "was changed. Start Vellumark again to play this world.",
};

}  // namespace

void CheckForFiles(Game& g, FileKind kind) {
  Trace(g, "CheckForFiles");
  // Only looks: a missing file is handled where it is needed.
  switch (kind) {
    case FileKind::kConfig:
      g.store.OpenRead(kConfigName);
      break;
    case FileKind::kLog:
      g.store.OpenRead(kLogName);
      break;
  }
}

void CheckallFiles(Game& g) {
  Trace(g, "CheckallFiles");
  CheckForFiles(g, FileKind::kConfig);
  CheckForFiles(g, FileKind::kLog);
}

void GetConfig(Game& g) {
  Trace(g, "GetConfig");
  std::unique_ptr<ByteSource> file = g.store.OpenRead(kConfigName);
  if (!file) {
    // Only a name that no entry matches means a first run. A configuration
    // that is there but cannot be read (a link leading out, a pipe, a
    // folder, no permission) must not set off the rewrite of the world.
    if (const auto entry = g.store.Resolve(kConfigName)) throw RuntimeError{100, *entry};
    g.FirstRun = true;
    if (MakeDummy(g)) {
      for (const char* line : kFirstRunScreen) WriteLn(g, line);
    } else {
      for (const char* line : kFoundWorldScreen) WriteLn(g, line);
    }
    throw RunEnd{0};
  }
  TextReader in(*file);
  g.ConfigLineEnd = in.line_end();
  g.AttemptNumber = in.ReadNumber("GetConfig");
  in.ReadLine(g.Position);
  g.DelayCount = in.ReadNumber("GetConfig");
  in.ReadLine(g.WinOBJ);
  in.ReadLine(g.LoseOBJ);
}

void StopWatchingBeforeTheEnd(Game& g) {
  if (g.store.Resolve(kLogName)) g.store.StopWatching();
}

void PutConfig(Game& g) {
  Trace(g, "PutConfig");
  // The store rewrites through a temporary file, so a failure leaves the old
  // configuration whole.
  if (!g.store.Replace(kConfigName, ConfigText(g))) throw RuntimeError{101, "PutConfig"};
}

void MakeLogFile(Game& g) {
  Trace(g, "MakeLogFile");
  // The record is added in the line ends the log already has.
  LineEnd end = LineEnd::kCrLf;
  if (std::unique_ptr<ByteSource> log = g.store.OpenRead(kLogName)) {
    try {
      end = TextReader(*log).line_end();
    } catch (const RuntimeError&) {
      // An unreadable log is still appended to, as before.
    }
  }
  TextWriter record(end);
  record.Line(g.TitleLine).Line("Vellumark Attempt Number " + IntText(g.AttemptNumber));
  for (LineNumber n : Lines(1, 5)) record.Line(g.Line(n));
  record.Line();
  const bool written = g.store.Append(kLogName, record.text());
  WriteLn(g);
  if (!written) WriteLn(g, "WARNING!!! Error in Opening File Vellow.log");
}

}  // namespace vellumark
