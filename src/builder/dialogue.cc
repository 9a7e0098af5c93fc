#include "builder/dialogue.h"

#include <algorithm>
#include <string>

#include "location/room.h"

namespace vellumark {

void WriteSavedAs(Game& g) {
  WriteLn(g, "This will be saved as " + g.FileName.str() + ".wpd for ease of editing in any text editor");
}

bool Confirmed(Game& g) {
  const std::string answer = g.con.ReadLine();
  g.LastKey = answer.empty() ? '\r' : answer[0];
  return g.LastKey == 'Y' || g.LastKey == 'y' || g.LastKey == 'T' || g.LastKey == 't';
}

void SaveRecord(Game& g) {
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
    if (!PositionStore::Holdable(file.view()) || !key) {
      return "That cannot be a file name: type another.";
    }
    keys.push_back(*key);
  }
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
    if (problem == nullptr && names != nullptr) problem = Unwritable(names(g.FileName));
    if (problem == nullptr) return;
    WriteLn(g, problem);
  }
}

bool WriteReplaced(Game& g, const std::vector<Str<20>>& files) {
  bool any = false;
  for (const Str<20>& file : files) {
    if (const auto entry = g.store.Resolve(file.view())) {
      WriteLn(g, "This replaces the file " + *entry);
      any = true;
    }
  }
  return any;
}

}  // namespace vellumark
