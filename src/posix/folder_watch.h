// A kernel watch (inotify) on the world folder: it tells which entries were
// created, removed or renamed, by this program or any other, so the name
// index never has to list the folder to notice them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/disk.h"

namespace vellumark {

class FolderWatch {
 public:
  // A watch on the folder open as `dir_fd` (opened from `folder`); nullptr
  // where none can be had: no inotify instance or watch left, or a file
  // system whose changes made elsewhere give no events (network and FUSE
  // file systems). Entries starting with `ignored_prefix` are never reported.
  static std::unique_ptr<FolderWatch> Start(int dir_fd, const std::string& folder,
                                            std::string ignored_prefix);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // The changes since the last call, each entry with what it is now. Where
  // the kernel signals the watch's events, a call with none since the last
  // asks the kernel nothing. Once the watch has ended (the folder was
  // removed or its file system unmounted) or cannot be read, `watched` is
  // false from then on.
  FolderChanges Changes();

  // Takes the watch off the folder; `watched` is false from then on. The
  // kernel frees a watch after a wait of some milliseconds, which closing
  // the watch would sit through: removed early, it is freed meanwhile, and
  // the close at the end finds little or nothing left to wait for.
  void Remove();

 private:
  FolderWatch(int fd, int wd, int dir_fd, std::string ignored_prefix)
      : fd_(fd), wd_(wd), dir_fd_(dir_fd), ignored_prefix_(std::move(ignored_prefix)) {}
  void Stop();

  int fd_;
  int wd_;
  bool removed_ = false;
  // The kernel signals each event, so a look with no signal since the last
  // one needs no read of the queue.
  bool signalled_ = false;
  std::uint32_t seen_ = 0;
  int dir_fd_;
  std::string ignored_prefix_;
};

}  // namespace vellumark
