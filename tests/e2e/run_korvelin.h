// The real binary as a plain command: run with arguments in a directory, nothing on standard
// input, its output and exit status collected.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Ran {
  int status = -1;  // the exit status; -1 when it had to be killed
  std::string out, err;
};

// Runs the binary in `cwd` with nothing on standard input, and gives it 20 s. Its standard
// output is collected, or goes to `out` when one is given. SIGPIPE is as a shell leaves it.
Ran Run_Korvelin(const std::vector<std::string>& args, const std::string& cwd, int out = -1);

}  // namespace e2e
