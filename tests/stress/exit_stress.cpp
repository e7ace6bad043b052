// Drives the program many times over on pseudo-terminals, with stops, continues and window-size
// changes around it, and writes down every run that hangs: its state, where it waits in the
// kernel, the process tracing it if any, and a backtrace of every thread (gdb). Three mixes:
//
//   exit  the way out: wait for the start screen, press Esc, and while the closing animation
//         runs send stops, continues, resizes and stray keys. A run not ended 10 s after its Esc
//         is a stall. Runs come in three kinds, in turn: alone on a pseudo-terminal of their own,
//         as under `sh -c` (a stop signal is then only a leave and re-enter); under a small
//         job-control shell that really stops them and continues them again, as `fg` does; and
//         in a tmux pane (a server of its own for each run).
//   keys  random keys: in a directory of made-up game files, keys in chunks of 3-12 with 30 ms
//         pauses, mouse reports, pastes (control characters in them), resizes (also below the
//         screen's size) and SIGTSTP/SIGCONT sent straight to the process, often back to back;
//         then Esc whenever it waits for a key, with a stop and a continue back to back now and
//         then, until it ends. A run not ended --stall-ms after that began is a stall. Runs are
//         alone (stops are a leave and re-enter) or in a process group of their own under a parent
//         that never continues them, so that a stop is real and only the run's own SIGCONT ends it.
//         Run as `nobody` when started as root, so that what the keys do can change nothing but the
//         run's own files. --signals off: no stop or continue at all, sent or typed.
//   cont-storm  the way out as in exit, alone on its terminal, with SIGCONT every 200 us from the
//         start of the closing animation until the end: a continue that comes while a
//         sanitizer's leak checker attaches to the threads at exit discards the stop it waits for.
//
//   exit_stress --binary build/korvelin [--mix exit|keys|cont-storm] [--signals on|off]
//               [--runs 3000] [--jobs 30] [--load 15] [--out dir] [--seed 1] [--stall-ms 10000]
//
// Not part of `make test`: `make stress` runs it.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "tools/samples.h"

namespace {

struct Options {
  std::string binary;
  enum class Mix { Exit, Keys, Cont_Storm };
  Mix mix = Mix::Exit;
  bool keys() const { return mix == Mix::Keys; }
  // No stop or continue at all, typed or sent: for the leak checker, whose stop of the threads
  // at exit a continue can undo (see cont-storm).
  bool signals = true;
  std::string out = "stress-out";
  int runs = 3000;
  int jobs = 30;
  int load = 0;
  unsigned seed = 1;
  int stall_ms = 10000;
};

int64_t Now_Ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void Sleep_Ms(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

std::string Command_Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "(could not run: " + command + ")\n";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The child of the job-control shell, found through /proc.
pid_t Child_Of(pid_t parent) {
  std::istringstream s(e2e::Read_File("/proc/" + std::to_string(parent) + "/task/" +
                                      std::to_string(parent) + "/children"));
  pid_t pid = -1;
  s >> pid;
  return pid;
}

// Runs in the forked child of forkpty: the program directly, or under a job-control shell that
// gives it the terminal, and whenever it stops continues it after a short while, as a user
// typing `fg` would, or (continue_stops false) leaves that to whoever stopped it. Only
// async-signal-safe calls here.
[[noreturn]] void Start_Child(const char* binary, bool job_control, bool continue_stops,
                              unsigned seed) {
  char* const argv[] = {const_cast<char*>(binary), nullptr};
  if (!job_control) {
    execv(binary, argv);
    _exit(127);
  }
  signal(SIGTTOU, SIG_IGN);  // the shell hands the terminal on from the background
  signal(SIGTSTP, SIG_IGN);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    execv(binary, argv);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  unsigned r = seed;
  for (;;) {
    int status = 0;
    pid_t got = waitpid(job, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) _exit(126);
    if (WIFSTOPPED(status)) {
      if (!continue_stops) continue;
      r = r * 1103515245u + 12345u;
      Sleep_Ms(static_cast<int>(5 + (r >> 16) % 150));
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      continue;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// The run a worker has going (and its tmux server), for its signal handler.
volatile pid_t current_child = -1, current_server = -1;

struct Run_Result {
  bool passed = false;
  bool stalled = false;  // still going when it should have ended: a hang
  std::string report;    // for a failed run
};

class Run {
 public:
  Run(const Options& options, int id, std::mt19937& random)
      : options_(options),
        id_(id),
        random_(random),
        job_control_(options.mix == Options::Mix::Keys   ? id % 2 == 1
                     : options.mix == Options::Mix::Exit ? id % 3 == 1
                                                         : false),
        tmux_(options.mix == Options::Mix::Exit && id % 3 == 2) {}

  Run_Result Go() {
    if (tmux_) {
      socket_ = "korvelin-stress-" + std::to_string(getpid()) + "-" + std::to_string(id_);
      tmux_prefix_ = "env -u TMUX LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f " +
                     e2e::Shell_Quote(options_.out + "/tmux.conf");
      Tmux("new-session -d -s s -x 100 -y 31 " +
           e2e::Shell_Quote("exec " + e2e::Shell_Quote(options_.binary)));
      std::istringstream pids(Tmux("display -p -t s '#{pane_pid} #{pid}'"));
      pid_t server = -1;
      pids >> child_ >> server;
      current_child = child_;
      current_server = server;
      start_ = Now_Ms();
      Run_Result result = child_ > 0 ? Drive() : Fail("no tmux pane");
      Tmux("kill-server");
      current_server = -1;
      return result;
    }
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 31;
    const std::string directory = options_.out + "/run-" + std::to_string(id_);
    if (options_.keys() && !Make_Game_Directory(directory))
      return Fail("cannot make " + directory + ": " + std::strerror(errno));
    const unsigned seed = static_cast<unsigned>(random_());
    pid_t child = forkpty(&master_, nullptr, nullptr, &ws);
    if (child < 0) return Fail("forkpty: " + std::string(std::strerror(errno)));
    if (child == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (options_.keys()) {
        // Only the run's own files may change, whatever the keys do in the picker.
        if (chdir(directory.c_str()) != 0) _exit(125);
        if (getuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) _exit(125);
      }
      Start_Child(options_.binary.c_str(), job_control_, !options_.keys(), seed);
    }
    child_ = child;
    current_child = child;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    start_ = Now_Ms();
    Run_Result result = Drive();
    close(master_);
    if (options_.keys() && result.passed) Command_Output("rm -rf " + e2e::Shell_Quote(directory));
    return result;
  }

 private:
  static constexpr uid_t Nobody = 65534;

  // The demo's game files, for the keys to work on; theirs to change.
  static bool Make_Game_Directory(const std::string& directory) {
    Command_Output("rm -rf " + e2e::Shell_Quote(directory));
    if (mkdir(directory.c_str(), 0755) != 0) return false;
    for (const samples::Sample_File& f : samples::Demo_Files()) {
      const std::string path = directory + "/" + f.name;
      std::ofstream(path, std::ios::binary) << f.bytes;
      if (getuid() == 0 && chown(path.c_str(), Nobody, Nobody) != 0) return false;
    }
    return getuid() != 0 || chown(directory.c_str(), Nobody, Nobody) == 0;
  }

  std::string Tmux(const std::string& arguments) {
    return Command_Output(tmux_prefix_ + " " + arguments + " 2>/dev/null");
  }

  std::string Kind() const {
    return tmux_ ? " (tmux)" : job_control_ ? " (job control)" : " (alone)";
  }

  pid_t Program() {
    if (!job_control_) return child_;
    if (program_ <= 0) program_ = Child_Of(child_);
    return program_;
  }

  void Note(const std::string& what) {
    log_ += std::to_string(Now_Ms() - start_) + " ms: " + what + "\n";
  }

  // Takes in what the program wrote; false once the terminal is gone. In tmux, what the pane
  // shows.
  bool Drain(int wait_ms) {
    if (tmux_) {
      Sleep_Ms(wait_ms);
      output_ = Tmux("capture-pane -p -t s");
      return true;
    }
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return true;
    char buffer[65536];
    for (;;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        output_.append(buffer, static_cast<size_t>(n));
        if (output_.size() > 1 << 20) output_.erase(0, output_.size() - (1 << 19));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
      return false;  // EIO: every slave side is closed
    }
  }

  // Waits while reading, for at most ms; true when the run's child ended.
  bool Wait_Ms(int ms) {
    int64_t end = Now_Ms() + ms;
    for (;;) {
      if (Reap()) return true;
      int64_t left = end - Now_Ms();
      if (left <= 0) return false;
      Drain(static_cast<int>(std::min<int64_t>(left, 20)));
    }
  }

  bool Reap() {
    if (ended_) return true;
    if (tmux_) {
      // tmux may leave its pane's process a zombie for good (its SIGCHLD can be lost to the
      // utmp helper it is built with); the kernel still tells how it ended.
      std::string stat = e2e::Read_File("/proc/" + std::to_string(child_) + "/stat");
      size_t close = stat.rfind(')');
      if (close != std::string::npos) {
        std::istringstream fields(stat.substr(close + 2));
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty() || f[0] != "Z") return false;
        const int status = f.size() >= 50 ? std::stoi(f.back()) : -1;  // exit_code, as waitpid
        ended_ = true;
        status_ = status < 0          ? -1
                  : WIFEXITED(status) ? WEXITSTATUS(status)
                                      : 128 + WTERMSIG(status);
        return true;
      }
      // Gone: tmux has it, and says how it ended.
      std::istringstream s(Tmux("display -p -t s '#{pane_dead} #{pane_dead_status}'"));
      int dead = 0, status = -1;
      s >> dead >> status;
      ended_ = true;
      status_ = dead == 1 ? status : -1;
      return true;
    }
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) == child_) {
      ended_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return ended_;
  }

  void Send(std::string_view bytes) {
    if (tmux_) {
      Tmux(bytes == "\x1b"   ? "send-keys -t s Escape"
           : bytes == "\x1a" ? "send-keys -t s C-z"
                             : "send-keys -t s -l " + e2e::Shell_Quote(std::string(bytes)));
      return;
    }
    if (write(master_, bytes.data(), bytes.size()) < 0) Note("write to the terminal failed");
  }

  void Resize() {
    std::uniform_int_distribution<int> cols(60, 160), rows(18, 60);
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols(random_));
    ws.ws_row = static_cast<unsigned short>(rows(random_));
    Set_Size(ws);
    Note("resize " + std::to_string(ws.ws_col) + "x" + std::to_string(ws.ws_row));
  }

  void Set_Size(const winsize& ws) {
    if (tmux_)
      Tmux("resize-window -t s -x " + std::to_string(ws.ws_col) + " -y " +
           std::to_string(ws.ws_row));
    else
      ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the foreground group
  }

  void Signal(int sig, const char* name) {
    if (!options_.signals) return;
    pid_t pid = Program();
    if (pid <= 0) return;
    kill(pid, sig);
    Note(std::string("kill ") + name);
    last_signal_ms_ = Now_Ms();
    if (sig == SIGTSTP || sig == SIGCONT) stopped_ = sig == SIGTSTP;
  }

  // One thing a user or the system might do to a running program.
  void Disturb() {
    switch (std::uniform_int_distribution<int>(0, 9)(random_)) {
      case 0:
      case 1:
      case 2:
        Resize();
        break;
      case 3:
        Signal(SIGTSTP, "TSTP");
        break;
      case 4:
        Signal(SIGCONT, "CONT");
        break;
      case 5:
        Signal(SIGTSTP, "TSTP");
        Signal(SIGCONT, "CONT");
        break;
      case 6:
        Send("\x1a");  // Ctrl-Z at the keyboard
        Note("Ctrl-Z");
        break;
      case 7:
        Signal(SIGWINCH, "WINCH");
        break;
      case 8:
        Send("x");
        Note("key x");
        break;
      default:
        Resize();
        Signal(SIGCONT, "CONT");
    }
  }

  Run_Result Drive() {
    if (options_.keys()) return Drive_Keys();
    // The start screen.
    while (output_.find("you understand what to do.") == std::string::npos) {
      if (Wait_Ms(20)) return Fail("ended before its start screen");
      if (Now_Ms() - start_ > options_.stall_ms) return Stall("no start screen");
    }
    Note("start screen");
    // A little life before the way out, then Esc and more of it while the animation runs.
    std::uniform_int_distribution<int> gap(2, 150), before(0, 3);
    for (int i = before(random_); i > 0; --i) {
      if (Wait_Ms(gap(random_))) return Fail("ended before Esc");
      Disturb();
    }
    if (Wait_Ms(gap(random_))) return Fail("ended before Esc");
    // Back at full size, and the Esc only once the program has waited for a key, undisturbed,
    // for a while: a stop takes the terminal away, and leaving it drops what is typed meanwhile
    // (a lone Esc still being decided among it).
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 31;
    Set_Size(ws);
    Note("resize 100x31");
    for (int64_t since = Now_Ms(); Now_Ms() - since < 300;) {
      if (Wait_Ms(5)) return Fail("ended before Esc");
      if (!e2e::Waiting_For_Key(Program())) since = Now_Ms();
      if (Now_Ms() - start_ > options_.stall_ms) return Stall("never back at its menu");
    }
    Send("\x1b");
    Note("Esc");
    esc_ = Now_Ms();
    // The disturbances come once the closing animation has begun: no wait for a key for 100 ms
    // (a lone Esc is decided within 25).
    for (int64_t since = Now_Ms(); Now_Ms() - since < 100;) {
      if (Wait_Ms(2)) break;
      if (e2e::Waiting_For_Key(Program())) since = Now_Ms();
      if (Now_Ms() - esc_ > options_.stall_ms) return Stall("Esc not taken");
    }
    Note("animating");
    if (options_.mix == Options::Mix::Cont_Storm) {
      Note("SIGCONT every 200 us");
      while (!Reap()) {
        if (Now_Ms() - esc_ > options_.stall_ms) return Stall("the way out took too long");
        for (int i = 0; i < 5; ++i) {
          kill(Program(), SIGCONT);
          const timespec pause{0, 200000};
          nanosleep(&pause, nullptr);
        }
        Drain(0);
      }
    }
    std::uniform_int_distribution<int> during(0, 12);
    int disturbances = during(random_);
    while (!Reap()) {
      if (Now_Ms() - esc_ > options_.stall_ms) return Stall("the way out took too long");
      if (disturbances > 0) {
        if (Wait_Ms(gap(random_))) break;
        Disturb();
        --disturbances;
      } else {
        Wait_Ms(50);
      }
    }
    Drain(0);
    if (status_ != 0) return Fail("exit status " + std::to_string(status_));
    Run_Result ok;
    ok.passed = true;
    return ok;
  }

  // A key as a terminal sends it, or a mouse report at a random cell.
  std::string Random_Key() {
    static const std::vector<std::string> Named = {
        "\r",      "\t",       "\x1b[Z",    "\x7f",      "\x1bOP",   "\x1bOQ",      "\x1bOR",
        "\x1bOS",  "\x1b[15~", "\x1b[17~",  "\x1b[18~",  "\x1b[21~", "\x1b[24~",    "\x1b[A",
        "\x1b[B",  "\x1b[C",   "\x1b[D",    "\x1b[H",    "\x1b[F",   "\x1b[5~",     "\x1b[6~",
        "\x1b[2~", "\x1b[3~",  "\x1b[1;5D", "\x1b[1;5C", "\xc3\xa9", "\xe2\x95\x97"};
    static const std::string Typed = "abcdefghijklmnopqrstuvwxyz0123456789 .-*?\\:ABCXYZ";
    static const std::string Alt_Letters = "bcdenost";  // the picker's and forms' Alt keys
    static const char* const Mouse[] = {"0;%d;%dM",  "0;%d;%dm",  "2;%d;%dM",  "2;%d;%dm",
                                        "35;%d;%dM", "32;%d;%dM", "64;%d;%dM", "65;%d;%dM"};
    auto any = [this](size_t n) {
      return std::uniform_int_distribution<size_t>(0, n - 1)(random_);
    };
    const size_t p = any(100);
    if (p < 40) return std::string(1, Typed[any(Typed.size())]);
    if (p < 50) {
      char report[48];
      std::snprintf(report, sizeof report, Mouse[any(8)], static_cast<int>(any(100)) + 1,
                    static_cast<int>(any(40)) + 1);
      return std::string("\x1b[<") + report;
    }
    if (p < 55) return std::string("\x1b") + Alt_Letters[any(Alt_Letters.size())];
    if (p == 55 && options_.signals) return "\x1a";  // Ctrl-Z at the keyboard: a stop
    if (p == 56) return "\x1b";  // Esc, seldom: from the main menu it ends the run
    return Named[any(Named.size())];
  }

  // A bracketed paste of letters, with the signal characters, line ends and a key sequence
  // among them.
  std::string Random_Paste(bool signal_characters) {
    static const char* const Controls[] = {"\x03", "\x1a", "\x1c", "\r\n", "\x1b[A"};
    std::uniform_int_distribution<int> length(1, 300), pick(0, 99);
    std::string text = "\x1b[200~";
    for (int n = length(random_); n > 0; --n) {
      const int p = pick(random_);
      if (p < 10)
        text += Controls[signal_characters ? p % 5 : 3 + p % 2];
      else
        text += static_cast<char>('A' + p % 26);
    }
    return text + "\x1b[201~";
  }

  // Bytes to the terminal, what it takes of them: a program that does not read (stopped) lets
  // the input queue fill, and what does not fit is never typed.
  void Type(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0 && errno != EAGAIN)
      Note("write to the terminal failed");
  }

  Run_Result Drive_Keys() {
    while (output_.find("you understand what to do.") == std::string::npos) {
      if (Wait_Ms(20)) return Fail("ended before its start screen");
      if (Now_Ms() - start_ > options_.stall_ms) return Stall("no start screen");
    }
    Note("start screen");
    std::uniform_int_distribution<int> what(0, 99), chunk(3, 12), rounds(60, 160);
    for (int r = rounds(random_); r > 0; --r) {
      const int w = what(random_);
      if (w < 80) {
        std::string keys;
        for (int n = chunk(random_); n > 0; --n) keys += Random_Key();
        Type(keys);
        if (keys.find('\x1a') != std::string::npos) {  // it stops itself
          stopped_ = true;
          last_signal_ms_ = Now_Ms();
        }
      } else if (w < 85) {
        // Not while the program may have given the terminal back (stopped, or leaving and
        // re-entering it): then the terminal driver turns a pasted Ctrl-C into SIGINT itself,
        // as it must for a program that left it.
        Type(Random_Paste(!stopped_ && Now_Ms() - last_signal_ms_ > 500));
        Note("paste");
      } else if (w < 91) {
        Resize();
      } else if (w < 94) {
        Signal(SIGTSTP, "TSTP");
      } else if (w < 96) {
        Signal(SIGCONT, "CONT");
      } else {
        for (int n = std::uniform_int_distribution<int>(1, 4)(random_); n > 0; --n) {
          Signal(SIGTSTP, "TSTP");
          Signal(SIGCONT, "CONT");
        }
      }
      if (Wait_Ms(30)) return Ended();
    }
    // The end: full size, continued, and Esc whenever it waits for a key, until it ends; a stop
    // and a continue back to back now and then all the while, through the closing animation
    // and whatever runs after main (a sanitizer's leak check).
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 31;
    Set_Size(ws);
    Note("resize 100x31, the way out");
    esc_ = Now_Ms();
    Signal(SIGCONT, "CONT");
    std::uniform_int_distribution<int> storm_gap(30, 300);
    for (int64_t next_storm = Now_Ms() + storm_gap(random_); !Reap();) {
      if (Now_Ms() - esc_ > options_.stall_ms) return Stall("not ended by Esc");
      if (Now_Ms() >= next_storm) {
        Signal(SIGTSTP, "TSTP");
        Signal(SIGCONT, "CONT");
        next_storm = Now_Ms() + storm_gap(random_);
      }
      if (e2e::Waiting_For_Key(Program())) {
        Type("\x1b");
        Note("Esc");
        if (Wait_Ms(150)) break;
      } else {
        Wait_Ms(20);
      }
    }
    return Ended();
  }

  // Ended with 0, or with the report of a file error, which stops the program at once: the keys
  // may well have gone into another directory and chosen a file this user may not write.
  Run_Result Ended() {
    Drain(0);
    const bool file_error =
        output_.find("Runtime error " + std::to_string(status_) + " at ") != std::string::npos;
    if (status_ != 0 && !file_error)
      return Fail("exit status " + std::to_string(status_) + Output_Tail());
    Run_Result ok;
    ok.passed = true;
    return ok;
  }

  std::string Output_Tail() const {
    std::string tail = output_.substr(output_.size() > 4096 ? output_.size() - 4096 : 0);
    for (char& c : tail)
      if (c == '\x1b') c = '^';
    return "\nlast output (Esc shown as ^):\n" + tail + "\n";
  }

  Run_Result Fail(const std::string& why) {
    Run_Result r;
    r.report = "run " + std::to_string(id_) + Kind() + ": " + why + "\n" + log_;
    if (!ended_) {
      kill(child_, SIGKILL);
      if (Program() > 0) kill(Program(), SIGKILL);
      if (!tmux_) waitpid(child_, nullptr, 0);
    }
    return r;
  }

  // A process as the kernel sees it: state, signals, the tracer, where each thread waits, the
  // processor time it takes now, and gdb's backtrace of every thread.
  static std::string Process_Report(pid_t pid, const std::string& what) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string report = "== " + what + " " + std::to_string(pid) + "\n";
    report += "stat: " + e2e::Read_File(proc + "/stat") + "\n";
    report +=
        Command_Output("grep -E '^(State|TracerPid|SigQ|SigPnd|ShdPnd|SigBlk|SigIgn|SigCgt):' " +
                       proc + "/status");
    report += "wchan: " + e2e::Read_File(proc + "/wchan") + "\n";
    report += "syscall: " + e2e::Read_File(proc + "/syscall") + "\n";
    report += "threads (state, wchan):\n" +
              Command_Output("for t in " + proc +
                             "/task/*; do echo \"  ${t##*/} $(cut -d' ' -f3 $t/stat 2>/dev/null) "
                             "$(cat $t/wchan 2>/dev/null)\"; done");
    const long before = e2e::Cpu_Ticks(pid);
    Sleep_Ms(1000);
    report += "clock ticks in 1 s: " + std::to_string(e2e::Cpu_Ticks(pid) - before) + "\n";
    report += "kernel stack:\n" + e2e::Read_File(proc + "/stack") + "\n";
    report += Command_Output("timeout 120 gdb -batch -nx -p " + std::to_string(pid) +
                             " -ex 'info threads' -ex 'thread apply all bt' 2>&1");
    return report;
  }

  static pid_t Tracer_Of(pid_t pid) {
    std::istringstream s(
        Command_Output("sed -n 's/^TracerPid:\\s*//p' /proc/" + std::to_string(pid) + "/status"));
    pid_t tracer = 0;
    s >> tracer;
    return tracer;
  }

  Run_Result Stall(const std::string& why) {
    std::string report = "STALL: " + why + "\n";
    pid_t pid = Program();
    if (pid > 0) {
      // The tracer first: gdb cannot attach to a process that is traced already.
      const pid_t tracer = Tracer_Of(pid);
      if (tracer > 0) report += Process_Report(tracer, "tracer of the program");
      report += Process_Report(pid, "program");
      if (tmux_) {
        std::istringstream stat(e2e::Read_File("/proc/" + std::to_string(pid) + "/stat"));
        std::string skip;
        pid_t parent = -1;
        stat >> skip >> skip >> skip >> parent;
        const std::string server = "/proc/" + std::to_string(parent);
        report += "tmux server: " + e2e::Read_File(server + "/stat") +
                  "\nwchan: " + e2e::Read_File(server + "/wchan") +
                  "\nsyscall: " + e2e::Read_File(server + "/syscall") +
                  "\nsignals: " + Command_Output("grep -E '^Sig|^Shd' " + server + "/status");
      }
    }
    Run_Result r = Fail(report + Output_Tail());
    r.stalled = true;
    return r;
  }

  const Options& options_;
  int id_;
  std::mt19937& random_;
  bool job_control_;
  bool tmux_;
  std::string socket_, tmux_prefix_;
  int master_ = -1;
  pid_t child_ = -1, program_ = -1;
  bool ended_ = false;
  int status_ = -1;
  int64_t start_ = 0, esc_ = 0;
  int64_t last_signal_ms_ = 0;
  bool stopped_ = false;  // a stop was sent, and no continue since
  std::string output_, log_;
};

void Stop_Worker(int) {
  if (current_child > 0) kill(current_child, SIGKILL);
  if (current_server > 0) kill(current_server, SIGKILL);
  _exit(2);
}

// One worker: its share of the runs, one after the other; a line per failure in its report file.
int Worker(const Options& options, int worker) {
  std::mt19937 random(options.seed * 7919u + static_cast<unsigned>(worker));
  signal(SIGTERM, Stop_Worker);
  signal(SIGINT, Stop_Worker);
  std::ofstream report(options.out + "/worker-" + std::to_string(worker) + ".txt");
  int passed = 0, failed = 0, stalled = 0;
  for (int id = worker; id < options.runs; id += options.jobs) {
    Run_Result r = Run(options, id, random).Go();
    if (r.passed) {
      ++passed;
    } else {
      ++failed;
      stalled += r.stalled;
      report << r.report << "\n----\n";
      report.flush();
      std::fprintf(stderr, "%s", r.report.c_str());
    }
  }
  report << "passed " << passed << " failed " << failed << " stalled " << stalled << "\n";
  return failed == 0 ? 0 : 1;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: exit_stress --binary PATH [--mix exit|keys|cont-storm] [--signals on|off] "
               "[--runs N] [--jobs N] [--load N] [--out DIR] [--seed N] [--stall-ms N]\n");
  std::exit(64);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) Usage();
    std::string v = argv[++i];
    if (a == "--binary")
      options.binary = v;
    else if (a == "--mix" && v == "exit")
      options.mix = Options::Mix::Exit;
    else if (a == "--mix" && v == "keys")
      options.mix = Options::Mix::Keys;
    else if (a == "--mix" && v == "cont-storm")
      options.mix = Options::Mix::Cont_Storm;
    else if (a == "--signals" && (v == "on" || v == "off"))
      options.signals = v == "on";
    else if (a == "--runs")
      options.runs = std::stoi(v);
    else if (a == "--jobs")
      options.jobs = std::max(1, std::stoi(v));
    else if (a == "--load")
      options.load = std::stoi(v);
    else if (a == "--out")
      options.out = v;
    else if (a == "--seed")
      options.seed = static_cast<unsigned>(std::stoul(v));
    else if (a == "--stall-ms")
      options.stall_ms = std::stoi(v);
    else
      Usage();
  }
  if (options.binary.empty() || access(options.binary.c_str(), X_OK) != 0) Usage();
  // The keys mix starts the program in a directory of its own.
  if (char* whole = realpath(options.binary.c_str(), nullptr)) {
    options.binary = whole;
    std::free(whole);
  }
  Command_Output("mkdir -p " + e2e::Shell_Quote(options.out));
  // For every tmux server of the runs: a dead pane stays, to be asked how it ended.
  std::ofstream(options.out + "/tmux.conf")
      << "set -g status off\nset -g remain-on-exit on\nset -g escape-time 10\n";

  // Machine load beside the runs: processes that only spin.
  std::vector<pid_t> spinners;
  for (int i = 0; i < options.load; ++i) {
    pid_t p = fork();
    if (p == 0) {
      setpriority(PRIO_PROCESS, 0, 0);
      volatile unsigned long n = 0;
      for (;;) n = n + 1;
    }
    spinners.push_back(p);
  }

  const int64_t start = Now_Ms();
  // Ended early (Ctrl-C, kill): the workers end their runs, and the load goes.
  static std::vector<pid_t> children;
  children = spinners;
  signal(
      SIGTERM, +[](int) {
        for (pid_t p : children) kill(p, SIGTERM);
        for (pid_t p : children) kill(p, SIGKILL);
        _exit(2);
      });
  signal(SIGINT, SIG_IGN);  // Ctrl-C reaches the workers too; they end themselves
  std::vector<pid_t> workers;
  for (int w = 0; w < options.jobs; ++w) {
    pid_t p = fork();
    if (p == 0) _exit(Worker(options, w));
    workers.push_back(p);
    children.push_back(p);
  }
  int failing_workers = 0;
  for (pid_t p : workers) {
    int status = 0;
    waitpid(p, &status, 0);
    failing_workers += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (pid_t p : spinners) kill(p, SIGKILL);
  for (pid_t p : spinners) waitpid(p, nullptr, 0);

  int passed = 0, failed = 0, stalled = 0;
  for (int w = 0; w < options.jobs; ++w) {
    std::string text = e2e::Read_File(options.out + "/worker-" + std::to_string(w) + ".txt");
    size_t at = text.rfind("passed ");
    int p = 0, f = 0, h = 0;
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at, "passed %d failed %d stalled %d", &p, &f, &h) == 3) {
      passed += p;
      failed += f;
      stalled += h;
    }
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::printf(
      "%s (%s mix%s%s%s): %d runs: %d passed, %d failed, %d of them stalled (%d workers reporting "
      "failures) in %.0f s; reports in %s\n",
      options.binary.c_str(),
      options.keys()                      ? "keys"
      : options.mix == Options::Mix::Exit ? "exit"
                                          : "cont-storm",
      options.signals ? "" : ", no signals", asan ? ", ASAN_OPTIONS=" : "", asan ? asan : "",
      passed + failed, passed, failed, stalled, failing_workers, (Now_Ms() - start) / 1000.0,
      options.out.c_str());
  return failed == 0 && passed == options.runs ? 0 : 1;
}
