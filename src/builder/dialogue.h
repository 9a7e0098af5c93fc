// Pieces the builder dialogues share.
#pragma once

#include <string_view>
#include <vector>

#include "game/game.h"

namespace vellumark {

// Writes the line that tells the player where the typed FileName will go.
void WriteSavedAs(Game& g);

// Reads the answer to a builder's question: the first character of the next
// input line (CR for an empty line) goes to LastKey. True for Y, y, T or t.
bool Confirmed(Game& g);

// Adds ".wpd" to FileName (within its 20 characters) and writes the record.
void SaveRecord(Game& g);

// The file a typed name is saved to: the name and ".wpd", within 20 characters.
Str<20> SavedFile(std::string_view name);

// The one file a typed name is saved under, as a list.
std::vector<Str<20>> TypedFile(const Str<20>& typed);

// Reads a file name into FileName after `prompt` until it is one the world
// folder can hold (not empty, not blanks only, no "/"); after any other a
// line says so and the prompt comes again, so nothing typed is lost.
// `inline_prompt`: the cursor waits after the prompt, not on the next line.
// `names` turns the typed name into the names it will be saved under.
void AskFileName(Game& g, std::string_view prompt, bool inline_prompt,
                 std::vector<Str<20>> (*names)(const Str<20>& typed) = nullptr);

// Writes a line for every existing file that saving under `files` replaces.
// False when there is none.
bool WriteReplaced(Game& g, const std::vector<Str<20>>& files);

}  // namespace vellumark
