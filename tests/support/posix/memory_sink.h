// An Output_Sink that keeps every write, for tests and benchmarks of the frame writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal_output.h"

namespace fake {

struct Memory_Sink : platform::Output_Sink {
  std::vector<std::string> writes;
  void Write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::string Last() const { return writes.empty() ? std::string() : writes.back(); }
};

}  // namespace fake
