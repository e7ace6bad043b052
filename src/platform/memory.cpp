#include "platform/memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace platform {
namespace {

constexpr int64_t Unlimited = INT64_MAX / 4;
// Kept free for what the modules take without booking it: texts, the reading of a directory,
// the C library's own buffers.
constexpr int64_t Reserve = int64_t{1} << 20;
// How often the process's limits are looked at again: after this many questions, or once this
// much was booked or given back since.
constexpr int Questions_Per_Look = 256;
constexpr int64_t Bytes_Per_Look = int64_t{64} << 10;

struct Memory_State {
  int64_t limit = Default_Memory_Limit;
  int64_t taken = 0;
  // What the process's limits left when last looked at, and what was booked then.
  int64_t room = Unlimited;
  int64_t taken_at_look = 0;
  // Bytes held in Page_Blocks, and as many when last looked: not booked, but they move what
  // the limits leave as much as booked memory does.
  int64_t pages = 0;
  int64_t pages_at_look = 0;
  int questions_left = 0;
} state;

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

// The largest block the process can still get from the system, less the reserve.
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

int64_t Room_Under_Limits() {
  const int64_t since = state.taken - state.taken_at_look + (state.pages - state.pages_at_look);
  if (--state.questions_left < 0 || since > Bytes_Per_Look || since < -Bytes_Per_Look) {
    state.room = Look_At_Limits();
    state.taken_at_look = state.taken;
    state.pages_at_look = state.pages;
    state.questions_left = Questions_Per_Look;
    return state.room;
  }
  return state.room - since;
}

}  // namespace

int64_t Max_Avail() {
  const int64_t budget = state.taken >= state.limit ? 0 : state.limit - state.taken;
  return std::max<int64_t>(0, std::min(budget, Room_Under_Limits()));
}

bool Take_Memory(int64_t bytes) {
  if (bytes < 0 || bytes > Max_Avail()) return false;
  state.taken += bytes;
  return true;
}

void Give_Memory(int64_t bytes) {
  state.taken = bytes > state.taken ? 0 : state.taken - bytes;
}

Page_Block::Page_Block(size_t bytes) : bytes_(bytes) {
  data_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data_ == MAP_FAILED) {
    data_ = std::calloc(1, bytes);
    in_heap_ = true;
  }
  if (data_ == nullptr) throw std::bad_alloc();
  state.pages += static_cast<int64_t>(bytes);
}

Page_Block::~Page_Block() {
  if (data_ == nullptr) return;
  if (in_heap_)
    std::free(data_);
  else
    munmap(data_, bytes_);
  state.pages -= static_cast<int64_t>(bytes_);
}

void Reset_Memory(int64_t limit) {
  const int64_t pages = state.pages;  // still held by their owners
  state = Memory_State{};
  state.limit = limit;
  state.pages = state.pages_at_look = pages;
}

}  // namespace platform
