#include "builder/viewer.h"

#include <cstdint>
#include <string>

#include "builder/dialogue.h"
#include "console/run_end.h"
#include "console/text_file.h"
#include "location/rewrite.h"
#include "location/room.h"

namespace vellumark {
namespace {

// The labels line up "N=" to "D=" in one column.
constexpr const char* kLineLabels[12] = {
    "1 ",      "2 ",      "3 ",      "4 ",      "5 ",      "6  N=  ",
    "7  S=  ", "8  E=  ", "9  W=  ", "10 U=  ", "11 D=  ", "12 (Items) ",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A whole number typed at the keyboard: lines are read until one holds a
// non-blank character; the number is the word that starts there and the rest
// of that line is dropped. A number outside the 16-bit range gives 0, a
// number no line has, so that 65542 never stands for 6.
std::int16_t ReadWholeNumber(Game& g, const char* place) {
  for (;;) {
    const std::string line = g.con.ReadLine();
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start == line.size()) continue;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    WholeNumberParser parser;
    for (std::size_t i = start; i < end; ++i) parser.Feed(line[i]);
    std::int16_t value = 0;
    if (!parser.Finish(value)) throw RuntimeError{106, place};
    return parser.InRange() ? value : std::int16_t{0};
  }
}

}  // namespace

void ZeeOut(Game& g) {
  g.NoWayPending = false;
  Trace(g, "ZeeOut");
  WriteLn(g);
  WriteLn(g, "Linenumbers do not appear in the File");
  for (int n = 1; n <= 12; ++n) WriteLn(g, std::string(kLineLabels[n - 1]) + g.Line(n).str());
  WriteLn(g, "You are Viewing Position = " + g.Position.str());
  WriteLn(g, "Look: if Item in Line12, goto ?word on Line1");
  WriteLn(g, "Read: if READ in Line1, goto *word Line1");
  WriteLn(g, "If Dark, or Light appear in Line 1, change Lighting.");
  WriteLn(g, "You are holding a " + g.Holding.str());
  WriteLn(g, std::string("Key ") + FlagText(g.KeylinkActive) + " x" + g.Keyword.str() + "x " +
                 g.Position.str() + "x");
  WriteLn(g, "Press a key to continue...");
  WaitKey(g);
}

void ModifyLine(Game& g) {
  g.NoWayPending = false;
  ZeeOut(g);
  g.con.Write("Line to Modify: ");
  g.LineToModify = ReadWholeNumber(g, "ModifyLine");
  WriteLn(g, g.Memo);
  WriteLn(g, g.Position);
  const int k = g.LineToModify;
  if (k < 1 || k > 12) return;  // no line asked for: the file stays as it is
  WriteLn(g, IntText(k) + " '" + g.Line(k).str() + "'");
  g.con.Write(IntText(k) + " ");
  const Str<100> typed = g.con.ReadLine();
  g.FileName = g.Position;
  g.FileName += ".wpd";
  // Only the line asked for changes, in the file as it is now: what another
  // game took or dropped here meanwhile stays.
  const RewriteResult rewrite = RewriteLineOrEnd(
      g, k, [&](std::string_view) -> std::optional<std::string> { return typed.str(); });
  if (rewrite.outcome == Rewrite::kRefused) {
    if (rewrite.why != Refusal::kMissing) {
      WriteLn(g, RefusalText(g, rewrite.why));
      WaitKey(g);
      return;
    }
    // Its file is gone: written anew from the record, as a builder writes one.
    g.Line(k) = typed;
    MakeAddFile(g);
  }
}

}  // namespace vellumark
