// The application on a fake console, started as far as its main menu.
#pragma once

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/frame.h"
#include "platform/memory.h"
#include "support/fake_console.h"

class App_Test : public ::testing::Test {
 protected:
  explicit App_Test(int mode = platform::Mode_Colour_80x25) : console(mode), scope(console) {
    platform::Reset_Memory();
    Init_Application();
  }
  // Start-up as the program does it, up to the key loop.
  void Show_Start_Screen() {
    ScreenStart();
    DrawBanner("KORVELIN.", "11/04/99", "1.01", "1999", 1);
    ShowMainMenu();
    ShowNoteBox();
  }
  fake::Fake_Console console;
  fake::Scoped_Console scope;
};
