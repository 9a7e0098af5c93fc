/*
 * Draws two screens of text with a double-line box: the help page, which waits for a key, and the
 * usage page, which plays a tune instead. Both boxes come from constant tables whose rows pass
 * through WriteBox and Body. Row widths are checked while compiling, so a row that is too long
 * stops the build rather than being cut off on the screen.
 */
#include "play/help.h"

#include <string>
#include <string_view>

#include "game/tunes.h"

namespace vellumark {
namespace {

// Counts the columns between the vertical bars; a whole box row is 59 characters with them.
constexpr std::size_t kInnerWidth = 57;

// Double-line frame, code page 437.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

constexpr std::string_view kCredit = "by the Vellumark developers";
// Where to read more: the manual page.
constexpr std::string_view kWebAddress = "man vellumark";
// The trailing blanks are part of the text: they keep the credit apart from the title, since Body
// joins the two directly.
constexpr std::string_view kTitle = "Vellumark v. Beta 8.6   ";

struct BodyLine {
  std::size_t lead;  // blanks before the text
  std::string_view text;
  std::string_view tail = {};  // joined to the text (the credit line)
};

// Adds up the same three parts that Body joins, so a new part of BodyLine has to be counted here
// too. The title row takes 1 + 24 + 27 = 52 of the 57 columns.
constexpr bool FitsField(const BodyLine& line) {
  return line.lead + line.text.size() + line.tail.size() <= kInnerWidth;
}

constexpr BodyLine kHelpBody[] = {
    {1, kTitle, kCredit},
    {1, "Vellumark runs and maintains TEXT ADVENTURE files."},
    {1, "Vellumark operates on 12 line text files. (.wpd)"},
    {1, "Line 1 Current Position,Conditionals,@Previous Position."},
    {1, "Line 2 - 5 Description of Location."},
    {1, "Line 6 - 11 NSEWUD Position file.wpd to go to."},
    {1, "Line 12 Items found at location."},
    {14, "Look shows Items in room."},
    {1, "Directions: N,S,E,W,U,D Read,Take,Drop,Help,Pray,Look."},
    {2, "Vellumark will build files to start, if none are found."},
};

// A lead of 57 fills the field by itself, so the row that has it can take no text.
constexpr BodyLine kUsageBody[] = {
    {1, kTitle, kCredit},
    {15, kWebAddress},
    {1, "Vellumark creates TEXT ADVENTURE files!"},
    {1, "Vellumark operates on 12 line text files! (.wpd)"},
    {1, "Edit the files with any text editor you like."},
    {1, "Line 1 Current,READ*,? Conditional. @Previous Position"},
    {1, "Lines 2 - 5 hold the written description of the LOCATION"},
    {1, "Line 6 Filename of Position to N (North) (without .wpd)"},
    {1, "Line 7 Filename of Position to S (South)"},
    {1, "Line 8 Filename of Position to E (East)"},
    {1, "Line 9 Filename of Position to W (West)"},
    {1, "Line 10 Filename of Position to U (Up)"},
    {1, "Line 11 Filename of Position to D (Down)"},
    {1, "Line 12 Items held at this location."},
    {57, ""},
    {1, "Directions are N,S,E,W,U,D Read,Take,Drop,Help,Pray"},
    {1, "Build your own Adventure in any text editor! It's easy!"},
};

// Taking the array by reference keeps its length N, which lets the loop run over the whole table
// at compile time.
template <std::size_t N>
constexpr bool AllFit(const BodyLine (&lines)[N]) {
  for (const BodyLine& line : lines) {
    if (!FitsField(line)) return false;
  }
  return true;
}
static_assert(AllFit(kHelpBody), "a help box line is wider than the box");
static_assert(AllFit(kUsageBody), "a usage box line is wider than the box");
// Room left in the usage box: 57 - 1 - 24 = 32 beside the title, and 57 - 15 = 42 after the
// address row's lead.
static_assert(kCredit.size() <= 32 && kWebAddress.size() <= 42);

// Written below the box without a frame, so kInnerWidth does not bind these lines; the ZMODIFY one
// has 71 characters.
constexpr std::string_view kHelpFooter[] = {
    "****** Build your own Adventure in any text editor! *******",
    "ZOUT displays the current room record.",
    "ZMODIFY modifies one line of a room record. (to change direction links)",
    "ZBUILD builds a location .wpd file from scratch.",
    "ZWRITEBOOK builds a room record for READing",
    "ZMAKEFIVE makes five linked room files. ",
    "Go Home takes you to the Start file",
    "Look finds items in Location.",
    "Take newspaper will take the newspaper, if it's there.",
    "Press a key to continue...",
};

std::string Border(char left, char right) {
  std::string line(1, left);
  line.append(kInnerWidth, kHorizontal);
  line += right;
  return line;
}

std::string Body(const BodyLine& body) {
  std::string field(body.lead, ' ');
  field += body.text;
  field += body.tail;
  // Pads short rows so that the right bars line up. It would also cut a longer row without notice,
  // which the static_asserts above rule out for both tables.
  field.resize(kInnerWidth, ' ');
  return kVertical + field + kVertical;
}

template <std::size_t N>
void WriteBox(Game& g, const BodyLine (&body)[N]) {
  WriteLn(g, Border(kTopLeft, kTopRight));
  for (const BodyLine& line : body) WriteLn(g, Body(line));
  WriteLn(g, Border(kBottomLeft, kBottomRight));
}

}  // namespace

void SeeCOMMAND(Game& g) {
  g.NoWayPending = false;
  Trace(g, "SeeCOMMAND");
  g.con.ClrScr();
  WriteBox(g, kHelpBody);
  // The page takes 23 rows: 12 for the box, 10 here and the address. Keep that in mind when adding
  // lines, or the top may scroll away.
  for (std::string_view line : kHelpFooter) WriteLn(g, line);
  // The address stays the last thing on the screen while the key is awaited.
  WriteLn(g, "Adventure fans, certain words do apply! (" + std::string(kWebAddress) + ")");
  WaitKey(g);
}

// Returns without waiting for a key; EndShowUsage, which calls it, then goes on to run Exit and
// end the run.
void UsageBox(Game& g) {
  g.con.ClrScr();
  WriteBox(g, kUsageBody);
  WriteLn(g);
  WriteLn(g, "Vellumark has over 2505 lines of modular code.");
  g.con.Flush();  // the box is on the screen while the tune plays
  MightyTune(g);
}

}  // namespace vellumark
