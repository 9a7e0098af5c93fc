// Arbitrary bytes as a position file and an arbitrary change of one of its
// lines: a change that is made reads back as that line and every other line
// as before, keeps the bytes around the line, and one that is refused
// leaves nothing to write.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/line_layout.h"
#include "text/text_file.h"

namespace {

using namespace vellumark;

std::string LineOf(std::string_view bytes, int n) {
  MemorySource source(bytes);
  TextReader reader(source);
  std::string line;
  for (int k = 1; k <= n; ++k) line = reader.ReadLine(TextReader::kMaxTakenPerRead);
  return line;
}

}  // namespace

// The first byte chooses the line, the next up to 40 bytes (to a NUL) are
// the new text, the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > TextReader::kMaxTakenPerRead) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int n = 1 + static_cast<unsigned char>(input[0]) % 12;
  std::string_view rest = input.substr(1);
  const std::size_t cut = std::min(rest.find('\0'), std::min<std::size_t>(rest.size(), 40));
  const std::string text(rest.substr(0, cut));
  const std::string bytes(rest.substr(std::min(rest.size(), cut + 1)));

  const LineLayout layout = LayOutLines(bytes);
  FUZZ_CHECK(layout.present >= 0 && layout.present <= 12);
  FUZZ_CHECK(layout.text_end <= bytes.size());
  for (int k = 1; k <= 12; ++k) {
    const LineSpan& span = layout.lines[static_cast<std::size_t>(k - 1)];
    FUZZ_CHECK(span.begin <= span.end && span.end <= span.next && span.next <= bytes.size());
    FUZZ_CHECK(layout.Text(bytes, k) == LineOf(bytes, k));
  }
  const auto changed = WithLine(bytes, layout, n, text);
  if (!changed) return 0;
  for (int k = 1; k <= 12; ++k) {
    FUZZ_CHECK(LineOf(*changed, k) == (k == n ? text : LineOf(bytes, k)));
  }
  if (n <= layout.present) {
    const LineSpan& span = layout.lines[static_cast<std::size_t>(n - 1)];
    FUZZ_CHECK(changed->substr(0, span.begin) == bytes.substr(0, span.begin));
    FUZZ_CHECK(changed->substr(span.begin + text.size()) == bytes.substr(span.end));
  } else {
    FUZZ_CHECK(changed->substr(0, layout.text_end) == bytes.substr(0, layout.text_end));
    FUZZ_CHECK(
        std::string_view(*changed).ends_with(std::string_view(bytes).substr(layout.text_end)));
  }
  return 0;
}
