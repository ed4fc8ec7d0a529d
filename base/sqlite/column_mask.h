// A set of column positions (up to 128 columns): which companion slots are
// present, which columns are required. Also the cache key of generated statements.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace orvo::sql {

// Positions run from 0 to 127 and are not checked; the first word holds 0 to 63, the second the
// rest.
class ColumnMask {
public:
    static constexpr int capacity = 128;

    constexpr ColumnMask() = default;

    constexpr void set(int column, bool on = true)
    {
        // Column 70 gives word 70 >> 6 = 1 and bit 70 & 63 = 6. The one is 64 bits wide because
        // shifting a plain int that far is undefined.
        const std::uint64_t bit = std::uint64_t(1) << (column & 63);
        if (on)
            words_[column >> 6] |= bit;
        else
            words_[column >> 6] &= ~bit;
    }
    [[nodiscard]] constexpr bool test(int column) const
    {
        return (words_[column >> 6] >> (column & 63)) & 1u;
    }
    [[nodiscard]] constexpr bool any() const { return (words_[0] | words_[1]) != 0; }
    [[nodiscard]] constexpr int count() const { return std::popcount(words_[0]) + std::popcount(words_[1]); }
    [[nodiscard]] constexpr ColumnMask operator&(const ColumnMask& o) const
    {
        ColumnMask m;
        m.words_[0] = words_[0] & o.words_[0];
        m.words_[1] = words_[1] & o.words_[1];
        return m;
    }
    // Flips all 128 positions, also those past a table's last column: the complement of {0, 2}
    // counts 126. Intersect it with a mask of real columns before counting or testing any().
    [[nodiscard]] constexpr ColumnMask operator~() const
    {
        ColumnMask m;
        m.words_[0] = ~words_[0];
        m.words_[1] = ~words_[1];
        return m;
    }
    constexpr bool operator==(const ColumnMask&) const = default;
    [[nodiscard]] constexpr std::size_t hash() const
    {
        // The words are mixed differently, so {3} and {67}, the same bit in either word, hash
        // apart.
        return std::size_t(words_[0] * 0x9E3779B97F4A7C15ull ^ (words_[1] + 0x632BE59BD9B4E019ull));
    }

private:
    std::uint64_t words_[2] = {0, 0};
};

}  // namespace orvo::sql
