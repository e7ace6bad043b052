// A fresh toolkit on a fake console for every test.
#pragma once

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "screen/screen.h"
#include "support/fake_console.h"

class Screen_Test : public ::testing::Test {
 protected:
  explicit Screen_Test(int mode = platform::Mode_Colour_80x25, bool mouse = true)
      : console(mode, mouse), scope(console) {
    platform::Reset_Memory();
    Init_Screen_Toolkit();
  }
  fake::Fake_Console console;
  fake::Scoped_Console scope;
};
