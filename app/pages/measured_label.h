// A label that works out its sizes once. While a window settles its layouts
// ask each label's sizes again and again (a wrapped one's height some twenty
// times before the login page's first frame), and QLabel lays its whole text
// out anew, shaping it, at every question; its size hints shape the text
// three times each, even where no wrapping can make the answers differ. The
// answers are QLabel's own, kept until anything they depend on changes.
// UI thread.
#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QSize>
#include <QString>

#include <utility>
#include <vector>

namespace orvo {

class MeasuredLabel : public QLabel {
public:
    using QLabel::QLabel;

    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    // What QLabel's answers depend on.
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
        QSize minimum;
        QSize maximum;
        int interaction = 0;
        bool shortcut = false;
        bool operator==(const Measure&) const = default;
    };
    struct Hints {
        QSize size;
        QSize minimum;
    };
    [[nodiscard]] Measure measure() const;
    [[nodiscard]] const Hints& hints() const;
    [[nodiscard]] bool marksShortcut() const;
    [[nodiscard]] bool isOneLayoutText() const;
    [[nodiscard]] QSize oneLayoutSize() const;

    mutable Measure measured_;
    mutable std::vector<std::pair<int, int>> heights_;  // width, height
    mutable Measure hinted_;
    mutable Hints hints_;
    mutable bool hintsKept_ = false;
};

}  // namespace orvo
