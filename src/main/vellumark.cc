// Wires the real console, clock, speaker and world folder to the game.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "play/information.h"
#include "play/lifecycle.h"
#include "posix/front_end.h"
#include "posix/path_program_runner.h"
#include "posix/real_disk.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Before the terminal or the folder is touched: asking for help changes nothing.
  if (const auto text = vellumark::InformationRequest(args)) {
    const bool written = std::fputs(text->c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 101;
  }
  vellumark::FrontEnd front = vellumark::OpenFrontEnd();
  std::unique_ptr<vellumark::Disk> disk = vellumark::MakeRealDisk(".");
  vellumark::PathProgramRunner runner(front.release_terminal);
  vellumark::Platform platform{*front.console, *front.speaker, *front.clock,
                               *disk,          runner,         std::move(args)};
  const int code = vellumark::RunGame(platform);
  front.console.reset();  // restores the terminal
  return code;
}
