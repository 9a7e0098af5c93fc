// The carried item: TAKE, DROP, LOOK and I.
#pragma once

#include <string_view>

#include "game/game.h"
#include "host/run_end.h"

namespace vellumark {

// TAKE: puts down what is held, then takes the item named after TAKE from
// Line(12) and saves the file; what cannot be put down stays held and
// nothing is taken.
void TakeItem(Game& g);
// Takes the word after TAKE in Item (the command line) when it is an item
// of Line(12) as the file holds it now.
void TakeTheItem(Game& g);
// Cuts Item out of Line(12), makes it the held item and saves the file.
void SliceEm(Game& g);
// DROP: adds the held item to Line(12) and saves the file; what does not
// fit there stays held, and a line says why.
void DropTheItem(Game& g);
// LOOK: shows Line(12) and follows the look link of Line(1), or says that
// nothing is there; then a key.
void LookatItem(Game& g);
// The I command: what is held, then a key.
void ShowHolding(Game& g);
// Thrown when the carried item could be saved in no file at the end of a run
// (exit code 4); standard error has said which item and where the player stood.
struct ItemNotSaved : RunEnd {};

// At the end of a run: puts the carried item down where the player stands,
// also when a word like it lies there already. When it does not fit there (or
// that file cannot be read or written), it goes into Start or the first
// position file where it fits, and a line says where. Files that another
// program was saving meanwhile are waited for, as a turn waits, and tried
// again for a while. Throws ItemNotSaved when it fits nowhere, or when the
// player ends a wait (for the world's lock, or for a file being saved) once
// the run is ending.
void PutDownAtEnd(Game& g);
// The characters in front of the first blank (the whole text when it has none).
std::string_view FirstWord(std::string_view text);

}  // namespace vellumark
