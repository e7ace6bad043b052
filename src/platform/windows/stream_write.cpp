// A report on Windows: to a console as Unicode text (WriteConsoleW, whatever the console's code
// page), to a pipe or file as the very UTF-8 bytes the Linux build writes (WriteFile on the
// stream's own handle, so the C library's text mode adds no carriage returns).
#include "platform/stream_write.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

#include "platform/windows/wide.h"

namespace platform {

bool Write_All(std::FILE* stream, std::string_view text) {
  if (std::fflush(stream) != 0) return false;
  const int fd = _fileno(stream);
  if (fd < 0) return false;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) {
    const std::wstring wide = win::To_Wide(text);
    for (size_t at = 0; at < wide.size();) {
      // In pieces a console takes at once, never between the halves of a surrogate pair.
      size_t n = std::min<size_t>(wide.size() - at, 8192);
      if (at + n < wide.size() && wide[at + n] >= 0xDC00 && wide[at + n] <= 0xDFFF) --n;
      DWORD put = 0;
      if (!WriteConsoleW(h, wide.data() + at, static_cast<DWORD>(n), &put, nullptr) || put == 0)
        return false;
      at += put;
    }
    return true;
  }
  while (!text.empty()) {
    DWORD put = 0;
    const DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 20));
    if (!WriteFile(h, text.data(), n, &put, nullptr) || put == 0) return false;
    text.remove_prefix(put);
  }
  return true;
}

}  // namespace platform
