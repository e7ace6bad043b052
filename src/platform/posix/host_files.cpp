#include "platform/host_files.h"

#include <dirent.h>

#include <cerrno>

#include "platform/host_files_detail.h"

namespace platform {

size_t Host_Dir_Length(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool host_files_detail::For_Each_Entry(std::string_view dir,
                                       const std::function<bool(std::string_view)>& each) {
  const std::string path = dir.empty() ? std::string(".") : std::string(dir);
  DIR* d = nullptr;
  while ((d = opendir(path.c_str())) == nullptr && errno == EINTR) {
  }
  if (d == nullptr) return false;
  while (const dirent* e = readdir(d))
    if (!each(e->d_name)) break;
  closedir(d);
  return true;
}

}  // namespace platform
