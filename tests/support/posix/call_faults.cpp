#include "support/posix/call_faults.h"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace fake {

namespace pd = platform::dos_detail;

Call_Faults faults;

bool Call_Faults::Fails(const char* name) {
  if (slow_us > 0) {
    static std::minstd_rand random(static_cast<unsigned>(getpid()));
    usleep(static_cast<useconds_t>(random() % static_cast<unsigned>(slow_us)));
  }
  ++made[name];
  const int place = count++;
  const bool by_name = call == name && times > 0;
  if (!by_name && place != nth) return false;
  if (by_name) --times;
  failed = name;
  errno = err;
  return true;
}

namespace {
const pd::Host_Calls& Real() {
  return pd::Real_Calls();
}
const pd::Host_Calls Faulty{
    [](const char* p, int f) { return faults.Fails("open") ? -1 : Real().open(p, f); },
    [](int fd, void* b, size_t n) { return faults.Fails("read") ? -1 : Real().read(fd, b, n); },
    [](int fd, const void* b, size_t n) {
      return faults.Fails("write") ? -1 : Real().write(fd, b, n);
    },
    [](int fd, off_t o, int w) {
      return faults.Fails("lseek") ? off_t{-1} : Real().lseek(fd, o, w);
    },
    [](int fd, struct stat* st) { return faults.Fails("fstat") ? -1 : Real().fstat(fd, st); },
    [](const char* p, struct stat* st) { return faults.Fails("stat") ? -1 : Real().stat(p, st); },
    [](int fd, int c, int a) { return faults.Fails("fcntl") ? -1 : Real().fcntl(fd, c, a); },
    [](int fd) { return faults.Fails("fsync") ? -1 : Real().fsync(fd); },
    // A failing close has closed the file all the same, as on Linux.
    [](int fd) { return faults.Fails("close") ? (Real().close(fd), -1) : Real().close(fd); },
    [](int fd, int c, struct flock* l) {
      return faults.Fails("lock") ? -1 : Real().lock(fd, c, l);
    },
    [](int d, const char* n, int f, mode_t m) {
      return faults.Fails("create_at") ? -1 : Real().create_at(d, n, f, m);
    },
    [](int fd, uid_t u, gid_t g) { return faults.Fails("fchown") ? -1 : Real().fchown(fd, u, g); },
    [](int fd, mode_t m) { return faults.Fails("fchmod") ? -1 : Real().fchmod(fd, m); },
    [](int a, const char* f, int b, const char* t) {
      return faults.Fails("renameat") ? -1 : Real().renameat(a, f, b, t);
    },
    [](int d, const char* n, int f) {
      return faults.Fails("unlinkat") ? -1 : Real().unlinkat(d, n, f);
    },
    [](const char* p, char* r) {
      return faults.Fails("realpath") ? static_cast<char*>(nullptr) : Real().realpath(p, r);
    },
    [](const struct timespec* w, struct timespec* l) {
      return faults.Fails("nanosleep") ? -1 : Real().nanosleep(w, l);
    },
};
}  // namespace

const pd::Host_Calls& Faulty_Calls() {
  return Faulty;
}

Scoped_Faulty_Calls::Scoped_Faulty_Calls() {
  faults = Call_Faults{};
  pd::Calls() = Faulty;
}
Scoped_Faulty_Calls::~Scoped_Faulty_Calls() {
  pd::Calls() = pd::Real_Calls();
  faults = Call_Faults{};
}

}  // namespace fake
