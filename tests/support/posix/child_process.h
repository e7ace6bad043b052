// A piece of a test run in a child process of its own, for what must not touch the test
// process: lowered limits, another user, another mount namespace.
#pragma once

#include <functional>
#include <string>

namespace fake {

struct Child_Result {
  bool exited = false;  // ended normally, not by a signal
  int code = -1;        // its exit status, or minus the signal's number
  std::string out;      // its standard output, then the text the body returned
};

// Runs body in a forked child, its standard output collected, and gives back what it wrote and
// the text it returned. A body that ends the child itself (_exit) is seen by its exit status.
Child_Result In_Child(const std::function<std::string()>& body);

}  // namespace fake
