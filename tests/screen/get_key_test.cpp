/*
 * Queues scan codes, characters, mouse motion and clicks on the fixture's fake console, then reads
 * them back through Get_Key. Key_Extended describes the key that Get_Key returned last, so it is
 * asked afterwards. Where input must be ignored, an ordinary character is queued behind it:
 * getting that character shows that the earlier input gave nothing, while an empty queue would
 * throw.
 */
#include <gtest/gtest.h>

#include "screen_fixture.h"

using Keys = Screen_Test;

TEST_F(Keys, CharactersAndExtendedKeys) {
  // Scan codes up to 127 come back with 128 added (72 gives 200), but 133 to 140 with 6 added, so
  // scans 15 and 137 both give 143.
  struct Case {
    int scan;  // -1: a character key given in code
    int code;
    bool extended;
  } cases[] = {{-1, 'a', false}, {-1, 27, false},  {-1, 200, false},  // character 200, not Up
               {72, 200, true},  {59, 187, true},  {68, 196, true},  {15, 143, true},
               {18, 146, true},  {32, 160, true},  {71, 199, true},  {83, 211, true},
               {115, 243, true}, {116, 244, true}, {133, 139, true}, {134, 140, true},
               {137, 143, true}, {140, 146, true}, {127, 255, true}, {44, 172, true}};
  for (const Case& k : cases) {
    if (k.scan < 0)
      console.Type(std::string(1, static_cast<char>(k.code)));
    else
      console.Press_Scan(k.scan);
    EXPECT_EQ(Get_Key(), k.code) << "scan " << k.scan;
    EXPECT_EQ(Key_Extended(), k.extended) << "scan " << k.scan;
  }
}

TEST_F(Keys, ExtendedKeysOutsideTheGroupsAreSkipped) {
  for (int scan : {1, 14, 26, 29, 39, 43, 51, 58, 69, 70, 74, 76, 78, 141, 200})
    console.Press_Scan(scan);
  console.Type("z");
  EXPECT_EQ(Get_Key(), 'z');
  EXPECT_FALSE(Key_Extended());
}

TEST_F(Keys, MouseThresholdsWithStepsOfOne) {
  struct Case {
    int dx, dy;
    int code;  // 0: nothing, the key after it comes through
  } cases[] = {{0, 0, 0},    {0, -7, 0}, {0, -8, 128}, {0, 16, 0},   {0, 17, 129},
               {-8, 0, 130}, {-7, 0, 0}, {16, 0, 0},   {17, 0, 131}, {17, 17, 129}};
  // The thresholds are uneven: -8 is enough for up or left, but down and right need 17. When both
  // axes pass, as in 17,17, the vertical one wins.
  for (const Case& k : cases) {
    console.Mouse_Move(k.dx, k.dy);
    console.Type("k");
    KeyCode got = Get_Key();
    if (k.code == 0) {
      EXPECT_EQ(got, 'k') << k.dx << "," << k.dy;
    } else {
      EXPECT_EQ(got, k.code) << k.dx << "," << k.dy;
      EXPECT_TRUE(Key_Extended());
      EXPECT_EQ(Get_Key(), 'k');  // the pointer went back to the middle
    }
  }
}

TEST_F(Keys, LargerHorizontalStepNeedsMoreMotion) {
  Set_Mouse_Step_X(3);
  console.Mouse_Move(17, 0);
  console.Mouse_Move(0, 0);
  console.Type("k");
  EXPECT_EQ(Get_Key(), 'k');
  console.Mouse_Move(33, 0);
  EXPECT_EQ(Get_Key(), 131);
}

TEST_F(Keys, ButtonsGiveTheirCodesWaitAndDiscardQueuedPresses) {
  console.Mouse_Click(platform::Button_Left);
  int64_t t0 = console.now_ms;
  EXPECT_EQ(Get_Key(), 133);
  EXPECT_TRUE(Key_Extended());
  EXPECT_EQ(console.now_ms - t0, 200);
  EXPECT_EQ(console.Mouse_Presses(platform::Button_Left), 0);
  console.Mouse_Click(platform::Button_Right);
  EXPECT_EQ(Get_Key(), 132);
  console.Mouse_Click(platform::Button_Right);
  console.Mouse_Move(0, -8);
  EXPECT_EQ(Get_Key(), 132) << "a button read before the move is not overridden by it";
}

TEST_F(Keys, WithoutAMouseOnlyKeysCount) {
  fake::Fake_Console no_mouse(platform::Mode_Colour_80x25, false);
  fake::Scoped_Console use(no_mouse);
  // Initialised again because the fixture did so on a console that has a mouse.
  Init_Screen_Toolkit();
  EXPECT_FALSE(Mouse_Present());
  no_mouse.Mouse_Move(0, -40);
  no_mouse.Type("q");
  EXPECT_EQ(Get_Key(), 'q');
}

TEST_F(Keys, ARunOutScriptFailsLoudly) {
  EXPECT_THROW(Get_Key(), fake::Script_Exhausted);
}

TEST_F(Keys, ShowMessagePutsBackWhatItCovered) {
  // Text under the message makes the snapshot differ if the row is merely blanked afterwards.
  Write_At(1, 24, 7, 0, "underneath the message row");
  auto before = console.Snapshot();
  console.Type("y");
  KeyCode k = Show_Message(3, 24, 14, 4, "Really?");
  EXPECT_EQ(k, 'y');
  EXPECT_EQ(console.Snapshot(), before);
}
