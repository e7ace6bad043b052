#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/host_files_detail.h"

namespace platform {

// The slash counts as part of the directory: "a/b" gives 2, "b" gives 0.
size_t Host_Dir_Length(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// False means only that the directory could not be opened; a callback that stops the walk early
// still yields true.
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

namespace platform {
namespace {

int Open_Retrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  while ((fd = open(path, flags | O_CLOEXEC, mode)) < 0 && errno == EINTR) {
  }
  return fd;
}

// The directory part of a path, for flushing a renaming and for telling 2 from 3.
std::string Dir_Of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

bool Dir_Exists(const std::string& path) {
  struct stat st {};
  return stat(Dir_Of(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int Copy_Host_File(std::string_view from_view, std::string_view to_view, Copy_Step& step) {
  const std::string from(from_view), to(to_view);
  step = Copy_Step::Reading;
  const int in = Open_Retrying(from.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return Dos_Error_Of(errno, Dir_Exists(from));
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return Dos_Access_Denied;
  }

  step = Copy_Step::Creating;
  // The 8.3 extension of a name is taken after its last dot: "KOR" here, never the random
  // letters, which could spell SCN or EML and have a copy left by a kill listed as a game.
  std::string temporary = to + ".korvelin-XXXXXX";
  int out;
  while ((out = mkostemp(temporary.data(), O_CLOEXEC)) < 0 && errno == EINTR) {
  }
  if (out < 0) {
    const int err = errno;
    close(in);
    return Dos_Error_Of(err, Dir_Exists(to), true);
  }
  int result = Dos_Ok;
  auto fail = [&](Copy_Step at, int err, bool writing) {
    step = at;
    result = Dos_Error_Of(err, true, writing);
  };
  if (fchmod(out, st.st_mode & 07777) != 0) fail(Copy_Step::Creating, errno, true);
  char buffer[1 << 16];
  while (result == Dos_Ok) {
    const ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      fail(Copy_Step::Reading, errno, false);
      break;
    }
    if (got == 0) break;
    for (ssize_t put = 0; put < got && result == Dos_Ok;) {
      const ssize_t n = write(out, buffer + put, static_cast<size_t>(got - put));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fail(Copy_Step::Writing, n < 0 ? errno : ENOSPC, true);
      } else {
        put += n;
      }
    }
  }
  close(in);
  if (result == Dos_Ok && fsync(out) != 0) fail(Copy_Step::Flushing, errno, true);
  if (close(out) != 0 && result == Dos_Ok) fail(Copy_Step::Flushing, errno, true);
  if (result == Dos_Ok && rename(temporary.c_str(), to.c_str()) != 0)
    fail(Copy_Step::Replacing, errno, true);
  if (result != Dos_Ok) {
    unlink(temporary.c_str());
    return result;
  }
  // The renaming on the disk too, so that the copy is there before the file is changed.
  const int dir = Open_Retrying(Dir_Of(to).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    if (fsync(dir) != 0 && errno != EINVAL) fail(Copy_Step::Replacing, errno, true);
    close(dir);
  }
  return result;
}

}  // namespace platform
