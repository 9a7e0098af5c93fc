// Whole games whose every choice (the world, each command line, each answer,
// how each run ends) comes from the fuzzer's bytes, checked against the
// invariants of the game model: no new position file, a stored start that
// loads, no item lost or doubled.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "support/game_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vellumark::testing::ByteChoices choices(data, size);
  const std::string failure = vellumark::testing::PlayModelGames(choices);
  if (!failure.empty()) std::fprintf(stderr, "%s\n", failure.c_str());
  FUZZ_CHECK(failure.empty());
  return 0;
}
