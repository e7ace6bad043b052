// The real console on a pseudo-terminal: what it sends the terminal, how it reads keys and the
// mouse. (Signals and the whole program are tried end to end in tests/e2e.)
#include "platform/posix/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/posix/child_process.h"

namespace {

using namespace std::chrono_literals;

struct Pty_Terminal : ::testing::Test {
  int master = -1, slave = -1;
  std::unique_ptr<platform::Console> con;

  std::thread reader;
  std::mutex lock;
  std::condition_variable arrived;
  std::string output;  // what the program sent the terminal, not yet looked at
  std::atomic<bool> stop{false};

  void Open(unsigned short columns = 80, unsigned short rows = 25,
            const char* term = "xterm-256color", const char* locale = "C.UTF-8") {
    Open_Pty(columns, rows, term, locale);
    std::string why;
    con = platform::Open_Terminal_On(slave, slave, false, why);
    ASSERT_TRUE(con) << why;
  }

  // The pseudo-terminal alone, its output read, for a console opened elsewhere.
  void Open_Pty(unsigned short columns = 80, unsigned short rows = 25,
                const char* term = "xterm-256color", const char* locale = "C.UTF-8") {
    setenv("TERM", term, 1);
    setenv("LC_ALL", locale, 1);
    winsize ws{rows, columns, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    // The terminal side must be read all the time, or a large frame would block the writer.
    reader = Running_Thread([this] {
      char buffer[4096];
      while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> g(lock);
        output.append(buffer, static_cast<size_t>(n));
        arrived.notify_all();
      }
    });
  }

  void TearDown() override { Close(); }

  void Close() {
    con.reset();
    stop = true;
    if (reader.joinable()) reader.join();
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    master = slave = -1;
    stop = false;
    output.clear();
  }

  // A thread that has begun to run: a fork right after starting one can copy a lock that the
  // new thread holds while it starts (the sanitizers' own), and the child then hangs for good.
  static std::thread Running_Thread(std::function<void()> body) {
    std::promise<void> begun;
    std::future<void> running = begun.get_future();
    std::thread t([&begun, body = std::move(body)] {
      begun.set_value();
      body();
    });
    running.wait();
    return t;
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Mouse reports, then a key: once the key is read, the reports before it have been taken in.
  void Type_Then_Read(const std::string& reports) {
    Type(reports + "z");
    EXPECT_EQ(con->Read_Key(), 'z');
  }

  // Everything sent up to and including `needle` (waiting for it up to two seconds).
  std::string Sent_Through(const std::string& needle) {
    std::unique_lock<std::mutex> g(lock);
    arrived.wait_for(g, 2s, [&] { return output.find(needle) != std::string::npos; });
    size_t at = output.find(needle);
    if (at == std::string::npos) return "(not sent: " + needle + ") " + output;
    std::string taken = output.substr(0, at + needle.size());
    output.erase(0, at + needle.size());
    return taken;
  }
  std::string Sent_Now() {
    std::this_thread::sleep_for(50ms);  // only to show that nothing more comes
    std::lock_guard<std::mutex> g(lock);
    return std::exchange(output, std::string());
  }

  termios Settings() {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }

  // Waits (up to ten seconds) until the thread `tid` of this process is blocked in poll() with no
  // time-out, as a wait for input is; true when it is.
  static bool Blocked_Without_Time_Out(pid_t tid) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (; std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(1ms)) {
      std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/syscall");
      long number = -1;
      std::string fds, count, timeout;
      f >> number >> fds >> count >> timeout;
      const unsigned long long t = std::strtoull(timeout.c_str(), nullptr, 16);
#ifdef SYS_poll
      if (number == SYS_poll && (t & 0xffffffffu) == 0xffffffffu) return true;
#endif
      if (number == SYS_ppoll && !timeout.empty() && t == 0) return true;  // no time-out given
    }
    return false;
  }

  void Write_Text(int column, int row, const std::string& text) {
    platform::Cell* cells = con->Video_Memory();
    for (size_t i = 0; i < text.size(); ++i)
      cells[(row - 1) * 80 + column - 1 + static_cast<int>(i)] = {static_cast<uint8_t>(text[i]),
                                                                  0x1E};
  }
};

TEST_F(Pty_Terminal, EntersAllModesAndRawKeysAndLeavesThemInReverse) {
  Open();
  EXPECT_EQ(Sent_Through("\x1b[?2004h"),
            "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?1036s"
            "\x1b[?1036h\x1b[>1u\x1b[?2004h");
  termios raw = Settings();
  EXPECT_FALSE(raw.c_lflag & ICANON);
  EXPECT_FALSE(raw.c_lflag & ECHO);
  EXPECT_FALSE(raw.c_lflag & ISIG) << "Ctrl-C and Ctrl-Z are read as keys";
  EXPECT_FALSE(raw.c_iflag & ICRNL);
  con->Restore();
  EXPECT_EQ(
      Sent_Through("\x1b[?1049l"),
      "\x1b[?2004l\x1b[<u\x1b[?1036r\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[0 q"
      "\x1b[?25h\x1b[?1049l");
  termios cooked = Settings();
  EXPECT_TRUE(cooked.c_lflag & ICANON);
  EXPECT_TRUE(cooked.c_lflag & ECHO);
  con->Restore();
  EXPECT_EQ(Sent_Now(), "") << "a second restore sends nothing";
}

TEST_F(Pty_Terminal, VideoMemoryIsShownOnlyWhenTheProgramWaits) {
  Open();
  Sent_Through("\x1b[?2004h");
  Write_Text(10, 5, "HELLO");
  EXPECT_EQ(Sent_Now(), "") << "drawing alone sends nothing";
  con->Delay(1);
  std::string frame = Sent_Through("HELLO");
  EXPECT_NE(frame.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(frame.find("\x1b[93;44mHELLO"), std::string::npos);
  Sent_Now();
  Write_Text(11, 5, "A");
  Type("x");
  EXPECT_EQ(con->Read_Key(), 'x');
  EXPECT_EQ(Sent_Through("A"), "\x1b[5;11H\x1b[93;44mA") << "only the change";
}

// What terminfo and the locale say decides the video mode and how a frame is written.
TEST_F(Pty_Terminal, TerminalTypeAndLocaleChooseModeColoursAndGlyphs) {
  struct Case {
    const char* term;
    const char* locale;
    int mode;
    const char* cells;  // how the box corner and the bright text are sent
  } cases[] = {
      {"xterm-256color", "C.UTF-8", 3, "\x1b[93;44m\xe2\x95\x94Y"},
      {"xterm", "C.UTF-8", 3, "\x1b[1;33;44m\xe2\x95\x94Y"},    // 8 colours: bright is bold
      {"vt100", "C.UTF-8", 7, "\x1b[1m\xe2\x95\x94Y"},          // no colours: monochrome
      {"xterm-256color", "C", 3, "\x1b[93;44m\x1b(0l\x1b(BY"},  // line drawing set
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.locale);
    Open(80, 25, c.term, c.locale);
    EXPECT_EQ(con->Video_Mode(), c.mode);
    con->Video_Memory()[0] = {201, 0x1E};
    con->Video_Memory()[1] = {'Y', 0x1E};
    con->Delay(1);
    EXPECT_NE(Sent_Through("Y").find(c.cells), std::string::npos);
    Close();
  }
}

// Where terminfo switches to the line-drawing set by Shift-Out, which draws lines only once that
// set is made G1, the set is made G0 instead: the same lines, and G1 is left as it was. Every way
// out puts G0 back to ASCII. (vt220's switches carry terminfo padding, which is not sent.)
TEST_F(Pty_Terminal, TheLineDrawingSetIsSwitchedInAsG0AndSwitchedBackOnLeave) {
  for (const char* term :
       {"screen", "tmux-256color", "vt100", "linux", "xterm", "rxvt-unicode", "vt220"}) {
    SCOPED_TRACE(term);
    Open(80, 25, term, "C");
    con->Video_Memory()[0] = {218, 0x07};
    con->Video_Memory()[1] = {'Y', 0x07};
    con->Delay(1);
    std::string frame = Sent_Through("Y");
    EXPECT_NE(frame.find("\x1b(0l\x1b(BY"), std::string::npos) << frame;
    EXPECT_EQ(frame.find_first_of("\x0e\x0f"), std::string::npos) << "no Shift-Out or Shift-In";
    con->Restore();
    EXPECT_NE(Sent_Through("\x1b[?1049l").find("\x1b[?1000l\x1b(B\x1b[0m"), std::string::npos);
    Close();
  }
}

// A terminal that cannot place its cursor is refused before anything is sent to it; one that
// terminfo does not know gets the plain ANSI screen.
TEST_F(Pty_Terminal, ATerminalThatCannotPlaceTheCursorIsRefused) {
  setenv("TERM", "dumb", 1);
  winsize ws{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  std::string why;
  EXPECT_EQ(platform::Open_Terminal_On(slave, slave, false, why), nullptr);
  EXPECT_EQ(why, "TERM=dumb cannot place the cursor; a full-screen terminal is needed");
  pollfd p{master, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 50), 0) << "nothing was written";
  close(master);
  close(slave);
  master = slave = -1;

  Open(80, 25, "no-such-terminal");
  EXPECT_EQ(con->Video_Mode(), platform::Mode_Colour_80x25);
  con->Video_Memory()[0] = {'Q', 0x1E};
  con->Delay(1);
  EXPECT_NE(Sent_Through("Q").find("\x1b[1;33;44mQ"), std::string::npos);
}

TEST_F(Pty_Terminal, LinuxConsoleCursorShapes) {
  Open(80, 25, "linux");
  con->Set_Cursor_Shape(4, 7);
  con->Delay(1);
  EXPECT_NE(Sent_Through("\x1b[?25h").find("\x1b[?4c"), std::string::npos);
  con->Restore();
  EXPECT_NE(Sent_Through("\x1b[?1049l").find("\x1b[?0c"), std::string::npos);
}

TEST_F(Pty_Terminal, SetVideoModeClearsAndHomesTheCursor) {
  Open();
  EXPECT_EQ(con->Video_Mode(), platform::Mode_Colour_80x25);
  EXPECT_EQ(con->Text_Rows(), 25);
  Write_Text(1, 1, "X");
  con->Set_Cursor_Pos(20, 10);
  con->Set_Video_Mode(platform::Mode_Colour_80x25);
  EXPECT_EQ(con->Video_Memory()[0], (platform::Cell{' ', 7}));
  int column, row;
  con->Get_Cursor_Pos(column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);
}

TEST_F(Pty_Terminal, KeysComeAsTheBiosGivesThem) {
  Open();
  Type("\x1b[1;5D\xc3\xa9\x7f");
  EXPECT_EQ(con->Read_Key(), 0);
  EXPECT_EQ(con->Read_Key(), 115) << "Ctrl-Left";
  EXPECT_EQ(con->Read_Key(), 130) << "é in code page 437";
  EXPECT_EQ(con->Read_Key(), 8) << "Backspace";
  EXPECT_FALSE(con->Key_Available());
  Type("\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(con->Read_Key(), 27) << "a lone Esc, once its time is up";
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

TEST_F(Pty_Terminal, WaitInputReturnsForAKeyAndKeyAvailableThenSaysSo) {
  Open();
  Type("a");
  con->Wait_Input();
  EXPECT_TRUE(con->Key_Available());
  EXPECT_EQ(con->Read_Key(), 'a');
}

TEST_F(Pty_Terminal, MousePointerMovesByReportedMotionOnly) {
  Open();
  ASSERT_TRUE(con->Mouse_Reset());
  platform::Mouse_State s = con->Mouse_Read();
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 100);
  Type_Then_Read("\x1b[<35;10;10M\x1b[<35;11;12M");
  s = con->Mouse_Read();
  EXPECT_EQ(s.x, 328) << "one cell right";
  EXPECT_EQ(s.y, 116) << "two cells down";
  con->Mouse_Set_Pos(319, 103);
  s = con->Mouse_Read();
  EXPECT_EQ(s.x, 319);
  EXPECT_EQ(s.y, 103) << "setting the position moves only our pointer";
}

TEST_F(Pty_Terminal, AMouseChangeEndsOneWaitOnlyEvenWhenTheMouseIsNotRead) {
  Open();
  con->Mouse_Reset();
  Type("\x1b[<35;10;10M\x1b[<35;11;10M");
  con->Wait_Input();
  // The key is typed only once the second wait has blocked: had the mouse change ended that wait
  // too, it would have come back before the key.
  const pid_t waiter = gettid();
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    Blocked_Without_Time_Out(waiter);
    typed = true;
    Type("k");
  });
  con->Wait_Input();
  EXPECT_TRUE(typed) << "the second wait ended before the key was typed";
  typist.join();
  EXPECT_EQ(con->Read_Key(), 'k');
}

TEST_F(Pty_Terminal, EachWheelNotchIsOneStepOfThreeCells) {
  Open();
  con->Mouse_Reset();
  Type_Then_Read("\x1b[<65;10;10M\x1b[<65;10;10M\x1b[<64;10;10M");
  int seen[3];
  for (int& y : seen) {
    con->Wait_Input();             // each notch still waiting ends a wait
    con->Mouse_Set_Pos(319, 103);  // as Get_Key puts it before every read
    y = con->Mouse_Read().y;
  }
  EXPECT_EQ(seen[0], 127);
  EXPECT_EQ(seen[1], 127);
  EXPECT_EQ(seen[2], 79);
}

TEST_F(Pty_Terminal, AClickReadsAsDownOnceAndCountsOnePress) {
  Open();
  con->Mouse_Reset();
  Type("\x1b[<0;10;10M\x1b[<0;10;10m\x1b[<2;10;10M");
  con->Wait_Input();
  EXPECT_EQ(con->Mouse_Read().buttons, 3) << "left clicked and let go, right held";
  EXPECT_EQ(con->Mouse_Read().buttons, 2);
  EXPECT_EQ(con->Mouse_Presses(platform::Button_Left), 1);
  EXPECT_EQ(con->Mouse_Presses(platform::Button_Left), 0);
}

// A release that never came must not hold the button down for ever.
TEST_F(Pty_Terminal, AMoveWithNoButtonOrAKeyLetsGoOfAButtonWhoseReleaseWasLost) {
  Open();
  con->Mouse_Reset();
  Type("\x1b[<0;40;13M");
  con->Wait_Input();
  EXPECT_EQ(con->Mouse_Read().buttons, 1);
  Type("\x1b[<32;41;13M");  // dragged: still down
  con->Wait_Input();
  EXPECT_EQ(con->Mouse_Read().buttons, 1);
  Type("\x1b[<35;42;13M");
  con->Wait_Input();
  EXPECT_EQ(con->Mouse_Read().buttons, 0) << "moved with no button down";

  Type("\x1b[<2;42;13M");
  con->Wait_Input();
  EXPECT_EQ(con->Mouse_Read().buttons, 2);
  Type_Then_Read("");
  EXPECT_EQ(con->Mouse_Read().buttons, 0) << "a key typed";
  EXPECT_EQ(con->Mouse_Presses(platform::Button_Right), 1);
}

TEST_F(Pty_Terminal, ScreenAndMouseAreCentredInALargeTerminal) {
  Open(100, 31);
  Write_Text(1, 1, "Q");
  con->Delay(1);
  EXPECT_NE(Sent_Through("Q").find("\x1b[4;11H\x1b[93;44mQ"), std::string::npos);
  con->Mouse_Reset();
  Type_Then_Read("\x1b[<35;2;2M\x1b[<35;12;5M");  // left of and above the screen, then (2, 2)
  platform::Mouse_State s = con->Mouse_Read();
  EXPECT_EQ(s.x, 328);
  EXPECT_EQ(s.y, 108);
}

TEST_F(Pty_Terminal, SmallTerminalGetsTheNotice) {
  Open(60, 20);
  Write_Text(1, 1, "Q");
  con->Delay(1);
  std::string sent = Sent_Through("(now 60x20).");
  EXPECT_NE(sent.find("Please enlarge the terminal to 80x25"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("Q"), std::string::npos);
}

// Every key that reaches the terminal is read, in order, however many come at once: a typed
// burst, then a paste whole without its control characters and key sequences, then the keys
// typed after it.
TEST_F(Pty_Terminal, EveryKeyOfABurstAndOfAPasteIsReadInOrder) {
  Open();
  std::string typed, pasted, expected;
  for (int i = 0; i < 5000; ++i) typed += static_cast<char>('a' + i % 26);
  for (int i = 0; i < 5000; ++i) pasted += static_cast<char>('A' + i % 26);
  for (char c : typed) expected += std::to_string(c) + " ";
  for (char c : pasted) expected += std::to_string(c) + " ";
  expected += "122 0 75 ";
  pasted.insert(2000, "\r\n\t\x1b[A\x7f");
  // More than the terminal's own input buffer holds: written while the keys are read.
  std::thread typist([&] { Type(typed + "\x1b[200~" + pasted + "\x1b[201~z\x1b[D"); });
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (got.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    if (con->Key_Available())
      got += std::to_string(con->Read_Key()) + " ";
    else
      con->Delay(10);
  }
  typist.join();
  EXPECT_EQ(got, expected);
}

// While the terminal is too small for the screen, keys and mouse actions are dropped, and the
// bell rings once for them.
TEST_F(Pty_Terminal, BehindTheSizeNoticeKeysAndClicksAreDroppedWithOneBell) {
  Open(60, 20);
  con->Mouse_Reset();
  con->Delay(1);
  Sent_Through("(now 60x20).");
  Sent_Now();
  Type("\x1b[<0;10;10Mab\x1b[D\r\x1b[<0;10;10m");
  con->Delay(100);
  EXPECT_FALSE(con->Key_Available());
  EXPECT_EQ(con->Mouse_Read().buttons, 0);
  EXPECT_EQ(con->Mouse_Presses(platform::Button_Left), 0);
  EXPECT_EQ(Sent_Now(), "\a");
}

// A tone's delay is the tone's length: with a key waiting it ends at once and draws nothing, so
// a burst of refused keys costs no time and rings once.
TEST_F(Pty_Terminal, ATonesDelayEndsAtOnceWhenAKeyIsWaiting) {
  Open();
  con->Delay(1);
  Sent_Now();
  Type("ab");
  con->Delay(100);  // takes both keys in; nothing changed, so nothing is drawn
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(con->Key_Available());
    Write_Text(1, 1, i == 0 ? "A" : "B");
    con->Sound(750);
    con->Delay(24 * 3600 * 1000);
    con->No_Sound();
    EXPECT_NE(con->Read_Key(), 0);
  }
  EXPECT_EQ(Sent_Now(), "") << "neither the tones' delays nor the reads with a key waiting drew";
  con->Delay(1);
  std::string frame = Sent_Now();
  EXPECT_NE(frame.find("B"), std::string::npos);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), '\a'), 1) << frame;
}

TEST_F(Pty_Terminal, SoundRingsTheBellWithTheNextFrame) {
  Open();
  con->Delay(1);
  Sent_Now();
  con->Sound(750);
  con->No_Sound();
  EXPECT_EQ(Sent_Now(), "");
  con->Delay(1);
  EXPECT_EQ(Sent_Now(), "\a");
}

TEST_F(Pty_Terminal, DelayWaitsItsTime) {
  Open();
  auto start = std::chrono::steady_clock::now();
  con->Delay(60);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

// The terminal's signal characters are read as keys. Typed, they end the program by their signal
// as the driver's signal did (the user's own choice of character counts); pasted, they are
// dropped with the paste's other control characters. Run in a child whose controlling terminal
// is the pseudo-terminal, so that the driver would act on them if it still could.
TEST_F(Pty_Terminal, SignalKeysTypedEndTheProgramPastedTheyAreDropped) {
  struct Case {
    const char* typed;
    cc_t intr;  // the terminal's interrupt character, as `stty intr` sets it
    int signal;
    unsigned short columns = 80;  // 60: behind the size notice, where other keys do nothing
  } cases[] = {
      {"\x03", 3, SIGINT}, {"\x1c", 3, SIGQUIT}, {"\x18", 0x18, SIGINT}, {"\x03", 3, SIGINT, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.typed[0] + 0) + " at " + std::to_string(c.columns));
    Open_Pty(c.columns);
    termios t = Settings();
    t.c_cc[VINTR] = c.intr;
    tcsetattr(slave, TCSANOW, &t);
    int ready[2], keys[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(keys), 0);
    std::string seen;
    std::thread typist = Running_Thread([&] {
      char r;
      if (read(ready[0], &r, 1) != 1) return;
      if (c.columns < 80) return Type(c.typed);
      Type(
          "\x1b[200~a\x03"
          "b\x1c\x1a"
          "c\x18\x1b[201~k");
      char buffer[64];
      pollfd p{keys[0], POLLIN, 0};
      while (seen.find("107 ") == std::string::npos && poll(&p, 1, 5000) > 0) {
        ssize_t n = read(keys[0], buffer, sizeof buffer);
        if (n <= 0) return;
        seen.append(buffer, static_cast<size_t>(n));
      }
      Type(c.typed);
    });
    fake::Child_Result r = fake::In_Child([&]() -> std::string {
      alarm(10);  // a key that did not end it leaves the child waiting for more
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      std::string why;
      auto terminal = platform::Open_Terminal_On(slave, slave, true, why);
      if (!terminal) return why;
      if (write(ready[1], "r", 1) != 1) return "no ready";
      for (;;) {
        std::string key = std::to_string(terminal->Read_Key()) + " ";
        if (write(keys[1], key.data(), key.size()) < 0) return "no keys";
      }
    });
    close(ready[1]);  // a child that never got ready lets the typist go
    typist.join();
    for (int fd : {ready[0], keys[0], keys[1]}) close(fd);
    EXPECT_EQ(seen, c.columns < 80 ? "" : "97 98 99 107 ");
    EXPECT_EQ(r.code, -c.signal) << r.out;
    EXPECT_TRUE(Settings().c_lflag & ISIG) << "the settings found were put back";
    Close();
  }
}

// A continue with no stop seen before it (a SIGSTOP from outside) puts the settings back but
// keeps the keys that wait: they were typed for the program.
TEST_F(Pty_Terminal, AContinueAloneKeepsTheKeysWaiting) {
  Open_Pty();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  std::thread typist = Running_Thread([&] {
    char r;
    if (read(ready[0], &r, 1) == 1) Type("ab");
  });
  fake::Child_Result r = fake::In_Child([&]() -> std::string {
    alarm(5);  // keys flushed away leave the child waiting
    std::string why;
    auto terminal = platform::Open_Terminal_On(slave, slave, true, why);
    if (!terminal) return why;
    if (write(ready[1], "r", 1) != 1) return "no ready";
    pollfd p{slave, POLLIN, 0};
    if (poll(&p, 1, 5000) != 1) return "no keys";
    raise(SIGCONT);
    std::string got = std::to_string(terminal->Read_Key()) + " ";
    return got + std::to_string(terminal->Read_Key());
  });
  close(ready[1]);  // a child that never got ready lets the typist go
  typist.join();
  close(ready[0]);
  EXPECT_TRUE(r.exited) << r.code;
  EXPECT_EQ(r.out, "97 98");
}

}  // namespace
