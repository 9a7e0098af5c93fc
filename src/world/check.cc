/*
 * Looks through a loaded world for mistakes in its files and reports each as a finding with file,
 * line and severity. CheckWorld runs one Checker, which reads the configuration, works out what
 * play can reach, and then goes through the positions once. That pass also keeps the marks and
 * ways that the reachability and goal checks use after it. Questions to the game go through one
 * probe, which is dropped after the pass. The findings are put in order at the end, and the free
 * functions turn them into text, counts and a yes or no.
 */
#include "world/check.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "files/config.h"
#include "files/example_world.h"
#include "host/run_end.h"
#include "location/display.h"
#include "location/markers.h"
#include "play/command.h"
#include "play/command_table.h"
#include "store/position_store.h"
#include "text/characters.h"
#include "world/links.h"
#include "world/probe.h"
#include "world/reach.h"
#include "world/text_ids.h"

namespace vellumark::world {
namespace {

// The markers whose letter case matters, as the game looks for them.
// (The diagonal markers without their blank: a "{Nw}" is still the wrong case.)
constexpr std::string_view kCasedMarkers[] = {
    markers::kDark,
    markers::kLight,
    markers::kToggle,
    markers::kFlute,
    markers::kMighty,
    markers::kBad,
    markers::kFinish,
    markers::kColorOpen,
    markers::kNW.substr(0, 4),
    markers::kNE.substr(0, 4),
    markers::kSW.substr(0, 4),
    markers::kSE.substr(0, 4),
};
// Characters that begin a marker: a link window that reaches one has run
// into the next marker.
constexpr std::string_view kMarkerStarts = "{%*?@&";
// Counted in characters, not bytes: one hundred two-byte characters take 200 bytes and still fit.
constexpr std::size_t kLineWidth = 100;
constexpr std::size_t kSignificant = 8;

// A text of a world file, quoted, in UTF-8.
std::string Q(std::string_view text) { return "\"" + ShownText(text) + "\""; }

// Takes off blanks only, not tabs, and returns a view into the caller's text, which must live as
// long as the result is used.
std::string_view RightTrimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool Blank(std::string_view text) { return RightTrimmed(text).empty(); }

// Adds a plain "s" for every count but one, zero included: "0 errors", "1 line", "11 lines". A
// word with another plural does not fit here.
std::string Plural(std::size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// The last part is joined with "and", those before it with commas: READ, NW and SE give "READ, NW
// and SE". One part stands alone, and an empty list gives an empty text.
std::string JoinedAnd(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}

// kExitWords and kExitNames are read side by side, so place i in one must belong to place i in the
// other. A label outside the six comes back unchanged.
std::string ExitName(const Link& link) {
  for (std::size_t i = 0; i < 6; ++i) {
    if (link.label == kExitWords[i]) return std::string(kExitNames[i]);
  }
  return link.label;
}

// The name as written after a link marker: up to a blank, the next marker or
// the end of the line.
std::string_view WrittenName(std::string_view line1, char marker) {
  // Takes the first place where the marker stands. In "Hall*Cave@Home" the name after "*" is
  // "Cave", since "@" is one of kMarkerStarts. Without the marker the name is empty.
  const std::size_t at = line1.find(marker);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line1.substr(at + 1);
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != ' ' &&
         kMarkerStarts.find(rest[end]) == std::string_view::npos) {
    ++end;
  }
  return rest.substr(0, end);
}

// Keeps a reference to the world and a pointer into its positions, so the world must outlive the
// checker and its positions must not move. Run serves for one call: it drops the probe and gives
// the findings away.
class Checker {
 public:
  explicit Checker(const World& world) : world_(world) { probe_.emplace(*world.frozen); }

  std::vector<Finding> Run() {
    // Comes first because the search below takes objects_, and because the goal checks report at
    // the lines worked out in layout_.
    ReadObjects();
    CheckLineEnds(world_.config_entry, world_.config,
                  "a data line may then hold the next line too (the winning object two "
                  "lines in one), and every later one is read a line too early");
    CheckLineEnds(world_.log_entry,
                  world_.log_entry.empty() ? std::nullopt : world_.frozen->Text(world_.log_entry),
                  "the game adds each run's record in the line ends of the file, so the "
                  "records no longer read line by line");
    for (const std::string& entry : world_.unreadable) {
      Add(entry, 1, Severity::kError, "the file cannot be read, so the game cannot load it");
    }
    // Searched first, so that only the ways into positions play does not
    // reach are kept for the report.
    const Reach reach = ReachFromStart(world_, objects_, *probe_);
    // The loop pushes one mark for each position, so a file's place in goal_marks_ equals its
    // IndexOf. Skipping a file before MarkGoal would shift the marks of every later one.
    goal_marks_.reserve(world_.positions.size());
    for (const PositionFile& file : world_.positions) {
      if (IndexOf(file) < world_.name_ids.size()) {
        world_.frozen->AtHand(world_.name_ids[IndexOf(file)]);
      }
      MarkGoal(file);
      ExpectExits(file);
      // Gathered outside the format check because RememberWays needs the links whatever that check
      // says.
      const std::vector<Link> links = LinksOf(file, *probe_);
      if (CheckFormat(file)) {
        CheckLinks(file, links);
        CheckMarkers(file);
        CheckItemNames(file);
      }
      RememberWays(file, links, reach);
      CheckName(file);
    }
    // The game (and its index of the folder) is not asked again.
    probe_.reset();
    // The findings about names come after all the others, as they were made
    // in a pass of their own.
    findings_.reserve(findings_.size() + name_findings_.size());
    std::move(name_findings_.begin(), name_findings_.end(), std::back_inserter(findings_));
    // Swapping with an empty vector gives the room back, which clear would not do, before the
    // reachability report makes findings_ grow.
    std::vector<Finding>().swap(name_findings_);
    CheckReach(reach);
    CheckGoal(reach);
    return Sorted();
  }

 private:
  // In the order of the files' match keys, then of their lines, and as they
  // were found where those agree. The key of each file is formed once, the
  // order is worked out in small numbers, and the findings are then put in
  // order in place, one cycle of the order at a time.
  std::vector<Finding> Sorted() {
    if (InOrder()) return std::move(findings_);
    // order[i] tells which finding belongs at place i. The key is a rank, so the sort compares
    // numbers and not texts. No two places share a found, so std::sort, which is not stable, still
    // keeps equal keys and lines in the order they were found.
    struct Place {
      std::uint32_t key;  // the rank of the file's key
      int line;
      std::uint32_t found;
    };
    std::vector<Place> order;
    {
      // Needed only to fill order. The inner block frees the key texts before order takes its
      // room, and the outer one frees the ranks before the sort.
      std::vector<std::uint32_t> rank;
      std::vector<std::uint32_t> key_of;
      key_of.reserve(findings_.size());
      {
        TextIds keys;
        keys.Reserve(findings_.size());
        for (const Finding& finding : findings_) {
          // A file name that gives no match key is ordered by the name itself. InOrder must choose
          // the same way, or the two would disagree on what is sorted.
          const auto key = PositionStore::MatchKey(finding.file);
          key_of.push_back(keys.Intern(key ? std::string_view(*key) : finding.file).first);
        }
        std::vector<std::uint32_t> by_key(keys.size());
        // by_key lists the ids in the order of their texts, and rank turns that list round. If key
        // B has id 0 and key A id 1, by_key becomes {1, 0}, so rank[0] is 1 and rank[1] is 0.
        for (std::uint32_t id = 0; id < by_key.size(); ++id) by_key[id] = id;
        std::sort(by_key.begin(), by_key.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keys.Text(a) < keys.Text(b); });
        rank.resize(keys.size());
        for (std::uint32_t r = 0; r < by_key.size(); ++r) rank[by_key[r]] = r;
      }
      order.reserve(findings_.size());
      for (std::uint32_t i = 0; i < findings_.size(); ++i) {
        order.push_back({rank[key_of[i]], findings_[i].line, i});
      }
    }
    std::sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
      if (a.key != b.key) return a.key < b.key;
      if (a.line != b.line) return a.line < b.line;
      return a.found < b.found;
    });
    // Moves the findings with one held aside. With found 2, 0, 1: finding 0 is set aside, finding
    // 2 goes to place 0, finding 1 to place 2, and the one held aside to place 1. Each place
    // filled gets its own number as found, so the outer loop passes over it later.
    for (std::uint32_t start = 0; start < order.size(); ++start) {
      if (order[start].found == start) continue;
      Finding first = std::move(findings_[start]);
      std::uint32_t at = start;
      while (true) {
        const std::uint32_t from = order[at].found;
        order[at].found = at;
        if (from == start) {
          findings_[at] = std::move(first);
          break;
        }
        findings_[at] = std::move(findings_[from]);
        at = from;
      }
    }
    // Room kept for findings that did not come goes back.
    if (findings_.capacity() > 2 * findings_.size()) findings_.shrink_to_fit();
    // findings_ is a member, so without std::move the return would copy the whole list.
    return std::move(findings_);
  }

  // Mostly the findings come in order already, and only need to be seen so.
  bool InOrder() const {
    // Only neighbours are compared, so one key is kept from step to step, and the first pair out
    // of order ends the look. Equal keys with equal lines count as in order.
    std::string previous_key;
    for (std::size_t i = 0; i < findings_.size(); ++i) {
      const Finding& finding = findings_[i];
      std::string key = PositionStore::MatchKey(finding.file).value_or(finding.file);
      if (i > 0 &&
          (key < previous_key || (key == previous_key && finding.line < findings_[i - 1].line))) {
        return false;
      }
      previous_key = std::move(key);
    }
    return true;
  }

  void Add(std::string file, int line, Severity severity, std::string text) {
    AddTo(findings_, std::move(file), line, severity, std::move(text));
  }

  // Takes the list as an argument so that CheckName can fill name_findings_ in the same way as Add
  // fills findings_. Lines count from 1.
  static void AddTo(std::vector<Finding>& findings, std::string file, int line, Severity severity,
                    std::string text) {
    // Texts are built by appending: a world can hold a finding a position.
    text.shrink_to_fit();
    findings.push_back({std::move(file), line, severity, std::move(text)});
  }

  // ---- format --------------------------------------------------------------

  // False when the file's layout is so broken that its lines mean nothing.
  bool CheckFormat(const PositionFile& file) {
    const std::string_view bytes = file.bytes();
    const std::size_t ctrl_z = bytes.find('\x1a');
    const std::vector<std::string> lines = GameLines(bytes);
    // Lines past the twelfth are not looked at one by one; a single finding further down tells of
    // them.
    for (std::size_t i = 0; i < lines.size() && i < 12; ++i) {
      const std::string& line = lines[i];
      const int number = static_cast<int>(i + 1);
      // A line feed can be left inside a line only where the file holds a carriage return, since
      // there a lone LF does not end a line.
      if (line.find('\n') != std::string::npos) {
        Add(file.entry, number, Severity::kWarning,
            "the file mixes line ends: a line feed here has no carriage return before it, and "
            "in a file that holds carriage returns the game reads on past it, so the text after "
            "it belongs to this line and every later line moves up one; end every line the "
            "same way (all LF or all CR LF)");
      }
      // Counted as the game counts them: UTF-8 characters in a UTF-8 line.
      const std::size_t characters = CharacterCount(line);
      if (characters > kLineWidth) {
        // Cuts at the byte where the first 100 characters end. Of a line with 140 characters 40
        // are cut, and 30 of them are shown with "..." after them; with 120 characters the 20 cut
        // are shown whole.
        const std::string_view cut =
            std::string_view(line).substr(FirstCharacters(line, kLineWidth).size());
        const std::string_view shown = FirstCharacters(cut, 30);
        Add(file.entry, number, Severity::kWarning,
            "the line has " + std::to_string(characters) +
                " characters; the game reads only the first 100 and cuts " + Q(shown) +
                (shown.size() < cut.size() ? "..." : ""));
      }
    }
    // Ctrl-Z characters that merely fill up the end of the file bring no finding: the search for
    // any other byte starts at the first of them and finds none.
    if (ctrl_z != std::string::npos &&
        bytes.find_first_not_of('\x1a', ctrl_z) != std::string::npos) {
      const std::string_view before = std::string_view(bytes).substr(0, ctrl_z);
      // If the text before the Ctrl-Z is empty or ends in a line end, the Ctrl-Z stands on the
      // next line. After "a" CR LF one line is counted and the number becomes 2; after "a" CR LF
      // "b" two are counted and it stays 2. A lone LF counts as a line end only when no CR comes
      // before the Ctrl-Z.
      std::size_t line = GameLines(before).size();
      const bool lf_ends = before.find('\r') == std::string_view::npos;
      if (before.empty() || before.back() == '\r' || before.ends_with("\r\n") ||
          (lf_ends && before.back() == '\n')) {
        ++line;
      }
      Add(file.entry, static_cast<int>(line), Severity::kWarning,
          "a Ctrl-Z (character 26) ends the text of the file here: the game ignores everything "
          "after it");
    }
    const std::size_t count = lines.size();
    if (count == 0) {
      Add(file.entry, 1, Severity::kWarning,
          "the file is empty: the location has no name, no description, no exits and no items");
    } else if (count < 12) {
      Add(file.entry, static_cast<int>(count), Severity::kWarning,
          "the file has " + Plural(count, "line") + " instead of twelve: " +
              (count == 11 ? std::string("line 12 reads")
                           : "lines " + std::to_string(count + 1) + " to 12 read") +
              " as empty");
    } else if (count > 12) {
      Add(file.entry, 13, Severity::kWarning,
          "the file has " + Plural(count, "line") +
              " instead of twelve: the game ignores everything after line 12");
    }
    return true;
  }

  // The configuration and the log, read by the line rules of the positions:
  // in a file that holds a CR, a lone LF does not end a line.
  void CheckLineEnds(const std::string& entry, std::optional<std::string_view> bytes,
                     std::string_view consequence) {
    if (!bytes) return;
    const std::vector<std::string> lines = GameLines(*bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find('\n') == std::string::npos) continue;
      Add(entry, static_cast<int>(i + 1), Severity::kError,
          "the file mixes line ends: a line feed here has no carriage return before it, and in "
          "a file that holds carriage returns the game reads on past it; " +
              std::string(consequence) + "; end every line the same way (all LF or all CR LF)");
      // The first such line is enough, since the advice is for the file as a whole.
      return;
    }
  }

  // ---- items ---------------------------------------------------------------

  // What a command that the game finds anywhere in a line does.
  static std::string_view Effect(std::string_view keyword) {
    // The words have no blank at their end because the caller trims the keyword before asking. A
    // keyword not listed here gets the general wording at the end.
    static constexpr std::pair<std::string_view, std::string_view> kEffects[] = {
        {"CURSE", "a curse word: the next turn is in Hell"},
        {"DAMN", "a curse word: the next turn is in Hell"},
        {"SHI", "a curse word: the game rebukes the player"},
        {"HELP", "the help screen"},
        {"DEBUG", "the trace lines, on or off"},
        {"XYZZY", "straight to Hell"},
        {"PLUGH", "straight to Building"},
        {"GO HOME", "back to Start"},
        {"BACK", "back where line 1's \"@\" link leads"},
        {"READ", "reading here"},
        {"PRAY", "the prayer"},
    };
    for (const auto& [word, effect] : kEffects) {
      if (word == keyword) return effect;
    }
    return "a command of its own";
  }

  // An item is taken by typing its name after TAKE, and the game runs every
  // row of its command table that the line holds.
  void CheckItemNames(const PositionFile& file) {
    const std::string_view items = file.Line(12);
    std::size_t at = 0;
    while (at < items.size()) {
      // For the last item find gives npos, which min turns into the end of the line; at then lies
      // past the end and the loop stops. Blanks in a row give empty items, which are passed over.
      const std::size_t end = std::min(items.find(' ', at), items.size());
      const std::string_view item = items.substr(at, end - at);
      at = end + 1;
      if (item.empty()) continue;
      // Builds the line as a player would type it and brings it into the form in which commands
      // are matched. An item "shield" gives "TAKE SHIELD", in which the keyword SHI would be
      // found.
      const std::string typed = "TAKE " + UpperCase(item).str();
      const Text line = NormaliseCommand(typed);
      for (const CommandRow& row : CommandTable()) {
        if (row.match != Match::kAnywhere || row.keyword == kTheKeyword) continue;
        // A keyword that the bare "TAKE " already holds is not due to the item's name, and would
        // otherwise be reported for every item.
        if (!Contains(line, row.keyword) || Contains(NormaliseCommand("TAKE "), row.keyword)) {
          continue;
        }
        const std::string_view command = RightTrimmed(row.keyword);
        Add(file.entry, 12, Severity::kWarning,
            "the item " + Q(item) + " holds " + Q(command) +
                ", which the game finds anywhere in a command line: " + Q(typed) +
                " also sets off " + std::string(command) + " (" + std::string(Effect(command)) +
                "); choose a name without it");
      }
    }
  }

  // ---- links ---------------------------------------------------------------

  std::uint32_t IndexOf(const PositionFile& file) const {
    // Worked out from the address, so file must be an element of world_.positions itself; a copy
    // would give a meaningless number. reach.positions, goal_marks_ and ways_ all go by this
    // index.
    return static_cast<std::uint32_t>(&file - world_.positions.data());
  }

  // The exits mostly lead to other files of the world, each asked for in
  // the frozen copy's table of names: their places in it are fetched at
  // once, rather than each waiting for the one before.
  void ExpectExits(const PositionFile& file) const {
    for (int i = 0; i < 6; ++i) {
      const std::string_view exit = file.Line(6 + i);
      if (exit.empty()) continue;
      // A fixed buffer spares a string for each exit. With ".wpd" added, names of up to 28 bytes
      // fit; a longer one is passed over and merely goes without the early fetch. The view carries
      // its length, so no closing zero is needed.
      char name[32];
      if (exit.size() + 4 > sizeof name) continue;
      std::copy(exit.begin(), exit.end(), name);
      std::copy_n(".wpd", 4, name + exit.size());
      world_.frozen->Expect(std::string_view(name, exit.size() + 4));
    }
  }

  // Which position leads to which unreached one, by index: all the
  // reachability report needs of the links, kept instead of the links.
  void RememberWays(const PositionFile& file, const std::vector<Link>& links, const Reach& reach) {
    for (const Link& link : links) {
      // A link from a file to itself is no way in from elsewhere, so the report must not name it
      // as one.
      if (!link.entry || *link.entry == file.entry) continue;
      const PositionFile* target = world_.Find(*link.entry);
      if (target && !reach.positions[IndexOf(*target)]) {
        // The target comes first so that sorting the pairs groups them by target, in the order in
        // which CheckReach visits the positions.
        ways_.emplace_back(IndexOf(*target), IndexOf(file));
      }
    }
  }

  void CheckLinks(const PositionFile& file, const std::vector<Link>& links) {
    for (const Link& link : links) {
      if (link.kind != LinkKind::kExit) continue;
      const std::string exit = ExitName(link) + " exit " + Q(link.target);
      // Tested before link.entry, so that an exit of blanks gets its own advice and not also the
      // finding that it names no file.
      if (Blank(link.target)) {
        Add(file.entry, link.line, Severity::kWarning,
            exit + " is only blanks, which finds no file; leave the line empty for no way");
        continue;
      }
      if (!link.entry) {
        Add(file.entry, link.line, Severity::kError,
            exit + " names no file, so going " + ExitName(link) + " leaves the player here");
      } else {
        CheckNotAPosition(file, link, exit);
      }
      const std::string_view significant = RightTrimmed(link.target);
      // Comes in addition to the findings above, also for an exit that finds its file.
      // "Undergrounds" has 12 characters and is matched as "Undergro".
      if (CharacterCount(significant) > kSignificant) {
        Add(file.entry, link.line, Severity::kWarning,
            exit + " has more than 8 significant characters; the game matches only " +
                Q(RightTrimmed(FirstCharacters(significant, kSignificant))));
      }
    }
    CheckStarTarget(file, links);
    for (const Link& link : links) {
      if (link.kind != LinkKind::kExit && link.marked && link.entry) {
        CheckNotAPosition(file, link, "the " + link.label + " link");
      }
      if (link.kind == LinkKind::kLook && link.marked) {
        CheckMarkedTarget(file, '?', link, "LOOK, when items lie here,");
      } else if (link.kind == LinkKind::kBack && link.marked) {
        CheckMarkedTarget(file, '@', link, "BACK");
      }
    }
  }

  // The configuration and log files load like positions, and TAKE or DROP
  // there would rewrite them as position files.
  void CheckNotAPosition(const PositionFile& file, const Link& link, const std::string& what) {
    // The caller must have made sure that link.entry is set; it is read here without a test.
    if (IsPositionEntry(*link.entry)) return;
    Add(file.entry, link.line, Severity::kError,
        what + " leads to " + DisplayName(*link.entry) +
            ", which the game keeps for itself: it would show it as a location, and TAKE or "
            "DROP there would overwrite it");
  }

  void CheckStarTarget(const PositionFile& file, const std::vector<Link>& links) {
    const std::string_view line1 = file.Line(1);
    std::vector<std::string> users;
    const Link* star = nullptr;
    for (const Link& link : links) {
      if (link.kind == LinkKind::kRead) users.push_back("READ");
      if (link.kind == LinkKind::kKeyword) users.push_back("the keyword link");
      if (link.kind == LinkKind::kDiagonal) users.push_back(link.label);
      if (link.kind == LinkKind::kRead || link.kind == LinkKind::kKeyword ||
          link.kind == LinkKind::kDiagonal) {
        star = &link;
      }
    }
    const bool starred = Contains(line1, "*");
    if (!starred) {
      if (!star) return;
      std::string where;
      if (!star->entry) {
        where = ", which names no file";
      } else if (*star->entry == file.entry) {
        where = ", which is this location itself";
      } else {
        where = ", which loads " + DisplayName(*star->entry);
      }
      Add(file.entry, 1, Severity::kWarning,
          "line 1 offers " + JoinedAnd(users) + " but has no \"*\" target, so " +
              (users.size() == 1 ? "it follows" : "they follow") +
              " the first 8 characters of line 1, " + Q(star->target) + where);
      return;
    }
    if (!star) {
      // A diagonal marker lacking its blank explains why nothing follows the target. CheckMarkers
      // reports that marker, so no second finding is made here.
      if (!HasBlanklessDiagonal(line1)) {
        Add(file.entry, 1, Severity::kWarning,
            "the \"*\" target " + Q(RightTrimmed(probe_->ReadTarget(line1))) +
                " is never followed: line 1 has no READ, no \"&\" keyword and no diagonal "
                "marker");
      }
      return;
    }
    CheckMarkedTarget(file, '*', *star, JoinedAnd(users));
  }

  // A target written after its marker that finds no file.
  void CheckMarkedTarget(const PositionFile& file, char marker, const Link& link,
                         const std::string& users) {
    if (link.entry) return;
    const std::string_view line1 = file.Line(1);
    const std::string_view written = WrittenName(line1, marker);
    const std::string mark = std::string("\"") + marker + "\"";
    // In "Hall*Cave@Home" the name written is "Cave", but the 8 characters read are "Cave@Hom".
    // What follows the name, "@Hom", is not blank, so the finding tells of the text taken in. The
    // count is tested first because a name shorter than the 8 characters read also keeps substr
    // inside the target.
    const bool swallows = CharacterCount(written) < kSignificant &&
                          !Blank(std::string_view(link.target).substr(written.size()));
    if (swallows) {
      Add(file.entry, 1, Severity::kError,
          "the " + mark + " link reads the 8 characters after " + mark + ", so its target is " +
              Q(link.target) + ": it takes in the text after " + Q(written) +
              ". No file has this name, so " + users +
              " leads nowhere; end line 1 with the link, or put blanks after the name to fill "
              "the 8 characters");
      return;
    }
    Add(file.entry, 1, Severity::kError,
        "the " + mark + " target " + Q(RightTrimmed(link.target)) + " names no file, so " + users +
            " leads nowhere");
  }

  // ---- markers -------------------------------------------------------------

  static bool HasBlanklessDiagonal(std::string_view line1) {
    for (const Diagonal& d : kDiagonals) {
      // Takes off the blank that ends each diagonal marker. A line that holds the full marker
      // anywhere is not counted, even if the bare one stands there too.
      const std::string_view bare = d.marker.substr(0, d.marker.size() - 1);
      if (Contains(line1, bare) && !Contains(line1, d.marker)) return true;
    }
    return false;
  }

  void CheckMarkers(const PositionFile& file) {
    const std::string_view line1 = file.Line(1);
    for (const Diagonal& d : kDiagonals) {
      const std::string_view bare = d.marker.substr(0, d.marker.size() - 1);
      if (Contains(line1, bare) && !Contains(line1, d.marker)) {
        Add(file.entry, 1, Severity::kWarning,
            Q(bare) + " has no blank after it, so " + std::string(d.word) +
                " does nothing here; the marker is " + Q(d.marker) + ", with its blank");
      }
    }
    const Text upper = UpperCase(line1);
    for (const std::string_view marker : kCasedMarkers) {
      // Where the right spelling is also in the line the marker works, so another spelling beside
      // it is not reported.
      if (Contains(line1, marker)) continue;
      // The capitals stand at the same byte places as in line1, so the match can be cut out of
      // line1 as it was written. In "Cave {Nw} " the marker {NW} is found at place 5, and "{Nw}"
      // is shown.
      const std::size_t at = upper.view().find(marker);
      if (at == std::string_view::npos) continue;
      const std::string_view written = line1.substr(at, marker.size());
      Add(file.entry, 1, Severity::kWarning,
          Q(written) + " is not the marker " + Q(marker) +
              ": markers are matched with their letter case, so it does nothing");
    }
    if (probe_->ColorTagKnown(line1) == false) {
      // Relies on an unknown tag having its opening in the line, since substr would throw for
      // npos. The tag is shown up to and including its ")%" if that lies within the 17 characters,
      // otherwise as all of them.
      const std::size_t at = line1.find(markers::kColorOpen);
      std::string_view tag = line1.substr(at, 17);
      if (const std::size_t close = tag.find(")%"); close != std::string_view::npos) {
        tag = tag.substr(0, close + 2);
      }
      std::vector<std::string> names;
      for (std::string_view name : ColorNames()) names.emplace_back(name);
      Add(file.entry, 1, Severity::kWarning,
          "the colour tag " + Q(tag) +
              " names no colour, so the colours stay as the last tag set them; the colour names "
              "are " +
              JoinedAnd(names));
    }
    if (Contains(line1, "&") && probe_->Keyword(line1).empty()) {
      Add(file.entry, 1, Severity::kWarning,
          "the keyword after \"&\" comes out empty (it is the word before a blank within the 8 "
          "characters after \"&\"), so the keyword link follows almost every command typed "
          "here");
    }
  }

  // ---- names ---------------------------------------------------------------

  // Each file's name, checked while its other checks have it at hand: the
  // file before it in key order is the one it may share its key with.
  void CheckName(const PositionFile& file) {
    std::string key = file.Key();
    // previous_name_ stays at the first file of a key, so of three files with one key the second
    // and the third are both reported against the first. This needs the positions in key order,
    // where equal keys are neighbours.
    if (previous_name_ && previous_key_ == key) {
      AddTo(name_findings_, file.entry, 1, Severity::kError,
            "this file and " + DisplayName(previous_name_->entry) +
                " are one position to the game, which matches names without regard to letter "
                "case and by their first 8 characters: one of the two is never loaded");
    } else {
      previous_name_ = &file;
      previous_key_ = std::move(key);
    }
    const std::string name = file.Name();
    if (CharacterCount(RightTrimmed(name)) > kSignificant) {
      AddTo(name_findings_, file.entry, 1, Severity::kWarning,
            "the name " + Q(name) +
                " has more than 8 significant characters: links reach this "
                "file by its first 8, " +
                Q(RightTrimmed(FirstCharacters(name, kSignificant))));
    }
  }

  // ---- reachability ----------------------------------------------------------

  void CheckReach(const Reach& reach) {
    // Without Start the search has no beginning, so this one finding stands for the whole check
    // instead of one for each position.
    if (!reach.start_found) {
      Add("Start.wpd", 1, Severity::kError,
          "there is no position file Start.wpd: a new game, and every run after an ending, "
          "begins at Start");
      return;
    }
    // A world can hold a finding a position: room for them all at once, so
    // the findings are never moved to grow.
    findings_.reserve(findings_.size() + 2 +
                      static_cast<std::size_t>(
                          std::count(reach.positions.begin(), reach.positions.end(), false)));
    // Who leads to each unreached position: the ways sorted by where they lead.
    std::sort(ways_.begin(), ways_.end());
    auto way = ways_.begin();
    std::vector<std::string> from;  // the names leading to one position, in order, each once
    for (const PositionFile& file : world_.positions) {
      const std::uint32_t here = IndexOf(file);
      const bool reached = reach.positions[here];
      from.clear();
      // The ways are sorted by target and the positions visited by index, so one walk along both
      // is enough. Ways to this position are used up even when it is not reported, so that the
      // next position begins at its own.
      for (; way != ways_.end() && way->first <= here; ++way) {
        if (!reached && way->first == here) {
          from.push_back(DisplayName(world_.positions[way->second].entry));
        }
      }
      if (reached) continue;
      // The ways come in index order, and the names are wanted in order of their text. The sort
      // must also come before unique, which drops only neighbours: a position with two exits to
      // this one has left two pairs.
      std::sort(from.begin(), from.end());
      from.erase(std::unique(from.begin(), from.end()), from.end());
      std::string text =
          "no way of play leads here from Start (exits, READ, keyword, diagonal, LOOK and "
          "BACK links, GO HOME, XYZZY, PLUGH, cursing and prayer)";
      if (!from.empty()) {
        // Two names give "only Cave and Hall lead here, and play does not reach them either"; a
        // single one gives "leads" and "it".
        text += "; only " + JoinedAnd(from) + (from.size() == 1 ? " leads" : " lead") +
                " here, and play does not reach " + (from.size() == 1 ? "it" : "them") + " either";
      }
      Add(file.entry, 1, Severity::kWarning, text);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(ways_);
  }

  // ---- the goal --------------------------------------------------------------

  // Lines of the configuration file as GetConfig takes them: a whole number,
  // the position, a whole number, the two objects (empty lines before a
  // number are skipped).
  struct ConfigLines {
    // Counted from 1. These values fit a file without empty lines before its numbers, and they
    // stay in use when Layout has not run.
    int position = 2;
    int win = 4;
    int lose = 5;
  };

  ConfigLines Layout() const {
    const std::vector<std::string> lines = GameLines(*world_.config);
    // Gives lines.size() when no filled line is left, so the line numbers made from it can lie
    // past the end of the file.
    auto number_line = [&](std::size_t from) {
      while (from < lines.size() && lines[from].find_first_not_of(" \t") == std::string::npos) {
        ++from;
      }
      return from;
    };
    // first and second count from 0 and the results from 1, so adding 2 means the line after the
    // number. Without empty lines first is 0 and second is 2, giving 2, 4 and 5; one empty line at
    // the top gives 3, 5 and 6.
    const std::size_t first = number_line(0);
    const std::size_t second = number_line(first + 2);
    return {static_cast<int>(first + 2), static_cast<int>(second + 2),
            static_cast<int>(second + 3)};
  }

  void ReadObjects() {
    if (!world_.config) {
      // A file that cannot be read still means that there is a world here, so the words about the
      // example world are kept for a folder with neither kind.
      if (world_.positions.empty() && world_.unreadable.empty()) {
        Add(std::string(kConfigName), 1, Severity::kWarning,
            "there is no configuration file: the game's first run here writes its example world "
            "and a new configuration file, and plays only from the next run on");
      } else {
        Add(std::string(kConfigName), 1, Severity::kWarning,
            "there is no configuration file: the game's first run here writes one and a log, "
            "changes no file of this world, and plays it only from the next run on");
      }
      return;
    }
    config_entry_ = world_.config_entry;
    Game& g = probe_->game();
    // Runs the game's own reader, so the file is judged as the game takes it. When it throws, the
    // lines in layout_ keep their first values.
    try {
      GetConfig(g);
    } catch (const RuntimeError& e) {
      Add(config_entry_, 1, Severity::kError,
          "the first and third data lines must hold whole numbers; the game stops with "
          "Runtime error " +
              std::to_string(e.code) + " reading this file");
      return;
    } catch (const RunEnd&) {
      return;
    }
    // Set before the position is looked at, so that a bad place to start does not keep the objects
    // from being checked.
    objects_ = Objects{g.WinOBJ.str(), g.LoseOBJ.str()};
    const std::string position = g.Position.str();
    layout_ = Layout();
    if (position.empty()) {
      Add(config_entry_, layout_.position, Severity::kError,
          "the position to start at is empty: the next run says so and starts from Start");
    } else if (!probe_->Load(position)) {
      Add(config_entry_, layout_.position, Severity::kError,
          "the position to start at, " + Q(position) +
              ", names no file: the next run says so and starts from Start");
    }
  }

  // What the goal's checks ask of each file, asked while the checks of the
  // file have it at hand rather than in passes of their own over the world.
  enum GoalMark : std::uint8_t { kFinish = 1, kHoldsWin = 2, kHoldsLose = 4 };

  void MarkGoal(const PositionFile& file) {
    std::uint8_t mark = Contains(file.Line(1), markers::kFinish) ? kFinish : 0;
    if (objects_) {
      const Text items = UpperCase(file.Line(12));
      if (Contains(items, objects_->win)) mark |= kHoldsWin;
      if (Contains(items, objects_->lose)) mark |= kHoldsLose;
    }
    goal_marks_.push_back(mark);
  }

  void CheckGoal(const Reach& reach) {
    std::vector<const PositionFile*> finish;
    for (const PositionFile& file : world_.positions) {
      if (goal_marks_[IndexOf(file)] & kFinish) finish.push_back(&file);
    }
    const std::string goal_file = world_.config ? config_entry_ : std::string("Start.wpd");
    const int goal_line = world_.config ? layout_.win : 1;
    bool finish_reached = false;
    // One FINISH location within reach is enough. The others then get no error here, only the
    // warning from CheckReach.
    for (const PositionFile* file : finish) finish_reached |= reach.positions[IndexOf(*file)];
    if (finish.empty()) {
      Add(goal_file, goal_line, Severity::kWarning,
          "no location is marked FINISH, so the game can never be won or lost");
    } else if (reach.start_found && !finish_reached) {
      for (const PositionFile* file : finish) {
        Add(file->entry, 1, Severity::kError,
            "this FINISH location cannot be reached from Start, so the game never ends in a win "
            "or a loss");
      }
    }
    if (!objects_) return;
    // When this is false, another finding already tells why the game cannot end, and CheckObject
    // must not lay that on the object.
    const bool playable = !finish.empty() && finish_reached;
    // Trouble with the winning object is an error, because the game then cannot be won; with the
    // losing object it is a warning.
    CheckObject(objects_->win, kHoldsWin, "winning", layout_.win, Severity::kError, reach, playable,
                reach.can_win);
    CheckObject(objects_->lose, kHoldsLose, "losing", layout_.lose, Severity::kWarning, reach,
                playable, reach.can_lose);
  }

  // `holds`: the mark of the files whose line 12 holds `object`.
  void CheckObject(const std::string& object, GoalMark holds, const std::string& which, int line,
                   Severity severity, const Reach& reach, bool playable, bool ends) {
    // The tests go from the object's spelling to where it lies and then to whether it can be
    // carried to the end. Each one that reports rules out those after it, so an object gets at
    // most one finding.
    const std::string what = "the " + which + " object " + Q(object);
    if (object.empty()) {
      Add(config_entry_, line, Severity::kNote,
          "the " + which +
              " object is empty: arriving at a FINISH location with nothing in hand "
              "ends the game");
      return;
    }
    if (!(UpperCase(object) == object)) {
      Add(config_entry_, line, severity,
          what +
              " has small letters, but the item carried is always in capitals, so it can "
              "never match");
      return;
    }
    if (object.find(' ') != std::string::npos) {
      Add(config_entry_, line, severity,
          what + " holds a blank, but TAKE takes a single word, so it can never be carried");
      return;
    }
    std::vector<std::string> holders;
    bool reachable = false;
    for (const PositionFile& file : world_.positions) {
      if (!(goal_marks_[IndexOf(file)] & holds)) continue;
      holders.push_back(DisplayName(file.entry));
      reachable |= reach.positions[IndexOf(file)];
    }
    if (holders.empty()) {
      Add(config_entry_, line, severity, what + " lies in no position (no line 12 holds it)");
    } else if (reach.start_found && !reachable) {
      Add(config_entry_, line, severity,
          what + " lies only in " + JoinedAnd(holders) + ", which play cannot reach from Start");
    } else if (reach.start_found && playable && !ends) {
      Add(config_entry_, line, severity,
          what + " can be reached, but no way of play carries it to a FINISH location");
    }
  }

  const World& world_;
  std::optional<GameProbe> probe_;  // until the last question to the game
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ways_;  // (to, from)
  // Unset while no configuration has been read successfully; CheckGoal then leaves out the checks
  // of the objects.
  std::optional<Objects> objects_;
  // The usual name, until ReadObjects puts the entry of the file found here.
  std::string config_entry_ = std::string(kConfigName);
  ConfigLines layout_;
  std::vector<Finding> findings_;
  std::vector<std::uint8_t> goal_marks_;  // GoalMarks, by index
  std::vector<Finding> name_findings_;    // until the other checks of every file are made
  // The first file with previous_key_, which need not be the one checked just before. It points
  // into world_.positions.
  const PositionFile* previous_name_ = nullptr;
  std::string previous_key_;
};

}  // namespace

std::vector<Finding> CheckWorld(const World& world) { return Checker(world).Run(); }

// With the folder "world" a finding begins like "world/Cave.wpd:3: error: ". An empty folder or
// "." adds nothing in front, and a folder that ends in "/" gets no second one.
std::string FormatFinding(const Finding& finding, std::string_view folder) {
  std::string out;
  if (!folder.empty() && folder != ".") {
    out += folder;
    if (!folder.ends_with('/')) out += '/';
  }
  out += DisplayName(finding.file) + ":" + std::to_string(finding.line) + ": ";
  switch (finding.severity) {
    case Severity::kError:
      out += "error: ";
      break;
    case Severity::kWarning:
      out += "warning: ";
      break;
    case Severity::kNote:
      out += "note: ";
      break;
  }
  return out + finding.text;
}

std::string Summary(const std::vector<Finding>& findings, std::size_t positions) {
  std::size_t counts[3] = {0, 0, 0};
  // The severity is used as an index, so errors, warnings and notes must be numbered 0, 1 and 2 in
  // that order. A fourth severity would need more room in counts.
  for (const Finding& f : findings) ++counts[static_cast<int>(f.severity)];
  return Plural(positions, "position") + ": " + Plural(counts[0], "error") + ", " +
         Plural(counts[1], "warning") + ", " + Plural(counts[2], "note");
}

// False for an empty list, and for one that holds only warnings and notes.
bool HasError(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

}  // namespace vellumark::world
