#include "location/room.h"

#include <algorithm>

#include "host/run_end.h"
#include "location/display.h"
#include "location/markers.h"
#include "text/text_file.h"

namespace vellumark {
namespace {

constexpr std::string_view kEightBlanks = "        ";

// The 8 characters after the first `marker` of Line1 (the first 8 of Line1
// when it has none), Line1 padded with 8 blanks so there are always 8.
std::string_view MarkerWindow(const Text& padded, std::string_view marker) {
  const std::size_t p = Pos(marker, padded);
  return CharactersFrom(padded, p, 8);
}

Text PaddedLine1(const Game& g) {
  Text padded = g.Line(1);
  padded += kEightBlanks;
  return padded;
}

void LinkTarget(Game& g, std::string_view marker) {
  const Text padded = PaddedLine1(g);
  g.Position = UpperCase(MarkerWindow(padded, marker));
}

// The file the record was loaded from keeps its line ends; a new file, or
// one rebuilt from other lines, gets CR LF.
LineEnd LineEndFor(Game& g) {
  if (g.RoomFileName.empty()) return LineEnd::kCrLf;
  const auto target = g.store.Resolve(g.FileName);
  return target && target == g.store.Resolve(g.RoomFileName) ? g.RoomLineEnd : LineEnd::kCrLf;
}

// The name followed by ".wpd", cut to the 20 characters of FileName.
Str<20> PositionFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".wpd";
  name = FirstCharacters(name, Text::capacity());
  char joined[Text::max_bytes() + kExtension.size()];
  std::copy(kExtension.begin(), kExtension.end(), std::copy(name.begin(), name.end(), joined));
  return std::string_view(joined, name.size() + kExtension.size());
}

}  // namespace

void GetRoom(Game& g, std::string_view name) {
  Inc(g.Moves);
  Trace(g, "GetRoom");
  g.FileName = PositionFileName(name);
  if (g.FileName == ".wpd") throw EndOfPlayRequest{};
  const auto source = g.store.OpenRead(g.FileName);
  if (!source) {
    g.Position = g.Oldposition;
    return;
  }
  TextReader reader(*source, "GetRoom");
  int present = 0;
  for (LineNumber n : Lines(1, 12)) {
    if (!reader.AtEnd()) present = n.number();
    reader.ReadLine(g.Line(n));
  }
  g.RoomFileName = g.FileName;
  g.RoomLines = present;
  g.RoomLineEnd = reader.line_end();
  g.LoadedPosition = name;
  AtColor(g);
}

bool PositionLoads(Game& g, std::string_view name) {
  const Str<20> file = PositionFileName(name);
  return !(file == ".wpd") && g.store.OpenRead(file) != nullptr;
}

void SetLinkFallback(Game& g) {
  const bool loads = g.Position == g.LoadedPosition || PositionLoads(g, g.Position);
  g.Oldposition = loads ? g.Position : g.LoadedPosition;
}

void MakeAddFile(Game& g) {
  Trace(g, "MakeAddFile");
  TextWriter file(LineEndFor(g));
  for (LineNumber n : Lines(1, 12)) file.Line(g.Line(n));
  if (!g.store.Replace(g.FileName, file.text())) {
    WriteLn(g, "Error in Opening File " + g.FileName.str());
    throw RunEnd{4};
  }
}

void ReadLinkTarget(Game& g) { LinkTarget(g, markers::kReadLink); }
void LookLinkTarget(Game& g) { LinkTarget(g, markers::kLookLink); }
void BackLinkTarget(Game& g) { LinkTarget(g, markers::kBackLink); }

void ExtractKeyword(Game& g) {
  const Text padded = PaddedLine1(g);
  const std::string_view window = MarkerWindow(padded, markers::kKeyword);
  const std::size_t blank = window.find(' ');
  g.Keyword = blank == std::string_view::npos ? Text() : UpperCase(window.substr(0, blank));
}

}  // namespace vellumark
