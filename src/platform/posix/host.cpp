#include "platform/host.h"

#include "platform/posix/terminal.h"

namespace platform {

void Start_Host_Process() {}

std::unique_ptr<Console> Open_Host_Console(std::string& why) {
  return Open_Terminal(why);
}

std::vector<std::string> Host_Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void Pause_Before_Closing() {}  // a terminal stays open after the program

}  // namespace platform
