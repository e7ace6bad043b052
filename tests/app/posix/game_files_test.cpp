// The full-screen program's loads and saves of the game-file records: byte for byte,
// and every failed step with its report and exit code.
#include "app/game_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "game/records.h"
#include "support/posix/child_process.h"
#include "support/fake_console.h"
#include "support/fault_files.h"
#include "support/temp_dir.h"

namespace {

std::string Random_Bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::set<size_t> Differences(const std::string& a, const std::string& b) {
  std::set<size_t> d;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) d.insert(i);
  return d;
}

// Shows in the captured output when the terminal was put back, so a test sees the order.
struct Marking_Console : fake::Fake_Console {
  void Restore() override {
    Fake_Console::Restore();
    std::printf("[restored]");
  }
};

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGameFileRecords();
    CurrentFileName.clear();
  }
  Marking_Console console;
  fake::Scoped_Console installed{console};
};

// Runs a load or save that stops the program: the exit code (-1 when it did not stop) and what
// it printed.
struct Stop {
  int code = -1;
  std::string out;
};
Stop Stopped(void (*step)()) {
  testing::internal::CaptureStdout();
  Stop stop;
  try {
    step();
  } catch (const fake::Exit_Called& e) {
    stop.code = e.code;
  }
  stop.out = testing::internal::GetCapturedStdout();
  return stop;
}

// ---- byte for byte, through the real file services ----

TEST_F(Records, LoadAndSaveWithoutChangesLeaveTheFileAsItWas) {
  fake::Temp_Dir dir;
  const std::string scn = Random_Bytes(1000, 1), eml = Random_Bytes(12000, 2);
  dir.Make_File("x.scn", scn);
  dir.Make_File("x.eml", eml);

  CurrentFileName = dir.Dos() + "X.SCN";
  LoadScenario();
  EXPECT_EQ(std::memcmp(GameFileRecords.ScenarioHeader, scn.data(), 22), 0);
  EXPECT_EQ(std::memcmp(GameFileRecords.PlayerTable, scn.data() + 22, 388), 0);
  SaveScenario();
  EXPECT_EQ(dir.Read_File("x.scn"), scn);

  CurrentFileName = dir.Dos() + "X.EML";
  LoadEmailGame();
  EXPECT_EQ(std::memcmp(&GameFileRecords.TurnPrestige, eml.data() + 11642, 42), 0);
  SaveEmailGame();
  EXPECT_EQ(dir.Read_File("x.eml"), eml);
}

TEST_F(Records, LoadingAScenarioKeepsTheEmailBlocks) {
  fake::Temp_Dir dir;
  dir.Make_File("x.scn", Random_Bytes(410, 3));
  std::memset(GameFileRecords.EmlHead, 0xAB, sizeof GameFileRecords.EmlHead);
  GameFileRecords.TurnPrestige.turn = 77;
  CurrentFileName = dir.Dos() + "X.SCN";
  LoadScenario();
  EXPECT_EQ(GameFileRecords.EmlHead[263], 0xAB);
  EXPECT_EQ(GameFileRecords.TurnPrestige.turn, 77);
}

TEST_F(Records, ASaveChangesOnlyTheBytesTheOperationsTouch) {
  fake::Temp_Dir dir;
  const std::string scn = Random_Bytes(5000, 4), eml = Random_Bytes(20000, 5);
  dir.Make_File("x.scn", scn);
  dir.Make_File("x.eml", eml);
  auto& r = GameFileRecords;
  auto flip = [](auto& v) { v = static_cast<std::remove_reference_t<decltype(v)>>(~v); };

  CurrentFileName = dir.Dos() + "X.SCN";
  LoadScenario();
  for (int p : {2, 3}) flip(r.PlayerTable[p].code), flip(r.PlayerTable[p].flag);
  SaveScenario();
  std::string now = dir.Read_File("x.scn");
  EXPECT_EQ(now.size(), scn.size());
  EXPECT_EQ(Differences(scn, now), (std::set<size_t>{216, 232, 313, 329}));

  CurrentFileName = dir.Dos() + "X.EML";
  LoadEmailGame();
  for (int p : {2, 3}) {
    flip(r.PlayerTable[p].code), flip(r.PlayerTable[p].flag);
    flip(r.TurnState.players[p].present), flip(r.TurnState.players[p].flagCopy);
  }
  for (int p = 0; p < 4; ++p)
    flip(r.TurnState.players[p].done), flip(r.TurnPrestige.players[p].prestige);
  flip(r.TurnPrestige.turn);
  SaveEmailGame();
  now = dir.Read_File("x.eml");
  EXPECT_EQ(now.size(), eml.size());
  EXPECT_EQ(Differences(eml, now),
            (std::set<size_t>{508,   524,   605,   621,   280,   286,   269,   275,
                              281,   287,   284,   290,   11648, 11649, 11668, 11669,
                              11672, 11673, 11676, 11677, 11680, 11681}));
}

TEST_F(Records, ASaveGoesBackToTheLoadedFileWhateverItsNameIsNow) {
  // An alias belongs to whichever file sorts first: a file added while a form is open takes the
  // name of the one that was loaded. The save must neither write into the newcomer nor lose
  // the loaded file.
  fake::Temp_Dir dir;
  const std::string loaded = Random_Bytes(500, 14), newcomer = Random_Bytes(500, 15);
  dir.Make_File("My Campaign.scn", loaded);
  CurrentFileName = dir.Dos() + "MYCAMP~1.SCN";
  LoadScenario();
  dir.Make_File("My Campaign 2.scn", newcomer);  // now MYCAMP~1.SCN; the loaded one is ~2
  GameFileRecords.PlayerTable[2].code = static_cast<uint8_t>(~loaded[216]);
  SaveScenario();
  EXPECT_EQ(dir.Read_File("My Campaign 2.scn"), newcomer);
  EXPECT_EQ(Differences(dir.Read_File("My Campaign.scn"), loaded), std::set<size_t>{216});
}

TEST_F(Records, ASaveIntoAFileChangedByAnotherProgramSinceTheLoadWritesNothing) {
  // The form is open for minutes; another program saves the same game meanwhile.
  const struct {
    const char* what;
    void (*change)(const std::string& host, const std::string& replacement);
    const char* step;
  } cases[] = {
      {"replaced the way programs save: a new file renamed over the old one",
       [](const std::string& host, const std::string& replacement) {
         std::FILE* f = std::fopen((host + ".new").c_str(), "wb");
         std::fwrite(replacement.data(), 1, replacement.size(), f);
         std::fclose(f);
         std::rename((host + ".new").c_str(), host.c_str());
       },
       "opening %s to save the scenario"},
      {"a byte of the player table changed in place",
       [](const std::string& host, const std::string& replacement) {
         std::FILE* f = std::fopen(host.c_str(), "r+b");
         std::fseek(f, 300, SEEK_SET);
         std::fputc(replacement[300], f);
         std::fclose(f);
       },
       "checking that %s still holds the scenario as it was loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Temp_Dir dir;
    const std::string loaded = Random_Bytes(500, 16);
    std::string replacement = loaded;
    replacement[300] = static_cast<char>(~loaded[300]);
    dir.Make_File("X.SCN", loaded);
    CurrentFileName = dir.Dos() + "X.SCN";
    LoadScenario();
    c.change(dir.Host("X.SCN"), replacement);
    GameFileRecords.PlayerTable[2].code = static_cast<uint8_t>(~loaded[216]);
    const Stop stop = Stopped(SaveScenario);
    EXPECT_EQ(stop.code, platform::Dos_Sharing_Violation);
    std::string step = c.step;
    step.replace(step.find("%s"), 2, CurrentFileName);
    EXPECT_EQ(stop.out, "[restored]Runtime error 32 at " + step + ", nothing written.\n");
    EXPECT_EQ(dir.Read_File("X.SCN"), replacement);
  }
}

TEST_F(Records, ASaveIntoAFileCutShorterSinceTheLoadWritesNothing) {
  // Another program truncates the game while its form is open: a save of the blocks would
  // extend the file again, with a hole.
  fake::Temp_Dir dir;
  const std::string eml = Random_Bytes(12100, 18), scn = Random_Bytes(410, 19);
  const struct {
    const char* name;
    void (*load)();
    void (*save)();
    size_t cut;
    const char* what;
  } cases[] = {{"X.EML", LoadEmailGame, SaveEmailGame, 1000, "the e-mail game"},
               {"X.EML", LoadEmailGame, SaveEmailGame, 11683, "the e-mail game"},
               {"X.SCN", LoadScenario, SaveScenario, 409, "the scenario"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(c.cut));
    const std::string host = dir.Host(c.name[2] == 'E' ? "x.eml" : "x.scn");
    dir.Make_File(c.name[2] == 'E' ? "x.eml" : "x.scn", c.name[2] == 'E' ? eml : scn);
    CurrentFileName = dir.Dos() + c.name;
    c.load();
    ASSERT_EQ(truncate(host.c_str(), static_cast<off_t>(c.cut)), 0);
    const Stop stop = Stopped(c.save);
    EXPECT_EQ(stop.code, platform::Dos_Short_Read);
    EXPECT_EQ(stop.out, "[restored]Runtime error 100 at checking the length of " + CurrentFileName +
                            " before saving " + c.what + ", nothing written.\n");
    EXPECT_EQ(fake::Temp_Dir::Read_Host(host), (c.name[2] == 'E' ? eml : scn).substr(0, c.cut));
  }
}

// ---- every step made to fail, through the fault-injecting file services ----

struct Step {
  std::string call;    // as Fault_Files logs it
  std::string place;   // as the report names it
  bool saved = false;  // the save is done when this step fails: the file holds the new blocks
};

struct Operation {
  const char* name;
  void (*run)();
  std::vector<Step> steps;
};

const std::string File = "C:\\GAMES\\X.EML";

std::vector<Operation> Operations() {
  const std::string f = File;
  return {
      {"LoadScenario",
       LoadScenario,
       {{"open " + f, "opening " + f + " to load the scenario"},
        {"read 22", "reading the scenario header of " + f},
        {"read 388", "reading the player table of " + f},
        {"close", "closing " + f + " after loading the scenario"}}},
      {"LoadEmailGame",
       LoadEmailGame,
       {{"open " + f, "opening " + f + " to load the e-mail game"},
        {"read 264", "reading the e-mail game head of " + f},
        {"read 28", "reading the turn state of " + f},
        {"read 22", "reading the scenario header of " + f},
        {"read 388", "reading the player table of " + f},
        {"seek 11642", "positioning to offset 11642 in " + f},
        {"read 42", "reading the turn and prestige block of " + f},
        {"close", "closing " + f + " after loading the e-mail game"}}},
      {"SaveScenario",
       SaveScenario,
       {{"open " + f, "opening " + f + " to save the scenario, nothing written"},
        {"length", "checking the length of " + f + " before saving the scenario, nothing written"},
        {"save 0+22 22+388", "writing the new copy of " + f + ", nothing written"},
        {"close", "closing " + f + " after saving the scenario, the new scenario is on the disk",
         true}}},
      {"SaveEmailGame",
       SaveEmailGame,
       {{"open " + f, "opening " + f + " to save the e-mail game, nothing written"},
        {"length",
         "checking the length of " + f + " before saving the e-mail game, nothing written"},
        {"save 0+264 264+28 292+22 314+388 11642+42",
         "writing the new copy of " + f + ", nothing written"},
        {"close",
         "closing " + f + " after saving the e-mail game, the new e-mail game is on the disk",
         true}}},
  };
}

struct Fault {
  int code;        // as the file service reports it
  int load, save;  // as the report gives it, in a load step and in a save step
};

// The faults a step can meet: DOS codes, a failing device, and a count one byte short.
std::vector<Fault> Faults(const std::string& call) {
  using namespace platform;
  std::vector<Fault> f = {{5, 5, 5}, {Dos_Read_Fault, 30, 29}, {Dos_Write_Fault, 30, 29}};
  if (call.starts_with("open")) f.insert(f.end(), {{2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
  if (call.starts_with("read")) f.push_back({Dos_Short_Read, 100, 100});
  if (call.starts_with("save")) f.push_back({Dos_Short_Write, 101, 101});
  return f;
}

TEST_F(Records, EveryFailedStepReportsAndStops) {
  const std::string original = Random_Bytes(12000, 6);
  for (const Operation& op : Operations()) {
    for (size_t k = 0; k < op.steps.size(); ++k) {
      for (const Fault& f : Faults(op.steps[k].call)) {
        const int fault = f.code;
        const int reported = op.name[0] == 'S' ? f.save : f.load;
        SCOPED_TRACE(std::string(op.name) + " step " + op.steps[k].call + " fault " +
                     std::to_string(fault));
        // Blocks in memory unlike the file's.
        auto* mem = reinterpret_cast<uint8_t*>(&GameFileRecords);
        for (size_t i = 0; i < sizeof GameFileRecords; ++i)
          mem[i] = static_cast<uint8_t>(i * 7 + 1);

        fake::Fault_Files files;
        files.bytes = original;
        files.fail_step = static_cast<int>(k);
        files.fail_code = fault;
        bool saving = op.name[0] == 'S', held_throughout = true;
        files.on_call = [&] {
          sigset_t now;
          sigprocmask(SIG_BLOCK, nullptr, &now);
          held_throughout = held_throughout && sigismember(&now, SIGTERM) == 1;
        };
        fake::Scoped_Files use(files);
        CurrentFileName = File;

        const auto [code, out] = Stopped(op.run);

        EXPECT_EQ(code, reported);
        EXPECT_EQ(out, "[restored]Runtime error " + std::to_string(reported) + " at " +
                           op.steps[k].place + ".\n");
        ASSERT_GE(files.calls.size(), k + 1);
        for (size_t j = 0; j <= k; ++j) EXPECT_EQ(files.calls[j], op.steps[j].call);
        // No step after the failed one, but the close of what was opened.
        const bool opened = k > 0 || op.steps[k].call.rfind("open", 0) != 0;
        const bool closing = op.steps[k].call == "close";
        EXPECT_EQ(files.calls.size(), k + 1 + (opened && !closing ? 1 : 0));
        EXPECT_TRUE(!saving || held_throughout) << "signals held while saving";

        // What the file holds now: all or nothing of the save.
        std::string expected = original;
        if (op.steps[k].saved)
          for (const BlockPlace& b :
               op.name == std::string("SaveScenario") ? ScenarioLayout() : EmailGameLayout())
            std::memcpy(expected.data() + b.file_offset, mem + b.records_offset,
                        static_cast<size_t>(b.size));
        EXPECT_EQ(files.bytes.size(), expected.size());
        EXPECT_EQ(Differences(files.bytes, expected), std::set<size_t>{});
      }
    }
  }
}

TEST_F(Records, EverySuccessfulOperationMakesExactlyItsSteps) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    InitGameFileRecords();  // a save after nothing loaded: the blocks are not compared
    fake::Fault_Files files;
    files.bytes = Random_Bytes(12000, 7);
    fake::Scoped_Files use(files);
    CurrentFileName = File;
    op.run();
    std::vector<std::string> expected;
    for (const Step& s : op.steps) expected.push_back(s.call);
    EXPECT_EQ(files.calls, expected);
    sigset_t after;
    sigprocmask(SIG_BLOCK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGTERM), 0) << "the hold ends with the save";
  }
}

TEST_F(Records, TheReportShowsNoControlBytesOfAName) {
  fake::Fault_Files files;
  files.fail_step = 0;
  files.fail_code = platform::Dos_File_Not_Found;
  fake::Scoped_Files use(files);
  CurrentFileName = "C:\\\x1B[2J\x84.SCN";
  testing::internal::CaptureStdout();
  EXPECT_THROW(LoadScenario(), fake::Exit_Called);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[restored]Runtime error 2 at opening C:\\?[2J?.SCN to load the scenario.\n");
}

// ---- the report path with real system calls, in a child process ----

using fake::Child_Result;

// Runs body in a child whose console really ends the process; the child's standard output is
// collected. The console ends it with _exit, so only a report that was flushed is seen.
Child_Result Run_In_Child(const std::function<void()>& body) {
  return fake::In_Child([&] {
    alarm(10);  // a load that blocks dies here and fails the test
    struct Ending_Console : fake::Fake_Console {
      [[noreturn]] void Exit(int code) override { _exit(code); }
    } console;
    fake::Scoped_Console installed(console);
    try {
      body();
    } catch (...) {
      _exit(98);
    }
    return std::string();
  });
}

TEST_F(Records, BadFilesEndTheProgramWithTheirReport) {
  fake::Temp_Dir dir;
  const std::string d = dir.Dos();
  dir.Make_File("short.scn", Random_Bytes(409, 8));
  dir.Make_File("tiny.scn", Random_Bytes(10, 9));
  dir.Make_File("locked.scn", Random_Bytes(500, 10));
  chmod(dir.Host("locked.scn").c_str(), 0444);
  dir.Make_Dir("folder.scn");
  mkfifo(dir.Host("pipe.scn").c_str(), 0644);
  dir.Make_File("short.eml", Random_Bytes(11683, 11));
  dir.Make_File("early.eml", Random_Bytes(1000, 12));

  struct Case {
    std::string file;
    void (*load)();
    int code;
    std::string place;
  };
  const Case cases[] = {
      {"SHORT.SCN", LoadScenario, 100, "reading the player table of " + d + "SHORT.SCN"},
      {"TINY.SCN", LoadScenario, 100, "reading the scenario header of " + d + "TINY.SCN"},
      {"LOCKED.SCN", LoadScenario, 5, "opening " + d + "LOCKED.SCN to load the scenario"},
      {"FOLDER.SCN", LoadScenario, 5, "opening " + d + "FOLDER.SCN to load the scenario"},
      {"PIPE.SCN", LoadScenario, 5, "opening " + d + "PIPE.SCN to load the scenario"},
      {"MISSING.SCN", LoadScenario, 2, "opening " + d + "MISSING.SCN to load the scenario"},
      {"NODIR\\X.SCN", LoadScenario, 3, "opening " + d + "NODIR\\X.SCN to load the scenario"},
      {"SHORT.EML", LoadEmailGame, 100,
       "reading the turn and prestige block of " + d + "SHORT.EML"},
      {"EARLY.EML", LoadEmailGame, 100,
       "reading the turn and prestige block of " + d + "EARLY.EML"},
      {"LOCKED.SCN", LoadEmailGame, 5, "opening " + d + "LOCKED.SCN to load the e-mail game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Child_Result r = Run_In_Child([&] {
      CurrentFileName = d + c.file;
      c.load();
    });
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "Runtime error " + std::to_string(c.code) + " at " + c.place + ".\n");
  }
  // Nothing was written on any of these paths.
  EXPECT_EQ(dir.Read_File("short.scn"), Random_Bytes(409, 8));
  EXPECT_EQ(dir.Read_File("locked.scn"), Random_Bytes(500, 10));
  EXPECT_EQ(dir.Read_File("short.eml"), Random_Bytes(11683, 11));
  EXPECT_NE(access(dir.Host("MISSING.SCN").c_str(), F_OK), 0);
}

TEST_F(Records, AGoodLoadInAChildEndsNormally) {
  fake::Temp_Dir dir;
  dir.Make_File("good.scn", Random_Bytes(410, 13));
  Child_Result r = Run_In_Child([&] {
    CurrentFileName = dir.Dos() + "GOOD.SCN";
    LoadScenario();
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
}

}  // namespace
