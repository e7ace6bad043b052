// Form_Error ends the program, so every case runs in a child process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "forms/date_texts.h"
#include "forms/forms.h"
#include "platform/memory.h"
#include "support/fake_console.h"

namespace {

struct Child_Report {
  int exit_status = -1;  // -1: did not exit normally
  std::string row12;     // the report line's cells, as UTF-8, trailing blanks dropped
  bool black_on_grey = false;
  bool key_left = false;  // the key that ended the wait is still in the keyboard buffer
  int waits = 0;
  std::string error_output;
};

std::string Read_All(int fd) {
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

void Write_All(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Runs `misuse` in a child on a fresh fake console whose script is `script`. The child reports
// the screen and keyboard as Exit found them, then ends with the code Exit was given.
Child_Report Run_In_Child(const std::function<void()>& misuse,
                          const std::function<void(fake::Fake_Console&)>& script) {
  int report[2], errors[2];
  if (pipe(report) != 0 || pipe(errors) != 0) ADD_FAILURE() << "pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    close(errors[0]);
    dup2(errors[1], 2);
    fake::Fake_Console console;
    script(console);
    fake::Scoped_Console scope(console);
    platform::Reset_Memory();
    Init_Screen_Toolkit();
    Init_Date_Texts();
    Init_Form_Engine();
    int code = 99;  // misuse went unreported
    try {
      misuse();
    } catch (const fake::Exit_Called& exit) {
      code = exit.code;
      std::string row = console.Row_Text(12);
      row.erase(row.find_last_not_of(' ') + 1);
      bool grey = true;
      for (int c = 1; c <= 80; ++c)
        if (console.Char_At(c, 12) != ' ' && console.Attr_At(c, 12) != 0x70) grey = false;
      Write_All(report[1], row + "\n" + (grey ? "1" : "0") + (console.Key_Available() ? "1" : "0") +
                               std::to_string(console.waits));
    } catch (...) {
      code = 98;  // for example the script ran out: no wait for a key, or one that read it
    }
    std::fflush(stderr);
    _exit(code);
  }
  close(report[1]);
  close(errors[1]);
  Child_Report r;
  std::string text = Read_All(report[0]);
  r.error_output = Read_All(errors[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  size_t nl = text.find('\n');
  if (nl != std::string::npos && text.size() >= nl + 3) {
    r.row12 = text.substr(0, nl);
    r.black_on_grey = text[nl + 1] == '1';
    r.key_left = text[nl + 2] == '1';
    r.waits = std::stoi(text.substr(nl + 3));
  }
  return r;
}

void One_Key(fake::Fake_Console& console) {
  console.Type("x");
}

void Expect_Report(const Child_Report& r, const std::string& line) {
  EXPECT_EQ(r.exit_status, 10) << line;
  EXPECT_EQ(r.row12, line);
  EXPECT_TRUE(r.black_on_grey) << line;
  EXPECT_TRUE(r.key_left) << line;
  EXPECT_GE(r.waits, 1) << line;
  EXPECT_EQ(r.error_output, line + "\n");
}

TEST(Form_Error, EveryCodeHasItsLine) {
  struct Case {
    int code;
    std::string line;
  } cases[] = {
      {1, "Error 1: Invalid value of 7 in Create_Fields with a MaxInputFields of 60"},
      {3, "Error 3 : Field operation not allowed before before Create_Fields"},
      {4, "Error 4 : Field ID: 7 out of range"},
      {5, "Error 5 : cannot change fields, invalid target field ID: 7"},
      {6, "Error 6 : Invalid X or Y value defined in Add_Field ID: 7"},
      {7, "Error 7 : Cannot Add_message before calling Add_Field"},
      {8, "Error 8 : Cannot Add_Message, invalid Field ID: 7"},
      {9, "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 7"},
      {10, "Error 10 : Cannot Dispose_fields, no fields exist"},
      {11, "Error 11 : Cannot Create_Fields - fields already created, reset with Dispose_fields"},
      {12, "Error 12 : Use Create_Tables before Activate_Table"},
      {13, "Error 13 : Cannot Activate_Table - Table outside range"},
      {14, "Error 14 : call Create_Tables or Create_Fields first"},
      {0, "Aborting"},
      {15, "Aborting"},
  };
  for (const Case& c : cases) {
    // Code 11's line is 83 characters: the screen shows 80, stderr the same 80.
    const std::string shown = c.line.substr(0, 80);
    Expect_Report(Run_In_Child([&] { Form_Error(7, c.code); }, One_Key), shown);
  }
}

TEST(Form_Error, MisuseOfTheOperations) {
  auto four_fields = [] {
    Create_Fields(4);
    for (int id = 1; id <= 4; ++id) Add_Field(id, 0, 0, 0, 0, 10 * id, 5);
  };
  uint8_t byte = 0;
  struct Case {
    const char* what;
    std::function<void()> misuse;
    std::string line;
  } cases[] = {
      {"Create_Fields(0)", [] { Create_Fields(0); },
       "Error 1: Invalid value of 0 in Create_Fields with a MaxInputFields of 60"},
      {"Create_Fields(61)", [] { Create_Fields(61); },
       "Error 1: Invalid value of 61 in Create_Fields with a MaxInputFields of 60"},
      {"Set_Colors first", [] { Set_Colors(1, 2, 3, 4, 5, 6); },
       "Error 14 : call Create_Tables or Create_Fields first"},
      {"Display_Fields first", [] { Display_Fields(); },
       "Error 14 : call Create_Tables or Create_Fields first"},
      {"Dispose_fields first", [] { Dispose_fields(); },
       "Error 14 : call Create_Tables or Create_Fields first"},
      {"Process_Input first", [] { Process_Input(1); },
       "Error 14 : call Create_Tables or Create_Fields first"},
      {"Add_Field first", [] { Add_Field(1, 0, 0, 0, 0, 1, 1); },
       "Error 14 : call Create_Tables or Create_Fields first"},
      {"Add_Field after Dispose_fields",
       [] {
         Create_Fields(4);
         Dispose_fields();
         Add_Field(1, 0, 0, 0, 0, 1, 1);
       },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"Process_Input after Dispose_fields",
       [&] {
         four_fields();
         Dispose_fields();
         Process_Input(1);
       },
       "Error 3 : Field operation not allowed before before Create_Fields"},
      {"Add_Field(5) of 4",
       [] {
         Create_Fields(4);
         Add_Field(5, 0, 0, 0, 0, 1, 1);
       },
       "Error 4 : Field ID: 5 out of range"},
      {"Add_Field(0)",
       [] {
         Create_Fields(4);
         Add_Field(0, 0, 0, 0, 0, 1, 1);
       },
       "Error 4 : Field ID: 0 out of range"},
      {"Byte_Field(5) of 4",
       [&] {
         Create_Fields(4);
         Byte_Field(5, byte, "##", 0, 0);
       },
       "Error 4 : Field ID: 5 out of range"},
      {"column 0",
       [] {
         Create_Fields(4);
         Add_Field(2, 0, 0, 0, 0, 0, 5);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 2"},
      {"column 81",
       [] {
         Create_Fields(4);
         Add_Field(3, 0, 0, 0, 0, 81, 5);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 3"},
      {"row 0",
       [] {
         Create_Fields(4);
         Add_Field(4, 0, 0, 0, 0, 5, 0);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 4"},
      {"row 26",
       [] {
         Create_Fields(4);
         Add_Field(1, 0, 0, 0, 0, 5, 26);
       },
       "Error 6 : Invalid X or Y value defined in Add_Field ID: 1"},
      {"Dispose_fields twice",
       [] {
         Create_Fields(4);
         Dispose_fields();
         Dispose_fields();
       },
       "Error 10 : Cannot Dispose_fields, no fields exist"},
      {"Add_Message on a field not placed",
       [] {
         Create_Fields(4);
         Add_Message(1, 0, 23, "Hello");
       },
       "Error 7 : Cannot Add_message before calling Add_Field"},
      {"Add_Message(9) of 4",
       [&] {
         four_fields();
         Add_Message(9, 0, 23, "Hello");
       },
       "Error 8 : Cannot Add_Message, invalid Field ID: 9"},
      {"Add_Message on row 0",
       [&] {
         four_fields();
         Add_Message(2, 0, 0, "Hello");
       },
       "Error 9 : Invalid X or Y coordinate defined in Add_Message ID: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Expect_Report(Run_In_Child(c.misuse, One_Key), c.line);
  }
}

TEST(Form_Error, LimitsThatAreAccepted) {
  // Column 80 and row 25 on a 25-row screen, and 60 fields, are no misuse: the child ends by
  // its own Form_Error(0, 0) afterwards.
  Child_Report r = Run_In_Child(
      [] {
        Create_Fields(60);
        Add_Field(60, 0, 0, 0, 0, 80, 25);
        Form_Error(0, 0);
      },
      One_Key);
  Expect_Report(r, "Aborting");
}

TEST(Form_Error, NoMemoryForARecord) {
  const int64_t table = sizeof(InputTable), field = sizeof(InputField);
  Expect_Report(
      Run_In_Child(
          [] {
            platform::Reset_Memory(100);
            Create_Fields(4);
          },
          One_Key),
      "Error 2 : Insufficient Memory on Heap. Available 100. Required " + std::to_string(table));
  // Room for the table and two field records (0 and 1) and 5 bytes: record 2 fails.
  Expect_Report(
      Run_In_Child(
          [=] {
            platform::Reset_Memory(table + 2 * field + 5);
            Create_Fields(4);
          },
          One_Key),
      "Error 2 : Insufficient Memory on Heap. Available 5. Required " + std::to_string(field));
}

TEST(Form_Error, WaitsForAKeyThroughMouseMovesAndLeavesItUnread) {
  Child_Report r = Run_In_Child([] { Form_Error(5, 4); },
                                [](fake::Fake_Console& console) {
                                  console.Mouse_Move(40, 0);
                                  console.Mouse_Click(platform::Button_Left);
                                  console.Type("q");
                                });
  Expect_Report(r, "Error 4 : Field ID: 5 out of range");
  EXPECT_GE(r.waits, 3);
}

TEST(Form_Error, NeverEndsWithoutAKeyPress) {
  // No key in the script: the wait uses it up and the child reports that, not exit code 10.
  Child_Report r = Run_In_Child([] { Form_Error(1, 1); }, [](fake::Fake_Console&) {});
  EXPECT_EQ(r.exit_status, 98);
}

}  // namespace
