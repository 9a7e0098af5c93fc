#include "world/reach.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/run_end.h"
#include "location/markers.h"
#include "location/room.h"
#include "play/command.h"
#include "play/command_table.h"
#include "world/probe.h"
#include "world/text_ids.h"

namespace vellumark::world {
namespace {

// Stands for any item that is neither the BIBLE nor one of the objects.
constexpr std::string_view kOtherItem = "\x01item";
constexpr std::string_view kBible = "BIBLE";
// Answers given to key waits and further questions within one command.
constexpr int kSpareAnswers = 8;

// The rows of the command table whose effect depends on the item carried:
// Q puts it down, TAKE and DROP move it, and prayer out of a hell position
// needs the BIBLE. Every other row looks at the hand only to show it.
constexpr std::string_view kRowsThatUseTheHand[] = {"Q ", "TAKE", "DROP ", "PRAY "};
constexpr std::string_view kPrayerRow = "PRAY ";

// What of the item carried can change where a command leads.
enum class HandUse {
  kNone,   // nothing
  kBible,  // only whether it is the BIBLE
  kItem,   // the item itself
};

// Rows see the line as typed, or emptied, until TAKE (which uses the hand
// itself) puts line 12 in its place; so the typed line tells which of the
// rows that use the hand can fire.
HandUse HandUseOf(std::string_view command) {
  const Text line = NormaliseCommand(command);
  HandUse use = HandUse::kNone;
  for (const CommandRow& row : CommandTable()) {
    if (row.keyword == kTheKeyword) continue;
    const std::string_view keyword = row.keyword;
    if (std::find(std::begin(kRowsThatUseTheHand), std::end(kRowsThatUseTheHand), keyword) ==
        std::end(kRowsThatUseTheHand)) {
      continue;
    }
    const std::size_t at = Pos(keyword, line);
    if (!(row.match == Match::kStart ? at == 1 : at != 0)) continue;
    if (keyword != kPrayerRow) return HandUse::kItem;
    use = HandUse::kBible;
  }
  return use;
}

constexpr std::uint32_t kNoFile = UINT32_MAX;

// One position text play can set (numbered as the search's texts are), with
// what the search learnt there.
struct Spot {
  std::uint32_t file = kNoFile;  // the position file play loads for it, by index
  // Where the commands that can be shared lead from here, played with
  // nothing carried: Search::ways_[ways_at] on, `ways` of them.
  std::uint32_t ways_at = 0;
  std::uint8_t ways = 0;
  std::uint8_t seen = 0;  // the hands it has been visited with, a bit each
  // A bit each: a world holds a spot or two a position.
  bool loads : 1 = false;     // a folder entry loads for it
  bool reported : 1 = false;  // in Reach
  bool learnt : 1 = false;
  // What the search asks of the file's lines at every visit, learnt once:
  // a visit then need not read the file again.
  bool finish : 1 = false;      // line 1 holds the FINISH marker
  bool keyword : 1 = false;     // line 1 holds a "&"
  bool bare : 1 = false;        // line 12 is empty
  bool other_item : 1 = false;  // line 12 holds an item that is not carriable_
};
static_assert(sizeof(Spot) <= 12);

// A place: a spot and the item carried there (an index into the hands).
using Place = std::uint64_t;
Place PlaceOf(std::uint32_t spot, std::uint8_t hand) {
  return (static_cast<std::uint64_t>(spot) << 8) | hand;
}
std::uint32_t SpotOf(Place place) { return static_cast<std::uint32_t>(place >> 8); }
std::uint8_t HandOf(Place place) { return static_cast<std::uint8_t>(place & 0xff); }

// Where a command leads from a spot, in one word: the command's number in
// its low bits, the spot it leads to above them.
constexpr int kCommandBits = 5;
static_assert(std::size(kMovingCommands) + 1 + std::size(kPrayerAnswers) <= 1u << kCommandBits);
std::uint32_t Way(std::size_t command, std::uint32_t spot) {
  // A world would need far more memory than the spots before this.
  if (spot >= 1u << (32 - kCommandBits)) throw std::length_error("too many places to search");
  return spot << kCommandBits | static_cast<std::uint32_t>(command);
}
std::size_t WayCommand(std::uint32_t way) { return way & ((1u << kCommandBits) - 1); }
std::uint32_t WaySpot(std::uint32_t way) { return way >> kCommandBits; }

struct Command {
  std::string text;
  std::string answer;  // to the question it asks
  HandUse use;
};

class Search {
 public:
  Search(const World& world, const std::optional<Objects>& objects, GameProbe& probe,
         SearchOptions options)
      : world_(world),
        objects_(objects),
        options_(options),
        probe_(probe),
        answers_before_(std::move(probe.console().when_exhausted)) {
    static_cast<GameState&>(probe_.game()) = GameState();
    probe_.console().when_exhausted = [this]() -> std::optional<std::string> {
      if (spare_answers_ == 0) return std::nullopt;
      --spare_answers_;
      return std::string();
    };
    hands_.emplace_back();
    for (const char* command : kMovingCommands) {
      commands_.push_back({command, {}, HandUseOf(command)});
    }
    keyword_at_ = commands_.size();
    commands_.push_back({});  // the keyword of line 1, where there is one
    for (const char* answer : kPrayerAnswers) {
      commands_.push_back({"PRAY", answer, HandUseOf("PRAY")});
    }
    carriable_.emplace_back(kBible);
    if (objects_) {
      for (const std::string& object : {objects_->win, objects_->lose}) {
        if (!object.empty() &&
            std::find(carriable_.begin(), carriable_.end(), object) == carriable_.end()) {
          carriable_.push_back(object);
        }
      }
    }
    takes_.assign(world_.positions.size() * carriable_.size(), kUnknown);
    assert(carriable_.size() <= 3);  // a bit each above kHoldsFact
    facts_.reserve(world_.positions.size());
    for (const PositionFile& file : world_.positions) facts_.push_back(FactsOf(file));
    reach_.positions.assign(world_.positions.size(), false);
  }

  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;
  ~Search() { probe_.console().when_exhausted = std::move(answers_before_); }

  Reach Run() {
    if (const std::uint32_t start = SpotFor("Start"); spots_[start].loads) {
      reach_.start_found = true;
      Visit(start, "");
    }
    while (!queue_.empty()) {
      const Place place = queue_.front();
      queue_.pop_front();
      expanding_ = spots_[SpotOf(place)].file;
      Expand(place);
    }
    return std::move(reach_);
  }

 private:
  static constexpr std::int8_t kUnknown = -1;

  std::uint32_t SpotFor(std::string_view position) {
    const auto [id, added] = texts_.Intern(position);
    if (!added) return id;
    Spot& spot = spots_.emplace_back();
    if (const auto entry = probe_.EntryOf(position)) {
      spot.loads = true;
      if (const PositionFile* file = world_.Find(*entry)) {
        spot.file = IndexOf(*file);
        const std::uint8_t facts = facts_[spot.file];
        spot.finish = (facts & kFinishFact) != 0;
        spot.keyword = (facts & kKeywordFact) != 0;
        spot.bare = (facts & kBareFact) != 0;
        spot.other_item = (facts & kOtherItemFact) != 0;
      }
    }
    return id;
  }

  std::uint32_t IndexOf(const PositionFile& file) const {
    return static_cast<std::uint32_t>(&file - world_.positions.data());
  }

  std::uint8_t HandFor(std::string_view held) {
    for (std::size_t i = 0; i < hands_.size(); ++i) {
      if (hands_[i] == held) return static_cast<std::uint8_t>(i);
    }
    // Nothing held, the stand-in, the BIBLE and the two objects: a bit each.
    assert(hands_.size() < 8);
    hands_.emplace_back(held);
    return static_cast<std::uint8_t>(hands_.size() - 1);
  }

  void Visit(std::uint32_t id, std::string_view held) {
    const std::uint8_t hand = HandFor(held);
    Spot& spot = spots_[id];
    if (spot.seen & (1u << hand)) return;
    spot.seen |= static_cast<std::uint8_t>(1u << hand);
    if (!spot.reported) {
      spot.reported = true;
      if (spot.file != kNoFile) {
        reach_.positions[spot.file] = true;
      } else {
        reach_.others.insert(probe_.EntryOf(std::string(texts_.Text(id))).value_or(std::string()));
      }
    }
    if (objects_ && spot.finish) {
      if (held == objects_->win) {
        reach_.can_win = true;
        return;
      }
      if (held == objects_->lose) {
        reach_.can_lose = true;
        return;
      }
    }
    // Where play reaches does not depend on the order places are taken in.
    // A place of the file being expanded (another item carried, the name
    // padded as a LOOK target pads it) is taken next, while the file and
    // what the search learnt of it are still in the processor's caches,
    // rather than a whole wave of places later.
    if (spot.file != kNoFile && spot.file == expanding_) {
      queue_.push_front(PlaceOf(id, hand));
    } else {
      queue_.push_back(PlaceOf(id, hand));
    }
  }

  void MoveTo(const std::optional<std::string>& position, std::string_view held) {
    if (!position) return;
    const std::uint32_t id = SpotFor(*position);
    if (spots_[id].loads) Visit(id, held);
  }

  // The command of number `i` at spot `id`; nullptr for a keyword that is
  // not there. The keyword's stays valid until the next call.
  const Command* CommandAt(std::size_t i, std::uint32_t id) {
    if (i != keyword_at_) return &commands_[i];
    if (!spots_[id].keyword) return nullptr;
    keyword_ = {probe_.Keyword(world_.positions[spots_[id].file].Line(1)), {}, HandUse::kNone};
    if (keyword_.text.empty()) return nullptr;
    keyword_.use = HandUseOf(keyword_.text);
    return &keyword_;
  }

  static bool Shared(const Command& command, std::string_view held) {
    return command.use == HandUse::kNone || (command.use == HandUse::kBible && held != kBible);
  }

  // Plays, with nothing carried, every command of this spot that can be shared.
  void Learn(std::uint32_t id) {
    spots_[id].learnt = true;
    const std::size_t at = ways_.size();
    for (std::size_t i = 0; i < commands_.size(); ++i) {
      const Command* command = CommandAt(i, id);
      if (!command || !Shared(*command, {})) continue;
      const auto to = Try(id, command->text, command->answer, {}, false);
      if (!to) continue;
      const std::uint32_t target = SpotFor(*to);
      if (spots_[target].loads) ways_.push_back(Way(i, target));
    }
    spots_[id].ways_at = static_cast<std::uint32_t>(at);
    spots_[id].ways = static_cast<std::uint8_t>(ways_.size() - at);
  }

  void Expand(Place place) {
    const std::uint32_t id = SpotOf(place);
    if (spots_[id].file == kNoFile) return;
    const std::string held = hands_[HandOf(place)];
    if (options_.reuse && !spots_[id].learnt) Learn(id);
    std::size_t way = spots_[id].ways_at;
    const std::size_t ways_end = way + spots_[id].ways;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
      const Command* command = CommandAt(i, id);
      if (!command) continue;
      if (options_.reuse && Shared(*command, held)) {
        while (way < ways_end && WayCommand(ways_[way]) < i) ++way;
        for (; way < ways_end && WayCommand(ways_[way]) == i; ++way)
          Visit(WaySpot(ways_[way]), held);
      } else {
        MoveTo(Try(id, command->text, command->answer, held, false), held);
      }
    }
    if (!held.empty()) {
      Visit(id, "");  // DROP
      // LOOK needs items here: the one carried can be put down first.
      if (spots_[id].bare) MoveTo(Try(id, "LOOK", {}, held, true), "");
    }
    for (std::size_t item = 0; item < carriable_.size(); ++item) {
      if (carriable_[item] != held && Takes(id, item)) Visit(id, carriable_[item]);
    }
    if (held != kOtherItem && spots_[id].other_item) Visit(id, kOtherItem);
  }

  // What the search asks of a file's lines, a bit each.
  enum FileFact : std::uint8_t {
    kFinishFact = 1,     // line 1 holds the FINISH marker
    kKeywordFact = 2,    // line 1 holds a "&"
    kBareFact = 4,       // line 12 is empty
    kOtherItemFact = 8,  // line 12 holds an item that is not carriable_
    kHoldsFact = 16,     // shifted by the number of a carriable item that line 12 holds
  };

  std::uint8_t FactsOf(const PositionFile& file) const {
    const std::string_view line1 = file.Line(1);
    std::uint8_t facts = 0;
    if (Contains(line1, markers::kFinish)) facts |= kFinishFact;
    if (Contains(line1, "&")) facts |= kKeywordFact;
    if (file.Line(12).empty()) facts |= kBareFact;
    const Text items = UpperCase(file.Line(12));
    const std::string_view text = items;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(' ', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view word = text.substr(start, end - start);
      if (!word.empty() &&
          std::find(carriable_.begin(), carriable_.end(), word) == carriable_.end()) {
        facts |= kOtherItemFact;
        break;
      }
      start = end + 1;
    }
    for (std::size_t item = 0; item < carriable_.size(); ++item) {
      if (Contains(text, carriable_[item])) facts |= static_cast<std::uint8_t>(kHoldsFact << item);
    }
    return facts;
  }

  // Sets up the game as the turn loop leaves it before the prompt at `id`,
  // with nothing carried.
  bool Prepare(std::uint32_t id) {
    Game& g = probe_.game();
    if (options_.reuse && prepared_ == id) {
      static_cast<GameState&>(g) = ready_;
      return true;
    }
    const std::string_view position = texts_.Text(id);
    if (!probe_.Load(position)) return false;
    g.Position = position;
    g.KeylinkActive = false;
    if (Contains(g.Line(1), "&")) {
      g.KeylinkActive = true;
      ExtractKeyword(g);
    }
    g.Holding.clear();
    g.Item.clear();
    g.HoldingItem = false;
    g.QuitGame = false;
    g.DebugOn = false;
    if (options_.reuse) {
      ready_ = static_cast<const GameState&>(g);
      prepared_ = id;
    }
    return true;
  }

  // Types `command` (and `answer` to a question) at `id` holding `held`; the
  // position text the game then goes to, or nullopt when it stays.
  std::optional<std::string> Try(std::uint32_t id, std::string_view command,
                                 std::string_view answer, std::string_view held, bool drop_first) {
    if (!Prepare(id)) return std::nullopt;
    Game& g = probe_.game();
    if (drop_first) {
      g.Line(12) += ' ';
      g.Line(12) += held;
    } else {
      g.Holding = held;
      g.Item = held;
      g.HoldingItem = !held.empty();
    }
    ProbeConsole& console = probe_.console();
    console.AddInput(std::string(command));
    if (!answer.empty()) console.AddInput(std::string(answer));
    spare_answers_ = kSpareAnswers;
    bool moved = false;
    try {
      ParseInput(g);
      moved = !(g.Position == texts_.Text(id));
    } catch (const RunEnd&) {
    } catch (const RuntimeError&) {
    } catch (const InputStopped&) {
    }
    console.DropInput();
    if (!moved) return std::nullopt;
    return g.Position.str();
  }

  // Whether TAKE of carriable item `item` at `id` leaves the player holding
  // it; learnt once for each file.
  bool Takes(std::uint32_t id, std::size_t item) {
    const std::size_t file = spots_[id].file;
    std::int8_t& known = takes_[file * carriable_.size() + item];
    if (known != kUnknown) return known != 0;
    bool held = false;
    // TAKE finds only what line 12 of the file holds, so elsewhere it need
    // not be played.
    const bool there = (facts_[file] & (kHoldsFact << item)) != 0;
    if ((there || !options_.reuse) && Prepare(id)) {
      Game& g = probe_.game();
      ProbeConsole& console = probe_.console();
      console.AddInput("TAKE " + carriable_[item]);
      spare_answers_ = kSpareAnswers;
      try {
        ParseInput(g);
        held = g.HoldingItem && g.Holding == carriable_[item];
      } catch (const RunEnd&) {
      } catch (const RuntimeError&) {
      } catch (const InputStopped&) {
      }
      console.DropInput();
    }
    known = held ? 1 : 0;
    return held;
  }

  const World& world_;
  const std::optional<Objects>& objects_;
  const SearchOptions options_;
  GameProbe& probe_;
  std::function<std::optional<std::string>()> answers_before_;
  int spare_answers_ = 0;
  std::vector<Command> commands_;
  Command keyword_;  // the keyword command of the spot asked last
  std::size_t keyword_at_ = 0;
  std::vector<std::string> carriable_;  // the items whose carrying changes what play can do
  std::vector<std::string> hands_;      // the items carried at some place; "" first
  TextIds texts_;                       // the position texts play sets, numbered as spots_
  // In blocks: play sets a few texts a file (an exit's name, the 8 characters
  // a link reads), and these grow without being copied.
  std::deque<Spot> spots_;
  std::deque<std::uint32_t> ways_;  // Way()s
  std::vector<std::int8_t> takes_;  // by file and carriable item: 1 taken, 0 not
  // FileFacts by file, learnt in one pass over the world in its order rather
  // than file by file as play comes to them, each time a miss of the caches.
  std::vector<std::uint8_t> facts_;
  // The game prepared at spot `prepared_`, to start each command there from.
  GameState ready_;
  std::uint32_t prepared_ = UINT32_MAX;
  std::deque<Place> queue_;
  std::uint32_t expanding_ = kNoFile;  // the file of the place being expanded
  Reach reach_;
};

}  // namespace

bool Reach::Loads(const World& world, const std::string& entry) const {
  if (const PositionFile* file = world.Find(entry)) {
    return positions[static_cast<std::size_t>(file - world.positions.data())];
  }
  return others.contains(entry);
}

Reach ReachFromStart(const World& world, const std::optional<Objects>& objects,
                     SearchOptions options) {
  GameProbe probe(*world.frozen);
  return ReachFromStart(world, objects, probe, options);
}

Reach ReachFromStart(const World& world, const std::optional<Objects>& objects, GameProbe& probe,
                     SearchOptions options) {
  return Search(world, objects, probe, options).Run();
}

}  // namespace vellumark::world
