// Replaces the global operator new and delete of the test program whose one source includes it:
// every allocation first calls CountAllocation, which that source defines, with the address of
// the code that asked for it.
#pragma once

#include <cstdlib>
#include <new>

void CountAllocation(void* caller);

namespace counting_new {

inline void* Allocate(std::size_t n, std::size_t alignment, void* caller) {
  CountAllocation(caller);
  if (n == 0) n = 1;
  void* p = nullptr;
  if (alignment == 0) {
    p = std::malloc(n);
  } else {
    n = (n + alignment - 1) / alignment * alignment;
    p = std::aligned_alloc(alignment, n);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

inline void* AllocateOrNull(std::size_t n, void* caller) noexcept {
  try {
    return Allocate(n, 0, caller);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace counting_new

// The caller is taken in each operator itself: a helper inlined into it would see another frame.
void* operator new(std::size_t n) {
  return counting_new::Allocate(n, 0, __builtin_return_address(0));
}
void* operator new[](std::size_t n) {
  return counting_new::Allocate(n, 0, __builtin_return_address(0));
}
void* operator new(std::size_t n, std::align_val_t a) {
  return counting_new::Allocate(n, static_cast<std::size_t>(a), __builtin_return_address(0));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return counting_new::Allocate(n, static_cast<std::size_t>(a), __builtin_return_address(0));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return counting_new::AllocateOrNull(n, __builtin_return_address(0));
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return counting_new::AllocateOrNull(n, __builtin_return_address(0));
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
