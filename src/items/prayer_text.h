// The texts of the prayer screen.
#pragma once

#include <array>
#include <string_view>

namespace vellumark {

inline constexpr std::string_view kPrayerHeading =
    "Prayer is a personal conversation between YOU and the ONE TRUE GOD!";

// One line introducing the prayer, the ten lines of the prayer itself and the
// four of the two verses after it. Continuation lines are indented by two blanks.
inline constexpr std::array<std::string_view, 15> kScripture = {
    "Jesus taught those who followed him to pray in this way:",
    "Our Father which art in heaven,",
    "Hallowed be thy name.",
    "Thy kingdom come.",
    "Thy will be done in earth,",
    "  as it is in heaven.",
    "Give us this day our daily bread.",
    "And forgive us our debts,",
    "  as we forgive our debtors.",
    "And lead us not into temptation, but deliver us from evil:",
    "  For thine is the kingdom, and the power, and the glory, for ever. Amen.",
    "For if YOU FORGIVE other people when they wrong you,",
    "YOUR Father in heaven WILL ALSO FORGIVE YOU.",
    "  But if YOU do not FORGIVE others their wrongs,",
    "  NEITHER WILL YOUR Father FORGIVE YOUR wrongs.",
};

inline constexpr std::string_view kPrayerQuestion = "Who do you usually pray to? : ";

inline constexpr std::string_view kPrayerSite = "https://example.org/prayer";

}  // namespace vellumark
