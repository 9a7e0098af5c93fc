// The rooms of the example world, in the order they are written.
#pragma once

#include <span>

namespace vellumark {

struct ExampleRoom {
  // What line 12 holds: the fixed text, or a text made from the objects.
  enum Items { kFixed, kTrapdoorAndLoseObject, kWinObject };

  const char* file;
  // The name its failure message shows; nullptr: the file name without ".wpd".
  const char* shown_as;
  const char* line1;
  const char* description[4];  // lines 2 to 5
  const char* exits[6];        // N, S, E, W, U, D
  Items items_kind;
  const char* items;
};

// Every room of the example world, in the order MakeDummy writes them.
std::span<const ExampleRoom> ExampleWorld();

}  // namespace vellumark
