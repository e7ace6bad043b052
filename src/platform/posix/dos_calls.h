// The system calls of the POSIX file services, one pointer each: the real ones unless a test put
// its own in to make a call fail. Not for use outside platform/.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "platform/dos_detail.h"

namespace platform::dos_detail {

// `open` never creates, so it takes no mode; only a save's new copy is created, by `create_at`,
// always new (O_EXCL). A test may also slow a call down.
struct Host_Calls {
  int (*open)(const char* path, int flags);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  off_t (*lseek)(int fd, off_t offset, int whence);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*fcntl)(int fd, int command, int argument);
  int (*fsync)(int fd);
  int (*close)(int fd);
  // The save's own calls.
  int (*lock)(int fd, int command, struct flock* lock);  // fcntl's open-file-description locks
  int (*create_at)(int dir_fd, const char* name, int flags, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*renameat)(int from_dir, const char* from, int to_dir, const char* to);
  int (*unlinkat)(int dir_fd, const char* name, int flags);
  char* (*realpath)(const char* path, char* resolved);
  int (*nanosleep)(const struct timespec* wait, struct timespec* left);  // between lock tries
};
Host_Calls& Calls();
const Host_Calls& Real_Calls();

// Runs a system call again for as long as a signal interrupts it.
template <class Call>
auto Retrying(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

inline Entry_Kind Kind_Of(mode_t mode) {
  return S_ISREG(mode)   ? Entry_Kind::File
         : S_ISDIR(mode) ? Entry_Kind::Directory
                         : Entry_Kind::Other;
}

// DOS attributes of a regular file or directory (`path` relative to dir_fd, `name` the entry's
// own).
uint8_t Attributes_Of(int dir_fd, const char* path, std::string_view name, const struct stat& st);

}  // namespace platform::dos_detail
