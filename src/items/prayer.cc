/*
 * Asks the player to whom he prays and turns the answer into a new Position, and prints the rebuke
 * for a curse. Prayer empties the typed line, draws its screen, reads the answer into Parword and
 * runs it through the whole answer table. It assigns Position without loading the room, and
 * Parword still holds the answer when it returns. Neither function puts the text colour back.
 */
#include "items/prayer.h"

#include <string>

#include "items/prayer_text.h"
#include "location/room.h"

namespace vellumark {
namespace {

enum class Test { kBegins, kContains };

struct Answer {
  const char* name;
  Test test;
  const char* position;
};

// Every row that matches sets the position, so a later row wins.
constexpr Answer kAnswers[] = {
    {"JESUS", Test::kBegins, "HEAVEN"},      {"CHRIST", Test::kBegins, "HEAVEN"},
    {"YAWEH", Test::kBegins, "HEAVEN"},      {"ALLAH", Test::kBegins, "HEAVEN"},
    {"ADONAI", Test::kBegins, "HEAVEN"},     {"THE LORD", Test::kBegins, "HEAVEN"},
    {"GOD", Test::kContains, "HEAVEN"},      {"HOLY SPIRIT", Test::kContains, "HEAVEN"},
    {"THE SPIRIT", Test::kBegins, "HEAVEN"}, {"MARY", Test::kBegins, "HEAVEN"},
    {"THE FATHER", Test::kBegins, "HEAVEN"}, {"SACRED HEART", Test::kContains, "HEAVEN"},
    {"THE SAINTS", Test::kBegins, "HEAVEN"}, {"DEVIL", Test::kContains, "HELL"},
    {"SATAN", Test::kContains, "HELL"},      {"DEMON", Test::kContains, "HELL"},
    {"EVIL", Test::kContains, "HELL"},       {"BAAL", Test::kContains, "HELL"},
    {"LUCIFER", Test::kContains, "HELL"},
};

void WritePrayerScreen(Game& g) {
  WriteLn(g, kPrayerHeading);
  WriteLn(g);
  for (std::string_view line : kScripture) WriteLn(g, line);
  WriteLn(g);
  g.con.Write(kPrayerQuestion);
}

}  // namespace

void Prayer(Game& g) {
  g.con.TextColor(1);
  g.con.TextBackground(15);
  Trace(g, "Prayer");
  g.Parword.clear();
  WriteLn(g);
  // The prayer is judged from the position the line has reached.
  const Str<100> before = g.Position;
  SetLinkFallback(g);
  g.con.ClrScr();
  for (int i = 0; i < 4; ++i) WriteLn(g);
  WritePrayerScreen(g);
  g.Parword = UpperCase(g.con.ReadLine());
  for (const Answer& answer : kAnswers) {
    // The names are in upper case, as is the answer by now. A kContains row also matches inside a
    // word: SEVILLE holds EVIL and leads to HELL. A kBegins row fails on a leading blank, so "
    // JESUS" matches nothing.
    const bool named = answer.test == Test::kBegins ? BeginsWith(g.Parword, answer.name)
                                                    : Contains(g.Parword, answer.name);
    if (named) g.Position = answer.position;
  }
  Trace(g, "Prayer");
  // From a hell position only the BIBLE lets a prayer lead away.
  if (Contains(before, "HELL") && !(g.Holding == "BIBLE")) g.Position = before;
  // A changed position ends the prayer without a message. Naming JESUS while already at HEAVEN
  // changes nothing, so it gets the line below too.
  if (!(g.Position == before)) return;
  WriteLn(g);
  WriteLn(g, std::string("If you like to pray, check out ") + std::string(kPrayerSite));
  WaitKey(g);
}

void Curse(Game& g) {
  Trace(g, "Curse");
  g.con.TextColor(14);
  WriteLn(g, "If you like to curse, you may go to hell!");
  WaitKey(g);
}

}  // namespace vellumark
