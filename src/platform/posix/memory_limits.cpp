// What the process may still take under its POSIX limits (RLIMIT_AS, RLIMIT_DATA), from what
// /proc says it uses; pages from mmap.
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/memory_detail.h"

namespace platform::memory_detail {
namespace {

int64_t Limit_Of(int resource) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return Unlimited;
  return static_cast<int64_t>(std::min<rlim_t>(r.rlim_cur, Unlimited));
}

// Address space and data the process uses now (/proc/self/statm counts pages: size, resident,
// shared, text, library, data and stack, dirty).
bool Usage(int64_t& address_space, int64_t& data) {
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128];
  ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  long long size = 0, resident = 0, shared = 0, code = 0, lib = 0, data_pages = 0;
  if (std::sscanf(text, "%lld %lld %lld %lld %lld %lld", &size, &resident, &shared, &code, &lib,
                  &data_pages) != 6)
    return false;
  const int64_t page = sysconf(_SC_PAGESIZE);
  address_space = size * page;
  data = data_pages * page;
  return true;
}

}  // namespace

int64_t Look_At_Limits() {
  const int64_t as_limit = Limit_Of(RLIMIT_AS), data_limit = Limit_Of(RLIMIT_DATA);
  if (as_limit == Unlimited && data_limit == Unlimited) return Unlimited;
  int64_t address_space = 0, data = 0;
  if (!Usage(address_space, data)) return Unlimited;  // the allocation itself will tell
  int64_t room = std::min(as_limit - address_space, data_limit - data);
  // The free top of the heap is taken again without asking the system, and lies in one piece
  // with what the system still gives; free pieces inside the heap are not counted, as they may
  // be too small for a block.
  room += static_cast<int64_t>(mallinfo2().keepcost);
  return std::max<int64_t>(0, room - Reserve);
}

void* Map_Pages(size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void Unmap_Pages(void* pages, size_t bytes) {
  munmap(pages, bytes);
}

}  // namespace platform::memory_detail
