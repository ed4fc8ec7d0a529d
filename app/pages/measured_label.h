// A word-wrapped label that works out its height for a width once. While a
// window settles its layouts ask each wrapped label's height again and again
// (some twenty times a label before the login page's first frame), and
// QLabel lays its whole text out anew, shaping it, at every question. The
// answers are QLabel's own, kept until anything they depend on changes.
// UI thread.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <utility>
#include <vector>

namespace orvo {

class MeasuredLabel : public QLabel {
public:
    using QLabel::QLabel;

    [[nodiscard]] int heightForWidth(int width) const override;

private:
    // What QLabel's answer depends on.
    struct Measure {
        QString text;
        QFont font;
        int alignment = 0;
        bool wordWrap = false;
        int indent = 0;
        int margin = 0;
        int frameWidth = 0;
        QMargins contents;
        Qt::TextFormat format = Qt::AutoText;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 pixmap = 0;
        bool operator==(const Measure&) const = default;
    };
    [[nodiscard]] Measure measure() const;

    mutable Measure measured_;
    mutable std::vector<std::pair<int, int>> heights_;  // width, height
};

}  // namespace orvo
