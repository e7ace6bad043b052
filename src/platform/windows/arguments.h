// The command line's words as the program takes them (host.h: Host_Arguments), for its tests.
// Not for use outside platform/.
#pragma once

#include <string>
#include <vector>

namespace platform::win {

// What a Unix shell makes of a wildcard in the last name of a path, which neither cmd nor
// PowerShell does for a program: the names it matches, in byte order, with the path's directory
// in front. Under Program Files the names are the game's: the folder's and its virtual store's
// (virtual_store.h), each once.
std::vector<std::string> Expanded_Arguments(const std::vector<std::string>& words);

}  // namespace platform::win
