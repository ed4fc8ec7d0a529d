// How a push splits its rows into batches.
#pragma once

#include <algorithm>
#include <cstddef>

namespace orvo::push_batch {

// Rows of the batch after `sent` rows with `left` to go, in batches of
// `full`. A push of more than one batch starts with a quarter batch, so the
// first rows are on their way while the rest of the next batch is built.
[[nodiscard]] inline std::size_t rows(std::size_t sent, std::size_t left, std::size_t full)
{
    if (left <= full) return left;
    if (sent == 0) return std::max<std::size_t>(1, full / 4);
    return full;
}

}  // namespace orvo::push_batch
