// The order of a stop and a continue decides whether the program may stop itself: a continue
// that came after the stop has already answered it, and stopping then would wait for ever.
#include "platform/posix/terminal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

namespace {

struct Stop_And_Continue : ::testing::Test {
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(platform::Install_Signal_Handlers(why)) << why;
  }
  void TearDown() override { platform::Remove_Signal_Handlers(); }
  std::vector<int> Taken() {
    std::vector<int> all;
    while (int sig = platform::Take_Signal()) all.push_back(sig);
    return all;
  }
};

TEST_F(Stop_And_Continue, AStopAnsweredByAContinueBeforeItIsTakenComesAsTheContinueAlone) {
  raise(SIGTSTP);
  raise(SIGCONT);
  EXPECT_EQ(Taken(), std::vector<int>{SIGCONT});
}

TEST_F(Stop_And_Continue, AStopAfterAContinueIsStillAStop) {
  raise(SIGCONT);
  raise(SIGTSTP);
  EXPECT_FALSE(platform::Stop_Was_Continued());
  EXPECT_EQ(platform::Take_Signal(), SIGTSTP);
}

TEST_F(Stop_And_Continue, AContinueWhileTheStopIsCarriedOutCancelsIt) {
  raise(SIGTSTP);
  ASSERT_EQ(platform::Take_Signal(), SIGTSTP);
  EXPECT_FALSE(platform::Stop_Was_Continued());
  raise(SIGCONT);  // sent while the terminal is being left, before the process stops itself
  EXPECT_TRUE(platform::Stop_Was_Continued());
}

}  // namespace
