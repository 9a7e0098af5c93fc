#include "builder/builders.h"

#include <string>

#include "builder/dialogue.h"
#include "builder/viewer.h"
#include "host/run_end.h"
#include "location/room.h"

namespace vellumark {
namespace {

// Writes `prompt` on a line of its own and reads the answer into `line`.
void Ask(Game& g, std::string_view prompt, Str<100>& line) {
  WriteLn(g, prompt);
  line = g.con.ReadLine();
}

// Writes `prompt` with the cursor left after it and reads the answer.
template <std::size_t N>
void AskInline(Game& g, std::string_view prompt, Str<N>& line) {
  g.con.Write(prompt);
  line = g.con.ReadLine();
}

}  // namespace

void ShowRoom(Game& g) {
  g.con.ClrScr();
  Trace(g, "ShowRoom");
  WriteLn(g, g.Line(1));
  WriteLn(g);
  for (LineNumber n : Lines(2, 5)) WriteLn(g, g.Line(n));
  WriteLn(g);
  for (LineNumber n : Lines(6, 12)) WriteLn(g, g.Line(n));
  WriteLn(g);
  WriteLn(g, "To be saved as : " + g.FileName.str() + ".wpd");
  WriteLn(g);
}

void BuildRoom(Game& g) {
  g.NoWayPending = false;
  for (;;) {
    WriteLn(g, g.Memo);
    Ask(g, "Full Name of New Position", g.Line(1));
    AskFileName(g, "FILE this position as... (1-8 Characters, no extension:)", true);
    WriteSavedAs(g);
    Ask(g, "Describe (1 of 4)", g.Line(2));
    Ask(g, "Describe (2 of 4)", g.Line(3));
    Ask(g, "Describe (3 of 4)", g.Line(4));
    Ask(g, "Describe (4 of 4)", g.Line(5));
    AskInline(g, "North to..", g.Line(6));
    AskInline(g, "South to..", g.Line(7));
    AskInline(g, "East to..", g.Line(8));
    AskInline(g, "West to..", g.Line(9));
    AskInline(g, "Up to..", g.Line(10));
    AskInline(g, "Down to..", g.Line(11));
    Ask(g, "Any items in Room? (Rarely)... seperate by spaces :", g.Line(12));
    ShowRoom(g);
    const auto files = TypedFile(g.FileName);
    const Replaced told = WriteReplaced(g, files);
    WriteLn(g, "Is Room OK ?");
    if (Confirmed(g) && SaveAsTold(g, told, files, "Is Room OK ?", [&] { SaveRecord(g); })) {
      return;
    }
  }
}

void JustLike(Game& g) {
  g.NoWayPending = false;
  const Str<100> memo = g.Memo;
  AskInline(g, "Memo:", g.Memo);
  g.Memo = Text("This is Just like + Position ") += g.Memo;
  WriteLn(g, "Room to Copy");
  // Until the copy is written the player stands where he was: a run that
  // ends inside the dialogue ends there.
  const Str<100> stood = g.Position;
  try {
    const Str<100> room = g.con.ReadLine();
    if (room.empty()) {
      // No name is no room: back to play as before the command.
      g.Memo = memo;
      WriteLn(g, "Nothing was copied. Press a key to continue...");
      WaitKey(g);
      return;
    }
    g.Position = room;
    // A room that cannot be loaded leaves the current record, which is copied.
    GetRoom(g, g.Position);
    ZeeOut(g);
    // Items stay where they lie; the copy gets the rest, links included.
    const Str<100> items = g.Line(12);
    g.Line(12).clear();
    // There is no preview to confirm: a name that would replace a file is
    // confirmed on its own, and any other answer asks for a name again.
    for (;;) {
      AskFileName(g, "Save As File Name(1-8 Characters, no extension):", false);
      WriteSavedAs(g);
      WriteItemsStay(g, items);
      const auto files = TypedFile(g.FileName);
      const Replaced told = WriteReplaced(g, files);
      if (ReplacesAny(told)) {
        WriteLn(g, "Replace it ?");
        if (!Confirmed(g)) continue;
      }
      const auto save = [&] {
        g.Line(1) = (Text(g.FileName) += '$') += g.Line(1);
        SaveRecord(g);
      };
      if (SaveAsTold(g, told, files, "Replace it ?", save)) return;
    }
  } catch (const InputStopped&) {
    g.Position = stood;
    throw;
  }
}

void WriteBook(Game& g) {
  g.NoWayPending = false;
  Str<100> read_to;
  // A page carries no items: those of this location stay here.
  const Str<100> items = g.Line(12);
  g.Line(12).clear();
  for (;;) {
    WriteLn(g, "Insert READ in = " + g.Line(1).str());
    AskFileName(g, "This page will be Filed As (1-8 Characters, no extension):", false);
    WriteSavedAs(g);
    g.Line(1) = g.FileName;
    Ask(g, "Describe Page Line 1 (1 of 4)", g.Line(2));
    Ask(g, "Describe Page Line 2 (2 of 4)", g.Line(3));
    Ask(g, "Describe Page Line 3 (3 of 4)", g.Line(4));
    Ask(g, "Describe Page Line 4 (4 of 4)", g.Line(5));
    AskInline(g, "READ TO..", read_to);
    // Eight blanks keep the "*" target's 8-character window clear of the "@".
    g.Line(1) += " READ *";
    g.Line(1) += read_to;
    g.Line(1) += "        @";
    g.Line(1) += g.Position;
    ShowRoom(g);
    WriteItemsStay(g, items);
    const auto files = TypedFile(g.FileName);
    const Replaced told = WriteReplaced(g, files);
    WriteLn(g, "Is Page OK ?");
    if (Confirmed(g) && SaveAsTold(g, told, files, "Is Page OK ?", [&] { SaveRecord(g); })) {
      return;
    }
  }
}

}  // namespace vellumark
