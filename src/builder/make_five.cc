/*
 * Builds a chain of five rooms from one base name. The dialogue fills the in-memory record,
 * previews it and lists the files it would replace; a confirmed answer leads to SaveAsTold, which
 * runs write_five under the lock. That step reuses the same record and FileName for each room, so
 * both end up holding the fifth.
 */
#include "builder/make_five.h"

#include <string>
#include <vector>

#include "builder/builders.h"
#include "builder/dialogue.h"

namespace vellumark {
namespace {

// One digit is appended, so k must stay within 0 to 9: "Tower" and 3 give "Tower3".
Str<100> Numbered(const Str<20>& base, int k) {
  Str<100> name = base;
  name += static_cast<char>('0' + k);
  return name;
}

// The five files a base name is saved under, as SaveRecord names them.
std::vector<Str<20>> ChainFiles(const Str<20>& base) {
  std::vector<Str<20>> files;
  // The numbered name is cut to 20 characters before the extension, just as assigning it to
  // FileName does in write_five.
  for (int k = 1; k <= 5; ++k) files.push_back(SavedFile(Str<20>(Numbered(base, k)).view()));
  return files;
}

}  // namespace

void MakeFive(Game& g) {
  g.NoWayPending = false;
  for (;;) {
    WriteLn(g, "Full Name of Room");
    g.Line(1) = g.con.ReadLine();
    AskFileName(g, "Give a base name: FILE AS... (1-7 Characters, no extension):", true,
                ChainFiles);
    WriteSavedAs(g);
    WriteLn(g, "Temporarily Describe (1 of 4)");
    g.Line(2) = g.con.ReadLine();
    WriteLn(g, "Describe (2 of 4)");
    g.Line(3) = g.con.ReadLine();
    WriteLn(g, "Describe (3 of 4)");
    g.Line(4) = g.con.ReadLine();
    WriteLn(g, "Describe (4 of 4)");
    g.Line(5) = g.con.ReadLine();
    for (LineNumber n : Lines(6, 12)) g.Line(n).clear();
    ShowRoom(g);
    const auto files = ChainFiles(g.FileName);
    const Replaced told = WriteReplaced(g, files);
    WriteLn(g, "Is Basic Room OK ?");
    if (!Confirmed(g)) continue;
    WriteLn(g);
    WriteLn(g, "Uplinks are North to start - you may MODIFY ...");
    WriteLn(g, "Write down the name of the base file for reference.");
    WriteLn(g, "Press a key to continue...");
    // The key comes before any write, so input that ends here leaves no files.
    WaitKey(g);

    const Str<20> base = g.FileName;
    const Str<100> first_description = g.Line(2);
    const auto write_five = [&] {
      for (int k = 1; k <= 5; ++k) {
        g.FileName = Numbered(base, k);
        g.Line(1) = g.FileName;
        g.Line(2) = first_description;
        g.Line(2) += " Link #";
        g.Line(2) += static_cast<char>('0' + k);
        // For k = 3, South is "Tower2" and North "Tower4"; the first room leads back to
        // Oldposition.
        g.Line(7) = k == 1 ? g.Oldposition : Numbered(base, k - 1);
        // The last room's North link names the last room itself.
        g.Line(6) = Numbered(base, k < 5 ? k + 1 : 5);
        SaveRecord(g);
      }
    };
    if (SaveAsTold(g, told, files, "Is Basic Room OK ?", write_five)) break;
  }
  WriteLn(g, "Five files linked N and S ...");
  WriteLn(g, "Press a key to continue...");
  WaitKey(g);
}

}  // namespace vellumark
