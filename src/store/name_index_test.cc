#include "store/name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>

namespace vellumark {
namespace {

// Two letters of key, so that keys share entries and the table fills
// with runs of neighbouring slots; names starting with "-" have none.
std::optional<std::string> TwoLetterKey(std::string_view entry) {
  if (entry.empty() || entry[0] == '-') return std::nullopt;
  std::string key(entry.substr(0, 2));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The name before its first ".", in capitals: "ab" and "Ab" have keys that
// are their names in capitals, "ab.1" one that is not; all three share "AB".
std::optional<std::string> KeyBeforeTheDot(std::string_view entry) {
  if (entry.empty() || entry[0] == '-') return std::nullopt;
  std::string key(entry.substr(0, entry.find('.')));
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

using Model = std::map<std::string, std::set<std::string>>;

void ExpectSame(const NameIndex& index, const Model& model, const std::vector<std::string>& keys) {
  std::size_t count = 0;
  for (const std::string& key : keys) {
    std::set<std::string> got;
    index.ForEach(key, [&](std::string_view entry) {
      EXPECT_TRUE(got.emplace(entry).second) << "twice: " << entry;
    });
    const auto want = model.find(key);
    EXPECT_EQ(got, want == model.end() ? std::set<std::string>{} : want->second) << key;
    count += got.size();
  }
  EXPECT_EQ(index.size(), count);
}

std::vector<std::string> AllKeys() {
  std::vector<std::string> keys;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) keys.push_back(std::string{a, b});
  }
  return keys;
}

void HoldsWhatAPlainMapHolds(NameIndex::KeyOf key_of,
                             const std::function<std::string()>& some_entry, std::mt19937& random) {
  NameIndex index(key_of);
  Model model;
  for (int round = 0; round < 40; ++round) {
    if (round % 10 == 0) {
      std::vector<std::string> listing{"-no key", "-"};
      model.clear();
      const int n = static_cast<int>(random() % 1500);
      for (int i = 0; i < n; ++i) {
        const std::string entry = some_entry();
        // A name listed twice is held once.
        model[*key_of(entry)].insert(entry);
        listing.push_back(entry);
      }
      std::shuffle(listing.begin(), listing.end(), random);
      index.Assign(std::move(listing));
    }
    for (int change = 0; change < 400; ++change) {
      const std::string entry = some_entry();
      const std::string key = *key_of(entry);
      if (random() % 2) {
        index.Add(key, entry);
        model[key].insert(entry);
      } else {
        index.Remove(key, entry);
        if (const auto found = model.find(key); found != model.end()) {
          found->second.erase(entry);
          if (found->second.empty()) model.erase(found);
        }
      }
    }
    std::set<std::string> keys;
    for (const std::string& key : AllKeys()) keys.insert(key);
    for (const auto& [key, entries] : model) keys.insert(key);
    ExpectSame(index, model, {keys.begin(), keys.end()});
  }
}

// Whatever the order of listings, additions and removals, every key finds
// exactly the entries a plain map of sets holds: with keys kept beside their
// names, and with keys that are mostly the names themselves in capitals,
// sharing a key with names that are not.
TEST(NameIndex, HoldsWhatAPlainMapHolds) {
  for (const NameIndex::KeyOf key_of : {&TwoLetterKey, &KeyBeforeTheDot}) {
    SCOPED_TRACE(key_of == &TwoLetterKey ? "two letters" : "before the dot");
    std::mt19937 random(26);
    const std::vector<std::string> keys = AllKeys();
    auto some_entry = [&] {
      std::string entry = keys[random() % keys.size()];
      if (random() % 2) entry[0] = static_cast<char>(std::tolower(entry[0]));
      if (random() % 2) entry[1] = static_cast<char>(std::tolower(entry[1]));
      switch (random() % 3) {
        case 0:
          return entry;
        case 1:
          return entry + "." + std::to_string(random() % 4);
        default:
          return entry + std::to_string(random() % 4);
      }
    };
    HoldsWhatAPlainMapHolds(key_of, some_entry, random);
  }
}

// Names that come and go between listings, as under a watch that never
// loses an event: the ones that stay are found, however long the game runs.
TEST(NameIndex, ChurnBetweenListingsKeepsWhatStays) {
  NameIndex index(&TwoLetterKey);
  const std::string stays_a = "AB" + std::string(300, 'a');
  const std::string stays_b = "AB" + std::string(300, 'b');
  index.Assign({stays_a, "CD-stays"});
  index.Add("AB", stays_b);
  for (int i = 0; i < 2000; ++i) {
    const std::string passing = "AB" + std::to_string(i) + std::string(200, 'x');
    index.Add("AB", passing);
    index.Add("CD", "CD" + std::to_string(i));
    index.Remove("AB", passing);
    index.Remove("CD", "CD" + std::to_string(i));
  }
  std::set<std::string> got;
  index.ForEach("AB", [&](std::string_view entry) { got.emplace(entry); });
  EXPECT_EQ(got, (std::set<std::string>{stays_a, stays_b}));
  got.clear();
  index.ForEach("CD", [&](std::string_view entry) { got.emplace(entry); });
  EXPECT_EQ(got, std::set<std::string>{"CD-stays"});
  EXPECT_EQ(index.size(), 3u);
}

// Listings large and small one after another in the same index, with names
// of every length it keeps: each finds exactly what it listed, however the
// storage of the listings before it was laid out.
TEST(NameIndex, EachListingHoldsWhatItListedWhateverCameBefore) {
  const std::vector<std::string> keys = AllKeys();
  const std::string longest = "AB" + std::string(65533, 'x');   // 65,535 bytes: kept
  const std::string too_long = "AB" + std::string(65534, 'y');  // left out
  std::mt19937 random(26);
  NameIndex index(&TwoLetterKey);
  int round = 0;
  for (int size : {20000, 3, 70000, 0, 5000, 20000}) {
    std::vector<std::string> listing{too_long};
    Model model;
    for (int i = 0; i < size; ++i) {
      std::string entry = keys[random() % keys.size()] + std::to_string(i);
      model[entry.substr(0, 2)].insert(entry);
      listing.push_back(std::move(entry));
    }
    if (round++ % 2 == 0) {
      listing.push_back(longest);
      model["AB"].insert(longest);
    }
    std::shuffle(listing.begin(), listing.end(), random);
    index.Assign(listing);
    ExpectSame(index, model, keys);
  }
}

TEST(NameIndex, AnEmptyIndexFindsNothing) {
  NameIndex index(&TwoLetterKey);
  index.Remove("RO", "Road");
  index.ForEach("RO", [](std::string_view entry) { ADD_FAILURE() << entry; });
  index.Assign({});
  index.ForEach("RO", [](std::string_view entry) { ADD_FAILURE() << entry; });
  EXPECT_EQ(index.size(), 0u);
}

}  // namespace
}  // namespace vellumark
