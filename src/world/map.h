// The world as a Graphviz DOT graph: a node per position, the exits as
// arrows, the line-1 links as dashed arrows, missing targets as red nodes.
#pragma once

#include <string>

#include "world/folder.h"

namespace vellumark::world {

std::string MapWorld(const World& world);

}  // namespace vellumark::world
