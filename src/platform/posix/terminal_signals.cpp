#include "platform/posix/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr int Waited_Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int Fault_Signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int Max_Signal = 65;

// Handlers can reach only globals; this is all of it.
struct Signal_State {
  bool installed = false;
  int wake_read = -1, wake_write = -1;
  volatile sig_atomic_t came[Max_Signal] = {};
  // When each signal last came, by a count that only the handler moves (the waited signals are
  // blocked while it runs, so it never interrupts itself): tells a stop from the continue after it.
  volatile sig_atomic_t clock = 0;
  volatile sig_atomic_t stamp[Max_Signal] = {};
  volatile sig_atomic_t armed = 0;
  char reset[512] = {};
  size_t reset_size = 0;
  int out_fd = -1, tty_fd = -1;
  termios saved{};
  struct sigaction before[Max_Signal] = {};
  bool handled[Max_Signal] = {};
};
Signal_State state;

void On_Signal(int sig) {
  int saved_errno = errno;
  state.clock = state.clock + 1;
  state.stamp[sig] = state.clock;
  state.came[sig] = 1;
  char b = static_cast<char>(sig);
  if (write(state.wake_write, &b, 1) < 0) {
    // A full pipe wakes the wait all the same; the note above is what counts.
  }
  errno = saved_errno;
}

void On_Fault(int sig, siginfo_t* info, void*) {
  if (state.armed) {
    state.armed = 0;
    size_t done = 0;
    while (done < state.reset_size) {
      ssize_t n = write(state.out_fd, state.reset + done, state.reset_size - done);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) done += static_cast<size_t>(n);
    }
    tcsetattr(state.tty_fd, TCSANOW, &state.saved);
  }
  struct sigaction next = state.before[sig];
  if (!(next.sa_flags & SA_SIGINFO) && next.sa_handler == SIG_IGN) next.sa_handler = SIG_DFL;
  sigaction(sig, &next, nullptr);
  // A real fault happens again when the handler returns; one that was sent must be sent again.
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

}  // namespace

bool Install_Signal_Handlers(std::string& why) {
  if (state.installed) return true;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    why = std::string("cannot make a pipe for signals: ") + std::strerror(errno);
    return false;
  }
  state.wake_read = fds[0];
  state.wake_write = fds[1];
  for (int sig : Waited_Signals) {
    struct sigaction sa {};
    sa.sa_handler = On_Signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int other : Waited_Signals) sigaddset(&sa.sa_mask, other);
    sigaction(sig, nullptr, &state.before[sig]);
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (!(state.before[sig].sa_flags & SA_SIGINFO) && state.before[sig].sa_handler == SIG_IGN)
      continue;
    sigaction(sig, &sa, nullptr);
    state.handled[sig] = true;
  }
  for (int sig : Fault_Signals) {
    struct sigaction sa {};
    sa.sa_sigaction = On_Fault;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, &state.before[sig]);
    state.handled[sig] = true;
  }
  state.installed = true;
  return true;
}

void Remove_Signal_Handlers() {
  if (!state.installed) return;
  Disarm_Fault_Reset();
  for (int sig = 1; sig < Max_Signal; ++sig) {
    if (state.handled[sig]) sigaction(sig, &state.before[sig], nullptr);
    state.handled[sig] = false;
    state.came[sig] = 0;
    state.stamp[sig] = 0;
  }
  close(state.wake_read);
  close(state.wake_write);
  state.wake_read = state.wake_write = -1;
  state.installed = false;
}

int Signal_Wake_Fd() {
  return state.wake_read;
}

int Take_Signal() {
  if (!state.installed) return 0;
  char buffer[64];
  while (read(state.wake_read, buffer, sizeof buffer) > 0) {
  }
  // A stop that a continue has already answered is no stop any more: the continue stands for both.
  if (state.came[SIGTSTP] && Stop_Was_Continued()) state.came[SIGTSTP] = 0;
  for (int sig : Waited_Signals) {
    if (state.came[sig]) {
      state.came[sig] = 0;
      return sig;
    }
  }
  return 0;
}

bool Stop_Was_Continued() {
  return state.came[SIGCONT] && state.stamp[SIGCONT] > state.stamp[SIGTSTP];
}

void Forget_Signal(int sig) {
  if (sig > 0 && sig < Max_Signal) state.came[sig] = 0;
}

void Arm_Fault_Reset(std::string_view reset, int out_fd, int tty_fd, const termios& saved) {
  state.armed = 0;
  state.reset_size = std::min(reset.size(), sizeof state.reset);
  std::memcpy(state.reset, reset.data(), state.reset_size);
  state.out_fd = out_fd;
  state.tty_fd = tty_fd;
  state.saved = saved;
  state.armed = 1;
}

void Disarm_Fault_Reset() {
  state.armed = 0;
}

void Raise_Default(int sig) {
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &mine);
  sigset_t only, before;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, &before);
  raise(sig);
  // Still here: the signal stopped the process and it was continued.
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(sig, &mine, nullptr);
}

}  // namespace platform
