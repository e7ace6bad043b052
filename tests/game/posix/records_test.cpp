// Loads and saves return how they ended: the first failed step's number and name, with the file
// closed and nothing after it; no console is needed. (The full-screen program's stop at a failed
// step is in tests/app/game_files_test.cpp, the command line's report in tests/cli.)
#include "game/records.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/posix/call_faults.h"
#include "support/fault_files.h"
#include "support/temp_dir.h"

namespace {

class Game_File_Results : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameFileRecords();
    files.bytes = std::string(12000, '\x11');
  }
  fake::Fault_Files files;
  fake::Scoped_Files installed{files};
};

TEST_F(Game_File_Results, AFailedStepIsReturnedAndTheFileClosed) {
  struct Case {
    GameFileKind kind;
    bool save;
    GameFileName name;
    int fail_step, fail_code;
    FileResult expected;
    platform::Save_Step save_step = platform::Save_Step::Writing;  // where a failed save stops
  };
  const GameFileName dos = DosGameFile("C:\\X.SCN");
  const GameFileName host = HostGameFile("x.eml", platform::Open_Mode::Read);
  const std::vector<Case> cases = {
      {GameFileKind::Scenario,
       false,
       dos,
       2,
       platform::Dos_Short_Read,
       {100, "reading the player table of C:\\X.SCN"}},
      {GameFileKind::Email_Game,
       false,
       host,
       1,
       platform::Dos_Write_Fault,
       {30, "reading the e-mail game head of the file"}},
      {GameFileKind::Email_Game,
       true,
       host,
       2,
       platform::Dos_Short_Write,
       {101, "writing the new copy of the file, nothing written"}},
      // A save says what the file holds after it failed.
      {GameFileKind::Scenario,
       true,
       dos,
       2,
       platform::Dos_Access_Denied,
       {5, "creating the new copy of C:\\X.SCN in its directory, nothing written"},
       platform::Save_Step::Creating},
      {GameFileKind::Email_Game,
       true,
       host,
       2,
       platform::Dos_Write_Fault,
       {29,
        "flushing the directory of the file to disk, the new e-mail game may not be on the "
        "disk yet"},
       platform::Save_Step::Flushing_Directory},
      {GameFileKind::Email_Game,
       true,
       host,
       3,
       platform::Dos_Write_Fault,
       {29, "closing the file after saving the e-mail game, the new e-mail game is on the disk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.step);
    InitGameFileRecords();
    files.calls.clear();
    files.fail_step = c.fail_step;
    files.fail_code = c.fail_code;
    files.save_step = c.save_step;
    const FileResult r = c.save ? SaveGameFile(c.kind, c.name) : LoadGameFile(c.kind, c.name);
    EXPECT_EQ(r.code, c.expected.code);
    EXPECT_EQ(r.step, c.expected.step);
    EXPECT_FALSE(r.Ok());
    const bool closing = files.calls.at(static_cast<size_t>(c.fail_step)) == "close";
    ASSERT_EQ(files.calls.size(), static_cast<size_t>(c.fail_step) + (closing ? 1 : 2))
        << "the close only";
    EXPECT_EQ(files.calls.back(), "close");
  }
}

TEST_F(Game_File_Results, AFailedOpenHasNothingToClose) {
  files.fail_step = 0;
  files.fail_code = platform::Dos_File_Not_Found;
  const FileResult r = LoadGameFile(GameFileKind::Scenario, DosGameFile("C:\\X.SCN"));
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.step, "opening C:\\X.SCN to load the scenario");
  EXPECT_EQ(files.calls, std::vector<std::string>{"open C:\\X.SCN"});
}

// The stop sees the failure while the file is still open; one that returns gets it closed.
TEST_F(Game_File_Results, AStopIsCalledAtTheFailedStep) {
  static std::vector<std::string>* calls = nullptr;
  static std::vector<std::string> seen;
  calls = &files.calls;
  seen.clear();
  files.fail_step = 1;
  files.fail_code = platform::Dos_Access_Denied;
  const FileResult r =
      LoadGameFile(GameFileKind::Scenario, DosGameFile("C:\\X.SCN"), [](const FileResult& f) {
        seen = *calls;
        seen.push_back(f.step);
      });
  EXPECT_EQ(r.code, 5);
  EXPECT_EQ(seen, (std::vector<std::string>{"open C:\\X.SCN", "read 22",
                                            "reading the scenario header of C:\\X.SCN"}));
  EXPECT_EQ(files.calls.back(), "close");
}

TEST_F(Game_File_Results, AGoodLoadAndSaveAreOk) {
  EXPECT_TRUE(LoadGameFile(GameFileKind::Email_Game, DosGameFile("C:\\X.EML")).Ok());
  GameFileRecords.TurnPrestige.turn = 7;
  EXPECT_TRUE(SaveGameFile(GameFileKind::Email_Game, DosGameFile("C:\\X.EML")).Ok());
  EXPECT_EQ(files.bytes.substr(Eml_Prestige_Offset + 6, 2), std::string("\x07\x00", 2));
  EXPECT_EQ(files.bytes.size(), 12000u);
}

// Both saves on a real file, each host call in turn made to fail: the file holds all the old
// bytes or all the new, and the result says which.
TEST(Game_File_Saves, EveryFailingHostCallIsReportedAsWhatTheFileHolds) {
  std::map<std::string, int> seen;
  for (const GameFileKind kind : {GameFileKind::Scenario, GameFileKind::Email_Game}) {
    for (int err : {EIO, ENOSPC, EACCES, ENOMEM}) {
      for (int k = 0;; ++k) {
        SCOPED_TRACE("errno " + std::to_string(err) + " at call " + std::to_string(k));
        fake::Temp_Dir dir;
        std::string old_bytes(12000, '\0');
        for (size_t i = 0; i < old_bytes.size(); ++i) old_bytes[i] = static_cast<char>(i * 13);
        dir.Make_File("g", old_bytes);
        const GameFileName name = HostGameFile(dir.Host("g"), platform::Open_Mode::Read_Write);
        InitGameFileRecords();
        ASSERT_TRUE(LoadGameFile(kind, name).Ok());
        GameFileRecords.PlayerTable[2].code ^= 0xFF;
        GameFileRecords.TurnPrestige.turn ^= 0xFFFF;
        std::string new_bytes = old_bytes;
        new_bytes[22 + 2 * 97 + (kind == GameFileKind::Email_Game ? 292 : 0)] ^= '\xFF';
        if (kind == GameFileKind::Email_Game)
          new_bytes[11648] ^= '\xFF', new_bytes[11649] ^= '\xFF';
        platform::dos_detail::Save_Lock_Wait() = 100;
        FileResult r;
        int calls = 0;
        {
          fake::Scoped_Faulty_Calls faulty;
          fake::faults.nth = k;
          fake::faults.err = err;
          r = SaveGameFile(kind, name);
          calls = fake::faults.count;
        }
        platform::dos_detail::Save_Lock_Wait() = platform::Save_Lock_Wait_Ms;
        const std::string now = dir.Read_File("g");
        if (r.Ok()) {
          EXPECT_EQ(now, new_bytes);
          if (calls <= k) break;  // every call of the save has been made to fail
          continue;
        }
        const bool nothing = r.step.ends_with(", nothing written");
        EXPECT_EQ(r.saved == FileResult::Saved::Nothing, nothing) << r.step;
        EXPECT_EQ(now, nothing ? old_bytes : new_bytes) << r.step;
        EXPECT_TRUE(nothing || r.step.ends_with(" is on the disk") ||
                    r.step.ends_with(" may not be on the disk yet"))
            << r.step;
        ++seen[nothing ? "old" : "new"];
        ASSERT_LT(k, 200);
      }
    }
  }
  std::printf("[ faults   ] failed saves that left the old file %d, the new one %d\n", seen["old"],
              seen["new"]);
}

}  // namespace
