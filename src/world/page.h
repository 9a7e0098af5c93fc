// A world published as one web page: the player page (the game compiled for
// the browser, the terminal widget, the page script) with the world's files
// written into it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk.h"

namespace vellumark::world {

// The marks the player page holds for the world and its title.
inline constexpr std::string_view kWorldMark = "@@VELLUMARK_WORLD@@";
inline constexpr std::string_view kTitleMark = "@@VELLUMARK_TITLE@@";
inline constexpr std::string_view kAboutMark = "@@VELLUMARK_ABOUT@@";

// The longest text shown above the screen.
inline constexpr std::size_t kMaxAboutBytes = 4096;

// What the author says on the page: its title (empty: the folder's name)
// and a short plain text shown above the screen (empty: none). Both are
// bytes as given, shown as text, never as HTML.
struct PageText {
  std::string title;
  std::string about;
};

struct PageFile {
  std::string name;   // the folder entry
  std::string bytes;  // its content
};

// The files a page carries: every entry of `disk` with the extension .wpd in
// any letter case (positions, configuration, log), in byte order of names.
// `unreadable` gets the entries that could not be read.
std::vector<PageFile> PageFiles(Disk& disk, std::vector<std::string>& unreadable);

// The name a downloaded copy of the world unpacks into: the folder's name
// with every character but letters, digits, ".", "_" and "-" made "_"
// ("world" when nothing is left).
std::string DownloadName(std::string_view folder_name);

// `player` with the world filled in: `files`, the page's title and text,
// and an identity for the browser's saved game that changes with every
// byte of the world. Each mark of `player` is filled once, and nothing
// filled in is ever read again as a mark. nullopt when `player` is not a
// player page (or has no place for a text that was given).
std::optional<std::string> MakePage(std::string_view player, std::string_view folder_name,
                                    const std::vector<PageFile>& files, const PageText& text = {});

}  // namespace vellumark::world
