// Names in a host directory, outside the DOS view: for the command line, which names files by
// their host paths.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The entry of the host directory `dir` ("" for the current one) whose name is `name` but for
// the case of ASCII letters: `name` itself when it is there, else the first such name in byte
// order, so that the choice does not depend on the directory's order. Empty when there is none
// or the directory cannot be read.
std::string Host_Name_Ignoring_Case(std::string_view dir, std::string_view name);

}  // namespace platform
