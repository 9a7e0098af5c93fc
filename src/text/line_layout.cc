#include "text/line_layout.h"

namespace vellumark {

LineLayout LayOutLines(std::string_view bytes) {
  LineLayout layout;
  MemorySource source(bytes);
  TextReader reader(source);
  for (int n = 1; n <= 12; ++n) {
    LineSpan& span = layout.lines[static_cast<std::size_t>(n - 1)];
    if (!reader.AtEnd()) layout.present = n;
    span.begin = reader.offset();
    // Whole lines: the file is no longer than one read may take.
    span.end = span.begin + reader.ReadLine(TextReader::kMaxTakenPerRead).size();
    span.next = reader.offset();
  }
  layout.line_end = reader.line_end();
  layout.text_end = layout.present < 12 ? layout.lines[11].next : bytes.size();
  if (layout.present == 12) {
    // Past line 12: on to the end of the text, wherever that is.
    while (!reader.AtEnd()) reader.ReadLine(1);
    layout.text_end = reader.offset();
  }
  return layout;
}

std::optional<std::string> WithLine(std::string_view bytes, const LineLayout& layout, int n,
                                    std::string_view text) {
  std::string out;
  if (n <= layout.present) {
    const LineSpan& span = layout.lines[static_cast<std::size_t>(n - 1)];
    out.reserve(bytes.size() + text.size());
    out.append(bytes.substr(0, span.begin));
    out.append(text);
    out.append(bytes.substr(span.end));
  } else {
    const std::string_view end = LineEndText(layout.line_end);
    out.append(bytes.substr(0, layout.text_end));
    const LineSpan& last =
        layout.lines[static_cast<std::size_t>(layout.present > 0 ? layout.present - 1 : 0)];
    if (layout.present > 0 && last.next == last.end) out.append(end);
    for (int missing = layout.present + 1; missing < n; ++missing) out.append(end);
    out.append(text);
    out.append(end);
    out.append(bytes.substr(layout.text_end));
  }
  // The change must read back as meant: line n as `text`, every other line
  // as before.
  const LineLayout after = LayOutLines(out);
  for (int k = 1; k <= 12; ++k) {
    const std::string_view expected = k == n ? text : layout.Text(bytes, k);
    if (after.Text(out, k) != expected) return std::nullopt;
  }
  if (std::string_view(out).substr(after.text_end) != bytes.substr(layout.text_end)) {
    return std::nullopt;
  }
  return out;
}

Str<100> ShownLine(std::string_view line) {
  // As TextReader::ReadLine(Str<100>&): at most 400 bytes are taken, less a
  // character the cut would split.
  constexpr std::size_t kTaken = 4 * Str<100>::capacity();
  if (line.size() > kTaken) line = line.substr(0, WithoutCutCharacter(line.substr(0, kTaken)));
  return Str<100>(line);
}

std::string UpperCaseAll(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::string_view part = FirstCharacters(text, Text::capacity());
    out += UpperCase(part).view();
    text.remove_prefix(part.size());
  }
  return out;
}

}  // namespace vellumark
