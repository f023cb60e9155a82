#pragma once

#include <cstdint>

// The benchmark program replaces the global operator new and delete (AllocationCounter.cpp) with plain malloc and
// free that count every allocation, so that a benchmark can report how many allocations one step makes. Counting
// costs one relaxed atomic add per allocation, the same for every benchmark.
namespace benchalloc {

// Allocations through operator new since the program started.
std::uint64_t count();

} // namespace benchalloc
