#include "platform/host.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include "platform/windows/wide.h"

namespace platform {

std::vector<std::string> Host_Arguments(int argc, char** argv) {
  // The narrow argv went through the code page, which may lack a name's characters.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(win::To_Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

}  // namespace platform
