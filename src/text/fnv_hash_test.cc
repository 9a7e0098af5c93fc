#include "text/fnv_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumark {
namespace {

// Published pages keep the value: it must stay FNV-1a exactly, however the
// bytes are handed over.
TEST(FnvHash, GivesTheStandardValuesInAnyPieces) {
  const struct {
    std::string_view bytes;
    std::uint64_t value;
  } cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  };
  for (const auto& c : cases) {
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      FnvHash h;
      h.Add(c.bytes.substr(0, cut));
      h.Add(c.bytes.substr(cut));
      EXPECT_EQ(h.value(), c.value) << c.bytes << " cut at " << cut;
    }
  }
}

TEST(FnvHash, AWordIsItsEightBytesLowestFirst) {
  FnvHash word, bytes;
  word.Add(std::uint64_t{0x0807060504030201});
  bytes.Add(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  EXPECT_EQ(word.value(), bytes.value());
}

}  // namespace
}  // namespace vellumark
