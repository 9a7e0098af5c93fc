// vellumark-world: checks a world folder, draws its map, plays walkthroughs,
// publishes it as a web page.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "play/information.h"
#include "posix/real_disk.h"
#include "posix/small_file.h"
#include "world/check.h"
#include "world/folder.h"
#include "world/map.h"
#include "world/page.h"
#include "world/walk.h"

namespace {

// UsageError writes this to standard error under its one-line reason; help writes it to standard
// output, where it can be piped into a pager.
constexpr const char* kUsage =
    "usage: vellumark-world check [FOLDER]\n"
    "       vellumark-world map [FOLDER]\n"
    "       vellumark-world walk [FOLDER] WALKTHROUGH\n"
    "       vellumark-world web [FOLDER] -o PAGE.html [--title TITLE] [--about FILE]\n"
    "       vellumark-world --help | --version\n"
    "\n"
    "Looks at a Vellumark world folder by the game's own rules and never writes to it.\n"
    "\n"
    "check  reports what is wrong with the world in FOLDER (default: the current\n"
    "       folder), one finding a line; exit code 1 when there is an error\n"
    "map    writes the world as a Graphviz graph:  vellumark-world map | dot -Tsvg > map.svg\n"
    "walk   plays WALKTHROUGH against a scratch copy of the world; exit code 1 when it\n"
    "       does not hold\n"
    "web    writes the world and the game as one web page that plays in a browser,\n"
    "       offline; --title sets its title and heading (default: the folder's name),\n"
    "       --about FILE a short plain text shown above the screen, --player FILE\n"
    "       another build of the player page\n"
    "\n"
    "More: man vellumark-world\n";

// Returned for a bad command line and for a folder, walkthrough or about text that cannot be read.
// Exit code 1 is kept for a world with errors, a walkthrough that does not hold, and a page that
// cannot be made.
constexpr int kUsageError = 2;
// A walkthrough is a few lines a step; anything bigger is no walkthrough.
constexpr std::size_t kMaxWalkthroughBytes = 1 << 20;

// Hands back the exit code, so that a caller can report and leave in one return statement.
int UsageError(const std::string& what) {
  std::cerr << "vellumark-world: " << what << "\n" << kUsage;
  return kUsageError;
}

// The world folder as the tool reads it, or nullptr when it is no folder
// (standard error has said so). The tool only looks: the disk refuses every
// write and clears nothing away.
std::unique_ptr<vellumark::Disk> OpenFolder(const std::string& folder) {
  // With an error code is_directory does not throw: a path that cannot be looked at counts as no
  // folder.
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    std::cerr << "vellumark-world: " << folder << ": no such folder\n";
    return nullptr;
  }
  return vellumark::MakeRealDisk(folder, vellumark::DiskAccess::kReadOnly);
}

// Reads the world, or says why it cannot.
bool OpenWorld(const std::string& folder, vellumark::world::World& world) {
  // The disk is destroyed on return while the callers go on using world, so a World must not refer
  // back to the disk it was read from.
  const std::unique_ptr<vellumark::Disk> disk = OpenFolder(folder);
  if (!disk) return false;
  world = vellumark::world::ReadWorld(*disk);
  return true;
}

// Findings that are not errors are printed too but leave the exit code at 0; HasError alone
// decides between 0 and 1.
int Check(const std::string& folder) {
  vellumark::world::World world;
  if (!OpenWorld(folder, world)) return kUsageError;
  const auto findings = vellumark::world::CheckWorld(world);
  for (const auto& finding : findings) {
    std::cout << vellumark::world::FormatFinding(finding, folder) << "\n";
  }
  std::cout << vellumark::world::Summary(findings, world.positions.size()) << "\n";
  return vellumark::world::HasError(findings) ? 1 : 0;
}

// Standard output carries the graph alone, since a failure is told on standard error; otherwise
// dot would choke on the message.
int Map(const std::string& folder) {
  vellumark::world::World world;
  if (!OpenWorld(folder, world)) return kUsageError;
  std::cout << vellumark::world::MapWorld(world);
  return 0;
}

// The walkthrough is read and parsed before the world is opened, so a mistake in it is reported
// without reading the folder. The exit code is 2 when nothing could be played, 1 when the
// walkthrough does not hold and 0 when it does.
int Walk(const std::string& folder, const std::string& file) {
  std::string error;
  const std::optional<std::string> text =
      vellumark::ReadSmallFile(file, kMaxWalkthroughBytes, error);
  if (!text) {
    std::cerr << "vellumark-world: " << file << ": cannot read the walkthrough: " << error << "\n";
    return kUsageError;
  }
  const auto walk = vellumark::world::ParseWalkthrough(*text, error);
  if (!walk) {
    std::cerr << file << ":" << error << "\n";
    return kUsageError;
  }
  vellumark::world::World world;
  if (!OpenWorld(folder, world)) return kUsageError;
  const auto result = vellumark::world::RunWalkthrough(world, *walk, file);
  std::cout << result.report;
  return result.holds ? 0 : 1;
}

// The player page beside the program (a build folder) or in the installed
// share folder.
std::optional<std::filesystem::path> FindPlayer() {
  // On Linux this link names the running program itself, so the search depends neither on the
  // current folder nor on PATH. Where it cannot be read there is no result, and the page needs
  // --player.
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const std::filesystem::path dir = self.parent_path();
  // The first file that exists wins. For /usr/bin/vellumark-world these are
  // /usr/bin/web/vellumark-player.html, then
  // /usr/bin/../share/vellumark/web/vellumark-player.html.
  for (const std::filesystem::path& candidate :
       {dir / "web" / "vellumark-player.html",
        dir / ".." / "share" / "vellumark" / "web" / "vellumark-player.html"}) {
    if (std::filesystem::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

// Everything that can fail by its input (options, texts, player, folder) is dealt with before the
// output file is opened, so a failure up to there leaves an earlier page as it was.
int Web(const std::vector<std::string>& args) {
  std::string folder = ".";
  std::string out;
  std::string player_file;
  std::string about_file;
  std::optional<std::string> title;
  bool folder_given = false;
  // Starts at 1 because args[0] is the subcommand itself.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const bool valued =
        args[i] == "-o" || args[i] == "--player" || args[i] == "--title" || args[i] == "--about";
    // The next argument is taken as the value whatever it looks like, and a repeated option keeps
    // its last value. An option at the very end has no value and, as it begins with a dash, falls
    // through to the usage error; so does a second folder.
    if (valued && i + 1 < args.size()) {
      const std::string& value = args[i + 1];
      if (args[i] == "-o") {
        out = value;
      } else if (args[i] == "--player") {
        player_file = value;
      } else if (args[i] == "--title") {
        title = value;
      } else {
        about_file = value;
      }
      ++i;
    } else if (!args[i].empty() && args[i][0] != '-' && !folder_given) {
      folder = args[i];
      folder_given = true;
    } else {
      return UsageError(
          "web takes an optional folder, -o PAGE.html, --title TITLE, --about FILE and "
          "--player FILE");
    }
  }
  if (out.empty()) return UsageError("web needs -o PAGE.html");
  // An empty title finds no such character either, so it is refused just as one of blanks only.
  if (title && title->find_first_not_of(" \t") == std::string::npos) {
    return UsageError("--title needs a text");
  }
  vellumark::world::PageText text;
  if (title) text.title = *title;
  if (!about_file.empty()) {
    std::string error;
    const auto about =
        vellumark::ReadSmallFile(about_file, vellumark::world::kMaxAboutBytes, error);
    if (!about) {
      std::cerr << "vellumark-world: " << about_file
                << ": cannot read the text for the page: " << error << "\n";
      return kUsageError;
    }
    text.about = *about;
  }
  if (player_file.empty()) {
    const auto found = FindPlayer();
    if (!found) {
      std::cerr << "vellumark-world: the web player is not installed (build it with make web)\n";
      return 1;
    }
    player_file = found->string();
  }
  std::ifstream in(player_file, std::ios::binary);
  std::ostringstream player;
  player << in.rdbuf();
  // Tells whether the file opened; whether its contents are a player page is for MakePage to say.
  if (!in) {
    std::cerr << "vellumark-world: " << player_file << ": cannot read the player page\n";
    return 1;
  }
  const std::unique_ptr<vellumark::Disk> disk = OpenFolder(folder);
  if (!disk) return kUsageError;
  std::vector<std::string> unreadable;
  const auto files = vellumark::world::PageFiles(*disk, unreadable);
  // An unreadable file is named but does not stop the page, and the exit code can still be 0.
  for (const std::string& name : unreadable) {
    std::cerr << "vellumark-world: " << folder << "/" << vellumark::world::DisplayName(name)
              << ": cannot be read; the page goes without it\n";
  }
  std::error_code error;
  // The default folder "." has no name of its own, so the path is made absolute first: in
  // /srv/world it becomes /srv/world/. and then /srv/world/ when normalised.
  std::string name =
      std::filesystem::absolute(folder, error).lexically_normal().filename().string();
  // A path that ends in a slash has an empty last part. Going to the parent of /srv/world/ only
  // drops the slash, and the name is then "world".
  if (name.empty()) {
    name = std::filesystem::absolute(folder, error)
               .lexically_normal()
               .parent_path()
               .filename()
               .string();
  }
  const auto page = vellumark::world::MakePage(player.str(), name, files, text);
  if (!page) {
    std::cerr << "vellumark-world: " << player_file << ": not a player page\n";
    return 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << *page;
  // Closed before the test, because buffered bytes may be written only now and a full disk would
  // otherwise go unnoticed.
  file.close();
  if (!file) {
    std::cerr << "vellumark-world: " << out << ": cannot be written\n";
    return 1;
  }
  std::cout << out << ": " << files.size() << " files, " << page->size() << " bytes\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("a subcommand is needed");
  const std::string& command = args[0];
  if (command == "-h" || command == "--help" || command == "help") {
    // Flushed so that a failed write shows in the state of cout before the exit code is chosen
    // from it.
    std::cout << kUsage << std::flush;
    return std::cout ? 0 : 1;
  }
  if (command == "--version") {
    std::cout << "vellumark-world " << vellumark::VersionNumber() << "\n" << std::flush;
    return std::cout ? 0 : 1;
  }
  if (command == "check" || command == "map") {
    // The count includes the subcommand, so 2 means that one folder was given.
    if (args.size() > 2) return UsageError(command + " takes at most one folder");
    const std::string folder = args.size() == 2 ? args[1] : ".";
    return command == "check" ? Check(folder) : Map(folder);
  }
  if (command == "walk") {
    // A single argument is the walkthrough, played in the current folder; with two, the folder
    // comes first.
    if (args.size() == 2) return Walk(".", args[1]);
    if (args.size() == 3) return Walk(args[1], args[2]);
    return UsageError("walk takes a walkthrough, after an optional folder");
  }
  if (command == "web") return Web(args);
  return UsageError("unknown subcommand \"" + command + "\"");
}
