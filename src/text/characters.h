// How the bytes of a text are read as characters. Texts stay bytes; a text
// that is valid UTF-8 and holds a non-ASCII character is UTF-8, any other
// text is code page 437, one character a byte. So worlds written in either
// look as they were written, and nothing is ever converted on disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellumark {

// Every byte below 128.
bool IsAsciiText(std::string_view text);

// Valid UTF-8 (no overlong form, no surrogate) with at least one non-ASCII
// character.
bool IsUtf8Text(std::string_view text);

// The byte length of each character of `text`, read as a whole, is found
// from its first byte on; for a code page 437 text every length is 1.
class CharacterSteps {
 public:
  explicit CharacterSteps(std::string_view text) : text_(text), utf8_(IsUtf8Text(text)) {}
  bool utf8() const { return utf8_; }
  // The length of the character that starts at byte `at` (0 at the end).
  std::size_t LengthAt(std::size_t at) const;
  // The character starting at byte `at`, as Unicode.
  char32_t At(std::size_t at) const;

 private:
  std::string_view text_;
  bool utf8_;
};

// The number of characters of a text.
std::size_t CharacterCount(std::string_view text);
// The first `count` characters of a text.
std::string_view FirstCharacters(std::string_view text, std::size_t count);
// `count` characters of `text` from byte `from` on, the characters read as
// those of the whole text.
std::string_view CharactersFrom(std::string_view text, std::size_t from, std::size_t count);
// How many bytes from `from` on keep whole characters: `bytes`, or a little
// more when that would end inside a UTF-8 character.
std::size_t WholeCharacterBytes(std::string_view text, std::size_t from, std::size_t bytes);

// The length of a text cut off at an arbitrary byte, less the first bytes
// of a UTF-8 character that the cut left incomplete at its end.
std::size_t WithoutCutCharacter(std::string_view text);

// The glyph that shows a character: control characters show the code page
// 437 glyphs of their bytes (1 a smiling face, 0 a blank), and the C1
// controls, which a terminal would act on, the replacement character.
char32_t Glyph(char32_t ch);

// Columns a character takes on the screen: 0 for a combining mark (it joins
// the character before it), 2 for a wide one (CJK, fullwidth forms, most
// emoji), otherwise 1.
int CharacterWidth(char32_t ch);

// A text as it is shown, in UTF-8: each line (up to LF) read by the rule
// above, every character as its glyph; LF and CR stay.
std::string ShownText(std::string_view text);

}  // namespace vellumark
