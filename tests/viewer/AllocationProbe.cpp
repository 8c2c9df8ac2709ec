#include "tests/viewer/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> gLargest{0};
}  // namespace

namespace {
void* Allocate(std::size_t size) noexcept {
    std::size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Kept in a file of its own so that no caller inlines the pairing of operator delete with free(). Every plain
// and array form is replaced, nothrow ones included, so that each allocation meets the matching release (the
// address sanitizer checks the pairing).
void* operator new(std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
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
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace Tavrisk::Testing::AllocationProbe {

void Reset() {
    gLargest.store(0, std::memory_order_relaxed);
}

std::size_t Largest() {
    return gLargest.load(std::memory_order_relaxed);
}

}  // namespace Tavrisk::Testing::AllocationProbe
