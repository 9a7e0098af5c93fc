#include "location/room.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/run_end.h"
#include "console/text_file.h"
#include "game/world_lock.h"
#include "location/display.h"
#include "location/markers.h"

namespace vellumark {
namespace {

constexpr std::string_view kEightBlanks = "        ";

// The 8 characters after the first `marker` of Line1 (the first 8 of Line1
// when it has none), Line1 padded with 8 blanks so there are always 8.
std::string_view MarkerWindow(const Text& padded, std::string_view marker) {
  const std::size_t p = Pos(marker, padded);
  return CharactersFrom(padded, p, 8);
}

Text PaddedLine1(const Game& g) {
  Text padded = g.Line1;
  padded += kEightBlanks;
  return padded;
}

void LinkTarget(Game& g, std::string_view marker) {
  const Text padded = PaddedLine1(g);
  g.Position = UpperCase(MarkerWindow(padded, marker));
}

// The file the record was loaded from keeps its line ends; a new file, or
// one rebuilt from other lines, gets CR LF.
LineEnd LineEndFor(Game& g) {
  if (g.RoomFileName.empty()) return LineEnd::kCrLf;
  const auto target = g.store.Resolve(g.FileName);
  return target && target == g.store.Resolve(g.RoomFileName) ? g.RoomLineEnd : LineEnd::kCrLf;
}

// Tries before a rewrite goes ahead although the file keeps changing (an
// editor saving over and over): the lock still keeps other games out.
constexpr int kRewriteAttempts = 20;

// Passes bytes on and keeps a fingerprint of all that went through.
class FingerprintSource : public ByteSource {
 public:
  explicit FingerprintSource(ByteSource& source) : source_(source) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = source_.Read(buffer, size);
    for (std::size_t i = 0; i < n; ++i) {
      hash_ = (hash_ ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
    size_ += n;
    return n;
  }
  // Reads what is left, so the fingerprint covers the whole file.
  void Drain() {
    char buffer[4096];
    while (Read(buffer, sizeof buffer) != 0) {
    }
  }
  std::pair<std::uint64_t, std::uint64_t> value() const { return {hash_, size_}; }

 private:
  ByteSource& source_;
  std::uint64_t hash_ = 1469598103934665603ull;
  std::uint64_t size_ = 0;
};

// The file as it is now: nullopt when it cannot be opened; otherwise its
// fingerprint, and its twelve lines into `lines` when asked for.
std::optional<std::pair<std::uint64_t, std::uint64_t>> ReadNow(
    Game& g, std::array<Str<100>, 12>* lines, LineEnd* line_end = nullptr) {
  const auto source = g.store.OpenRead(g.FileName);
  if (!source) return std::nullopt;
  FingerprintSource file(*source);
  if (lines != nullptr) {
    TextReader reader(file, "MakeAddFile");
    for (auto& line : *lines) reader.ReadLine(line);
    if (line_end != nullptr) *line_end = reader.line_end();
  }
  file.Drain();
  return file.value();
}

// The name followed by ".wpd", cut to the 20 characters of FileName.
Str<20> PositionFileName(std::string_view name) {
  return std::string(FirstCharacters(name, Text::capacity())) + ".wpd";
}

}  // namespace

void GetRoom(Game& g, std::string_view name) {
  Inc(g.Moves);
  Trace(g, "GetRoom");
  g.FileName = PositionFileName(name);
  if (g.FileName == ".wpd") throw EndOfPlayRequest{};
  const auto source = g.store.OpenRead(g.FileName);
  if (!source) {
    g.Position = g.Oldposition;
    return;
  }
  TextReader reader(*source, "GetRoom");
  for (int n = 1; n <= 12; ++n) reader.ReadLine(g.Line(n));
  g.RoomFileName = g.FileName;
  g.RoomLineEnd = reader.line_end();
  g.LoadedPosition = name;
  AtColor(g);
}

bool PositionLoads(Game& g, std::string_view name) {
  const Str<20> file = PositionFileName(name);
  return !(file == ".wpd") && g.store.OpenRead(file) != nullptr;
}

void SetLinkFallback(Game& g) {
  const bool loads = g.Position == g.LoadedPosition || PositionLoads(g, g.Position);
  g.Oldposition = loads ? g.Position : g.LoadedPosition;
}

void MakeAddFile(Game& g) {
  Trace(g, "MakeAddFile");
  TextWriter file(LineEndFor(g));
  for (int n = 1; n <= 12; ++n) file.Line(g.Line(n));
  if (!g.store.Replace(g.FileName, file.text())) {
    WriteLn(g, "Error in Opening File " + g.FileName.str());
    throw RunEnd{4};
  }
}

ItemsRewrite RewriteItems(Game& g, const std::function<bool(Str<100>& items)>& change) {
  const WorldLock lock(g);
  for (int attempt = 1;; ++attempt) {
    std::array<Str<100>, 12> lines;
    LineEnd line_end = LineEnd::kCrLf;
    const auto before = ReadNow(g, &lines, &line_end);
    if (!before) return ItemsRewrite::kMissing;
    const bool applies = change(lines[11]);
    for (int n = 1; n <= 12; ++n) g.Line(n) = lines[n - 1];
    g.RoomFileName = g.FileName;
    g.RoomLineEnd = line_end;
    if (!applies) return ItemsRewrite::kRefused;
    if (attempt < kRewriteAttempts && ReadNow(g, nullptr) != before) continue;
    MakeAddFile(g);
    return ItemsRewrite::kWritten;
  }
}

void ReadLinkTarget(Game& g) { LinkTarget(g, markers::kReadLink); }
void LookLinkTarget(Game& g) { LinkTarget(g, markers::kLookLink); }
void BackLinkTarget(Game& g) { LinkTarget(g, markers::kBackLink); }

void ExtractKeyword(Game& g) {
  const Text padded = PaddedLine1(g);
  const std::string_view window = MarkerWindow(padded, markers::kKeyword);
  const std::size_t blank = window.find(' ');
  g.Keyword = blank == std::string_view::npos ? Text() : UpperCase(window.substr(0, blank));
}

}  // namespace vellumark
