#include "location/display.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "location/markers.h"
#include "text/characters.h"

namespace vellumark {
namespace {

// One counting step of the word pause: 20000 x DelayCount steps, so the
// example world's 600 gives 0.3 seconds a word.
constexpr std::chrono::nanoseconds kStep{25};
constexpr long kStepsPerCount = 20000;

constexpr std::string_view kLineEnd = "\r\n";

struct ColorName {
  std::string_view name;
  std::int16_t number;
};

constexpr ColorName kColors[] = {
    {"BLACK", 0},       {"BLUE", 1},       {"GREEN", 2},       {"CYAN", 3},         {"RED", 4},
    {"MAGENTA", 5},     {"BROWN", 6},      {"LIGHTGRAY", 7},   {"YELLOW", 14},      {"WHITE", 15},
    {"BACK-WHITE", 50}, {"BACK-GRAY", 51}, {"BACK-BLACK", 52}, {"BACK-YELLOW", 53},
};

// The numbers 50 to 53 choose only the background; the rest are text colours.
void ApplyColor(Game& g, std::int16_t number) {
  switch (number) {
    case 50:
      g.con.TextBackground(15);
      break;
    case 51:
      g.con.TextBackground(7);
      break;
    case 52:
      g.con.TextBackground(0);
      break;
    case 53:
      g.con.TextBackground(14);
      break;
    default:
      g.con.TextColor(number);
      break;
  }
}

void WordStart(Game& g) {
  g.con.ClrScr();
  g.con.GotoXY(38, 12);
}

}  // namespace

void SeeRoom(Game& g) {
  Trace(g, "SeeRoom");
  g.con.ClrScr();
  // 7 empty lines, lines 2 to 5, 4 empty lines: every turn shows them, so
  // they go to the console in one write.
  char screen[(7 + 4 + 4) * kLineEnd.size() + 4 * Str<100>::max_bytes()];
  char* end = screen;
  const auto line = [&end](std::string_view text) {
    end = std::copy(text.begin(), text.end(), end);
    end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
  };
  for (int i = 0; i < 7; ++i) line({});
  for (LineNumber n : Lines(2, 5)) line(g.Line(n));
  for (int i = 0; i < 4; ++i) line({});
  g.con.Write(std::string_view(screen, static_cast<std::size_t>(end - screen)));
}

void DarkDisplay(Game& g) {
  // The description as one text of at most 255 characters, each line read
  // as characters on its own, as it is shown in the normal display.
  std::vector<std::string_view> joined;
  const auto add = [&joined](std::string_view line) {
    const CharacterSteps steps(line);
    for (std::size_t at = 0; at < line.size(); at += steps.LengthAt(at)) {
      joined.push_back(line.substr(at, steps.LengthAt(at)));
    }
  };
  add(g.Line(2));
  for (LineNumber n : Lines(3, 5)) {
    joined.push_back(" ");
    add(g.Line(n));
  }
  if (joined.size() > Text::capacity()) joined.resize(Text::capacity());
  // A full text has no room for the end mark; it then ends at its last character.
  const bool marked = joined.size() < Text::capacity();
  joined.push_back("#");
  const std::size_t n = joined.size();
  const auto at = [&joined](std::size_t i) { return joined[i - 1]; };

  std::size_t i = 1;
  for (;;) {
    WordStart(g);
    do {
      const std::string_view c = at(i);
      g.con.Write(c);
      if (c == " ") {
        WordPause(g);
        WordStart(g);
      }
      ++i;
    } while (i <= n && at(i) != "#");
    WordPause(g);
    g.con.ClrScr();
    g.con.GotoXY(10, 20);
    if (i >= n) return;
    ++i;
    // Only the end mark is left (the text ended in "#"): nothing more to show.
    if (marked && i == n) return;
  }
}

void WordPause(Game& g) {
  if (g.DelayCount <= 0) return;
  const auto pause = kStep * (kStepsPerCount * g.DelayCount);
  Pause(g, std::chrono::duration_cast<std::chrono::microseconds>(pause));
}

std::vector<std::string_view> ColorNames() {
  std::vector<std::string_view> names;
  for (const ColorName& color : kColors) names.push_back(color.name);
  return names;
}

void ReadDisplayMarkers(Game& g) {
  if (Contains(g.Line(1), markers::kDark)) g.Dark = true;
  if (Contains(g.Line(1), markers::kLight)) g.Dark = false;
  if (Contains(g.Line(1), markers::kToggle)) g.Dark = !g.Dark;
}

void AtColor(Game& g) {
  g.ChangeColor = true;
  if (g.DebugOn) g.con.TextBackground(14);
  Trace(g, "AtColor");
  // The tag holds no blank, so it stands where it would in the padded line.
  const std::size_t p = Pos(markers::kColorOpen, g.Line(1));
  if (g.DebugOn) WriteLn(g, "Position " + IntText(static_cast<long>(p)));
  if (p == 0) g.ChangeColor = false;
  if (g.DebugOn) WriteLn(g, std::string("ChangeColor") + FlagText(g.ChangeColor));
  if (g.ChangeColor) {
    Text padded = g.Line(1);
    padded += "        ";
    // The 16 characters after the "%" begin with "TC("; the name ends at ")%".
    const std::string_view window = Copy(padded, static_cast<long>(p) + 1, 16);
    const std::size_t close = Pos(markers::kColorClose, window);
    const Text name =
        UpperCase(close == 0 ? std::string_view() : Copy(window, 4, static_cast<long>(close) - 4));
    if (g.DebugOn) WriteLn(g, "color set attempt " + name.str());
    for (const ColorName& color : kColors) {
      if (color.name == name.view()) g.ColorNumber = color.number;
    }
    if (g.DebugOn) WriteLn(g, "Color Number" + IntText(g.ColorNumber));
    ApplyColor(g, g.ColorNumber);
  }
  if (g.DebugOn) WaitKey(g);
}

}  // namespace vellumark
