// Wires the real console, clock, speaker and world folder to the game.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/disk.h"
#include "console/front_end.h"
#include "console/program_runner.h"
#include "play/game.h"
#include "play/lifecycle.h"

namespace {

// A closed standard descriptor would be handed to the next file the program
// opens (its signal pipe, the world folder), which would then serve as its
// input or output. Each is taken by the null device first; standard output
// gets it for reading only, so writing fails as to a closed output does.
void ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ReserveStandardDescriptors();
  vellumark::FrontEnd front = vellumark::OpenFrontEnd();
  std::unique_ptr<vellumark::Disk> disk = vellumark::MakeRealDisk(".");
  vellumark::PathProgramRunner runner;
  vellumark::Platform platform{*front.console, *front.speaker, *front.clock, *disk, runner,
                               std::vector<std::string>(argv + 1, argv + argc)};
  const int code = vellumark::RunGame(platform);
  front.console.reset();  // restores the terminal
  return code;
}
