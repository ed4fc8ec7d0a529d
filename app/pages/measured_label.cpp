#include "app/pages/measured_label.h"

#include <algorithm>

namespace orvo {

namespace {
// A layout asks for a handful of widths; more means the window is being resized.
constexpr std::size_t kWidthsKept = 8;
}  // namespace

MeasuredLabel::Measure MeasuredLabel::measure() const
{
    return {text(),   font(),       int(alignment()),   wordWrap(), indent(),
            margin(), frameWidth(), contentsMargins(), textFormat(), layoutDirection(), pixmap().cacheKey()};
}

int MeasuredLabel::heightForWidth(int width) const
{
    if (Measure now = measure(); !(now == measured_)) {
        measured_ = std::move(now);
        heights_.clear();
    }
    const auto known = std::find_if(heights_.cbegin(), heights_.cend(), [width](const auto& kept) { return kept.first == width; });
    if (known != heights_.cend()) return known->second;
    const int height = QLabel::heightForWidth(width);
    if (heights_.size() == kWidthsKept) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

}  // namespace orvo
