// AllocationProbe: the largest single allocation made through operator new since the last reset, so that a
// test can show that refused input allocated nothing near the size it claimed. The viewer's test program
// replaces the global operator new with a plain malloc that keeps this high-water mark (AllocationProbe.cpp).
#pragma once

#include <cstddef>

namespace Tavrisk::Testing::AllocationProbe {

void Reset();
std::size_t Largest();

}  // namespace Tavrisk::Testing::AllocationProbe
