/*
 * Asks for file names, shows what a save would replace, and writes only what the player has agreed
 * to. AskFileName loops until the typed name, and any names derived from it, pass Unwritable.
 * WriteReplaced looks the files up and returns the result, which the caller hands to SaveAsTold as
 * `told`; a second lookup under the world lock must match it before the save runs. FileName and
 * LastKey in the game state carry the answers from step to step.
 */
#include "builder/dialogue.h"

#include <algorithm>
#include <string>

#include "game/world_lock.h"
#include "location/room.h"

namespace vellumark {

void WriteSavedAs(Game& g) {
  WriteLn(g, "This will be saved as " + g.FileName.str() +
                 ".wpd for ease of editing in any text editor");
}

bool Confirmed(Game& g) {
  const std::string answer = g.con.ReadLine();
  g.LastKey = answer.empty() ? '\r' : answer[0];
  // Only the first character counts: "yes" confirms, " y" does not.
  return g.LastKey == 'Y' || g.LastKey == 'y' || g.LastKey == 'T' || g.LastKey == 't';
}

void SaveRecord(Game& g) {
  // FileName itself grows here, so it must hold a bare name before each call.
  g.FileName += ".wpd";
  MakeAddFile(g);
}

}  // namespace vellumark

namespace vellumark {
namespace {

// Why `files` cannot be written as typed; nullptr when they can. Only 8
// characters of a name count, so two of them may be one file.
const char* Unwritable(const std::vector<Str<20>>& files) {
  std::vector<std::string> keys;
  for (const Str<20>& file : files) {
    const auto key = PositionStore::MatchKey(file.view());
    if (!IsPlainEntryName(file.view()) || !key) {
      return "That cannot be a file name: type another.";
    }
    keys.push_back(*key);
  }
  // Sorting brings equal keys together. The five chain names of an 8-character base differ only in
  // the ninth character, so they meet here as duplicates.
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
    return "Only 8 characters of a name count: type a shorter one.";
  }
  return nullptr;
}

}  // namespace

Str<20> SavedFile(std::string_view name) {
  Str<20> file = name;
  file += ".wpd";
  return file;
}

std::vector<Str<20>> TypedFile(const Str<20>& typed) {
  return std::vector<Str<20>>(1, SavedFile(typed.view()));
}

void AskFileName(Game& g, std::string_view prompt, bool inline_prompt,
                 std::vector<Str<20>> (*names)(const Str<20>& typed)) {
  for (;;) {
    if (inline_prompt) {
      g.con.Write(prompt);
    } else {
      WriteLn(g, prompt);
    }
    g.FileName = g.con.ReadLine();
    const char* problem = Unwritable(TypedFile(g.FileName));
    // An empty base would still give names such as "1.wpd", so the typed name is checked alone
    // first.
    if (problem == nullptr && names != nullptr) problem = Unwritable(names(g.FileName));
    if (problem == nullptr) return;
    WriteLn(g, problem);
  }
}

namespace {

Replaced Lookup(Game& g, const std::vector<Str<20>>& files) {
  Replaced replaced;
  for (const Str<20>& file : files) replaced.push_back(g.store.Resolve(file.view()));
  return replaced;
}

}  // namespace

Replaced WriteReplaced(Game& g, const std::vector<Str<20>>& files) {
  Replaced replaced = Lookup(g, files);
  for (const auto& entry : replaced) {
    if (entry) WriteLn(g, "This replaces the file " + *entry);
  }
  return replaced;
}

bool ReplacesAny(const Replaced& replaced) {
  return std::any_of(replaced.begin(), replaced.end(), [](const auto& e) { return e.has_value(); });
}

bool SaveAsTold(Game& g, Replaced told, const std::vector<Str<20>>& files,
                std::string_view question, const std::function<void()>& save) {
  for (;;) {
    {
      // Never held across the question below: only for the look and the write.
      const WorldLock lock(g);
      // The look and the write share one lock, so nothing can change between them.
      if (Lookup(g, files) == told) {
        save();
        return true;
      }
    }
    // This lookup runs unlocked; `told` takes the new answer, and the next pass checks it again.
    told = WriteReplaced(g, files);
    WriteLn(g, question);
    if (!Confirmed(g)) return false;
  }
}

void WriteItemsStay(Game& g, const Str<100>& items) {
  if (items.view().find_first_not_of(' ') == std::string_view::npos) return;
  WriteLn(g, "Items are not copied: line 12 stays empty.");
}

}  // namespace vellumark
