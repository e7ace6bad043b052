#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
Console* current = nullptr;
}

Console& The_Console() {
  if (current == nullptr) {
    // A programming error, not a user's: nothing above platform/ may run before main() or a test
    // fixture has installed a console.
    std::fputs("korvelin: no console installed\n", stderr);
    std::abort();
  }
  return *current;
}

void Use_Console(Console* console) {
  current = console;
}

}  // namespace platform
