#include "platform/stream_write.h"

namespace platform {

// Windows' C library is not interrupted by signals: its own stream writes whole, and the flush
// tells whether the text reached the console, pipe or file.
bool Write_All(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

}  // namespace platform
