// What the host can hand back to the system of a module it has loaded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvo::platform {

// The whole pages of [begin, end): the first page boundary at or after
// `begin` to the last at or before `end`; empty when no whole page fits.
struct PageSpan {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    [[nodiscard]] std::size_t size() const { return end - begin; }
};
[[nodiscard]] PageSpan wholePagesWithin(std::uintptr_t begin, std::uintptr_t end, std::size_t pageSize);

// The dynamic loader reads a module's relocation tables once, to fix up its
// data at load, and never again; their pages stay mapped and count as the
// process's resident memory. This drops the whole pages of the tables of the
// module holding `addressInModule` (DT_RELA and DT_RELR: not the lazily bound
// calls' DT_JMPREL, nor the symbols) from the process's mappings. They are
// read-only pages of the file, so a later read would fault them in again from
// it. The bytes released; 0 when the module has no such pages or is not found.
std::size_t releaseAppliedRelocations(const void* addressInModule);

}  // namespace orvo::platform
