// Any bytes, cut into reads at any times, never crash the key parser nor leave it holding bytes
// once their time is up; what a paste gives is never a control or extended key.
#include "platform/posix/key_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  platform::Key_Parser parser((data[0] & 1) != 0);
  std::vector<platform::Input_Event> events;
  int64_t now = 0;
  size_t i = 1;
  while (i < size) {
    // Each read: a byte giving its length and the time since the last, then its bytes.
    size_t length = 1 + data[i] % 16;
    now += data[i] / 16 * 4;
    ++i;
    size_t take = length < size - i ? length : size - i;
    parser.Feed(std::string_view(reinterpret_cast<const char*>(data + i), take), now, events);
    i += take;
  }
  parser.Expire(now + 1000, events);
  if (parser.Deadline() != -1) std::abort();
  for (const platform::Input_Event& e : events) {
    if (e.kind == platform::Input_Event::Mouse && (e.mouse.column < 1 || e.mouse.row < 1))
      std::abort();
    if (e.pasted && (e.key.ch < 32 || e.key.ch == 127)) std::abort();  // a paste is text only
  }
  return 0;
}
