#include "platform/posix/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/keyboard_buffer.h"
#include "platform/pc_video.h"
#include "platform/posix/key_parser.h"
#include "platform/posix/terminal_output.h"
#include "platform/posix/terminal_signals.h"
#include "platform/virtual_mouse.h"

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

// Keys taken in but not read: beyond this many the terminal is read no further until the program
// has caught up, so that a paste of any size waits in the host's queue rather than in memory.
constexpr size_t Keys_Held_Most = 1 << 16;

int64_t Now_Ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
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

class Terminal final : public Pc_Video {
 public:
  Terminal(int in, int out, const termios& saved, const Output_Caps& caps, bool signals)
      : Pc_Video(caps.colours == Output_Caps::Mono ? Mode_Mono_80x25 : Mode_Colour_80x25),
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
    mouse_.Reset(Text_Rows());
    if (signals_) {
      exit_terminal = this;
      static const bool registered = std::atexit(Restore_At_Exit) == 0;
      (void)registered;
    }
    return true;
  }

  // --- video ---
  void Flush_Video() override { Flush(); }

  // --- keyboard ---
  bool Key_Available() override {
    if (!Key_Waiting()) Pump(0);
    return Key_Waiting();
  }
  int Read_Key() override {
    if (!Key_Waiting()) {
      Flush();  // only a read that has to wait shows the screen: a burst of keys draws once
      while (!Key_Waiting()) Pump(-1);
    }
    return keyboard_.Read();
  }
  void Wait_Input() override {
    Flush();
    while (!Key_Waiting() && !mouse_.Wake_Pending()) Pump(-1);
    mouse_.Take_Wake();
  }

  // --- mouse ---
  bool Mouse_Reset() override {
    mouse_.Reset(Text_Rows());
    return true;  // reports are asked for; a terminal without them just never sends any
  }
  Mouse_State Mouse_Read() override { return mouse_.Read(); }
  int Mouse_Presses(int button) override { return mouse_.Presses(button); }
  void Mouse_Set_Pos(int x, int y) override { mouse_.Set_Pos(x, y); }

  // --- speaker and timer ---
  void Sound(int hertz) override {
    if (hertz <= 0) return;
    bell_ = true;  // rung with the next frame; the terminal decides how long
    sounding_ = true;
  }
  void No_Sound() override { sounding_ = false; }
  // A delay while a tone sounds is the tone's length, and the terminal's bell has a length of
  // its own: such a delay ends as soon as a key waits. So a burst of refused keys (a paste)
  // rings once and costs no time, and the key after it is read at once.
  void Delay(int milliseconds) override {
    if (sounding_ && Key_Available()) return;
    Flush();
    int64_t end = Now_Ms() + milliseconds;
    for (int64_t left; (left = end - Now_Ms()) > 0;) {
      Pump(static_cast<int>(left));
      if (sounding_ && Key_Waiting()) break;
    }
  }

  // --- leaving ---
  void Restore() override { Leave(); }
  [[noreturn]] void Exit(int code) override {
    Restore();
    std::exit(code);
  }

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
  bool Key_Waiting() const { return keyboard_.Waiting(); }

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
    mouse_.Resume();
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
    if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      columns_ = ws.ws_col;
      rows_ = ws.ws_row;
    } else {
      columns_ = Screen_Columns;
      rows_ = Rows;
    }
    writer_.Set_Size(columns_, rows_);
    // Smaller than the screen, the terminal shows the size notice: nothing may act behind it.
    const bool seen = columns_ >= Screen_Columns && rows_ >= Text_Rows();
    if (!seen && keyboard_.Seen()) mouse_.Drop_Pending();
    keyboard_.Set_Seen(seen, Now_Ms());
  }

  void Flush() {
    if (!entered_) return;
    Frame_Cursor cursor{column_, row_, Cursor_Look_Of(first_, last_)};
    writer_.Show(memory_, Text_Rows(), cursor, bell_, sink_);
    bell_ = false;
  }

  // One wait of at most timeout_ms (-1: no limit) for keys, mouse reports or a signal; what
  // came is taken in. A sequence's Esc time also ends the wait.
  void Pump(int timeout_ms) {
    int64_t now = Now_Ms();
    int wait = timeout_ms;
    if (int64_t due = parser_.Deadline(); due >= 0) {
      int until = static_cast<int>(std::max<int64_t>(0, due - now));
      wait = wait < 0 ? until : std::min(wait, until);
    }
    // With enough keys waiting the terminal is left unread (so not polled either: it would be
    // ready at once, every time).
    const bool room = keyboard_.Size() < Keys_Held_Most;
    pollfd fds[2] = {{room ? in_ : -1, POLLIN, 0}, {signals_ ? Signal_Wake_Fd() : -1, POLLIN, 0}};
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
    const int64_t now = Now_Ms();
    int left = std::max(0, (columns_ - Screen_Columns) / 2);
    int top = std::max(0, (rows_ - Text_Rows()) / 2);
    for (const Input_Event& e : events) {
      switch (e.kind) {
        case Input_Event::Mouse: {
          const bool meant = e.mouse.kind != Mouse_Report::Motion;
          if (!keyboard_.Let_Mouse(meant, now)) break;
          mouse_.Apply(e.mouse, std::clamp(e.mouse.column - left, 1, Screen_Columns),
                       std::clamp(e.mouse.row - top, 1, Text_Rows()));
          break;
        }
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
          mouse_.Forget_Buttons();
          keyboard_.Put(e.key, now);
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

  // Input dropped behind the size notice: the bell, once a burst, at once (the frame out of
  // sight is the notice, already up, and the bell; in sight it waits for the next frame).
  void Ring_For_Dropped() {
    if (!keyboard_.Take_Bell()) return;
    bell_ = true;
    if (!keyboard_.Seen()) Flush();
  }

  void Handle_Signals() {
    if (!signals_) return;
    while (int sig = Take_Signal()) {
      switch (sig) {
        case SIGWINCH:
          mouse_.Resume();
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
            mouse_.Resume();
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
  Virtual_Mouse mouse_;
  Keyboard_Buffer keyboard_;
  bool entered_ = false;
  bool bell_ = false;
  bool sounding_ = false;
  int columns_ = Screen_Columns, rows_ = Rows;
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
