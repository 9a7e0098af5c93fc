#include "text/characters.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumark {
namespace {

// Bytes that only look like UTF-8 (overlong forms, surrogates, a cut
// character) are code page 437, one glyph a byte, as the author's editor
// wrote them.
TEST(ShownText, TextThatIsNotValidUtf8IsCodePage437) {
  struct Case {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"caf\xC3\xA9", "café"},       // UTF-8
      {"caf\x82", "café"},           // code page 437
      {"\xC0\xBF", "└┐"},            // an overlong "?"
      {"\xC1\x81", "┴ü"},            // an overlong "A"
      {"\xE0\x80\xAF", "αÇ»"},       // an overlong "/" in three bytes
      {"\xED\xA0\x80", "φáÇ"},       // a surrogate
      {"\xF4\x90\x80\x80", "⌠ÉÇÇ"},  // beyond U+10FFFF
      {"caf\xC3", "caf├"},           // a character cut short
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.bytes), c.shown) << c.bytes;
    EXPECT_EQ(IsUtf8Text(c.bytes), std::string(c.bytes) == "caf\xC3\xA9") << c.bytes;
  }
}

}  // namespace
}  // namespace vellumark
