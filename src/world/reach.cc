#include "world/reach.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "console/run_end.h"
#include "location/markers.h"
#include "location/room.h"
#include "play/command.h"
#include "world/probe.h"

namespace vellumark::world {
namespace {

// Stands for any item that is neither the BIBLE nor one of the objects.
constexpr std::string_view kOtherItem = "\x01item";
constexpr std::string_view kBible = "BIBLE";
// Answers given to key waits and further questions within one command.
constexpr int kSpareAnswers = 8;

struct Place {
  std::string position;  // Position as play has set it
  std::string held;      // Holding; empty when nothing is carried
  bool operator<(const Place& o) const {
    return std::tie(position, held) < std::tie(o.position, o.held);
  }
};

class Search {
 public:
  Search(const World& world, const std::optional<Objects>& objects)
      : world_(world), objects_(objects), probe_(*world.frozen) {
    probe_.console().when_exhausted = [this]() -> std::optional<std::string> {
      if (spare_answers_ == 0) return std::nullopt;
      --spare_answers_;
      return std::string();
    };
  }

  Reach Run() {
    if (Entry("Start")) {
      reach_.start_found = true;
      Visit({"Start", ""});
    }
    while (!queue_.empty()) {
      const Place place = std::move(queue_.front());
      queue_.pop_front();
      Expand(place);
    }
    return reach_;
  }

 private:
  std::optional<std::string> Entry(const std::string& position) {
    auto found = entries_.find(position);
    if (found == entries_.end()) found = entries_.emplace(position, probe_.Load(position)).first;
    return found->second;
  }

  void Visit(Place place) {
    if (!seen_.insert(place).second) return;
    const PositionFile* file = world_.Find(*Entry(place.position));
    reach_.entries.insert(file ? file->entry : *Entry(place.position));
    if (objects_ && file && Contains(file->Line(1), markers::kFinish)) {
      if (place.held == objects_->win) {
        reach_.can_win = true;
        return;
      }
      if (place.held == objects_->lose) {
        reach_.can_lose = true;
        return;
      }
    }
    queue_.push_back(std::move(place));
  }

  void MoveTo(const std::optional<std::string>& position, std::string held) {
    if (position && Entry(*position)) Visit({*position, std::move(held)});
  }

  void Expand(const Place& place) {
    const PositionFile* file = world_.Find(*Entry(place.position));
    if (!file) return;
    for (const char* command : kMovingCommands) {
      MoveTo(Try(place, command, {}, false), place.held);
    }
    const std::string_view line1 = file->Line(1);
    if (Contains(line1, "&")) {
      const std::string keyword = probe_.Keyword(line1);
      if (!keyword.empty()) MoveTo(Try(place, keyword, {}, false), place.held);
    }
    for (const char* answer : kPrayerAnswers) MoveTo(Try(place, "PRAY", answer, false), place.held);
    if (!place.held.empty()) {
      Visit({place.position, ""});  // DROP
      // LOOK needs items here: the one carried can be put down first.
      if (file->Line(12).empty()) MoveTo(Try(place, "LOOK", {}, true), "");
    }
    for (const std::string& item : Carriable()) {
      if (item != place.held && Takes(place.position, item)) Visit({place.position, item});
    }
    if (place.held != kOtherItem && HasOtherItem(*file)) {
      Visit({place.position, std::string(kOtherItem)});
    }
  }

  // The items whose carrying changes what play can do.
  std::vector<std::string> Carriable() const {
    std::vector<std::string> items{std::string(kBible)};
    if (objects_) {
      for (const std::string& object : {objects_->win, objects_->lose}) {
        if (!object.empty() && std::find(items.begin(), items.end(), object) == items.end()) {
          items.push_back(object);
        }
      }
    }
    return items;
  }

  bool HasOtherItem(const PositionFile& file) const {
    const Text items = UpperCase(file.Line(12));
    const std::vector<std::string> carriable = Carriable();
    std::size_t start = 0;
    const std::string_view text = items;
    while (start < text.size()) {
      std::size_t end = text.find(' ', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view word = text.substr(start, end - start);
      if (!word.empty() &&
          std::find(carriable.begin(), carriable.end(), word) == carriable.end()) {
        return true;
      }
      start = end + 1;
    }
    return false;
  }

  // Sets up the game as the turn loop leaves it before the prompt.
  bool Prepare(Game& g, GameProbe& probe, const Place& place, std::string_view held) {
    if (!probe.Load(place.position)) return false;
    g.Position = place.position;
    g.KeylinkActive = false;
    if (Contains(g.Line1, "&")) {
      g.KeylinkActive = true;
      ExtractKeyword(g);
    }
    g.Holding = held;
    g.Item = held;
    g.HoldingItem = !held.empty();
    g.QuitGame = false;
    g.DebugOn = false;
    return true;
  }

  // Types `command` (and `answer` to a question) at `place`; the position
  // text the game then goes to, or nullopt when it stays.
  std::optional<std::string> Try(const Place& place, std::string_view command,
                                 std::string_view answer, bool drop_first) {
    Game& g = probe_.game();
    if (!Prepare(g, probe_, place, drop_first ? std::string_view() : place.held)) {
      return std::nullopt;
    }
    if (drop_first) {
      g.Line12 += ' ';
      g.Line12 += place.held;
    }
    ProbeConsole& console = probe_.console();
    console.AddInput(std::string(command));
    if (!answer.empty()) console.AddInput(std::string(answer));
    spare_answers_ = kSpareAnswers;
    bool moved = false;
    try {
      ParseInput(g);
      moved = !(g.Position == place.position);
    } catch (const RunEnd&) {
    } catch (const RuntimeError&) {
    } catch (const InputStopped&) {
    }
    console.DropInput();
    if (!moved) return std::nullopt;
    return g.Position.str();
  }

  // Whether TAKE ITEM at `position` leaves the player holding ITEM.
  bool Takes(const std::string& position, const std::string& item) {
    const auto key = std::make_pair(*Entry(position), item);
    if (const auto found = takes_.find(key); found != takes_.end()) return found->second;
    Game& g = probe_.game();
    bool held = false;
    if (Prepare(g, probe_, {position, ""}, {})) {
      ProbeConsole& console = probe_.console();
      console.AddInput("TAKE " + item);
      spare_answers_ = kSpareAnswers;
      try {
        ParseInput(g);
        held = g.HoldingItem && g.Holding == item;
      } catch (const RunEnd&) {
      } catch (const RuntimeError&) {
      } catch (const InputStopped&) {
      }
      console.DropInput();
    }
    takes_.emplace(key, held);
    return held;
  }

  const World& world_;
  const std::optional<Objects>& objects_;
  GameProbe probe_;
  int spare_answers_ = 0;
  std::map<std::string, std::optional<std::string>> entries_;
  std::map<std::pair<std::string, std::string>, bool> takes_;
  std::set<Place> seen_;
  std::deque<Place> queue_;
  Reach reach_;
};

}  // namespace

Reach ReachFromStart(const World& world, const std::optional<Objects>& objects) {
  return Search(world, objects).Run();
}

}  // namespace vellumark::world
