/*
 * Gives the text reader fixed answers that touch no source: empty lines, the number 0 and an ended
 * text.
 */
#include "console/text_file.h"

namespace vellumark {

std::string TextReader::ReadLine(std::size_t) { return {}; }
std::int16_t TextReader::ReadNumber(const char*) { return 0; }
bool TextReader::AtEnd() { return true; }
int TextReader::Peek() { return -1; }
void TextReader::Advance() {}
bool ParseWholeNumber(std::string_view, std::int16_t&) { return false; }

}  // namespace vellumark
