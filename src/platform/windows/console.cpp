#include "platform/windows/console.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/host_console.h"
#include "platform/host_screen.h"
#include "platform/windows/console_input.h"
#include "platform/windows/signal_hold.h"

namespace platform {
namespace {

// Outside the 80 x 25 screen and behind the size notice: the console's own grey on black.
constexpr WORD Blank_Attr = 7;
// What Windows gives a program that Ctrl-C, Ctrl-Break or closing its window ended.
constexpr UINT Control_Exit_Code = 0xC000013A;  // STATUS_CONTROL_C_EXIT

class Windows_Console;
Windows_Console* exit_console = nullptr;  // the console the control handler and exit() restore
void Restore_At_Exit();
BOOL WINAPI On_Control(DWORD type);
LONG WINAPI On_Fault(EXCEPTION_POINTERS* info);
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

// The speaker: Beep blocks for the tone's length, so it sounds on a thread of its own while the
// program goes on; a tone asked for while one sounds is not queued.
std::atomic<bool> beeping{false};

DWORD WINAPI Beep_Thread(void* parameter) {
  auto packed = reinterpret_cast<uintptr_t>(parameter);
  Beep(static_cast<DWORD>(packed >> 16), static_cast<DWORD>(packed & 0xFFFF));
  beeping = false;
  return 0;
}

void Start_Tone(int hertz, int milliseconds) {
  if (hertz < 37 || hertz > 32767 || beeping.exchange(true)) return;  // Beep's own range
  auto packed = (static_cast<uintptr_t>(hertz) << 16) |
                static_cast<uintptr_t>(std::clamp(milliseconds, 1, 0xFFFF));
  HANDLE thread =
      CreateThread(nullptr, 0, Beep_Thread, reinterpret_cast<void*>(packed), 0, nullptr);
  if (thread == nullptr)
    beeping = false;
  else
    CloseHandle(thread);
}

class Windows_Console final : public Host_Console {
 public:
  Windows_Console(HANDLE in, HANDLE user_out, bool control)
      : Host_Console(Mode_Colour_80x25), in_(in), user_out_(user_out), control_(control) {}

  ~Windows_Console() override {
    Restore();
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);  // a start that failed
    if (user_out_ != INVALID_HANDLE_VALUE) CloseHandle(user_out_);
    if (exit_console == this) exit_console = nullptr;
  }

  bool Start(std::string& why) {
    if (!GetConsoleMode(in_, &saved_in_mode_)) {
      why = "a console is needed, but standard input is not one";
      return false;
    }
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen_ == INVALID_HANDLE_VALUE) {
      why = "cannot make a screen buffer in the console";
      return false;
    }
    saved_title_.resize(1024);
    saved_title_.resize(GetConsoleTitleW(saved_title_.data(), 1024));
    if (control_) {
      exit_console = this;
      SetConsoleCtrlHandler(On_Control, TRUE);
      static const bool registered = std::atexit(Restore_At_Exit) == 0;
      (void)registered;
      previous_filter = SetUnhandledExceptionFilter(On_Fault);
    }
    // Keys as key events (Ctrl-C too: it is read as a key), the mouse, size changes; no quick
    // edit, whose selection would take the mouse.
    SetConsoleMode(in_, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleActiveScreenBuffer(screen_);
    SetConsoleTitleW(L"KORVELIN");
    entered_ = true;
    Mouse_Reset();
    Read_Size();
    return true;
  }

  // --- leaving ---
  void Restore() override {
    if (!Give_Back()) return;
    CloseHandle(screen_);
    CloseHandle(user_out_);
    screen_ = user_out_ = INVALID_HANDLE_VALUE;
    // From here on Ctrl-C and closing the window end the program as they end any other.
    if (control_) SetConsoleCtrlHandler(On_Control, FALSE);
  }

  // The user's screen buffer, input mode and title back, once, from whichever thread comes
  // first (the program's, the control handler's, a fault's); false when that was done already.
  // The handles stay open: another thread may be using them, and the process ends next.
  bool Give_Back() {
    if (!entered_.exchange(false)) return false;
    SetConsoleActiveScreenBuffer(user_out_);
    SetConsoleMode(in_, saved_in_mode_ | ENABLE_EXTENDED_FLAGS);  // quick edit as it was
    SetConsoleTitleW(saved_title_.c_str());
    return true;
  }

 private:
  // The window's size in cells and where it lies in the buffer. The buffer is made as large as
  // the window, so that nothing scrolls; where the console refuses, the window is drawn in.
  void Read_Size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen_, &info)) return;
    int columns = info.srWindow.Right - info.srWindow.Left + 1;
    int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (info.dwSize.X != columns || info.dwSize.Y != rows) {
      if (SetConsoleScreenBufferSize(screen_,
                                     {static_cast<SHORT>(columns), static_cast<SHORT>(rows)}) &&
          GetConsoleScreenBufferInfo(screen_, &info)) {
        columns = info.srWindow.Right - info.srWindow.Left + 1;
        rows = info.srWindow.Bottom - info.srWindow.Top + 1;
      }
    }
    if (columns != Window_Columns() || rows != Window_Rows() ||
        info.srWindow.Left != window_left_ || info.srWindow.Top != window_top_) {
      window_left_ = info.srWindow.Left;
      window_top_ = info.srWindow.Top;
      buffer_columns_ = info.dwSize.X;
      buffer_rows_ = info.dwSize.Y;
      valid_ = false;
      Mouse_Resume();
    }
    Window_Size(columns, rows);
  }

  // Where the screen's first cell stands in the buffer.
  int Left() const { return window_left_ + std::max(0, (Window_Columns() - Screen_Columns) / 2); }
  int Top() const { return window_top_ + std::max(0, (Window_Rows() - Rows) / 2); }

  void Clear_Buffer() {
    DWORD done;
    DWORD cells = static_cast<DWORD>(buffer_columns_) * static_cast<DWORD>(buffer_rows_);
    FillConsoleOutputCharacterW(screen_, L' ', cells, {0, 0}, &done);
    FillConsoleOutputAttribute(screen_, Blank_Attr, cells, {0, 0}, &done);
  }

  void Put_Cursor(bool visible, int x, int y, int percent) {
    if (visible && (x != cursor_x_ || y != cursor_y_)) {
      SetConsoleCursorPosition(screen_, {static_cast<SHORT>(x), static_cast<SHORT>(y)});
      cursor_x_ = x;
      cursor_y_ = y;
    }
    // Not known (a new buffer, its cursor showing) is neither: the first frame sets the cursor.
    if (cursor_shown_ == (visible ? 1 : 0) && (!visible || percent == cursor_percent_)) return;
    if (visible) cursor_percent_ = percent;
    CONSOLE_CURSOR_INFO info{static_cast<DWORD>(cursor_percent_), visible ? TRUE : FALSE};
    SetConsoleCursorInfo(screen_, &info);
    cursor_shown_ = visible ? 1 : 0;
  }

  void Draw_Notice() {
    Clear_Buffer();
    std::string text = Size_Notice(Window_Columns(), Window_Rows(), Text_Rows());
    std::wstring wide(text.begin(), text.end());
    DWORD done;
    COORD at{
        static_cast<SHORT>(window_left_ +
                           std::max(0, (Window_Columns() - static_cast<int>(wide.size())) / 2)),
        static_cast<SHORT>(window_top_ + Window_Rows() / 2)};
    WriteConsoleOutputCharacterW(screen_, wide.data(), static_cast<DWORD>(wide.size()), at, &done);
    Put_Cursor(false, 0, 0, 0);
    notice_ = true;
    valid_ = true;
  }

  // Brings the console window up to date with video memory: only the changed run of each row
  // is written, the cursor and its shape only when they changed.
  void Flush() override {
    if (!entered_) return;
    Read_Size();
    if (int hertz, milliseconds; Take_Tone(hertz, milliseconds)) Start_Tone(hertz, milliseconds);
    if (!In_Sight()) {
      if (!valid_ || !notice_) Draw_Notice();
      return;
    }
    const int rows = Text_Rows();
    const bool full = !valid_ || notice_;
    if (full) {
      Clear_Buffer();
      notice_ = false;
      valid_ = true;
    }
    CHAR_INFO line[Screen_Columns];
    for (int r = 0; r < rows; ++r) {
      const Cell* now = memory_ + r * Screen_Columns;
      Cell* seen = shown_ + r * Screen_Columns;
      int first = 0, last = Screen_Columns - 1;
      if (!full) {
        while (first < Screen_Columns && now[first] == seen[first]) ++first;
        if (first == Screen_Columns) continue;
        while (now[last] == seen[last]) --last;
      }
      for (int c = first; c <= last; ++c) {
        line[c].Char.UnicodeChar = static_cast<WCHAR>(Cp437_To_Unicode[now[c].ch]);
        // Bit 7 is blink on the PC, shown steady: to the console it would be a bright background.
        line[c].Attributes = static_cast<WORD>(now[c].attr & 0x7F);
        seen[c] = now[c];
      }
      SMALL_RECT to{static_cast<SHORT>(Left() + first), static_cast<SHORT>(Top() + r),
                    static_cast<SHORT>(Left() + last), static_cast<SHORT>(Top() + r)};
      WriteConsoleOutputW(screen_, line + first, {static_cast<SHORT>(last - first + 1), 1}, {0, 0},
                          &to);
    }
    int percent = Cursor_Percent(first_, last_);
    bool visible =
        percent > 0 && column_ >= 1 && column_ <= Screen_Columns && row_ >= 1 && row_ <= rows;
    Put_Cursor(visible, Left() + column_ - 1, Top() + row_ - 1, percent);
  }

  // One wait of at most timeout_ms for input; what came is taken in. (Ctrl-C, Ctrl-Break and a
  // closing window come to On_Control, on a thread of their own.) With enough keys waiting the
  // console is left unread, so that a paste of any size waits in the console's own queue rather
  // than in memory.
  void Pump(int timeout_ms) override {
    const DWORD wait = timeout_ms == Forever ? INFINITE : static_cast<DWORD>(timeout_ms);
    if (!Room_For_Keys()) {
      Sleep(wait);  // only a delay waits with the keyboard full
      return;
    }
    if (WaitForSingleObject(in_, wait) != WAIT_OBJECT_0) return;
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(in_, &waiting) || waiting == 0) return;
    INPUT_RECORD records[128];
    DWORD got = 0;
    if (!ReadConsoleInputW(in_, records, std::min<DWORD>(waiting, 128), &got))
      Die_By_Control();  // the console went away
    Read_Size();
    for (DWORD i = 0; i < got; ++i) Take(records[i]);
    Ring_For_Dropped();
  }

  void Take(const INPUT_RECORD& record) {
    switch (record.EventType) {
      case KEY_EVENT: {
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        Pc_Key key;
        if (!Pc_Key_Of(k, key)) return;
        // Ctrl-C is read as a key (so a save under way is never cut), and does what it does to
        // any console program.
        if (key == Pc_Key{3, 0}) Die_By_Control();
        for (WORD n = std::max<WORD>(k.wRepeatCount, 1); n > 0; --n) Take_Key(key);
        return;
      }
      case MOUSE_EVENT: {
        const MOUSE_EVENT_RECORD& m = record.Event.MouseEvent;
        reports_.clear();
        Mouse_Reports_Of(m, mouse_buttons_, m.dwMousePosition.X - window_left_ + 1,
                         m.dwMousePosition.Y - window_top_ + 1, reports_);
        for (const Mouse_Report& r : reports_) Take_Mouse(r);
        return;
      }
      case WINDOW_BUFFER_SIZE_EVENT:
        Read_Size();
        Flush();
        return;
      default:
        return;  // focus and menu events
    }
  }

  // Ctrl-C read as a key: the program is between operations, no save is under way.
  [[noreturn]] void Die_By_Control() {
    Restore();
    ExitProcess(Control_Exit_Code);
  }

  HANDLE in_, user_out_;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  bool control_;
  DWORD saved_in_mode_ = 0;
  std::wstring saved_title_;
  std::atomic<bool> entered_{false};

  int window_left_ = 0, window_top_ = 0;
  int buffer_columns_ = Screen_Columns, buffer_rows_ = Rows;
  bool valid_ = false;   // shown_ is what the window shows
  bool notice_ = false;  // the size notice is up instead of the screen
  Cell shown_[Max_Screen_Rows * Screen_Columns];
  int cursor_shown_ = -1;    // the cursor is shown (1), hidden (0), not known (-1)
  int cursor_percent_ = 25;  // its size, as last set
  int cursor_x_ = -1, cursor_y_ = -1;

  DWORD mouse_buttons_ = 0;  // the console's buttons as the last mouse event left them
  std::vector<Mouse_Report> reports_;
};

void Restore_At_Exit() {
  if (exit_console != nullptr) exit_console->Restore();
}

// Ctrl-C and Ctrl-Break (sent to the console rather than typed), closing the window, logging off
// and shutting down end the program as SIGINT and SIGHUP end it on a terminal. The handler runs on
// a thread of its own, whatever the program is doing: it waits until no game file is being
// written (a save under way completes, and none begins after), gives the user's console back and
// ends the process. Windows allows a closing window some seconds for this.
BOOL WINAPI On_Control(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  End_After_Holds();
  if (exit_console != nullptr) exit_console->Give_Back();
  ExitProcess(Control_Exit_Code);
}

LONG WINAPI On_Fault(EXCEPTION_POINTERS* info) {
  if (exit_console != nullptr) exit_console->Give_Back();
  return previous_filter != nullptr ? previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

std::unique_ptr<Console> Open_Console_Window(bool handle_control, std::string& why) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (in == INVALID_HANDLE_VALUE || in == nullptr || !GetConsoleMode(in, &mode)) {
    why = "a console is needed, but standard input is not one";
    return nullptr;
  }
  // The buffer the window shows now is the user's, to be shown again when the program ends.
  HANDLE user = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (user == INVALID_HANDLE_VALUE) {
    why = "cannot reach the console's screen";
    return nullptr;
  }
  auto console = std::make_unique<Windows_Console>(in, user, handle_control);
  if (!console->Start(why)) return nullptr;
  return console;
}

std::unique_ptr<Console> Open_Host_Console(std::string& why) {
  DWORD mode;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode)) {
    why = "a console is needed, but standard output is not one";
    return nullptr;
  }
  return Open_Console_Window(true, why);
}

}  // namespace platform
