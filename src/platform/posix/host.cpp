#include "platform/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/posix/terminal.h"

namespace platform {

void Start_Host_Process() {}

std::unique_ptr<Console> Open_Host_Console(std::string& why) {
  return Open_Terminal(why);
}

std::vector<std::string> Host_Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

std::vector<std::string> Game_Copies(std::vector<std::string> args) {
  return args;
}

void Pause_Before_Closing() {}  // a terminal stays open after the program

bool Standard_Streams_Interactive() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

Host_Entry_Kind Host_Entry_At(const std::string& path, std::string& absolute) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return Host_Entry_Kind::None;
  absolute = real;
  std::free(real);
  struct stat st {};
  if (stat(absolute.c_str(), &st) != 0) return Host_Entry_Kind::None;
  if (S_ISREG(st.st_mode)) return Host_Entry_Kind::File;
  if (S_ISDIR(st.st_mode)) return Host_Entry_Kind::Directory;
  return Host_Entry_Kind::None;
}

bool Set_Current_Host_Dir(const std::string& dir) {
  return chdir(dir.c_str()) == 0;
}

}  // namespace platform
