/*
 * Each session is a tmux server on its own socket with its own temporary directory, and everything
 * the tests do to it becomes a tmux command line built by Tmux() and run through Run(). The
 * constructor checks tmux once per process, clears what dead test processes left, writes owner and
 * config files, then starts the pane. Input goes in by send-keys. Results come back by polling:
 * the screen through capture-pane, the exit status through files that the wrapper writes in the
 * temporary directory. The free functions read /proc, so process lookups and the idle checks need
 * Linux.
 */
#include "e2e/tmux_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {
// An unopened file inserts nothing, so callers take an empty result as "not there", be it a
// process that has gone or a status not yet written.
std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

struct Process {
  pid_t parent;
  std::string name;
};

// A snapshot: a process that ends between the listing and the read yields an empty stat and is
// left out.
std::map<pid_t, Process> Processes() {
  std::map<pid_t, Process> all;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string id = entry.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = Read_File("/proc/" + id + "/stat");
    // The name may itself hold spaces and brackets, hence the first '(' and the last ')': "12 (a)
    // b) S 1" gives the name "a) b" and the parent 1.
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t parent;
    if (rest >> state >> parent)
      all[std::stoi(id)] = {parent, stat.substr(open + 1, close - open - 1)};
  }
  return all;
}

const std::string Socket_Prefix = "korvelin-e2e-";

std::string Environment_Or(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

// What a command said, for a one-line report.
std::string One_Line(std::string said) {
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

// Signal 0 only tests for existence; EPERM means that the process exists but belongs to another
// user.
bool Alive(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

// A test process killed before its sessions ended (a ctest timeout, say) leaves their tmux
// servers running and their directories behind. Each session's directory names its owner and
// its server ("<pid> <socket>"); the next test process ends and removes those whose owner is gone.
void Remove_Leftovers() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::path sockets =
      fs::path(Environment_Or("TMUX_TMPDIR", "/tmp")) / ("tmux-" + std::to_string(getuid()));
  for (fs::directory_iterator it(Temporary_Base(), ignored), end; it != end;
       it.increment(ignored)) {
    const std::string name = it->path().filename();
    // "ke" and the six characters mkdtemp fills in make eight.
    if (name.size() != 8 || name.rfind("ke", 0) != 0) continue;
    std::istringstream owner(Read_File((it->path() / "owner").string()));
    pid_t pid = 0;
    std::string socket;
    // The socket name goes unquoted into a shell line and into a path to be removed, so only this
    // alphabet passes. A directory whose owner file is still missing leaves pid at 0 and is kept.
    if (!(owner >> pid >> socket) || pid <= 0 || socket.rfind(Socket_Prefix, 0) != 0 ||
        socket.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos ||
        Alive(pid))
      continue;
    // The server is reached through its socket, so it has to be ended before the socket file goes.
    Run("env -u TMUX tmux -L " + socket + " kill-server >/dev/null 2>&1");
    fs::remove(sockets / socket, ignored);
    fs::remove_all(it->path(), ignored);
  }
}

// Once a process: without tmux every session would only wait out its deadlines, so the first
// one says so instead, and so does every later one.
void Check_Tmux() {
  static const std::string failure = [] {
    int status = 0;
    const std::string said = Run("tmux -V 2>&1", &status);
    if (status != 0)
      return "the end-to-end tests need tmux, and `tmux -V` failed: " + One_Line(said);
    Remove_Leftovers();
    return std::string();
  }();
  if (!failure.empty()) throw std::runtime_error(failure);
}

}  // namespace

std::string Temporary_Base() {
  return Environment_Or("TMPDIR", "/tmp");
}

// A quote inside the word closes the string, adds an escaped quote and opens it again: it's
// becomes 'it'\''s'. An empty word still gives '', one argument.
std::string Shell_Quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Run(const std::string& command_line, int* status) {
  std::string out;
  FILE* p = popen(command_line.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  int st = pclose(p);
  // Death by a signal is reported as a shell does it: SIGTERM, 15, gives 143.
  if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return out;
}

long Cpu_Ticks(pid_t pid) {
  std::string stat = Read_File("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  // Past the name the first field is field 3, the state, so field 14 has index 11 and 13 entries
  // are needed.
  std::istringstream rest(stat.substr(close + 2));
  std::vector<std::string> fields;
  for (std::string f; rest >> f;) fields.push_back(f);
  if (fields.size() < 13) return -1;
  return std::stol(fields[11]) + std::stol(fields[12]);  // utime and stime, fields 14 and 15
}

bool Waiting_For_Key(pid_t pid) {
  std::istringstream s(Read_File("/proc/" + std::to_string(pid) + "/syscall"));
  std::string number, fds, count, timeout;
  // For a process that is not blocked the kernel writes just "running", which leaves timeout empty
  // and the answer false.
  s >> number >> fds >> count >> timeout;
  // x86-64 poll with a timeout of -1, which the register may hold in 32 or 64 bits.
  return number == "7" && !timeout.empty() &&
         (std::strtoull(timeout.c_str(), nullptr, 16) & 0xffffffffu) == 0xffffffffu;
}

bool Settled(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // One look that finds the process busy starts the count again. Five good looks have four sleeps
  // between them, so success takes at least 120 ms.
  for (int in_a_row = 0; std::chrono::steady_clock::now() < end;) {
    in_a_row = Waiting_For_Key(pid) ? in_a_row + 1 : 0;
    if (in_a_row == 5) return true;
    std::this_thread::sleep_for(30ms);
  }
  return false;
}

Tmux_Session::Tmux_Session(const Session_Options& options) {
  Check_Tmux();
  static int sessions = 0;
  // Process id and counter keep parallel test processes and successive sessions apart. The name
  // must stay within the alphabet Remove_Leftovers accepts.
  socket_ = Socket_Prefix + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  // A legal 8.3 name: its DOS name then stays the same while other tests' directories come and
  // go beside it (a long name's alias follows the sorted listing of its neighbours).
  std::string name = Temporary_Base() + "/keXXXXXX";
  if (mkdtemp(name.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary directory in " + Temporary_Base() + ": " +
                             std::strerror(errno));
  temporary_ = name;
  // Written before the server starts, so that a run killed at any later point can still be cleaned
  // up by the next one. The temporary stream closes at the end of the statement.
  std::ofstream(temporary_ + "/owner") << getpid() << " " << socket_ << "\n";
  directory_ = options.directory.empty() ? temporary_ : options.directory;
  config_ = temporary_ + "/tmux.conf";
  // A short escape-time passes a lone Esc on quickly, no status line leaves all rows to the pane,
  // and remain-on-exit keeps the last screen readable after the command ends.
  std::ofstream(config_) << "set -g escape-time 10\n"
                            "set -g status off\n"
                            "set -g remain-on-exit on\n"
                            "set-environment -g LC_ALL C.UTF-8\n";
  std::string command = options.command;
  // The status is written under another name and moved into place last, so once "status" exists it
  // is complete and the stty output is there too. The final sleep holds the pane open.
  if (options.record_exit)
    command = "sh -c " + Shell_Quote(options.command + "\necho $? > " +
                                     Shell_Quote(temporary_ + "/status.part") + "; stty -a > " +
                                     Shell_Quote(temporary_ + "/stty") + " 2>&1; mv " +
                                     Shell_Quote(temporary_ + "/status.part") + " " +
                                     Shell_Quote(temporary_ + "/status") + "; exec sleep 100000");
  int status = 0;
  const std::string said = Tmux("new-session -d -s e2e -x " + std::to_string(options.columns) +
                                    " -y " + std::to_string(options.rows) + " -c " +
                                    Shell_Quote(directory_) + " " + Shell_Quote(command) + " 2>&1",
                                &status);
  if (status != 0) {
    // The destructor does not run for an object whose constructor throws, so the directory is
    // removed here.
    End();
    throw std::runtime_error("tmux could not start the session: " + One_Line(said));
  }
}

Tmux_Session::~Tmux_Session() {
  End();
}

// Only temporary_ is deleted, never a directory the caller passed in. The error_code form keeps
// remove_all from throwing out of the destructor.
void Tmux_Session::End() {
  Tmux("kill-server 2>/dev/null");
  std::error_code ignored;
  std::filesystem::remove_all(temporary_, ignored);
}

// TMUX is unset so that tests started inside tmux do not act as its clients. The arguments reach
// the shell as they are: callers quote their words and may add redirections.
std::string Tmux_Session::Tmux(const std::string& arguments, int* status) {
  return Run("env -u TMUX LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f " + Shell_Quote(config_) +
                 " " + arguments,
             status);
}

void Tmux_Session::Send_Keys(const std::vector<std::string>& keys) {
  std::string line = "send-keys -t e2e";
  for (const std::string& k : keys) line += " " + Shell_Quote(k);
  Tmux(line);
}

void Tmux_Session::Send_Text(const std::string& text) {
  Tmux("send-keys -t e2e -l " + Shell_Quote(text));
}

void Tmux_Session::Send_Bytes(const std::string& bytes) {
  std::string line = "send-keys -t e2e -H";
  // Unsigned, since a negative char would print as ffffff.. and be cut off. "\x1bOS" becomes " 1b
  // 4f 53".
  for (unsigned char b : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x", b);
    line += hex;
  }
  Tmux(line);
}

std::string Tmux_Session::Screen() {
  return Tmux("capture-pane -p -t e2e");
}

std::string Tmux_Session::Screen_With_Escapes() {
  return Tmux("capture-pane -e -p -t e2e");
}

Terminal_Modes Tmux_Session::Modes() {
  std::istringstream s(
      Tmux("display -p -t e2e '#{alternate_on} #{mouse_any_flag} #{cursor_flag}'"));
  // An empty answer leaves these at -1, and every mode then reads as false.
  int alternate = -1, mouse = -1, cursor = -1;
  s >> alternate >> mouse >> cursor;
  return {alternate == 1, mouse == 1, cursor == 1};
}

void Tmux_Session::Resize(int columns, int rows) {
  Tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

pid_t Tmux_Session::Pane_Pid() {
  std::string s = Tmux("display -p -t e2e '#{pane_pid}'");
  return s.empty() ? -1 : static_cast<pid_t>(std::stol(s));
}

pid_t Tmux_Session::Find_Pid(const std::string& name) {
  pid_t pane = Pane_Pid();
  std::map<pid_t, Process> all = Processes();
  pid_t found = -1;
  for (const auto& [pid, p] : all) {
    // The kernel cuts process names to 15 characters, so the wanted name is cut likewise.
    if (p.name != name.substr(0, 15)) continue;
    // Climbs from the candidate through its parents until it meets the pane's process, reaches pid
    // 1 or finds a gap in the snapshot. Of several matches the highest pid wins.
    for (pid_t up = pid; up > 1;) {
      if (up == pane) {
        found = std::max(found, pid);
        break;
      }
      auto it = all.find(up);
      if (it == all.end()) break;
      up = it->second.parent;
    }
  }
  return found;
}

// Without record_exit no status is ever written, and Wait_For_Exit runs to its limit.
std::optional<int> Tmux_Session::Exit_Status() {
  std::string s = Read_File(temporary_ + "/status");
  if (s.empty()) return std::nullopt;
  return std::stoi(s);
}

std::string Tmux_Session::Settings_After_Exit() {
  return Read_File(temporary_ + "/stty");
}

// The condition is tested before the clock, so it is tried at least once even with a limit of
// zero, and once more after the last sleep. A slow done() can overrun the limit.
bool Tmux_Session::Wait_For(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);  // the polling step
  }
}

// The capture has a line break after each row, so the text must fit within one row.
bool Tmux_Session::Wait_For_Text(const std::string& text, std::chrono::milliseconds limit) {
  return Wait_For([&] { return Screen().find(text) != std::string::npos; }, limit);
}

bool Tmux_Session::Wait_For_Exit(std::chrono::milliseconds limit) {
  return Wait_For([&] { return Exit_Status().has_value(); }, limit);
}

}  // namespace e2e
