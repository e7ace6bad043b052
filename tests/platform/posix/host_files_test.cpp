// Host files outside the DOS view: a name found without regard to letter case, a copy made
// all or nothing (every host call failing in turn, and signals and kills while it is made).
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/posix/call_faults.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::string> Entries(const fake::Temp_Dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostFiles, TheExactNameFirstThenTheFirstInByteOrder) {
  fake::Temp_Dir dir;
  for (const char* name : {"b.txt", "B.txt", "B.TXT", "x.Txt", "x.txt.bak"}) dir.Make_File(name);
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "B.txt"), "B.txt");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "b.TxT"), "B.TXT");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "X.TXT"), "x.Txt");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Path(), "y.txt"), "");
  EXPECT_EQ(platform::Host_Name_Ignoring_Case(dir.Host("missing"), "b.txt"), "");
  fake::Scoped_Cwd cwd(dir.Path());
  EXPECT_EQ(platform::Host_Name_Ignoring_Case("", "X.txt"), "x.Txt");
}

TEST(HostFiles, ACopyTakesTheBytesAndModeAndReplacesAnOldOne) {
  fake::Temp_Dir dir;
  const std::string bytes = std::string("old\0bytes", 9) + std::string(200000, 'x');
  dir.Make_File("a.scn", bytes);
  chmod(dir.Host("a.scn").c_str(), 0640);
  dir.Make_File("a.scn~", "an older copy");
  platform::Copy_Step step{};
  EXPECT_EQ(platform::Copy_Host_File(dir.Host("a.scn"), dir.Host("a.scn~"), step), 0);
  EXPECT_EQ(dir.Read_File("a.scn~"), bytes);
  struct stat st {};
  ASSERT_EQ(stat(dir.Host("a.scn~").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~"}));
}

TEST(HostFiles, ACopyThatCannotBeMadeLeavesNothingBehind) {
  fake::Temp_Dir dir;
  dir.Make_File("a.scn", "bytes");
  dir.Make_Dir("a.scn~");
  dir.Make_File("a.scn~/inside");
  dir.Make_Dir("d.scn");
  struct Case {
    std::string from, to;
    int code;
    platform::Copy_Step step;
  };
  const std::vector<Case> cases = {
      {"a.scn", "a.scn~", platform::Dos_Access_Denied, platform::Copy_Step::Replacing},
      {"a.scn", "none/a.scn~", platform::Dos_Path_Not_Found, platform::Copy_Step::Creating},
      {"missing.scn", "missing.scn~", platform::Dos_File_Not_Found, platform::Copy_Step::Reading},
      {"d.scn", "d.scn~", platform::Dos_Access_Denied, platform::Copy_Step::Reading},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    platform::Copy_Step step{};
    EXPECT_EQ(platform::Copy_Host_File(dir.Host(c.from), dir.Host(c.to), step), c.code);
    EXPECT_EQ(step, c.step);
  }
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~", "d.scn"}));
  EXPECT_EQ(dir.Read_File("a.scn~/inside"), "");
}

TEST(HostFiles, ACopyRemovesWhatAKilledCopyLeftWithoutWritingThroughIt) {
  fake::Temp_Dir dir;
  dir.Make_File("a.scn", "bytes");
  dir.Make_File("other", "not ours");
  ASSERT_EQ(symlink("other", dir.Host(".a.scn~.korvelin-save").c_str()), 0);
  platform::Copy_Step step{};
  EXPECT_EQ(platform::Copy_Host_File(dir.Host("a.scn"), dir.Host("a.scn~"), step), 0);
  EXPECT_EQ(dir.Read_File("a.scn~"), "bytes");
  EXPECT_EQ(dir.Read_File("other"), "not ours");
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~", "other"}));
}

TEST(HostFiles, EveryFailingHostCallOfACopyLeavesTheOldCopyOrTheWholeNewOne) {
  const std::string bytes(150000, 'n');  // more than one piece of the copy
  std::set<std::string> interrupted;     // calls that a signal interrupted, each made again
  int runs = 0;
  for (const int err : {EIO, ENOSPC, EDQUOT, EACCES, EINTR}) {
    for (int k = 0;; ++k) {
      SCOPED_TRACE("errno " + std::to_string(err) + " at call " + std::to_string(k));
      fake::Temp_Dir dir;
      dir.Make_File("a.scn", bytes);
      dir.Make_File("a.scn~", "an older copy");
      platform::Copy_Step step{};
      int e = 0;
      std::string failed;
      {
        fake::Scoped_Faulty_Calls faulty;
        fake::faults.nth = k;
        fake::faults.err = err;
        e = platform::Copy_Host_File(dir.Host("a.scn"), dir.Host("a.scn~"), step);
        failed = fake::faults.failed;
      }
      ++runs;
      if (failed.empty()) {
        EXPECT_EQ(e, 0);  // the copy made fewer calls than k: every one was tried
        EXPECT_GT(k, 10) << "the copy goes through the host calls";
        break;
      }
      // Only a failed flush of the directory comes after the rename.
      const bool renamed = e == 0 || (failed == "fsync" && step == platform::Copy_Step::Replacing);
      EXPECT_TRUE(dir.Read_File("a.scn~") == (renamed ? bytes : "an older copy")) << failed;
      EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~"})) << failed;
      if (err == EINTR) {
        EXPECT_EQ(e, 0) << failed;
        interrupted.insert(failed);
      }
      if ((err == ENOSPC || err == EDQUOT) && failed == "write") {
        EXPECT_EQ(e, platform::Dos_Short_Write);
        EXPECT_EQ(step, platform::Copy_Step::Writing);
      }
      ASSERT_LT(k, 200) << "a copy makes fewer calls";
    }
  }
  for (const char* call : {"open", "stat", "fstat", "create_at", "fchmod", "read", "write", "fsync",
                           "renameat", "close"})
    EXPECT_EQ(interrupted.count(call), 1u) << call;
  std::printf("[ faults   ] %d runs of a copy with a failing host call\n", runs);
}

// A copy in a child, each host call slowed, ended by a signal at a random moment: a signal that
// ends the program waits until the copy is whole in its place or gone; a kill may leave the
// copy's hidden file, which the next copy removes. Never another name.
TEST(HostFiles, ACopyEndedByASignalLeavesTheOldCopyOrTheWholeNewOne) {
  fake::Temp_Dir dir;
  const std::string bytes(200000, 'n');
  dir.Make_File("a.scn", bytes);
  auto start = [&] {
    const pid_t pid = fork();
    if (pid == 0) {
      fake::Scoped_Faulty_Calls slowed;
      fake::faults.slow_us = 400;
      platform::Copy_Step step{};
      _exit(platform::Copy_Host_File(dir.Host("a.scn"), dir.Host("a.scn~"), step));
    }
    return pid;
  };
  const auto begun = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(start(), &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - begun)
                        .count();
  std::mt19937 random(25);
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    int whole = 0, old = 0, left = 0;
    for (int round = 0; round < 60; ++round) {
      dir.Make_File("a.scn~", "an older copy");
      const pid_t pid = start();
      usleep(static_cast<useconds_t>(random() % static_cast<unsigned>(span * 12 / 10 + 1)));
      kill(pid, sig);
      waitpid(pid, &status, 0);
      const std::string now = dir.Read_File("a.scn~");
      EXPECT_TRUE(now == bytes || now == "an older copy") << strsignal(sig);
      now == bytes ? ++whole : ++old;
      std::vector<std::string> names = Entries(dir);
      if (sig == SIGKILL && names.size() == 3 && names[0] == ".a.scn~.korvelin-save") {
        ++left;
        names.erase(names.begin());
      }
      EXPECT_EQ(names, (std::vector<std::string>{"a.scn", "a.scn~"})) << strsignal(sig);
    }
    std::printf(
        "[ signals  ] 60 copies ended by %s: old copy %d, new copy %d, hidden copy left %d\n",
        strsignal(sig), old, whole, left);
  }
  platform::Copy_Step step{};
  EXPECT_EQ(platform::Copy_Host_File(dir.Host("a.scn"), dir.Host("a.scn~"), step), 0);
  EXPECT_EQ(Entries(dir), (std::vector<std::string>{"a.scn", "a.scn~"})) << "none left";
}

}  // namespace
