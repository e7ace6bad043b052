// The real console on a pseudo-terminal: what it sends the terminal, how it reads keys and the
// mouse. (Signals and the whole program are tried end to end in tests/e2e.)
#include "platform/posix/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    setenv("TERM", term, 1);
    setenv("LC_ALL", locale, 1);
    winsize ws{rows, columns, 0, 0};
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    // The terminal side must be read all the time, or a large frame would block the writer.
    reader = std::thread([this] {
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
    std::string why;
    con = platform::Open_Terminal_On(slave, slave, false, why);
    ASSERT_TRUE(con) << why;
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
  EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C and Ctrl-Z still work";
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
  std::thread later([this] {
    std::this_thread::sleep_for(100ms);
    Type("k");
  });
  auto start = std::chrono::steady_clock::now();
  con->Wait_Input();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms) << "the second wait waited";
  later.join();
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

// The PC's keyboard buffer: 15 keys. A paste fills it at most; a key typed after it still gets
// in, in the place of the last pasted one.
TEST_F(Pty_Terminal, APasteFillsTheKeyboardBufferAtMostAndTypedKeysStillGetIn) {
  Open();
  const std::string letters(40, 'p');
  Type("\x1b[200~" + letters + "\x1b[201~\x1b[D\x1b[200~" + letters + "\x1b[201~z");
  con->Delay(100);  // takes in all that came while nothing reads the keys
  std::string got;
  while (con->Key_Available()) got += std::to_string(con->Read_Key()) + " ";
  std::string pasted;
  for (int i = 0; i < 13; ++i) pasted += "112 ";
  EXPECT_EQ(got, pasted + "0 75 122 ") << "Left and z took the places of two pasted keys";

  Type(std::string(20, 't'));  // typed (or pasted where the terminal does not mark pastes)
  con->Delay(100);
  got.clear();
  while (con->Key_Available()) got += static_cast<char>(con->Read_Key());
  EXPECT_EQ(got, std::string(15, 't')) << "a full buffer takes no more";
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

}  // namespace
