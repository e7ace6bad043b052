#include "platform/signal_hold.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

volatile sig_atomic_t delivered = 0;
void Count(int) {
  delivered = delivered + 1;
}

bool Pending(int sig) {
  sigset_t set;
  sigpending(&set);
  return sigismember(&set, sig) == 1;
}

TEST(HoldSignals, ASignalWaitsUntilTheHoldEnds) {
  struct sigaction count {
  }, old_term{}, old_hup{};
  count.sa_handler = Count;
  sigaction(SIGTERM, &count, &old_term);
  sigaction(SIGHUP, &count, &old_hup);
  delivered = 0;
  {
    platform::Hold_Signals outer;
    {
      platform::Hold_Signals inner;
      raise(SIGTERM);
    }
    EXPECT_EQ(delivered, 0) << "the outer hold still holds";
    raise(SIGHUP);
    EXPECT_TRUE(Pending(SIGTERM));
    EXPECT_TRUE(Pending(SIGHUP));
    EXPECT_EQ(delivered, 0);
  }
  EXPECT_EQ(delivered, 2);
  EXPECT_FALSE(Pending(SIGTERM));
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
}

TEST(HoldSignals, HoldsAllFiveEndingSignals) {
  sigset_t during;
  {
    platform::Hold_Signals hold;
    sigprocmask(SIG_BLOCK, nullptr, &during);
  }
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP})
    EXPECT_TRUE(sigismember(&during, s)) << s;
  sigset_t after;
  sigprocmask(SIG_BLOCK, nullptr, &after);
  EXPECT_FALSE(sigismember(&after, SIGINT));
}

}  // namespace
