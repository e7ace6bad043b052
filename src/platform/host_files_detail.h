// The host's half of the host files. Not for use outside platform/.
#pragma once

#include <functional>
#include <string_view>

namespace platform::host_files_detail {

// Calls `each` with the name of every entry of the host directory `dir` ("" for the current
// one), in the directory's own order, until it returns false. False when the directory cannot
// be read.
bool For_Each_Entry(std::string_view dir, const std::function<bool(std::string_view)>& each);

}  // namespace platform::host_files_detail
