// Saves that meet the world, on a real e-mail game, each round in forked children: a command
// killed at a random moment of a slowed save, commands started together on one file, the
// full-screen program's save against a command, and the file cut short during a save. Each
// round ends with the old game, a whole new one, or a refusal that leaves the file as the other
// program left it, never a mix; the counts are printed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "game/records.h"
#include "platform/dos.h"
#include "support/posix/call_faults.h"
#include "support/temp_dir.h"
#include "tools/samples.h"

namespace {

using Args = std::vector<std::string>;

// Turn 50, so that every make-eml with its default start player 1 (and --again, once the game
// has players 3 and 4) lowers it by one more.
std::string Game() {
  const samples::Turn_Player t{.present = 0, .done = 1, .flag_copy = 0, .prestige = 100};
  return samples::File_Bytes(samples::Email_Game{.players = {{8, 0}, {20, 1}, {0, 0}, {0, 0}},
                                                 .turn_players = {t, t, t, t},
                                                 .turn = 50,
                                                 .size = 12100,
                                                 .seed = 7});
}

int Run_Quietly(const Args& args) {
  std::FILE* null = std::fopen("/dev/null", "w");
  const int status = RunCommandLine(args, null, null);
  std::fclose(null);
  return status;
}

// Runs body in a child, every file service call slowed by up to `slow_us`; its status is what
// body returned.
pid_t Start(int slow_us, const std::function<int()>& body) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    fake::Scoped_Faulty_Calls slowed;
    fake::faults.slow_us = slow_us;
    _exit(body());
  }
  return pid;
}

int Status_Of(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// How many names a directory holds but one.
int Others_In(const std::string& dir, const std::string& but) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != ".." && name != but) ++n;
  }
  closedir(d);
  return n;
}

class Save_Races : public ::testing::Test {
 protected:
  void SetUp() override {
    old_bytes = Game();
    path = dir.Host("game.eml");
    command = {"make-eml", "--again", path, "7", "1", "12", "0"};
    // What one, two, three runs of the command in a row leave.
    dir.Make_File("game.eml", old_bytes);
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(Run_Quietly(command), 0);
      after_runs[n] = dir.Read_File("game.eml");
    }
    EXPECT_NE(after_runs[1], after_runs[2]) << "each run lowers the turn";
  }
  void TearDown() override { InitGameFileRecords(); }

  fake::Temp_Dir dir;
  std::string old_bytes, path;
  Args command;
  std::map<int, std::string> after_runs;
  std::mt19937 random{15};
};

TEST_F(Save_Races, AKilledSaveLeavesTheOldGameOrTheNewOne) {
  // How long one slowed run takes here, to spread the kills over it.
  dir.Make_File("game.eml", old_bytes);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Status_Of(Start(300, [&] { return Run_Quietly(command); })), 0);
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  int old_kept = 0, new_whole = 0, other = 0, copies_left = 0;
  for (int round = 0; round < 300; ++round) {
    dir.Make_File("game.eml", old_bytes);
    const pid_t pid = Start(300, [&] { return Run_Quietly(command); });
    usleep(static_cast<useconds_t>(random() % static_cast<unsigned>(span * 12 / 10 + 1)));
    kill(pid, SIGKILL);
    Status_Of(pid);
    const std::string now = dir.Read_File("game.eml");
    now == old_bytes ? ++old_kept : now == after_runs[1] ? ++new_whole : ++other;
    // A copy a killed save left is the file's own, and the next save removes it.
    const int left = Others_In(dir.Path(), "game.eml");
    EXPECT_LE(left, 1);
    copies_left += left;
  }
  std::printf(
      "[ kills    ] 300 kills in a save of %lld us: old game %d, new game %d, other %d; "
      "rounds that ended with a hidden copy left %d\n",
      static_cast<long long>(span), old_kept, new_whole, other, copies_left);
  EXPECT_EQ(other, 0);
  dir.Make_File("game.eml", old_bytes);
  EXPECT_EQ(Run_Quietly(command), 0);
  EXPECT_EQ(Others_In(dir.Path(), "game.eml"), 0) << "a whole save leaves no copy";
  EXPECT_GT(old_kept, 0);
  EXPECT_GT(new_whole, 0);
}

TEST_F(Save_Races, CommandsStartedTogetherOnOneFileRunOneAfterTheOther) {
  int rounds = 0;
  for (; rounds < 100; ++rounds) {
    dir.Make_File("game.eml", old_bytes);
    std::vector<pid_t> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(Start(200, [&] { return Run_Quietly(command); }));
    for (pid_t pid : runs) EXPECT_EQ(Status_Of(pid), 0);
    // Each one's change is there: three turns lower, never two.
    ASSERT_EQ(dir.Read_File("game.eml"), after_runs[3]) << "round " << rounds;
  }
  std::printf("[ races    ] %d rounds of three commands at once, each said written, none lost\n",
              rounds);
}

TEST_F(Save_Races, TheFullScreenSaveAndACommandNeverMix) {
  // The full-screen program loads, keeps its form open a while, then saves a prestige change;
  // a command runs meanwhile.
  std::string both = after_runs[1];
  both[11668] = static_cast<char>(4321 & 0xFF), both[11669] = static_cast<char>(4321 >> 8);
  const std::string dos_name = dir.Dos() + "GAME.EML";
  std::map<std::string, int> seen;
  for (int round = 0; round < 200; ++round) {
    dir.Make_File("game.eml", old_bytes);
    const unsigned form_open = random() % 12000, command_after = random() % 12000;
    const pid_t screen = Start(100, [&] {
      if (!LoadGameFile(GameFileKind::Email_Game, DosGameFile(dos_name)).Ok()) return 90;
      usleep(form_open);
      GameFileRecords.TurnPrestige.players[0].prestige = 4321;
      return SaveGameFile(GameFileKind::Email_Game, DosGameFile(dos_name)).code;
    });
    const pid_t line = Start(100, [&] {
      usleep(command_after);
      return Run_Quietly(command);
    });
    const int screen_status = Status_Of(screen), line_status = Status_Of(line);
    const std::string now = dir.Read_File("game.eml");
    EXPECT_EQ(line_status, 0);
    if (screen_status == 0) {
      EXPECT_EQ(now, both) << "both changes, whichever came first";
      ++seen["both saved"];
    } else {
      EXPECT_EQ(screen_status, platform::Dos_Sharing_Violation);
      EXPECT_EQ(now, after_runs[1]) << "the command's change only";
      ++seen["the full-screen save refused as changed by another program"];
    }
  }
  for (const auto& [what, n] : seen) std::printf("[ screen   ] %s: %d\n", what.c_str(), n);
}

TEST_F(Save_Races, AFileCutShortDuringASaveIsNeverSavedWithAHole) {
  const std::string cut_old = old_bytes.substr(0, 1000), cut_new = after_runs[1].substr(0, 1000);
  std::map<std::string, int> seen;
  for (int round = 0; round < 200; ++round) {
    dir.Make_File("game.eml", old_bytes);
    const pid_t pid = Start(200, [&] { return Run_Quietly(command); });
    usleep(random() % 8000);
    ASSERT_EQ(truncate(path.c_str(), 1000), 0);
    const int status = Status_Of(pid);
    const std::string now = dir.Read_File("game.eml");
    if (status == 0 && now == after_runs[1]) {
      ++seen["saved whole, the cut came to the old file"];
    } else if (status == 0 && now == cut_new) {
      ++seen["saved whole, then cut"];
    } else {
      EXPECT_TRUE(status == platform::Dos_Short_Read || status == platform::Dos_Sharing_Violation)
          << status;
      EXPECT_EQ(now, cut_old) << "as the cut left it";
      ++seen["refused with " + std::to_string(status) + ", the file as the cut left it"];
    }
  }
  for (const auto& [what, n] : seen) std::printf("[ cut      ] %s: %d\n", what.c_str(), n);
}

}  // namespace
