#include "support/posix/child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace fake {

Child_Result In_Child(const std::function<std::string()>& body) {
  Child_Result r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    std::string out = body();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
  return r;
}

}  // namespace fake
