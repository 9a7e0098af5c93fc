/*
 * Builds the text of the configuration file as a string and leaves the writing to the caller. Both
 * forms run in the same order: five data lines from DataLines, a help text, then the credit from
 * MakerLines. The first form takes only the two objects from the game, the second its run state
 * and line ends too.
 */
#include "files/config_text.h"

#include <string_view>

#include "text/text_file.h"

namespace vellumark {
namespace {

// The last lines of both configuration forms: who made the program and where
// to find it.
constexpr const char* kCredit = "Vellumark, a text adventure player and builder";
constexpr const char* kSiteLabel = "More about Vellumark:";
constexpr const char* kSiteAddress = "man vellumark";

// The objects have to stay the last two lines, since the help text that follows points to them as
// the above two lines.
void DataLines(TextWriter& w, std::string_view attempt, std::string_view position,
               std::string_view delay, const Game& g) {
  w.Line(attempt).Line(position).Line(delay).Line(g.WinOBJ).Line(g.LoseOBJ);
}

void MakerLines(TextWriter& w) { w.Line(kCredit).Line().Line(kSiteLabel).Line(kSiteAddress); }

}  // namespace

std::string FirstConfigText(const Game& g) {
  TextWriter w;
  // WinOBJ and LoseOBJ must be set before this call, as MakeDummy does on a first run.
  DataLines(w, "1", "Start", "600", g);
  w.Line("The above two lines hold the WINNING and LOSING Objects (Capitals only!)")
      .Line("Change them for more fun!!!!!")
      .Line(" Hide them in 2 of your locations.")
      .Line("Create a finish point by putting 'FINISH' in Line 1 of a location!")
      .Line("You will WIN, or LOSE, if you are holding the object at the FINISH location!")
      .Line("Be Creative! Hide many objects, or few,, and move them around!")
      .Line("You can move the objects by look, take, and drop!")
      .Line("You can change the Win Object and the Lose Object by editing VelCFG.wpd.")
      .Line("Have Fun!!!!!")
      .Line()
      .Line("In the example ADVENTURE, get to Seventh Heaven, look, take what you find,")
      .Line("and continue... To Win, hold the winning object, and get to the FINISH")
      .Line();
  MakerLines(w);
  return w.text();
}

std::string ConfigText(const Game& g) {
  TextWriter w(g.ConfigLineEnd);
  // Only the text gets the raised number; g.AttemptNumber stays as it is. After 32767 the file
  // holds -32768.
  DataLines(w, IntText(Wrap16(g.AttemptNumber + 1L)), g.Position, IntText(g.DelayCount), g);
  w.Line("The above two lines hold the WINNING and LOSING Objects")
      .Line("Change them for more fun!!!!!")
      .Line(" Hide them in 2 of your locations.")
      .Line("Create a finish point by putting {FINISH} in Line 1 of a location!")
      .Line("You will WIN, or LOSE, if you are holding the object at the FINISH location!")
      .Line("Be Creative! Hide many objects, or few,, and move them around!")
      .Line("Have Fun!!!!!")
      .Line();
  MakerLines(w);
  return w.text();
}

}  // namespace vellumark
