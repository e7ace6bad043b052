// Pieces of the DOS view shared by its two halves: the pure rules (dos_names.cpp) and the host
// side (dos.cpp). Not for use outside platform/.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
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
// own in to make a call fail. `open` never creates, so it takes no mode.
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

inline char Ascii_Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace platform::dos_detail
