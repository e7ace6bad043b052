/*
 * Forks, runs the binary in the child and gathers its output in the parent through two pipes. Both
 * are polled together, so a child filling one never blocks while the parent waits on the other.
 */
#include "e2e/run_korvelin.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace e2e {

Ran Run_Korvelin(const std::vector<std::string>& args, const std::string& cwd, int out) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out >= 0 ? out : out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], null}) close(fd);
    if (out >= 0) close(out);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // An ignored SIGPIPE would stay ignored across execv.
    signal(SIGPIPE, SIG_DFL);
    std::vector<char*> argv{const_cast<char*>(KORVELIN_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if execv failed.
    _exit(127);
  }
  // The parent must drop its write ends, or read would never report the end of the output.
  close(out_pipe[1]);
  close(err_pipe[1]);
  Ran ran;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* into[2] = {&ran.out, &ran.err};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool killed = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      killed = true;
      break;
    }
    // The 200 ms limit brings a silent child back to the deadline check.
    if (poll(fds, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  // Reaps the child, killed or not, so no zombie stays behind.
  waitpid(child, &status, 0);
  ran.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

}  // namespace e2e
