// The command line's reports on a standard output that a signal interrupts: POSIX only (on
// Windows no signal interrupts a write).
#include <fcntl.h>
#include <gtest/gtest.h>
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

}  // namespace
