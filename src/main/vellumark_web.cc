// The game in a web page (built by Emscripten): the page's files, console
// and sound given to the game, run after run.
#include <string>
#include <vector>

#include "play/information.h"
#include "web/browser_disk.h"
#include "web/browser_page.h"
#include "web/page_game.h"

int main() {
  vellumark::web::BrowserPage page;
  vellumark::web::BrowserDisk disk(page, page.Files());
  // The page's command line is that of its first run; a new run after an
  // end starts plainly, where the last one left the world.
  std::vector<std::string> args = vellumark::SplitAtBlanks({page.Args()});
  for (;;) {
    page.RunEnded(vellumark::web::PlayRun(page, disk, args));
    page.WaitNextRun();
    args.clear();
  }
}
