// The mouse driver behind a terminal, where a report can go missing: coming back to the terminal
// (after a stop or a change of size) forgets the buttons and where the terminal's pointer was.
#include "platform/virtual_mouse.h"

#include <gtest/gtest.h>

namespace {

using platform::Mouse_Report;

TEST(Virtual_Mouse, ResumingForgetsHeldButtonsAndTheLastReportedCell) {
  platform::Virtual_Mouse m;
  m.Reset(25);
  m.Apply({Mouse_Report::Press, 0, 10, 10}, 10, 10);
  EXPECT_EQ(m.Read().buttons, 1);
  m.Resume();
  EXPECT_EQ(m.Read().buttons, 0) << "the release was never seen";
  EXPECT_FALSE(m.Apply({Mouse_Report::Motion, -1, 70, 3}, 70, 3))
      << "the first report after coming back is where the pointer starts, not a move";
  EXPECT_TRUE(m.Apply({Mouse_Report::Motion, -1, 71, 3}, 71, 3));
  EXPECT_EQ(m.Read().x, 328);
}

TEST(Virtual_Mouse, APressNotYetReadStillReadsOnceAfterTheButtonsAreForgotten) {
  platform::Virtual_Mouse m;
  m.Reset(25);
  m.Apply({Mouse_Report::Press, 2, 10, 10}, 10, 10);
  m.Forget_Buttons();
  EXPECT_EQ(m.Read().buttons, 2);
  EXPECT_EQ(m.Read().buttons, 0);
  EXPECT_EQ(m.Presses(platform::Button_Right), 1);
}

}  // namespace
