/*
 * Writes a whole text straight to a stream's descriptor, going on after partial writes and waiting
 * while it is full.
 */
#include "platform/stream_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool Write_All(std::FILE* stream, std::string_view text) {
  // What the stream still buffers goes out first, or it would appear after this text.
  if (std::fflush(stream) != 0) return false;
  const int fd = fileno(stream);
  if (fd < 0) return false;
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};  // a descriptor left non-blocking by whoever gave it to us
      poll(&p, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace platform
