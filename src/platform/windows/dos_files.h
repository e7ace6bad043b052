// What the Windows file services show of their save lock, for tests. Not for use outside
// platform/.
#pragma once

#include <string>

namespace platform::win {

// The name of the save lock (a mutex) of the file at a host path: the same for every path that
// leads to that file. Empty when nothing is there.
std::wstring Save_Lock_Name(const std::string& host_path);

}  // namespace platform::win
