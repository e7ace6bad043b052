// Until the console seam on the Win32 console API is in, the full-screen program has no console
// on Windows and says so; the command line works without one.
#include "platform/host.h"

namespace platform {

std::unique_ptr<Console> Open_Host_Console(std::string& why) {
  why = "the full-screen program is not built for Windows yet; use the command line";
  return nullptr;
}

}  // namespace platform
