// The texts a user reads on a widget's labels, markup resolved as Qt draws
// it: a name or caption from someone else must read exactly as typed.
#pragma once

#include "tests/support/readability.h"

#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace orvo::test {

[[nodiscard]] inline QStringList shownLabelTexts(const QWidget& root)
{
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>()) out << writtenText(label);
    return out;
}

// Where a widget's own grab has ink: its first and last columns (-1 and -1
// when nothing is painted), read against the colour of its top-left pixel.
[[nodiscard]] inline std::pair<int, int> inkColumns(QWidget& widget)
{
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = image.pixel(0, 0);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// A name beside its avatar: its ink starts at the label's side nearer the
// avatar, as the page reads (right on a right-to-left page).
[[nodiscard]] inline bool hugsTheLineStart(QLabel& label, bool rightToLeft)
{
    const auto [first, last] = inkColumns(label);
    if (first < 0) return false;
    return rightToLeft ? last >= label.width() - 6 : first <= 5;
}

}  // namespace orvo::test
