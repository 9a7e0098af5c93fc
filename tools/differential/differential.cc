// Plays random worlds and sessions with two builds of the game and compares
// what each shows, its exit code and the files it leaves. The worlds keep
// to what both builds must play alike: every link leads to a position with a
// file, CR LF lines, ASCII or code page 437 text, short lines 12 and items
// that are no part of one another; the sessions leave out the builders, the
// help screens, TAKE without an item word and TAKE or DROP on one line with
// XYZZY, PLUGH or GO HOME.
//
//   vellumark_differential REFERENCE CANDIDATE [WORLDS [SESSIONS [SEED]]]
//
// Each difference is kept in a folder of its own (the world, the input and
// both outputs) under the system's temporary folder, and named in the report.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace fs = std::filesystem;
using vellumark::testing::ChildOptions;
using vellumark::testing::ChildResult;
using vellumark::testing::RunChild;
using vellumark::testing::Snapshot;

namespace {

using Files = std::map<std::string, std::string>;

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  unsigned Below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(engine_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(engine_) < p; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(static_cast<unsigned>(from.size()))];
  }

 private:
  std::mt19937_64 engine_;
};

// Rooms every world has: the words XYZZY, PLUGH, GO HOME, DAMN and PRAY lead there.
const std::vector<std::string> kFixedRooms = {"Start", "Hell", "Heaven", "Building"};
const std::vector<std::string> kOtherRooms = {"Hall",    "Garden", "Cellar", "Attic", "Library",
                                              "Kitchen", "Tower",  "Stream", "Road",  "Forest",
                                              "Chapel",  "Vault",  "Bridge", "Meadow"};
// No item is part of another, so "already lies here" and "found in line 12"
// mean the same by word and by containment.
const std::vector<std::string> kAsciiItems = {"LAMP",   "BIBLE",  "SWORD",   "NEWSPAPER", "ROPE",
                                              "COIN",   "APPLE",  "FEATHER", "BROOM",     "MAP",
                                              "GOBLET", "CANDLE", "FLUTE"};
// Code page 437 items, carried only by what lies around them.
const std::vector<std::string> kCp437Items = {"CAF\x90",
                                              "\x8E"
                                              "PFEL",
                                              "M\x9A"
                                              "NZE"};
const std::vector<std::string> kKeywords = {"SESAME", "KNOCK", "JUMP", "SWIM", "OPEN"};
const std::vector<std::string> kWords = {"a",     "dusty", "room", "with", "old",    "stones",
                                         "light", "falls", "from", "the",  "window", "quiet"};
const std::vector<std::string> kCp437Words = {"caf\x82", "f\x81r", "\x84hnlich", "cr\x88me",
                                              "gar\x87on"};

std::string Pad8(std::string name) {
  name.resize(8, ' ');
  return name;
}

// A link line naming `room` as an author might: in another case or with
// blanks after it; all of them find its file.
std::string LinkName(Random& r, const std::string& room) {
  std::string name = room;
  switch (r.Below(4)) {
    case 0:
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    case 1:
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      break;
    case 2:
      name += " ";
      break;
    default:
      break;
  }
  return name;
}

struct World {
  Files files;
  std::vector<std::string> items;
  std::vector<std::string> keywords;
};

World MakeWorld(Random& r) {
  World world;
  const bool cp437 = r.Chance(0.4);
  std::vector<std::string> rooms = kFixedRooms;
  std::vector<std::string> others = kOtherRooms;
  std::shuffle(others.begin(), others.end(), std::mt19937(r.Below(1u << 30)));
  rooms.insert(rooms.end(), others.begin(), others.begin() + 2 + r.Below(5));
  std::vector<std::string> items = kAsciiItems;
  if (cp437) items.insert(items.end(), kCp437Items.begin(), kCp437Items.end());
  std::shuffle(items.begin(), items.end(), std::mt19937(r.Below(1u << 30)));
  std::size_t next_item = 0;

  for (const std::string& room : rooms) {
    // A link without its marker reads the first 8 characters of line 1:
    // the room's own name, padded, so that it too leads to a file.
    std::string line1 = Pad8(room);
    const auto flag = [&](double p, const char* marker) {
      if (r.Chance(p)) line1 += marker;
    };
    flag(0.1, " {DARK}");
    flag(0.1, " {LIGHT}");
    flag(0.05, " {TOGGLE}");
    flag(0.1, " FINISH");
    flag(0.1, " %TC(Yellow)%");
    flag(0.3, " READ");
    flag(0.2, " {NW} ");
    flag(0.1, " {SE} ");
    if (r.Chance(0.25)) {
      const std::string keyword = r.Pick(kKeywords);
      line1 += " &" + keyword + " ";
      world.keywords.push_back(keyword);
    }
    if (r.Chance(0.6)) line1 += " *" + Pad8(r.Pick(rooms)) + " ";
    if (r.Chance(0.4)) line1 += " ?" + Pad8(r.Pick(rooms)) + " ";
    if (r.Chance(0.5)) line1 += " @" + Pad8(r.Pick(rooms));
    std::vector<std::string> lines = {line1};
    for (int n = 0; n < 4; ++n) {
      std::string text;
      const unsigned words = r.Below(7);
      for (unsigned w = 0; w < words; ++w) {
        if (!text.empty()) text += ' ';
        text += cp437 && r.Chance(0.2) ? r.Pick(kCp437Words) : r.Pick(kWords);
      }
      lines.push_back(text);
    }
    for (int n = 0; n < 6; ++n) lines.push_back(LinkName(r, r.Pick(rooms)));
    std::string line12;
    const unsigned count = r.Below(3);
    for (unsigned i = 0; i < count && next_item < items.size(); ++i) {
      if (!line12.empty()) line12 += ' ';
      line12 += items[next_item];
      world.items.push_back(items[next_item++]);
    }
    lines.push_back(line12);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    world.files[room + ".wpd"] = text;
  }
  const auto object = [&]() -> std::string {
    return world.items.empty() || r.Chance(0.3) ? "ANGELFEATHER" : r.Pick(world.items);
  };
  world.files["VelCFG.wpd"] = "1\r\nStart\r\n0\r\n" + object() + "\r\n" + object() + "\r\n";
  world.files["VelLOG.wpd"] = "";
  return world;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string MakeSession(Random& r, const World& world) {
  const std::vector<std::string> moves = {"n",  "s",    "e",         "w",    "u",  "d",
                                          "up", "down", "go n",      "GO S", "nw", "se",
                                          "ne", "sw",   "northwest", "north"};
  const std::vector<std::string> answers = {"jesus", "nobody", "the devil", " jesus", "my god"};
  std::string input;
  const unsigned commands = 5 + r.Below(25);
  for (unsigned i = 0; i < commands; ++i) {
    std::string line;
    // Typed as a terminal sends it: the code page 437 items are not typed,
    // since the reference build matched their bytes only.
    std::string item = world.items.empty() || r.Chance(0.15) ? "SPOON" : r.Pick(world.items);
    if (std::any_of(item.begin(), item.end(), [](char c) { return c & 0x80; })) item = "SPOON";
    const std::string typed_item = r.Chance(0.5) ? Lower(item) : item;
    switch (r.Below(16)) {
      case 0:
      case 1:
      case 2:
      case 3:
        line = r.Pick(moves);
        break;
      case 4:
        line = "take " + typed_item;
        break;
      case 5:
        line = r.Chance(0.5) ? "drop" : "DROP IT";
        break;
      case 6:
        line = r.Chance(0.5) ? "look" : "LOOK";
        break;
      case 7:
        line = r.Chance(0.5) ? "read" : "r";
        break;
      case 8:
        line = "back";
        break;
      case 9:
        line = "pray\n" + r.Pick(answers);
        break;
      case 10:
        line = world.keywords.empty() ? "i" : Lower(r.Pick(world.keywords));
        break;
      case 11:
        line = r.Pick(std::vector<std::string>{"damn", "curse", "xyzzy", "plugh", "go home"});
        break;
      case 12:
        line = r.Pick(std::vector<std::string>{"i", "x", "", "where", "dance"});
        break;
      case 13:
        line = r.Pick(moves) + " " +
               r.Pick(std::vector<std::string>{"read", "pray\nnobody", "look", "back"});
        break;
      case 14:
        line = r.Pick(std::vector<std::string>{"look damn", "read back",
                                               "take " + typed_item + " back", "damn go home"});
        break;
      default:
        line = r.Chance(0.1) ? "debug" : "take " + typed_item;
        break;
    }
    input += line + "\n";
    if (r.Chance(0.7)) input += "k\n";
  }
  return input + "q\nk\nk\nq\n";
}

// The clock is the one thing two runs never share.
std::string WithoutTheTime(const std::string& text) {
  static const std::regex when(R"([A-Z][a-z]+day, \d+/\d+/\d+   Time : \d+:\d\d:\d\d [ap]\.m\.)");
  return std::regex_replace(text, when, "<when>");
}

struct Outcome {
  ChildResult result;
  Files files;
};

Outcome Play(const std::string& program, const World& world, const std::string& input,
             const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& [name, bytes] : world.files) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
  ChildOptions options;
  options.folder = folder;
  options.program = program;
  options.input = input;
  Outcome outcome{RunChild(options, std::chrono::seconds(30)), Snapshot(folder)};
  outcome.result.out = WithoutTheTime(outcome.result.out);
  for (auto& [name, bytes] : outcome.files) bytes = WithoutTheTime(bytes);
  // The configuration file's lines after the five values are notes for the
  // author, which builds may word differently; play reads only the values.
  const auto config = outcome.files.find("VelCFG.wpd");
  if (config != outcome.files.end()) {
    std::size_t end = 0;
    for (int line = 0; line < 5 && end != std::string::npos; ++line) {
      end = config->second.find("\r\n", end);
      if (end != std::string::npos) end += 2;
    }
    if (end != std::string::npos) config->second.resize(end);
  }
  return outcome;
}

// The first line where two texts part, for the report.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t line =
      static_cast<std::size_t>(std::count(a.begin(), a.begin() + at, '\n')) + 1;
  return "line " + std::to_string(line);
}

std::string Compare(const Outcome& reference, const Outcome& candidate) {
  std::string report;
  if (reference.result.exit_code != candidate.result.exit_code ||
      reference.result.exited != candidate.result.exited) {
    report += "exit " + std::to_string(reference.result.exit_code) + " vs " +
              std::to_string(candidate.result.exit_code) + "; ";
  }
  if (reference.result.out != candidate.result.out) {
    report += "screen from " + FirstDifference(reference.result.out, candidate.result.out) + "; ";
  }
  std::set<std::string> names;
  for (const auto& [name, bytes] : reference.files) names.insert(name);
  for (const auto& [name, bytes] : candidate.files) names.insert(name);
  for (const std::string& name : names) {
    const auto a = reference.files.find(name);
    const auto b = candidate.files.find(name);
    if (a == reference.files.end() || b == candidate.files.end() || a->second != b->second) {
      report += "file " + name + "; ";
    }
  }
  return report;
}

void Keep(const fs::path& where, const World& world, const std::string& input,
          const Outcome& reference, const Outcome& candidate) {
  fs::create_directories(where / "world");
  for (const auto& [name, bytes] : world.files) {
    std::ofstream(where / "world" / name, std::ios::binary) << bytes;
  }
  std::ofstream(where / "input.txt", std::ios::binary) << input;
  std::ofstream(where / "reference.out", std::ios::binary) << reference.result.out;
  std::ofstream(where / "candidate.out", std::ios::binary) << candidate.result.out;
  for (const auto& [side, outcome] :
       {std::pair{"reference", &reference}, {"candidate", &candidate}}) {
    fs::create_directories(where / side);
    for (const auto& [name, bytes] : outcome->files) {
      std::ofstream(where / side / name, std::ios::binary) << bytes;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s REFERENCE CANDIDATE [WORLDS [SESSIONS [SEED]]]\n", argv[0]);
    return 2;
  }
  const std::string reference = fs::absolute(argv[1]).string();
  const std::string candidate = fs::absolute(argv[2]).string();
  const int worlds = argc > 3 ? std::atoi(argv[3]) : 200;
  const int sessions = argc > 4 ? std::atoi(argv[4]) : 3;
  const std::uint64_t seed = argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1;
  const fs::path scratch =
      fs::temp_directory_path() / ("vellumark-differential-" + std::to_string(seed));
  fs::remove_all(scratch);

  int played = 0;
  int differing = 0;
  std::set<int> differing_worlds;
  for (int w = 0; w < worlds; ++w) {
    Random r(seed * 1000003u + static_cast<std::uint64_t>(w));
    const World world = MakeWorld(r);
    for (int s = 0; s < sessions; ++s) {
      const std::string input = MakeSession(r, world);
      const std::string name = "w" + std::to_string(w) + "s" + std::to_string(s);
      const Outcome a = Play(reference, world, input, scratch / "run" / "a");
      const Outcome b = Play(candidate, world, input, scratch / "run" / "b");
      fs::remove_all(scratch / "run");
      ++played;
      const std::string report = Compare(a, b);
      if (report.empty()) continue;
      ++differing;
      differing_worlds.insert(w);
      Keep(scratch / name, world, input, a, b);
      std::printf("%s: %s(kept in %s)\n", name.c_str(), report.c_str(),
                  (scratch / name).string().c_str());
    }
  }
  std::printf("%d of %d sessions in %d worlds played alike; %zu worlds differ\n",
              played - differing, played, worlds, differing_worlds.size());
  return differing == 0 ? 0 : 1;
}
