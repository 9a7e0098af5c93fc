// The page's script checks names it finds in the browser's storage with a
// rule of its own (web/page/entry_names.js); this and the page's test hold
// both to one table of names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/disk.h"

namespace vellumark {
namespace {

// The table's JSON strings stand for bytes, as the page's names do: each
// character (at most \u00ff) is one byte.
std::string JsonBytes(std::string_view text, std::size_t& at) {
  std::string out;
  for (++at; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    const char escaped = text[++at];
    if (escaped == 'u') {
      const int code = std::stoi(std::string(text.substr(at + 1, 4)), nullptr, 16);
      EXPECT_LE(code, 0xFF) << text;
      out += static_cast<char>(code);
      at += 4;
    } else {
      out += escaped;  // \" \\ \/
    }
  }
  ++at;
  return out;
}

std::vector<std::pair<std::string, bool>> TableOfNames() {
  std::ifstream file(VELLUMARK_SOURCE_DIR "/web/test/entry_names.json");
  std::stringstream all;
  all << file.rdbuf();
  std::vector<std::pair<std::string, bool>> rows;
  std::string line;
  while (std::getline(all, line)) {
    std::size_t at = line.find("[\"");
    if (at == std::string::npos) continue;
    ++at;
    std::string name = JsonBytes(line, at);
    rows.emplace_back(std::move(name), line.find("true", at) != std::string::npos);
  }
  return rows;
}

TEST(IsPlainEntryName, FollowsTheTableThePageIsHeldTo) {
  const auto rows = TableOfNames();
  ASSERT_FALSE(rows.empty());
  for (const auto& [name, plain] : rows) {
    EXPECT_EQ(IsPlainEntryName(name), plain) << '"' << name << "\" (" << name.size() << " bytes)";
  }
}

}  // namespace
}  // namespace vellumark
