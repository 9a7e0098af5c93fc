#include "world/text_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace vellumark::world {
namespace {

// Numbers are dense, in the order of first sight, and each text keeps its
// own through every growth of the table and of the block of texts.
TEST(TextIds, NumbersEachTextOnceInTheOrderFirstSeen) {
  std::mt19937 random(16);
  TextIds ids;
  std::map<std::string, std::uint32_t> model;
  for (int i = 0; i < 20000; ++i) {
    std::string text(random() % 12, 'a');
    for (char& c : text) c = static_cast<char>('a' + random() % 3);
    const auto [id, added] = ids.Intern(text);
    const auto [at, fresh] = model.try_emplace(text, static_cast<std::uint32_t>(model.size()));
    ASSERT_EQ(added, fresh) << text;
    ASSERT_EQ(id, at->second) << text;
  }
  ASSERT_EQ(ids.size(), model.size());
  for (const auto& [text, id] : model) {
    EXPECT_EQ(ids.Text(id), text);
    EXPECT_EQ(ids.Find(text), id);
  }
  EXPECT_EQ(ids.Find("not there"), std::nullopt);
  EXPECT_EQ(TextIds().Find(""), std::nullopt);
}

}  // namespace
}  // namespace vellumark::world
