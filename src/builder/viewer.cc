#include "builder/viewer.h"

#include <cstdint>
#include <optional>
#include <string>

#include "builder/dialogue.h"
#include "location/rewrite.h"
#include "location/room.h"
#include "text/text_file.h"

namespace vellumark {
namespace {

// The labels line up "N=" to "D=" in one column.
constexpr const char* kLineLabels[12] = {
    "1 ",      "2 ",      "3 ",      "4 ",      "5 ",      "6  N=  ",
    "7  S=  ", "8  E=  ", "9  W=  ", "10 U=  ", "11 D=  ", "12 (Items) ",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Asks for the line to modify until the answer is one of the record's lines:
// the first word of the answer, read as a whole number, the rest of the line
// dropped. After a word that is no number, or a number outside 1 to 12, one
// line says what is wanted and the question comes again. nullopt for an
// empty answer (blanks only): the player leaves the editor.
std::optional<LineNumber> AskLineNumber(Game& g) {
  for (;;) {
    g.con.Write("Line to Modify: ");
    const std::string line = g.con.ReadLine();
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start == line.size()) return std::nullopt;
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    WholeNumberParser parser;
    for (std::size_t i = start; i < end; ++i) parser.Feed(line[i]);
    std::int16_t value = 0;
    // Beyond 16 bits a number is out of range, never its low 16 bits.
    if (parser.Finish(value) && parser.InRange()) {
      if (const auto n = LineNumber::Checked(value)) return n;
    }
    WriteLn(g, "Type a line number from 1 to 12, or only Enter to change nothing.");
  }
}

}  // namespace

void ZeeOut(Game& g) {
  g.NoWayPending = false;
  Trace(g, "ZeeOut");
  WriteLn(g);
  WriteLn(g, "Linenumbers do not appear in the File");
  for (LineNumber n : Lines(1, 12))
    WriteLn(g, std::string(kLineLabels[n.index()]) + g.Line(n).str());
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
  const std::optional<LineNumber> k = AskLineNumber(g);
  if (!k) return;  // no line asked for: the file stays as it is
  g.LineToModify = static_cast<std::int16_t>(k->number());
  WriteLn(g, g.Memo);
  WriteLn(g, g.Position);
  const LineNumber line = *k;
  WriteLn(g, IntText(line.number()) + " '" + g.Line(line).str() + "'");
  g.con.Write(IntText(line.number()) + " ");
  const Str<100> typed = g.con.ReadLine();
  g.FileName = g.Position;
  g.FileName += ".wpd";
  // Only the line asked for changes, in the file as it is now: what another
  // game took or dropped here meanwhile stays.
  const RewriteResult rewrite = RewriteLineOrEnd(
      g, line, [&](std::string_view) -> std::optional<std::string> { return typed.str(); });
  if (rewrite.outcome == Rewrite::kRefused) {
    if (rewrite.why != Refusal::kMissing) {
      WriteLn(g, RefusalText(g, rewrite.why));
      WaitKey(g);
      return;
    }
    // Its file is gone: written anew from the record, as a builder writes one.
    g.Line(line) = typed;
    MakeAddFile(g);
  }
}

}  // namespace vellumark
