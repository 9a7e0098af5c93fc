// Wires the real console, clock, speaker and world folder to the game.
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "play/lifecycle.h"
#include "posix/front_end.h"
#include "posix/path_program_runner.h"
#include "posix/real_disk.h"

int main(int argc, char** argv) {
  vellumark::FrontEnd front = vellumark::OpenFrontEnd();
  std::unique_ptr<vellumark::Disk> disk = vellumark::MakeRealDisk(".");
  vellumark::PathProgramRunner runner;
  vellumark::Platform platform{*front.console, *front.speaker, *front.clock, *disk, runner,
                               std::vector<std::string>(argv + 1, argv + argc)};
  const int code = vellumark::RunGame(platform);
  front.console.reset();  // restores the terminal
  return code;
}
