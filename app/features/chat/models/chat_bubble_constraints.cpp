/*
 * Computes bubble and media sizes from plain numbers, keeping no state.
 */
#include "app/features/chat/models/chat_bubble_constraints.h"

#include <algorithm>
#include <cmath>

namespace orvo {

double ChatBubbleConstraints::maxBubbleWidth(double listWidth)
{
    if (!std::isfinite(listWidth)) return fallbackWidth;
    return std::clamp(listWidth - 32, minWidth, fallbackWidth);
}

QSizeF ChatBubbleConstraints::mediaBox(double maxWidth, double mediaWidth, double mediaHeight)
{
    // Written as !(x >= 1) so that NaN is refused too.
    if (!(mediaWidth >= 1) || !(mediaHeight >= 1) || !std::isfinite(mediaWidth) || !std::isfinite(mediaHeight))
        return {maxWidth, unknownMediaHeight};
    const double aspect = mediaWidth / mediaHeight;
    const double height = std::clamp(maxWidth / aspect, minMediaHeight, maxMediaHeight);
    if (aspect > 1) return {maxWidth, height};
    // With maxWidth 280, a 900 × 1600 picture wants height 497.8, is held to 350, and gets width
    // 196.875.
    return {std::min(aspect * height, maxWidth), height};
}

}  // namespace orvo
