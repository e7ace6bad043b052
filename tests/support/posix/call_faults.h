// The system calls of the file services made to fail or to go slowly: by the name of a call, or
// by its place among all calls, for tests of every way a host call can go wrong.
#pragma once

#include <map>
#include <string>

#include "platform/posix/dos_calls.h"

namespace fake {

struct Call_Faults {
  // The next `times` calls of `call` fail with `err`.
  std::string call;
  int err = 0;
  int times = 0;
  // Or the call of any name whose place (counted from 0 over all calls) is `nth`.
  int nth = -1;
  // Every call first sleeps a random time of up to this many microseconds (a slowed save).
  int slow_us = 0;

  std::map<std::string, int> made;  // calls made, by name
  int count = 0;                    // calls made in all
  std::string failed;               // the name of the call that was made to fail

  // Counts the call; true, with errno set, when it is to fail.
  bool Fails(const char* name);
};
extern Call_Faults faults;

// Host calls that ask `faults` first, then make the real call.
const platform::dos_detail::Host_Calls& Faulty_Calls();

// The faulty calls in use for the lifetime of the object (`faults` reset at both ends).
struct Scoped_Faulty_Calls {
  Scoped_Faulty_Calls();
  ~Scoped_Faulty_Calls();
};

}  // namespace fake
