// Pieces the builder dialogues share.
#pragma once

#include "game/game.h"

namespace vellumark {

// Writes the line that tells the player where the typed FileName will go.
void WriteSavedAs(Game& g);

// Reads the answer to a builder's question: the first character of the next
// input line (CR for an empty line) goes to LastKey. True for Y, y, T or t.
bool Confirmed(Game& g);

// Adds ".wpd" to FileName (within its 20 characters) and writes the record.
void SaveRecord(Game& g);

}  // namespace vellumark
