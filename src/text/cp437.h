// Code page 437, the character set of the game's texts, to and from Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vellumark {

// The Unicode character that shows the glyph of a code page 437 byte. Control
// bytes are glyphs too (1 is a smiling face, 27 a left arrow); 0 is a blank.
char32_t Cp437ToUnicode(unsigned char byte);

// The code page 437 byte of a Unicode character, or '?' when it has none.
unsigned char UnicodeToCp437(char32_t ch);

// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t ch);

// Every byte as its glyph, in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// UTF-8 text to code page 437; a character the code page lacks, or a broken
// sequence, becomes '?'.
std::string Utf8ToCp437(std::string_view text);

}  // namespace vellumark
