/*
 * Packs a world's files into the player page. PageFiles gathers the .wpd entries of a disk in
 * sorted order; MakePage turns them into one JSON object with an identity hash and a folder name,
 * then copies the template and puts values in place of its marks. Each value is made fit for its
 * place beforehand: base64 and a narrow set of characters for the script element, HTML escaping
 * for the title and the text.
 */
#include "world/page.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "files/world_files.h"
#include "host/run_end.h"
#include "text/characters.h"
#include "text/fnv_hash.h"
#include "world/folder.h"

namespace vellumark::world {
namespace {

// A file of gigabytes goes into the page only as far as the game reads it.
bool ReadAll(Disk& disk, const std::string& name, std::string& out) {
  std::optional<std::string> bytes = ReadAsFarAsTheGame(disk, name);
  if (!bytes) return false;
  out = std::move(*bytes);
  return true;
}

// Three bytes become four digits of 6 bits each: foo is 0x666F6F, which splits into 25, 38, 61 and
// 47 and gives Zm9v. Empty input gives an empty string.
std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of three, so 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters, padding
  // included.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast and its sign
    // bits would spoil the other bytes of the group.
    const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16 |
                            static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(v >> shift) & 63];
  }
  // One byte left over gives two digits and two padding signs (f becomes Zg==); two give three
  // digits and one sign (fo becomes Zm8=).
  if (i + 1 == bytes.size()) {
    const std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const std::uint32_t v =
        static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// FNV-1a over every name and content, each preceded by its length, so that
// no two different worlds run together into the same bytes.
std::string Identity(const std::vector<PageFile>& files) {
  FnvHash hash;
  auto mix = [&hash](std::string_view bytes) {
    // A file Start.wpd holding abc goes in as 9:Start.wpd3:abc, but an empty file Start.wpdabc as
    // 12:Start.wpdabc0: and so hashes other bytes.
    hash.Add(std::to_string(bytes.size()) + ":");
    hash.Add(bytes);
  };
  for (const PageFile& f : files) {
    mix(f.name);
    mix(f.bytes);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const std::uint64_t h = hash.value();
  std::string out;
  // Sixteen digits from the highest four bits down, with leading zeros kept, so the identity has a
  // fixed length.
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 15];
  return out;
}

// Looks at each character once, so the ampersand that an escape brings in is not escaped again.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Text for the page: with no control character but the line ends, read as
// the game reads its lines (UTF-8, else code page 437).
std::string PlainText(std::string_view bytes) {
  std::string kept;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // Filtering comes before ShownText because that gives control codes a picture, such as a
    // smiling face for byte 1. A carriage return is dropped and a tab becomes a blank; bytes from
    // 128 up are kept for decoding.
    if (c == '\n' || c == '\t' || (u >= 32 && u != 127)) kept += c == '\t' ? ' ' : c;
  }
  return ShownText(kept);
}

}  // namespace

std::vector<PageFile> PageFiles(Disk& disk, std::vector<std::string>& unreadable) {
  std::vector<std::string> names = disk.List();
  // The identity depends on the order of the files, so the order of the disk's own listing must
  // not show through.
  std::sort(names.begin(), names.end());
  std::vector<PageFile> files;
  for (const std::string& name : names) {
    if (!NamedAsWorldFile(name)) continue;
    PageFile file{name, {}};
    if (ReadAll(disk, name, file.bytes)) {
      files.push_back(std::move(file));
    } else {
      unreadable.push_back(name);
    }
  }
  return files;
}

std::string DownloadName(std::string_view folder_name) {
  std::string out;
  for (const char c : folder_name) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    out += kept ? c : '_';
  }
  // A name of dots and underscores alone is replaced, as with .., which would mean the parent
  // folder. An empty name ends here too, since the search finds nothing.
  if (out.find_first_not_of("._") == std::string::npos) return "world";
  return out;
}

std::optional<std::string> MakePage(std::string_view player, std::string_view folder_name,
                                    const std::vector<PageFile>& files, const PageText& text) {
  // The world mark must occur exactly once and the title mark at least once. The mark for the text
  // is required only when a text is given; if it is there without one, it is filled with nothing.
  const std::size_t at = player.find(kWorldMark);
  if (at == std::string_view::npos || player.find(kWorldMark, at + 1) != std::string_view::npos ||
      player.find(kTitleMark) == std::string_view::npos ||
      (!text.about.empty() && player.find(kAboutMark) == std::string_view::npos)) {
    return std::nullopt;
  }
  // Only hex digits, the download name's characters and base64 go into the
  // script element: nothing there can end it or escape from a string.
  std::string world = "{\"id\":\"" + Identity(files) + "\",\"folder\":\"" +
                      DownloadName(folder_name) + "\",\"files\":[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) world += ',';
    world += "[\"" + Base64(files[i].name) + "\",\"" + Base64(files[i].bytes) + "\"]";
  }
  world += "]}";
  const std::string title =
      HtmlEscaped(text.title.empty() ? DisplayName(folder_name) : PlainText(text.title));
  const std::string about = HtmlEscaped(PlainText(text.about));
  // Pointers spare a second copy of the world, which can be large.
  const std::pair<std::string_view, const std::string*> marks[] = {
      {kWorldMark, &world}, {kTitleMark, &title}, {kAboutMark, &about}};
  // One pass over the template: what is filled in is never searched again.
  std::string page;
  page.reserve(player.size() + world.size());
  std::size_t from = 0;
  for (std::size_t next = player.find("@@VELLUMARK_"); next != std::string_view::npos;
       next = player.find("@@VELLUMARK_", next + 1)) {
    // The closing @@ of one mark can open the next hit. In @@VELLUMARK_WORLD@@VELLUMARK_TITLE@@
    // the first mark takes up 0 to 18 and the second hit is at 17, below from = 19, so it is
    // passed over.
    if (next < from) continue;
    for (const auto& [mark, value] : marks) {
      // A hit that matches none of the marks stays in the page as it is, because from does not
      // move.
      if (player.substr(next, mark.size()) != mark) continue;
      page += player.substr(from, next - from);
      page += *value;
      from = next + mark.size();
      break;
    }
  }
  page += player.substr(from);
  return page;
}

}  // namespace vellumark::world
