// What the terminal named by TERM can do, from its terminfo entry: the game
// draws its screen only on a terminal that can place the cursor.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumark {

// Whether a compiled terminfo entry (legacy or 32-bit number format) has
// cursor_address; nothing when the bytes are no terminfo entry.
std::optional<bool> TerminfoCanAddressCursor(std::string_view entry);

// The folders that hold terminfo entries, in the order they are searched:
// $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (an empty part standing for the
// system's folders), then the system's folders. Arguments may be null.
std::vector<std::string> TerminfoFolders(const char* terminfo, const char* home,
                                         const char* terminfo_dirs);

// False for "dumb" and for a terminal whose entry lacks cursor_address; true
// for any other name, also one without an entry (most terminals can), and
// for an unset or empty TERM.
bool TerminalCanAddressCursor(const char* term, const std::vector<std::string>& folders);

}  // namespace vellumark
