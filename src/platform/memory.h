// Dynamic memory as the program's modules see it: a heap with a query of the largest free block.
//
// Modules that keep variable-size data (saved screens, form fields, picker entries) check
// Max_Avail() before they take memory and book what they take with Take_Memory/Give_Memory, so
// that tests can lower the limit and walk every out-of-memory path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

// What the program may take when no test has lowered it: plenty for any directory listing.
inline constexpr int64_t Default_Memory_Limit = int64_t{1} << 32;

// The largest block the program may take now: what is left of the limit, and never more than
// the process's own limits still let it get (POSIX: RLIMIT_AS, RLIMIT_DATA; Windows: the commit
// charge and address space left, a job's limit), less a reserve for what is taken without
// booking.
int64_t Max_Avail();
// Books bytes as taken; false (and nothing booked) when more than Max_Avail().
bool Take_Memory(int64_t bytes);
void Give_Memory(int64_t bytes);
// A block of zero-filled memory for the blocks of large tables, taken straight from the system
// in whole pages, so that it goes back to the system when freed and a large directory's reading
// leaves no hole in the heap that a later block could not use. When the system gives no pages,
// but the heap still has room, it comes from the heap.
class Page_Block {
 public:
  explicit Page_Block(size_t bytes);  // throws std::bad_alloc when there is no memory
  Page_Block(Page_Block&& other) noexcept
      : data_(other.data_), bytes_(other.bytes_), in_heap_(other.in_heap_) {
    other.data_ = nullptr;
  }
  Page_Block& operator=(Page_Block&&) = delete;
  ~Page_Block();
  void* Data() const { return data_; }

 private:
  void* data_;
  size_t bytes_;
  bool in_heap_ = false;
};

// An array of plain records that grows by blocks of N, each a Page_Block: an element never moves
// once stored, a new one starts zero-filled, and nothing is left behind in the heap when the
// array goes.
template <class T, size_t N>
class Block_Array {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  T& Append() {
    if (size_ == blocks_.size() * N) blocks_.emplace_back(N * sizeof(T));
    return (*this)[size_++];
  }
  T& operator[](size_t i) { return Block(i / N)[i % N]; }
  const T& operator[](size_t i) const { return Block(i / N)[i % N]; }
  size_t Size() const { return size_; }
  size_t Capacity_Bytes() const { return blocks_.size() * N * sizeof(T); }
  void Clear() {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
  }

 private:
  T* Block(size_t b) const { return static_cast<T*>(blocks_[b].Data()); }
  std::vector<Page_Block> blocks_;
  size_t size_ = 0;
};

// Sets the limit and forgets what was booked (tests, in their fixture); the process's limits
// are looked at again.
void Reset_Memory(int64_t limit = Default_Memory_Limit);

}  // namespace platform
