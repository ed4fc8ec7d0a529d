/*
 * Keeps the price filter's numbers consistent as products and typed input change. update rewrites
 * the bounds stored in the filter and carries the chosen range over to them, while parseAmount and
 * fromFields turn typed text into a range within given bounds. sliderSteps derives a step count
 * from the same bounds.
 */
#include "app/features/inventory/models/price_range.h"

#include "app/utils/search_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace orvo {

void PriceRange::update(InventoryFilter& filter, const std::vector<Product>& active, bool resetSelection)
{
    // Saved before the bounds are overwritten: whether the user narrowed an end can be told only
    // against the old ones.
    const double oldMin = filter.minPrice;
    const double oldMax = filter.maxPrice;
    if (active.empty()) {
        filter.minPrice = 0.0;
        filter.maxPrice = 100.0;
    } else {
        const auto [low, high] = std::minmax_element(active.begin(), active.end(),
                                                     [](const Product& a, const Product& b) { return a.price < b.price; });
        filter.minPrice = low->price;
        filter.maxPrice = high->price;
    }
    const double lo = filter.minPrice;
    const double hi = filter.maxPrice;
    // Exact comparison works because an untouched range was assigned from these same bounds.
    if (resetSelection || (filter.rangeStart == oldMin && filter.rangeEnd == oldMax)) {
        filter.rangeStart = lo;
        filter.rangeEnd = hi;
    } else {
        // Each end is judged by itself. With old bounds 0 to 100, a range of 20 to 100 and new
        // bounds 5 to 80, the start stays 20 and the untouched end follows to 80.
        filter.rangeStart = filter.rangeStart > oldMin ? std::clamp(filter.rangeStart, lo, hi) : lo;
        filter.rangeEnd = filter.rangeEnd >= oldMax ? hi : std::clamp(filter.rangeEnd, lo, hi);
    }
    filter.priceRangeInitialized = true;
}

int PriceRange::sliderSteps(double minPrice, double maxPrice)
{
    // A span of 4.5 gives 5 steps; a single price gives a span of 0 and so 1 step.
    return std::max(1, static_cast<int>(std::lround(maxPrice - minPrice)));
}

double PriceRange::parseAmount(const QString& text, double fallback)
{
    static const QRegularExpression kUnsigned(QStringLiteral("^\\s*(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    // Arabic-Indic digits and the Arabic decimal sign, as an Arabic keyboard types them.
    QString normalised = latinNumberText(text);
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    // "12,5" has become "12.5" by now and passes, as do "12." and ".5"; "-5" and "1.2.3" give the
    // fallback.
    if (!kUnsigned.match(normalised).hasMatch()) return fallback;
    bool ok = false;
    const double value = normalised.trimmed().toDouble(&ok);
    // A digit string too large for a double also ends in the fallback.
    return ok && std::isfinite(value) ? value : fallback;
}

std::pair<double, double> PriceRange::fromFields(double typedLow, double typedHigh, double minPrice, double maxPrice)
{
    // Typing 150 and 20 with bounds 0 to 100 gives 100 and 20, then 20 to 100 after the swap.
    // std::clamp needs minPrice not above maxPrice.
    double low = std::clamp(typedLow, minPrice, maxPrice);
    double high = std::clamp(typedHigh, minPrice, maxPrice);
    if (low > high) std::swap(low, high);
    return {low, high};
}

}  // namespace orvo
