/*
 * Decides whether a terminal can place the cursor by looking its name up in the terminfo database.
 * TerminalCanAddressCursor walks the folders, normally those TerminfoFolders lists, in order;
 * ReadSmallFile fetches each candidate and TerminfoCanAddressCursor parses it. The first entry
 * that parses settles the answer, while a missing or malformed one only moves the search on.
 */
#include "posix/terminal_capabilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

namespace vellumark {
namespace {

constexpr int kLegacyMagic = 0432;
constexpr int kWideNumbersMagic = 01036;
constexpr int kCursorAddress = 10;  // the index of cursor_address among the strings
constexpr std::size_t kMaxEntry = 65536;

const char* const kSystemFolders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// Reads a little-endian signed 16-bit value, so FE FF gives -2. The caller must make sure that at
// + 1 lies inside the bytes.
int Short(std::string_view bytes, std::size_t at) {
  const auto lo = static_cast<unsigned char>(bytes[at]);
  const auto hi = static_cast<unsigned char>(bytes[at + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// A regular file's first bytes; nothing for anything else, so no device or
// FIFO is ever waited on.
std::optional<std::string> ReadSmallFile(const std::string& path) {
  // O_NONBLOCK matters before the file type is known: opening a FIFO without a writer would
  // otherwise hang here, ahead of the fstat that rejects it.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> bytes;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::string data(kMaxEntry, '\0');
    const ssize_t n = read(fd, data.data(), data.size());
    if (n >= 0) {
      data.resize(static_cast<std::size_t>(n));
      bytes = std::move(data);
    }
  }
  close(fd);
  return bytes;
}

}  // namespace

std::optional<bool> TerminfoCanAddressCursor(std::string_view entry) {
  if (entry.size() < 12) return std::nullopt;
  const int magic = Short(entry, 0);
  if (magic != kLegacyMagic && magic != kWideNumbersMagic) return std::nullopt;
  const int names = Short(entry, 2), booleans = Short(entry, 4), numbers = Short(entry, 6),
            strings = Short(entry, 8);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0) return std::nullopt;
  // With 7 name bytes, 1 boolean and one 16-bit number, the numbers start at 12 + 7 + 1 = 20, the
  // strings at 22, and cursor_address sits at 22 + 20 = 42.
  std::size_t at = 12 + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  if (at % 2 != 0) ++at;  // numbers start on an even byte
  at += static_cast<std::size_t>(numbers) * (magic == kWideNumbersMagic ? 4 : 2);
  // A table that ends before this index is still a valid entry that lacks the capability, hence
  // false and not nullopt.
  if (strings <= kCursorAddress) return false;
  at += 2 * kCursorAddress;
  if (at + 2 > entry.size()) return std::nullopt;
  // -1: absent, -2: cancelled.
  return Short(entry, at) >= 0;
}

std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home,
                                         const char* terminfo_dirs) {
  std::vector<std::string> folders;
  if (terminfo != nullptr && *terminfo != '\0') folders.emplace_back(terminfo);
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  const auto add_system = [&] {
    for (const char* folder : kSystemFolders) folders.emplace_back(folder);
  };
  if (terminfo_dirs != nullptr && *terminfo_dirs != '\0') {
    std::string_view rest = terminfo_dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      // An empty part comes from a leading, trailing or doubled colon: "/a::/b" yields /a, the
      // system folders, then /b. Folders may repeat in the result, which costs only a second
      // lookup.
      if (part.empty()) {
        add_system();
      } else {
        folders.emplace_back(part);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  add_system();
  return folders;
}

bool TerminalCanAddressCursor(const char* term, const std::vector<std::string>& folders) {
  if (term == nullptr || *term == '\0') return true;
  const std::string name = term;
  if (name == "dumb") return false;
  // A name that could lead out of the terminfo folders finds no entry.
  if (name.find('/') != std::string::npos || name[0] == '.') return true;
  char hex[3];
  // The cast keeps a byte above 0x7f from being sign-extended into more than the two digits that
  // fit.
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : folders) {
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)}) {
      const std::optional<std::string> entry = ReadSmallFile(folder + "/" + sub + "/" + name);
      if (!entry) continue;
      if (const std::optional<bool> can = TerminfoCanAddressCursor(*entry)) return *can;
    }
  }
  return true;
}

}  // namespace vellumark
