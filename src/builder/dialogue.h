// Pieces the builder dialogues share.
#pragma once

#include <functional>
#include <optional>
#include <string>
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

// For each file a record is saved under, the entry it replaces (nullopt: a
// new file).
using Replaced = std::vector<std::optional<std::string>>;

// Writes a line for every existing file that saving under `files` replaces,
// and returns what each of them replaces.
Replaced WriteReplaced(Game& g, const std::vector<Str<20>>& files);

// True when some file of `replaced` is an existing one.
bool ReplacesAny(const Replaced& replaced);

// Runs `save`, which writes the record under `files`, while the folder is
// locked, once a fresh look under the lock finds that it replaces just what
// the player was told (`told`): so a file of the same name in any case that
// another game made meanwhile is found, never joined by a twin, and never
// replaced unannounced. Otherwise nothing is written: the player is told
// what it now replaces, asked `question`, and a confirming answer tries
// again. False when the answer does not confirm.
bool SaveAsTold(Game& g, Replaced told, const std::vector<Str<20>>& files,
                std::string_view question, const std::function<void()>& save);

// The line a builder shows when the record it saves leaves behind the items
// of line 12 (`items`): no item is ever in two files.
void WriteItemsStay(Game& g, const Str<100>& items);

}  // namespace vellumark
