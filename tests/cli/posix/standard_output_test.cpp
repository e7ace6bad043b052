// The command line's reports on a standard output that a signal interrupts: POSIX only (on
// Windows no signal interrupts a write).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "cli/command_line.h"
#include "game/records.h"
#include "support/fault_files.h"

namespace {

// Standard output is a full pipe, and a signal whose handler does not restart calls interrupts
// the write: it is written again, the report whole, status 0 (it was 74, "write error", with the
// file written).
TEST(Standard_Output, AWriteInterruptedByASignalIsMadeAgain) {
  fake::Fault_Files files;
  files.bytes = std::string(12000, '\x01');  // four players
  fake::Scoped_Files installed{files};
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
  fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  const std::string fill(4096, 'f');
  size_t filled = 0;
  for (ssize_t n; (n = write(pipe_fds[1], fill.data(), fill.size() - filled)) > 0;)
    filled += static_cast<size_t>(n);
  fcntl(pipe_fds[1], F_SETFL, 0);

  struct sigaction interrupt {
  }, before{};
  interrupt.sa_handler = [](int) {};
  sigemptyset(&interrupt.sa_mask);  // no SA_RESTART
  sigaction(SIGUSR1, &interrupt, &before);
  const pthread_t runner = pthread_self();
  const std::string in_write = "/proc/self/task/" + std::to_string(gettid()) + "/syscall";
  auto writing = [&] {  // the runner is in write(2)
    std::string call;
    std::ifstream(in_write) >> call;
    return call == "1";
  };
  std::string read_back;
  std::thread reader([&] {
    for (int interrupts = 0; interrupts < 3;) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (!writing() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!writing()) break;  // it gave up
      pthread_kill(runner, SIGUSR1);
      ++interrupts;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
      read_back.append(buffer, static_cast<size_t>(n));
  });
  std::FILE* out = fdopen(pipe_fds[1], "w");
  std::FILE* err = std::tmpfile();
  const int status = RunCommandLine({"prepare", "a.scn"}, out, err);
  std::fclose(out);
  reader.join();
  sigaction(SIGUSR1, &before, nullptr);
  close(pipe_fds[0]);
  std::rewind(err);
  char said[512] = {};
  EXPECT_EQ(status, 0) << std::fgets(said, sizeof said, err);
  std::fclose(err);
  InitGameFileRecords();
  ASSERT_GE(read_back.size(), filled);
  const std::string report = read_back.substr(filled);
  EXPECT_EQ(report.rfind("a.scn: scenario, 4 players\n", 0), 0u) << report;
  EXPECT_TRUE(report.ends_with("  written\n")) << report;
}

// The report up to its numbers has reached standard output and the file is written; only the
// last line cannot be written: the status is 74, and standard error says that the change stands
// (74 alone says nothing was written).
TEST(Standard_Output, ALastLineLostAfterTheSaveSaysTheFileIsWritten) {
  fake::Fault_Files files;
  files.bytes = std::string(12000, '\x01');  // four players
  fake::Scoped_Files installed{files};
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::string report;
  // At the first file call once the report is there (the save's), the reader goes away.
  files.on_call = [&] {
    pollfd p{pipe_fds[0], POLLIN, 0};
    if (pipe_fds[0] < 0 || poll(&p, 1, 0) != 1) return;
    char buffer[4096];
    const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
    if (n > 0) report.assign(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    pipe_fds[0] = -1;
  };
  std::FILE* out = fdopen(pipe_fds[1], "w");
  std::FILE* err = std::tmpfile();
  const std::string before = files.bytes;
  const int status = RunCommandLine({"prepare", "a.scn"}, out, err);
  std::fclose(out);
  std::rewind(err);
  char said[512] = {};
  ASSERT_NE(std::fgets(said, sizeof said, err), nullptr);
  std::fclose(err);
  InitGameFileRecords();
  EXPECT_EQ(report.rfind("a.scn: scenario, 4 players\n  numbers: 1 1 1 1\n", 0), 0u) << report;
  EXPECT_NE(files.bytes, before) << "the file is written";
  EXPECT_EQ(status, 74);
  EXPECT_STREQ(said, "korvelin: standard output: write error; the change to a.scn is written\n");
}

}  // namespace
