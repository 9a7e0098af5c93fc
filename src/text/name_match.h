// Names as a player types them: the same characters in whichever text form
// (UTF-8 or code page 437) each side is in, letters in either case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vellumark {

// The capital a small letter matches as (é as É, ä as Ä, Greek and Cyrillic
// too); every other character, ß among them, as itself.
char32_t CapitalOf(char32_t ch);

// Where `name` first stands in `text` from byte `from` on: the same
// characters, each side read by its own form, letters in either case. An
// empty name stands at `from` of a non-empty text, as the containment test
// has it, and nowhere in an empty one.
struct NameAt {
  std::size_t at;      // byte offset in `text`
  std::size_t length;  // bytes of `text` it covers
};
std::optional<NameAt> FindName(std::string_view text, std::string_view name, std::size_t from = 0);

// `name` as written into a file whose text is `file`: in the file's form when
// the file holds characters beyond ASCII and every character of the name has
// a byte there; otherwise the name's bytes as they are.
std::string NameInFormOf(std::string_view file, std::string_view name);

}  // namespace vellumark
