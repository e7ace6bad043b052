#include "platform/posix/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/host_console.h"
#include "platform/posix/key_parser.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminal_signals.h"

namespace platform {
namespace {

// Taking the terminal over; Leave_Modes undoes it in the reverse order.
constexpr std::string_view Enter_Modes =
    "\x1b[?1049h"                                   // the alternate screen
    "\x1b[?25l"                                     // no cursor until a frame shows one
    "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h"  // every mouse motion, in SGR reports
    "\x1b[?1036s\x1b[?1036h"                        // xterm: keep the user's meta mode, Alt as Esc
    "\x1b[>1u"                                      // kitty: Esc and Alt keys unambiguous
    "\x1b[?2004h";                                  // a paste comes marked as one

std::string Leave_Modes(const Output_Caps& caps) {
  return std::string("\x1b[?2004l") + "\x1b[<u" + "\x1b[?1036r" +
         "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l" + caps.exit_acs + "\x1b[0m" +
         (caps.linux_console ? "\x1b[?0c" : "\x1b[0 q") +  // the user's own cursor shape
         "\x1b[?25h" + "\x1b[?1049l";
}

// Writes a frame to the terminal: one write() unless the terminal takes only part of it.
class Fd_Sink : public Output_Sink {
 public:
  explicit Fd_Sink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override {
    while (!bytes.empty() && !gone_) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 100);
      } else if (n == 0 || errno != EINTR) {
        gone_ = true;  // the terminal went away; what it would have shown does not matter
      }
    }
  }

 private:
  int fd_;
  bool gone_ = false;
};

class Terminal;
Terminal* exit_terminal = nullptr;  // restored by the exit handler when the program just exits
void Restore_At_Exit();

class Terminal final : public Host_Console {
 public:
  Terminal(int in, int out, const termios& saved, const Output_Caps& caps, bool signals)
      : Host_Console(caps.colours == Output_Caps::Mono ? Mode_Mono_80x25 : Mode_Colour_80x25),
        in_(in),
        out_(out),
        saved_(saved),
        caps_(caps),
        signals_(signals),
        leave_(Leave_Modes(caps)),
        writer_(caps),
        sink_(out),
        parser_(caps.utf8) {}

  ~Terminal() override {
    Restore();
    if (signals_) {
      Remove_Signal_Handlers();
      exit_terminal = nullptr;
    }
  }

  bool Start(std::string& why) {
    if (signals_ && !Install_Signal_Handlers(why)) return false;
    Enter();
    Mouse_Reset();
    if (signals_) {
      exit_terminal = this;
      static const bool registered = std::atexit(Restore_At_Exit) == 0;
      (void)registered;
    }
    return true;
  }

  // --- leaving ---
  void Restore() override { Leave(); }

  void Leave() {
    if (!entered_) return;
    entered_ = false;
    Disarm_Fault_Reset();
    sink_.Write(leave_);
    tcdrain(out_);
    Drain_Input();
    tcsetattr(in_, TCSAFLUSH, &saved_);
    parser_ = Key_Parser(caps_.utf8);
  }

 private:
  // `when`: TCSAFLUSH on taking the terminal over (what was typed before was the shell's),
  // TCSANOW when only putting our settings back (what waits was typed for us).
  void Set_Raw(int when) {
    // Keys as they come, 8 bits, no echo, no output processing, and no signal characters: the
    // driver would turn a Ctrl-C inside a paste into SIGINT before we could see that it was
    // pasted. Typed, they are read as keys and raise their signals here (Signal_Key). Reads never
    // block (poll says when).
    termios raw = saved_;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(in_, when, &raw);
  }

  void Enter() {
    Set_Raw(TCSAFLUSH);
    sink_.Write(Enter_Modes);
    Mouse_Resume();
    Read_Size();
    writer_.Invalidate();
    entered_ = true;
    if (signals_) Arm_Fault_Reset(leave_, out_, in_, saved_);
  }

  // Mouse reports still under way when reporting was switched off must not reach the shell.
  void Drain_Input() {
    int64_t end = Now_Ms() + 100;
    char buffer[512];
    for (int64_t left; (left = end - Now_Ms()) > 0;) {
      pollfd p{in_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 20))) <= 0) break;
      if (read(in_, buffer, sizeof buffer) <= 0) break;
    }
  }

  void Read_Size() {
    winsize ws{};
    const bool known = ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0;
    const int columns = known ? ws.ws_col : Screen_Columns, rows = known ? ws.ws_row : Rows;
    writer_.Set_Size(columns, rows);
    Window_Size(columns, rows);
  }

  void Flush() override {
    if (!entered_) return;
    Frame_Cursor cursor{column_, row_, Cursor_Look_Of(first_, last_)};
    int hertz, milliseconds;  // the terminal's bell has a pitch and length of its own
    const bool bell = Take_Tone(hertz, milliseconds);
    writer_.Show(memory_, Text_Rows(), cursor, bell, sink_);
  }

  // One wait of at most timeout_ms for keys, mouse reports or a signal; what came is taken in.
  // A sequence's Esc time also ends the wait.
  void Pump(int timeout_ms) override {
    int64_t now = Now_Ms();
    int wait = timeout_ms;
    if (int64_t due = parser_.Deadline(); due >= 0) {
      int until = static_cast<int>(std::max<int64_t>(0, due - now));
      wait = wait < 0 ? until : std::min(wait, until);
    }
    // With enough keys waiting the terminal is left unread (so not polled either: it would be
    // ready at once, every time).
    pollfd fds[2] = {{Room_For_Keys() ? in_ : -1, POLLIN, 0},
                     {signals_ ? Signal_Wake_Fd() : -1, POLLIN, 0}};
    int ready = poll(fds, 2, wait);
    now = Now_Ms();
    Handle_Signals();
    std::vector<Input_Event> events;
    if (ready > 0 && fds[0].revents != 0) {
      char buffer[4096];
      ssize_t got = read(in_, buffer, sizeof buffer);
      if (got > 0)
        parser_.Feed(std::string_view(buffer, static_cast<size_t>(got)), now, events);
      else if ((got == 0 && (fds[0].revents & (POLLHUP | POLLERR))) ||
               (got < 0 && errno != EINTR && errno != EAGAIN))
        Hang_Up();
    }
    parser_.Expire(now, events);
    Take(events);
  }

  void Take(const std::vector<Input_Event>& events) {
    for (const Input_Event& e : events) {
      switch (e.kind) {
        case Input_Event::Mouse:
          Take_Mouse(e.mouse);
          break;
        case Input_Event::Paste_Begin:
        case Input_Event::Paste_End:
          break;
        case Input_Event::Key:
          if (int sig = e.pasted ? 0 : Signal_Key(e.key)) {
            // As the terminal driver would: the signal goes to our whole process group, and
            // whatever came after it in the same read is gone with the input it flushes.
            if (signals_) kill(0, sig);
            Ring_For_Dropped();
            Handle_Signals();
            return;
          }
          Take_Key(e.key);
          break;
      }
    }
    Ring_For_Dropped();
  }

  // The signal a typed key stands for: the terminal's own interrupt, quit and suspend
  // characters (Ctrl-C, Ctrl-\, Ctrl-Z unless the user chose others), 0 for any other key.
  int Signal_Key(Pc_Key key) const {
    if (key.ch == 0) return 0;
    for (auto [index, sig] : {std::pair{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}}) {
      cc_t c = saved_.c_cc[index];
      if (c != _POSIX_VDISABLE && c == key.ch) return sig;
    }
    return 0;
  }

  void Handle_Signals() {
    if (!signals_) return;
    while (int sig = Take_Signal()) {
      switch (sig) {
        case SIGWINCH:
          Mouse_Resume();
          Read_Size();
          Flush();
          break;
        case SIGTSTP: {
          bool was_entered = entered_;
          Leave();
          // Leaving takes a while (it drains input): a continue sent meanwhile already answered
          // this stop, and stopping now would wait for one that never comes.
          if (!Stop_Was_Continued()) Raise_Default(SIGTSTP);  // stopped here until continued
          Forget_Signal(SIGCONT);
          if (was_entered) {
            Enter();
            Flush();
          }
          break;
        }
        case SIGCONT:
          // Continued after a stop we did not see coming: the shell may have reset the
          // terminal's settings, and what it shows is not known. Keys typed meanwhile are kept.
          if (entered_) {
            Mouse_Resume();
            Set_Raw(TCSANOW);
            Read_Size();
            writer_.Invalidate();
            Flush();
          }
          break;
        default:
          Die_By(sig);
      }
    }
  }

  [[noreturn]] void Die_By(int sig) {
    Leave();
    Raise_Default(sig);
    _exit(128 + sig);
  }

  [[noreturn]] void Hang_Up() { Die_By(SIGHUP); }

  int in_, out_;
  termios saved_;
  Output_Caps caps_;
  bool signals_;
  std::string leave_;
  Frame_Writer writer_;
  Fd_Sink sink_;
  Key_Parser parser_;
  bool entered_ = false;
};

void Restore_At_Exit() {
  if (exit_terminal != nullptr) exit_terminal->Leave();
}

}  // namespace

std::unique_ptr<Console> Open_Terminal_On(int in_fd, int out_fd, bool handle_signals,
                                          std::string& why) {
  Output_Caps caps = Read_Output_Caps(out_fd);
  if (caps.cannot_address) {
    const char* term = std::getenv("TERM");
    why = std::string("TERM=") + (term != nullptr ? term : "") +
          " cannot place the cursor; a full-screen terminal is needed";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(in_fd, &saved) != 0) {
    why = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  auto terminal = std::make_unique<Terminal>(in_fd, out_fd, saved, caps, handle_signals);
  if (!terminal->Start(why)) return nullptr;
  return terminal;
}

std::unique_ptr<Console> Open_Terminal(std::string& why) {
  for (auto [fd, name] : {std::pair{STDIN_FILENO, "input"}, {STDOUT_FILENO, "output"}}) {
    if (!isatty(fd)) {
      why = std::string("a terminal is needed, but standard ") + name + " is not one";
      return nullptr;
    }
  }
  return Open_Terminal_On(STDIN_FILENO, STDOUT_FILENO, true, why);
}

}  // namespace platform
