// The pieces the settings pages share: a frameless scrolling column, the
// emptying of a column that is built again, the wrapped text label and the
// heading. UI thread.
#pragma once

#include <QFont>

class QColor;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace orvo {

// A label that wraps its text, in `pixelSize`, `weight` and `color`.
[[nodiscard]] QLabel* makeWrappedText(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
                                      QWidget* parent);

// A one-line heading in semi-bold, `pixelSize` high, in the surface's text colour.
[[nodiscard]] QLabel* makeHeading(const QString& text, int pixelSize, QWidget* parent);

// Takes every item out of `layout`; its widgets are hidden at once and
// deleted later, since one of them may be the one asking.
void clearColumnLater(QLayout* layout);

// A frameless scroll area on `parent` that sizes its content to its width;
// the content is `body` with the column `column`.
struct ScrollingColumn {
    QScrollArea* scroll = nullptr;
    QWidget* body = nullptr;
    QVBoxLayout* column = nullptr;
};
[[nodiscard]] ScrollingColumn makeScrollingColumn(QWidget* parent);

// The scrolling column filling a settings category page edge to edge, with
// the room the pages leave under their last card.
ScrollingColumn fillPageWithScrollingColumn(QWidget* page);

}  // namespace orvo
