// KORVELIN: reads no arguments, no configuration and no environment; everything happens on the
// terminal it was started in.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "platform/console.h"
#include "platform/terminal.h"

int main() {
  std::string why;
  std::unique_ptr<platform::Console> terminal = platform::Open_Terminal(why);
  if (!terminal) {
    std::fprintf(stderr, "korvelin: %s\n", why.c_str());
    return 1;
  }
  platform::Use_Console(terminal.get());
  Run_Korvelin();
}
