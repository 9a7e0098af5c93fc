// The help screen and the usage box as a player sees them, in UTF-8, line
// by line: the texts every test of them expects.
#pragma once

#include <string>
#include <vector>

namespace vellumark::testing {

// Holds two expected screens as constant lists of lines, so that tests share a single copy of the
// wording. The entries carry no line ends, and a test adds or strips them to suit the output it
// compares. The strings are UTF-8, in which each frame character takes three bytes, so size() is
// not the width on screen: the title row is 59 columns wide but 63 bytes long. This list has 23
// entries, and the space that ends the ZMAKEFIVE line counts in an exact comparison.
inline const std::vector<std::string> kHelpScreen = {
    "╔═════════════════════════════════════════════════════════╗",
    "║ Vellumark v. Beta 8.6   by the Vellumark developers     ║",
    "║ Vellumark runs and maintains TEXT ADVENTURE files.      ║",
    "║ Vellumark operates on 12 line text files. (.wpd)        ║",
    "║ Line 1 Current Position,Conditionals,@Previous Position.║",
    "║ Line 2 - 5 Description of Location.                     ║",
    "║ Line 6 - 11 NSEWUD Position file.wpd to go to.          ║",
    "║ Line 12 Items found at location.                        ║",
    "║              Look shows Items in room.                  ║",
    "║ Directions: N,S,E,W,U,D Read,Take,Drop,Help,Pray,Look.  ║",
    "║  Vellumark will build files to start, if none are found.║",
    "╚═════════════════════════════════════════════════════════╝",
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
    "Adventure fans, certain words do apply! (man vellumark)",
};

// The usage box has 21 entries: 19 framed rows, an empty one and the closing sentence. The empty
// entry stands for a blank row, so dropping it would shift the last line up by one in a comparison
// by index. The title row is the same text as in kHelpScreen, so a change to it has to be made in
// both lists.
inline const std::vector<std::string> kUsageScreen = {
    "╔═════════════════════════════════════════════════════════╗",
    "║ Vellumark v. Beta 8.6   by the Vellumark developers     ║",
    "║               man vellumark                             ║",
    "║ Vellumark creates TEXT ADVENTURE files!                 ║",
    "║ Vellumark operates on 12 line text files! (.wpd)        ║",
    "║ Edit the files with any text editor you like.           ║",
    "║ Line 1 Current,READ*,? Conditional. @Previous Position  ║",
    "║ Lines 2 - 5 hold the written description of the LOCATION║",
    "║ Line 6 Filename of Position to N (North) (without .wpd) ║",
    "║ Line 7 Filename of Position to S (South)                ║",
    "║ Line 8 Filename of Position to E (East)                 ║",
    "║ Line 9 Filename of Position to W (West)                 ║",
    "║ Line 10 Filename of Position to U (Up)                  ║",
    "║ Line 11 Filename of Position to D (Down)                ║",
    "║ Line 12 Items held at this location.                    ║",
    "║                                                         ║",
    "║ Directions are N,S,E,W,U,D Read,Take,Drop,Help,Pray     ║",
    "║ Build your own Adventure in any text editor! It's easy! ║",
    "╚═════════════════════════════════════════════════════════╝",
    "",
    "Vellumark has over 2505 lines of modular code.",
};

}  // namespace vellumark::testing
