/*
 * Calls that can be made to fail go through Step, which logs them and picks the result code before
 * any data moves. Reads and writes then work on one string in memory and share one position, which
 * opening resets to zero and Save leaves alone. The handle given out is always 7 and is ignored
 * when it comes back, so two opens do not get separate positions.
 */
#include "support/fault_files.h"

#include <algorithm>
#include <cstring>

namespace fake {

using platform::Dos_Ok;
using platform::Dos_Short_Read;
using platform::Dos_Short_Write;

int Fault_Files::Step(std::string call) {
  if (on_call) on_call();
  calls.push_back(std::move(call));
  // The call just logged has index size minus one, so fail_step 0 fails the first call and the
  // default -1 matches none. Calls after the failing one succeed again.
  return static_cast<int>(calls.size()) - 1 == fail_step ? fail_code : Dos_Ok;
}

int Fault_Files::Open(std::string_view dos_path, int& handle) {
  if (int e = Step("open " + std::string(dos_path))) return e;
  opened_ = dos_path;
  position_ = 0;
  handle = 7;
  return Dos_Ok;
}

int Fault_Files::Open_Host_Path(std::string_view host_path, platform::Open_Mode mode, int& handle) {
  // Open does the logging here; calling Step as well would count one open as two steps.
  if (mode == platform::Open_Mode::Read_Write) return Open(host_path, handle);
  const bool held = mode == platform::Open_Mode::Read_Write_Held;
  if (int e = Step("open " + std::string(host_path) + (held ? " held" : " to read"))) return e;
  opened_ = host_path;
  position_ = 0;
  handle = 7;
  return Dos_Ok;
}

int Fault_Files::Read(int, void* buffer, int count, int& done) {
  done = 0;
  int e = Step("read " + std::to_string(count));
  if (e != Dos_Ok && e != Dos_Short_Read) return e;
  int64_t left = std::max<int64_t>(0, static_cast<int64_t>(bytes.size()) - position_);
  // With 10 bytes, position 8 and count 4, two bytes are left and done is 2. A short read there
  // asks for 3 and still gets 2. The caller sees Dos_Ok either way and must look at done.
  done = static_cast<int>(std::min<int64_t>(count - (e == Dos_Short_Read ? 1 : 0), left));
  if (done > 0) std::memcpy(buffer, bytes.data() + position_, static_cast<size_t>(done));
  position_ += done;
  return Dos_Ok;
}

int Fault_Files::Write(int, const void* buffer, int count, int& done) {
  done = 0;
  int e = Step("write " + std::to_string(count));
  if (e != Dos_Ok && e != Dos_Short_Write) return e;
  done = count - (e == Dos_Short_Write ? 1 : 0);
  // A position past the end is allowed: writing 4 bytes at 12 into a 10-byte file makes it 16
  // long, with zeros at 10 and 11.
  if (position_ + done > static_cast<int64_t>(bytes.size()))
    bytes.resize(static_cast<size_t>(position_ + done), '\0');
  std::memcpy(bytes.data() + position_, buffer, static_cast<size_t>(done));
  position_ += done;
  return Dos_Ok;
}

int Fault_Files::Seek(int, int64_t offset) {
  if (int e = Step("seek " + std::to_string(offset))) return e;
  position_ = offset;
  return Dos_Ok;
}

int Fault_Files::Identity(int, platform::File_Identity& id) {
  id = identity;
  id.host_path = opened_;
  return Dos_Ok;
}

int Fault_Files::Length(int, int64_t& length) {
  if (int e = Step("length")) return e;
  length = static_cast<int64_t>(bytes.size());
  return Dos_Ok;
}

int Fault_Files::Open_Again(const platform::File_Identity& id, int& handle) {
  if (int e = Step("open " + id.host_path)) return e;
  if (!(id == identity)) return platform::Dos_Sharing_Violation;
  position_ = 0;
  handle = 7;
  return Dos_Ok;
}

int Fault_Files::Save(int, const std::vector<platform::Save_Span>& spans,
                      platform::Save_Step& step) {
  std::string call = "save";
  for (const platform::Save_Span& s : spans)
    call += " " + std::to_string(s.offset) + "+" + std::to_string(s.size);
  // Set before Step, so an injected fault reports save_step, while a failed check below reports
  // Checking.
  step = save_step;
  if (int e = Step(call)) return e;
  step = platform::Save_Step::Checking;
  // Checks the whole list before copying, so a bad second span leaves the first unwritten. A null
  // loaded skips the comparison but not the bounds check.
  for (const platform::Save_Span& s : spans) {
    if (s.offset + s.size > static_cast<int64_t>(bytes.size())) return Dos_Short_Read;
    if (s.loaded != nullptr &&
        std::memcmp(bytes.data() + s.offset, s.loaded, static_cast<size_t>(s.size)) != 0)
      return platform::Dos_Sharing_Violation;
  }
  for (const platform::Save_Span& s : spans)
    std::memcpy(bytes.data() + s.offset, s.saved, static_cast<size_t>(s.size));
  return Dos_Ok;
}

int Fault_Files::Flush(int) {
  return Step("flush");
}

int Fault_Files::Close(int) {
  return Step("close");
}

}  // namespace fake
