// A module whose data holds 4,096 addresses: each one a relocation the
// loader applies at load, so its relocation table spans many pages.
#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr std::size_t kCells = 4096;
char cells[kCells];

template <std::size_t... I>
constexpr std::array<char*, kCells> addressesOf(std::index_sequence<I...>)
{
    return {{(cells + I)...}};
}

const std::array<char*, kCells> kAddresses = addressesOf(std::make_index_sequence<kCells>());

}  // namespace

// True while every address still points at its cell: the relocated data is whole.
extern "C" __attribute__((visibility("default"))) bool relocatedModuleIsWhole()
{
    for (std::size_t i = 0; i < kCells; ++i)
        if (kAddresses[i] != cells + i) return false;
    return true;
}
