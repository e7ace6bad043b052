// The booking of memory against the limit, the same on every host; what the process can still
// get from the system is the host's (posix/, windows/: Look_At_Limits).
#include "platform/memory.h"

#include <algorithm>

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
  int questions_left = 0;
} state;

int64_t Room_Under_Limits() {
  const int64_t since = state.taken - state.taken_at_look;
  if (--state.questions_left < 0 || since > Bytes_Per_Look || since < -Bytes_Per_Look) {
    state.room = Look_At_Limits();
    state.taken_at_look = state.taken;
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

void Reset_Memory(int64_t limit) {
  state = Memory_State{};
  state.limit = limit;
}

}  // namespace platform
