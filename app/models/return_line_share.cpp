/*
 * Spreads returned units over the original's lines in two passes that share one running room and
 * placed count: lines that copy an original line go first, then what is left goes by product
 * alone.
 */
#include "app/models/return_line_share.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

QString optionsText(const InvoiceLine& line)
{
    // Missing, empty and blank options all compare as equal.
    return line.attributeOptions.value_or(QString()).trimmed();
}

// Takes up to `units` from the lines `fits` admits, first first.
qint64 take(const std::vector<InvoiceLine>& original, std::vector<qint64>& room, std::vector<qint64>& placed,
            qint64 units, const auto& fits)
{
    for (std::size_t i = 0; i < original.size() && units > 0; ++i) {
        if (!fits(original[i]) || room[i] <= 0) continue;
        const qint64 n = std::min(units, room[i]);
        room[i] -= n;
        placed[i] += n;
        units -= n;
    }
    // What is left found no room; room and placed have been changed in place.
    return units;
}

}  // namespace

bool ReturnLineShare::copies(const InvoiceLine& returned, const InvoiceLine& original)
{
    return returned.product.id == original.product.id && std::abs(returned.price - original.price) < 1e-9 &&
           std::abs(returned.discountPercent - original.discountPercent) < 1e-9 &&
           optionsText(returned) == optionsText(original);
}

ReturnLineShare ReturnLineShare::of(const std::vector<InvoiceLine>& original,
                                    const std::vector<InvoiceLine>& returned, std::vector<qint64> room, bool spill)
{
    // An original line without a given room counts as full.
    room.resize(original.size(), 0);
    ReturnLineShare share;
    share.placed.assign(original.size(), 0);
    // Copies first, so a line taken by hand never takes the room of a copy.
    std::vector<qint64> rest(returned.size(), 0);
    for (std::size_t r = 0; r < returned.size(); ++r) {
        const InvoiceLine& line = returned[r];
        const bool copy = std::any_of(original.begin(), original.end(),
                                      [&](const InvoiceLine& o) { return copies(line, o); });
        // A negative quantity counts as zero units.
        rest[r] = copy ? take(original, room, share.placed, std::max<qint64>(0, line.quantity),
                              [&](const InvoiceLine& o) { return copies(line, o); })
                       : std::max<qint64>(0, line.quantity);
        // With rooms 2 and 3 on two lines of one product, 4 units copying the first place 2 there;
        // the other 2 end as unplaced here, or with spill go to the second line below.
        if (copy && !spill) {
            share.unplaced += rest[r];
            rest[r] = 0;
        }
    }
    for (std::size_t r = 0; r < returned.size(); ++r) {
        const QString& id = returned[r].product.id;
        // Uses the room the first pass left.
        share.unplaced += take(original, room, share.placed, rest[r],
                               [&](const InvoiceLine& o) { return o.product.id == id; });
    }
    return share;
}

}  // namespace orvo
