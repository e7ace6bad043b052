// A program run in a tmux server of its own, for end-to-end tests: keys in by send-keys, screens
// out by capture-pane, terminal modes by display. Everything is polled with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

struct Session_Options {
  std::string command;    // run by sh -c
  std::string directory;  // where it runs; empty: the session's own temporary directory
  int columns = 80;
  int rows = 25;
  // Run the command under a wrapper that records its exit status and the terminal's settings
  // (stty -a) right after it, then keeps the pane alive so its modes can still be asked.
  bool record_exit = true;
};

struct Terminal_Modes {
  bool alternate_screen;
  bool mouse_reporting;
  bool cursor_visible;
};

class Tmux_Session {
 public:
  // Throws std::runtime_error, saying why, when the session cannot be set up.
  explicit Tmux_Session(const Session_Options& options);
  ~Tmux_Session();  // kills the server, removes the temporary directory
  Tmux_Session(const Tmux_Session&) = delete;
  Tmux_Session& operator=(const Tmux_Session&) = delete;

  // Keys by tmux's names ("F1", "Escape", "Enter", "C-c").
  void Send_Keys(const std::vector<std::string>& keys);
  // Characters as they are.
  void Send_Text(const std::string& text);
  // Bytes exactly as given (a terminal's escape sequences), past tmux's key names.
  void Send_Bytes(const std::string& bytes);
  // The pane's text (capture-pane -p), or with its colours and attributes (-e).
  std::string Screen();
  std::string Screen_With_Escapes();
  Terminal_Modes Modes();
  void Resize(int columns, int rows);
  pid_t Pane_Pid();
  // The pid of the pane's youngest process named `name` (the pane's own or one below it), or -1.
  pid_t Find_Pid(const std::string& name);

  // What the wrapper recorded once the command ended (Session_Options::record_exit).
  std::optional<int> Exit_Status();
  std::string Settings_After_Exit();  // stty -a

  // Polls until done() holds; false when the limit passed first.
  bool Wait_For(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s);
  bool Wait_For_Text(const std::string& text, std::chrono::milliseconds limit = 10s);
  bool Wait_For_Exit(std::chrono::milliseconds limit = 15s);

  // A tmux command line on this session's server; its standard output (and exit status).
  std::string Tmux(const std::string& arguments, int* status = nullptr);
  const std::string& Directory() const { return directory_; }
  const std::string& Temporary_Directory() const { return temporary_; }

 private:
  void End();  // kills the server, removes the temporary directory

  std::string socket_;
  std::string temporary_;
  std::string directory_;
  std::string config_;
};

// Where sessions make their directories: $TMPDIR, or /tmp.
std::string Temporary_Base();
// The whole file, as bytes; empty when it cannot be read.
std::string Read_File(const std::string& path);
// A word for sh, quoted.
std::string Shell_Quote(const std::string& word);
// The standard output of a sh command line and its exit status.
std::string Run(const std::string& command_line, int* status = nullptr);
// User plus system CPU time of a process, in clock ticks, from /proc/<pid>/stat; -1 if gone.
long Cpu_Ticks(pid_t pid);
// Whether the process sits in poll() without a time limit: the program waiting for a key, not
// stopped, not animating (its delays poll with a limit), no lone Esc being decided.
bool Waiting_For_Key(pid_t pid);
// Polls until the process has waited for a key in five looks in a row, 30 ms apart: everything
// sent to it before has been taken in (input waiting would have ended the wait). False when the
// limit passed first.
bool Settled(pid_t pid, std::chrono::milliseconds limit = 10s);

}  // namespace e2e
