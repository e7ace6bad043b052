// What the process may still take on Windows: the commit charge the system still allows, the
// address space left, and the limit of a job the process runs in, whichever is least; pages from
// VirtualAlloc.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <algorithm>

#include "platform/memory_detail.h"

namespace platform::memory_detail {

int64_t Look_At_Limits() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return Unlimited;  // the allocation itself will tell
  int64_t room = static_cast<int64_t>(
      std::min<DWORDLONG>(std::min(status.ullAvailPageFile, status.ullAvailVirtual), Unlimited));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
  PROCESS_MEMORY_COUNTERS_EX used{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                nullptr) &&
      (job.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) &&
      K32GetProcessMemoryInfo(GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&used), sizeof used))
    room = std::min(room, static_cast<int64_t>(job.ProcessMemoryLimit) -
                              static_cast<int64_t>(used.PrivateUsage));
  return std::max<int64_t>(0, room - Reserve);
}

void* Map_Pages(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void Unmap_Pages(void* pages, size_t /*bytes*/) {
  VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace platform::memory_detail
