// Host files outside the DOS view: for the command line, which names files by their host paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// How much of a host path is its directory, the last separator included: 0 for a name alone.
// Windows takes "\", "/" and a drive's "C:" alike.
size_t Host_Dir_Length(std::string_view path);

// The entry of the host directory `dir` ("" for the current one) whose name is `name` but for
// the case of ASCII letters: `name` itself when it is there, else the first such name in byte
// order, so that the choice does not depend on the directory's order. Empty when there is none
// or the directory cannot be read.
std::string Host_Name_Ignoring_Case(std::string_view dir, std::string_view name);

// That choice among names given one at a time (a directory's, in any order).
class Name_Choice {
 public:
  explicit Name_Choice(std::string_view name) : name_(name) {}
  // False once `name` itself came: no later name can be chosen over it.
  bool Consider(std::string_view entry);
  // Empty when no name came that equals `name` but for case.
  const std::string& Chosen() const { return chosen_; }

 private:
  std::string_view name_;
  std::string chosen_;
};

// Where a copy stopped.
enum class Copy_Step : uint8_t {
  Reading,    // the file copied
  Creating,   // the new copy beside `to` (a directory the user may not write: 5)
  Writing,    // the copy's bytes
  Flushing,   // the copy to the disk
  Replacing,  // the copy renamed to `to`, which an existing file of that name gives way to
};

// Copies the host file `from` (its bytes as they are now, its permission bits) to `to` all or
// nothing: a new file beside `to`, flushed to the disk, then renamed over it, and the renaming
// flushed. A DOS error code (0 done); after a failure `to` is as it was and no new file is left.
int Copy_Host_File(std::string_view from, std::string_view to, Copy_Step& step);

}  // namespace platform
