// The markers that line 1 of a position file may carry, as the game looks for
// them (letter case matters, except for READ, which is looked for in capitals).
// The game and the world checker both use these, so they can never disagree.
#pragma once

#include <string_view>

namespace vellumark::markers {

inline constexpr std::string_view kDark = "{DARK}";
inline constexpr std::string_view kLight = "{LIGHT}";
inline constexpr std::string_view kToggle = "{TOGGLE}";
inline constexpr std::string_view kFlute = "{FLUTE}";
inline constexpr std::string_view kMighty = "{MIGHTY}";
inline constexpr std::string_view kBad = "{BAD}";
inline constexpr std::string_view kFinish = "FINISH";
inline constexpr std::string_view kRead = "READ";
// Each diagonal marker includes the blank that must follow it.
inline constexpr std::string_view kNW = "{NW} ";
inline constexpr std::string_view kNE = "{NE} ";
inline constexpr std::string_view kSW = "{SW} ";
inline constexpr std::string_view kSE = "{SE} ";
// The link markers and the keyword marker, each read with an 8-character window.
inline constexpr std::string_view kReadLink = "*";
inline constexpr std::string_view kLookLink = "?";
inline constexpr std::string_view kBackLink = "@";
inline constexpr std::string_view kKeyword = "&";
// A colour tag: "%TC(" name ")%".
inline constexpr std::string_view kColorOpen = "%TC(";
inline constexpr std::string_view kColorClose = ")%";

}  // namespace vellumark::markers
