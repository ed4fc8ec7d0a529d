// Where a pull stands in the server's change marks: every remote write
// carries its transaction's id (`sync_xid`), and the cursor says which marks
// are read. "Open" at x: every row with a mark of x or more is still to read.
// "After" (x, id): rows read up to that key in (mark, id) order. A
// transaction still running when a pull read is at or above that pull's
// snapshot xmin, so a cursor never passes it. Stored in `last_pulled_at` as
// "cursor:<x>" or "cursor:<x>:<id>"; any other text (an ISO watermark of an
// older file) reads as none: everything is pulled once more. Value type.
#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace orvo {

struct PullCursor {
    qint64 mark = 0;
    std::optional<QString> afterId;  // none: open at `mark`

    [[nodiscard]] static std::optional<PullCursor> parse(const std::optional<QString>& text);
    [[nodiscard]] QString toText() const;
    // The cursor after the row (mark, id) of a pull whose snapshot xmin was `xmin`.
    [[nodiscard]] static PullCursor after(qint64 mark, const QString& id, qint64 xmin);

    // Order of progress: open at x comes before every (x, id).
    [[nodiscard]] std::strong_ordering operator<=>(const PullCursor& other) const;
    bool operator==(const PullCursor& other) const = default;
};

}  // namespace orvo
