// KORVELIN: with no arguments the full-screen program on the terminal it was started in; with
// arguments a plain command (see command_line.h), unless they are files or folders a player
// started it on (start_place.h). No configuration; one environment variable, for scripts and tests
// on Windows (platform::Pause_Before_Closing).
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/start_place.h"
#include "cli/command_line.h"
#include "cli/command_table.h"
#include "platform/console.h"
#include "platform/host.h"

namespace {

// An option or a command's name first: the arguments are a command, whatever files there are.
bool Is_Command(const std::vector<std::string>& args) {
  if (args[0].starts_with('-')) return true;
  for (const CommandRow& command : Commands())
    if (args[0] == command.name) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  platform::Start_Host_Process();
  std::string start_file;
  if (argc > 1) {
    const std::vector<std::string> args = platform::Host_Arguments(argc, argv);
    if (args.empty() || Is_Command(args) || !Enter_Start_Place(args, start_file)) {
      const int status = RunCommandLine(platform::Game_Copies(args), stdout, stderr);
      platform::Pause_Before_Closing();
      return status;
    }
  }
  std::string why;
  std::unique_ptr<platform::Console> terminal = platform::Open_Host_Console(why);
  if (!terminal) {
    std::fprintf(stderr, "korvelin: %s\n", why.c_str());
    platform::Pause_Before_Closing();
    return 1;
  }
  platform::Use_Console(terminal.get());
  Run_Korvelin(start_file);
}
