#include "location/rewrite.h"

#include <algorithm>

#include "game/world_lock.h"
#include "host/run_end.h"
#include "text/line_layout.h"

namespace vellumark {
namespace {

// One look at the file as it is now.
struct Look {
  enum State { kMissing, kTooLarge, kChanging, kRead } state = kMissing;
  std::string bytes;
  std::optional<FileStamp> stamp;
  bool operator==(const Look&) const = default;
};

Look LookNow(Game& g) {
  Look look;
  const auto source = g.store.OpenRead(g.FileName.view());
  if (!source) return look;
  const auto before = source->Stamp();
  // The size first: a huge file is refused before a byte of it is read.
  if (before && before->size > kMaxRewrittenFile) {
    look.state = Look::kTooLarge;
    return look;
  }
  if (before) look.bytes.reserve(before->size);
  char buffer[16384];
  while (look.bytes.size() <= kMaxRewrittenFile) {
    const std::size_t n = source->Read(buffer, sizeof buffer);
    if (n == 0) break;
    look.bytes.append(buffer, n);
  }
  const std::size_t got = look.bytes.size();
  if (got > kMaxRewrittenFile) {
    // Grown while read, or a source that cannot tell its size.
    look.state = before ? Look::kChanging : Look::kTooLarge;
    look.bytes.clear();
    return look;
  }
  look.stamp = source->Stamp();
  const bool still = look.stamp == before && (!look.stamp || look.stamp->size == got);
  look.state = still ? Look::kRead : Look::kChanging;
  return look;
}

// The file FileName is the one the RoomRecord was loaded from, and it had
// all twelve lines then.
bool LoadedWhole(Game& g) {
  if (g.RoomLines < 12 || g.RoomFileName.empty()) return false;
  const auto target = g.store.Resolve(g.FileName.view());
  return target && target == g.store.Resolve(g.RoomFileName.view());
}

// Fewer than twelve lines, or a last line without its line end: what a file
// looks like while it is being saved.
bool LooksUnfinished(std::string_view bytes, const LineLayout& layout) {
  if (layout.present < 12) return true;
  const bool ends_text = layout.text_end == bytes.size();
  return ends_text && !bytes.ends_with('\n') && !bytes.ends_with('\r');
}

// A file whose lines end in CR LF, written up to the CR of a line end and
// not yet its LF: an editor is saving it and has stopped between the two.
// The lone CR ends that line for the game, but anything added after it
// would be read by others as the rest of that line, so it is never built
// on, however long it stays so.
bool CutInsideLineEnd(std::string_view bytes, const LineLayout& layout) {
  return layout.line_end == LineEnd::kCrLf && layout.text_end == bytes.size() &&
         bytes.ends_with('\r');
}

// The turn loaded line 12 of this very file, and the file now ends part way
// through that line: an editor is saving it in place and has not yet written
// the rest, however long it pauses.
bool CutShortSinceLoaded(Game& g, std::string_view bytes, const LineLayout& layout) {
  if (layout.present < 12 || !LoadedWhole(g)) return false;
  const Str<100> now = ShownLine(layout.Text(bytes, 12));
  const std::string_view loaded = g.Line(12).view();
  return now.view().size() < loaded.size() && loaded.starts_with(now.view());
}

// One try under the lock; nullopt when the file is being saved just now.
// `unfinished` keeps a look that found the file looking unfinished.
std::optional<RewriteResult> TryRewrite(Game& g, LineNumber n, const LineChange& change,
                                        std::optional<Look>& unfinished) {
  const WorldLock lock(g);
  const Look first = LookNow(g);
  switch (first.state) {
    case Look::kMissing:
      return RewriteResult{Rewrite::kRefused, Refusal::kMissing};
    case Look::kTooLarge:
      return RewriteResult{Rewrite::kRefused, Refusal::kTooLarge};
    case Look::kChanging:
      return std::nullopt;
    case Look::kRead:
      break;
  }
  const std::string_view bytes = first.bytes;
  const LineLayout layout = LayOutLines(bytes);
  if (layout.present < 12 && LoadedWhole(g)) return std::nullopt;  // truncated, not yet written
  if (LooksUnfinished(bytes, layout) && CutShortSinceLoaded(g, bytes, layout)) return std::nullopt;
  if (CutInsideLineEnd(bytes, layout)) return std::nullopt;
  // Perhaps being saved just now (also when this turn loaded it so): built
  // on only once a look a moment later finds it the same.
  if (LooksUnfinished(bytes, layout) && !(unfinished && *unfinished == first)) {
    unfinished = first;
    return std::nullopt;
  }
  for (LineNumber k : Lines(1, 12)) g.Line(k) = ShownLine(layout.Text(bytes, k.number()));
  g.RoomFileName = g.FileName;
  g.RoomLineEnd = layout.line_end;
  g.RoomLines = layout.present;

  const std::string_view line = layout.Text(bytes, n.number());
  const std::optional<std::string> changed = change(line);
  if (!changed || *changed == line) return RewriteResult{Rewrite::kNothingToDo};
  const std::optional<std::string> rewritten = WithLine(bytes, layout, n.number(), *changed);
  if (!rewritten) return RewriteResult{Rewrite::kRefused, Refusal::kWouldMoveLines};
  // A second look just before the replacement: a save that began since the
  // first is never overwritten with what that look saw.
  if (!(LookNow(g) == first)) return std::nullopt;
  Trace(g, "MakeAddFile");
  if (!g.store.Replace(g.FileName.view(), *rewritten)) return RewriteResult{Rewrite::kWriteFailed};
  g.Line(n) = ShownLine(*changed);
  g.RoomLines = std::max(layout.present, n.number());
  return RewriteResult{Rewrite::kWritten};
}

}  // namespace

RewriteResult RewriteLine(Game& g, LineNumber n, const LineChange& change) {
  std::optional<Look> unfinished;
  for (int look = 1;; ++look) {
    if (const auto done = TryRewrite(g, n, change, unfinished)) return *done;
    if (look == kRewriteLooks) return {Rewrite::kRefused, Refusal::kKeepsChanging};
    g.clock.WaitForOthers(kRewriteSettle, g.ending);
  }
}

RewriteResult RewriteLineOrEnd(Game& g, LineNumber n, const LineChange& change) {
  const RewriteResult result = RewriteLine(g, n, change);
  if (result.outcome == Rewrite::kWriteFailed) {
    WriteLn(g, "Error in Opening File " + g.FileName.str());
    throw RunEnd{4};
  }
  return result;
}

std::string RefusalText(Game& g, Refusal why) {
  const std::string file = g.store.Resolve(g.FileName.view()).value_or(g.FileName.str());
  switch (why) {
    case Refusal::kTooLarge:
      return file + " is too large to change.";
    case Refusal::kKeepsChanging:
      return file + " is being saved by another program: try again.";
    case Refusal::kWouldMoveLines:
      return file + " cannot be changed without changing its other lines.";
    case Refusal::kMissing:
    case Refusal::kNone:
      break;
  }
  return {};
}

}  // namespace vellumark
