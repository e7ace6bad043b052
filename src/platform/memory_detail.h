// The host's half of the memory seam. Not for use outside platform/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::memory_detail {

// What stands for "no limit".
inline constexpr int64_t Unlimited = INT64_MAX / 4;
// Kept free for what the modules take without booking it: texts, the reading of a directory,
// the C library's own buffers.
inline constexpr int64_t Reserve = int64_t{1} << 20;

// The largest block the process can still get from the system, less the reserve; Unlimited
// when the system sets no limit short of the memory itself.
int64_t Look_At_Limits();

// Zero-filled whole pages straight from the system, or nullptr; and giving them back.
void* Map_Pages(size_t bytes);
void Unmap_Pages(void* pages, size_t bytes);

}  // namespace platform::memory_detail
