// KORVELIN: with no arguments the full-screen program on the terminal it was started in; with
// arguments a plain command (see command_line.h). No configuration; one environment variable, for
// scripts and tests on Windows (platform::Pause_Before_Closing).
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "cli/command_line.h"
#include "platform/console.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  platform::Start_Host_Process();
  if (argc > 1) {
    const int status = RunCommandLine(platform::Host_Arguments(argc, argv), stdout, stderr);
    platform::Pause_Before_Closing();
    return status;
  }
  std::string why;
  std::unique_ptr<platform::Console> terminal = platform::Open_Host_Console(why);
  if (!terminal) {
    std::fprintf(stderr, "korvelin: %s\n", why.c_str());
    platform::Pause_Before_Closing();
    return 1;
  }
  platform::Use_Console(terminal.get());
  Run_Korvelin();
}
