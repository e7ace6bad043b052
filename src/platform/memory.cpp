// The booking of memory against the limit, the same on every host; what the process can still
// get from the system is the host's (posix/, windows/: Look_At_Limits).
#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/memory_detail.h"

namespace platform {
namespace {

using memory_detail::Look_At_Limits;
using memory_detail::Unlimited;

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
  data_ = memory_detail::Map_Pages(bytes);
  if (data_ == nullptr) {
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
    memory_detail::Unmap_Pages(data_, bytes_);
  state.pages -= static_cast<int64_t>(bytes_);
}

void Reset_Memory(int64_t limit) {
  const int64_t pages = state.pages;  // still held by their owners
  state = Memory_State{};
  state.limit = limit;
  state.pages = state.pages_at_look = pages;
}

}  // namespace platform
