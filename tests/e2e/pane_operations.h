// A program in a tmux pane of its own, with what both builds' operation tests do around it: write
// a file into its directory, press keys, pick the one matching file, and read which bytes changed.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/operation_cases.h"
#include "e2e/tmux_session.h"

namespace e2e {

struct Pane_Operations : ::testing::Test {
  Tmux_Session session;

  explicit Pane_Operations(const Session_Options& options) : session(options) {}

  std::string Path(const std::string& name) { return session.Directory() + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) { return Read_File(Path(name)); }
  // Offset -> new byte of every byte that differs from what the test wrote.
  Byte_Changes Changes(const std::string& name, const std::string& written) {
    const std::string now = Read(name);
    EXPECT_EQ(now.size(), written.size());
    return Changed_Bytes(written, now);
  }
  void Press(const std::vector<std::string>& keys) { session.Send_Keys(keys); }
  // In a directory of its own the list holds ".." and the one matching file, in that order.
  void Pick_The_File(const std::string& shown) {
    ASSERT_TRUE(session.Wait_For_Text(shown)) << session.Screen();
    Press({"Right", "Enter"});
  }
};

}  // namespace e2e
