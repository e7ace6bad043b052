// Pieces of the DOS view shared by its two halves: the pure rules (dos_names.cpp) and the host
// side (dos.cpp). Not for use outside platform/.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dos_detail {

// A mask as DOS expands it: 8 name bytes and 3 extension bytes, '?' where anything goes.
void Mask_Pattern(std::string_view mask, uint8_t pattern[11]);
// An 8.3 name blank-padded into the same 11 bytes ("." and ".." stay in the name field).
void Fcb_Form(std::string_view dos_name, uint8_t fcb[11]);
bool Pattern_Matches(const uint8_t pattern[11], const uint8_t fcb[11]);

// The system calls of the file services, one pointer each: the real ones unless a test put its
// own in to make a call fail (or slow). `open` never creates, so it takes no mode; only a
// save's new copy is created, by `create_at`, always new (O_EXCL).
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

// How long Open_Again and a held open wait for another program's save (Save_Lock_Wait_Ms
// unless a test makes it shorter).
int& Save_Lock_Wait();

// Runs a system call again for as long as a signal interrupts it.
template <class Call>
auto Retrying(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

inline char Ascii_Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace platform::dos_detail
