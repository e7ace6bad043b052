#include "platform/memory.h"

namespace platform {
namespace {
struct Memory_State {
  int64_t limit = Default_Memory_Limit;
  int64_t taken = 0;
} state;
}  // namespace

int64_t Max_Avail() {
  return state.taken >= state.limit ? 0 : state.limit - state.taken;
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
  state.limit = limit;
  state.taken = 0;
}

}  // namespace platform
