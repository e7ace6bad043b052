// A fresh toolkit, date texts and form engine on a fake console for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "forms/date_texts.h"
#include "forms/forms.h"
#include "screen/screen_fixture.h"

class Form_Test : public Screen_Test {
 protected:
  Form_Test() {
    Init_Date_Texts();
    Init_Form_Engine();
  }
  ~Form_Test() override { Init_Form_Engine(); }

  // Speaker beeps of the form engine: 750 Hz for 150 ms.
  int Beeps() const {
    int n = 0;
    for (const fake::Tone& t : console.tones) n += t.hertz == 750 && t.end_ms - t.start_ms == 150;
    return n;
  }

  // Runs the form; false when the script ran out while the form still waited for a key. The
  // screen then shows what was up at that wait (a prompt line, say).
  bool Run(int start = 1) {
    try {
      Process_Input(start);
      return true;
    } catch (const fake::Script_Exhausted&) {
      return false;
    }
  }
};
