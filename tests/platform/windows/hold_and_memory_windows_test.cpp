// Windows' halves of the signal hold and of the memory query. Each runs in a process of its own
// (a death test): a hold that ended the program, or a job's memory limit, stays for good.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/memory.h"
#include "platform/signal_hold.h"
#include "platform/windows/signal_hold.h"

namespace {

// The console's control handler (Ctrl-C, closing the window) waits in End_After_Holds while a
// save is being written, and no save begins after it.
void End_During_A_Save() {
  std::atomic<bool> holding{false}, saved{false}, begun{false};
  std::thread save([&] {
    platform::Hold_Signals hold;
    holding = true;
    Sleep(200);  // writing the file
    saved = true;
  });
  while (!holding) Sleep(1);
  platform::End_After_Holds();
  const bool waited = saved;
  std::thread late([&] {
    platform::Hold_Signals hold;  // never returns: the program is ending
    begun = true;
  });
  late.detach();
  Sleep(100);
  save.join();
  std::_Exit(waited && !begun ? 0 : 1);
}

TEST(WindowsHold, TheEndWaitsForTheSaveAndNoSaveBeginsAfterIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(End_During_A_Save(), ::testing::ExitedWithCode(0), "");
}

// On the command line no console handler of the program's own is there: a Ctrl-C during a
// save ends the program by Windows' default handler, once the save is written.
void Ctrl_C_During_A_Save(const std::string& marker) {
  SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl-C is no longer ignored, as the test's parent does
  std::atomic<bool> holding{false};
  std::thread save([&] {
    platform::Hold_Signals hold;
    holding = true;
    Sleep(300);  // writing the file
    HANDLE h = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(h);
  });
  while (!holding) Sleep(1);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  // The handler ends the program as soon as it runs; on a busy machine that can take a while.
  Sleep(60000);
  std::_Exit(1);  // not ended
}

TEST(WindowsHold, ACtrlCOnTheCommandLineEndsTheProgramOnceTheSaveIsWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The same in the child, which runs this test again up to the death test.
  const std::string marker = std::string(temp) + "korvelin-hold-test";
  DeleteFileA(marker.c_str());
  SetConsoleCtrlHandler(nullptr, TRUE);  // this process and the child ignore the event at first
  // Windows' default handler ends with STATUS_CONTROL_C_EXIT, wine's with 0.
  EXPECT_EXIT(
      Ctrl_C_During_A_Save(marker),
      [](int code) { return code == static_cast<int>(STATUS_CONTROL_C_EXIT) || code == 0; }, "");
  SetConsoleCtrlHandler(nullptr, FALSE);
  EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES) << "the save was written";
  DeleteFileA(marker.c_str());
}

// The process in a job that may commit 64 MB: the largest block is less.
void Max_Avail_In_A_Job() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
  limit.ProcessMemoryLimit = 64 << 20;
  if (job == nullptr ||
      !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limit, sizeof limit) ||
      !AssignProcessToJobObject(job, GetCurrentProcess()))
    std::_Exit(2);
  // Wine keeps no job limits: it answers as if there were none.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION kept{};
  if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &kept, sizeof kept,
                                 nullptr) ||
      kept.ProcessMemoryLimit != limit.ProcessMemoryLimit)
    std::_Exit(3);
  platform::Reset_Memory();
  const int64_t avail = platform::Max_Avail();
  std::_Exit(avail > 0 && avail < (int64_t{64} << 20) ? 0 : 1);
}

TEST(WindowsMemory, MaxAvailIsWithinTheJobsLimit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_GT(platform::Max_Avail(), 0);
  int status = -1;
  EXPECT_EXIT(
      Max_Avail_In_A_Job(),
      [&](int code) {
        status = code;
        return code == 0 || code == 3;
      },
      "");
  if (status == 3) GTEST_SKIP() << "this system keeps no job memory limits (wine)";
}

}  // namespace
