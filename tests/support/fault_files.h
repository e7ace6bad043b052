// File services over one file in memory, with a fault at a chosen step: for tests of every way a
// load or save can fail.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace fake {

class Fault_Files : public platform::File_Service {
 public:
  std::string bytes;  // the file's contents

  // The call (counted from 0 over all calls) that fails, and how: with a DOS code, or, for
  // Dos_Short_Read on a read and Dos_Short_Write on a write, by moving one byte less.
  int fail_step = -1;
  int fail_code = platform::Dos_Access_Denied;

  // Which file is there now; a test changes it to put another file in the loaded one's place.
  // Asking for it is not a step: it is not logged and never fails. Its host path is the DOS path
  // last opened, so that opening again logs the same "open" call.
  platform::File_Identity identity{1, 1, {}};

  // Every call in order: "open C:\X.SCN", "read 22", "write 388", "seek 11642", "length",
  // "save 0+22 22+388", "flush", "close"; a held open is "open PATH held".
  std::vector<std::string> calls;
  // Runs at every call, before it does its work (to look at the process while it runs).
  std::function<void()> on_call;

  int Open(std::string_view dos_path, int& handle) override;
  // Logged as "open PATH", or "open PATH to read" when the file is opened for reading only.
  int Open_Host_Path(std::string_view host_path, platform::Open_Mode mode, int& handle) override;
  int Read(int handle, void* buffer, int count, int& done) override;
  int Write(int handle, const void* buffer, int count, int& done) override;
  int Seek(int handle, int64_t offset) override;
  int Identity(int handle, platform::File_Identity& id) override;
  int Length(int handle, int64_t& length) override;
  int Open_Again(const platform::File_Identity& id, int& handle) override;
  // Logged as "save OFFSET+SIZE ..." over its spans; a fault there fails at `save_step`, and
  // the bytes change (all spans at once) only when it succeeds. A span whose bytes are no
  // longer those loaded fails with 32, writing nothing, as the host's does.
  int Save(int handle, const std::vector<platform::Save_Span>& spans,
           platform::Save_Step& step) override;
  platform::Save_Step save_step = platform::Save_Step::Writing;
  void Release_Held() override { ++releases; }
  int releases = 0;
  int Flush(int handle) override;
  int Close(int handle) override;

 private:
  // Logs the call; the code it must fail with, or 0.
  int Step(std::string call);
  int64_t position_ = 0;
  std::string opened_;
};

// Installs file services for the lifetime of the object.
struct Scoped_Files {
  explicit Scoped_Files(platform::File_Service& f) { platform::Use_Files(&f); }
  ~Scoped_Files() { platform::Use_Files(nullptr); }
};

}  // namespace fake
