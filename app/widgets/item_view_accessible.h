// A view of the program's own that paints its rows itself (a
// QAbstractItemView Qt has no reading for) read by assistive tools as a
// list: its children are the rows on screen, each a list item named by the
// model's AccessibleTextRole (else its DisplayRole), described by its
// AccessibleDescriptionRole, selected as the view's selection says, focused
// while it is the view's current row and the view has the focus, and pressed
// by the tools as a click on it. A view that is also AccessibleRowParts gives
// each row its painted controls as buttons. Made by the program's
// accessibility factory (AccessibleNames); UI thread.
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QRect>

class QAbstractItemView;

namespace orvo {

// Where `inViewport`, a rectangle in `view`'s viewport, lies on the screen:
// the place a cell or a painted part of a view gives the tools.
[[nodiscard]] QRect viewportRectOnScreen(const QAbstractItemView* view, const QRect& inViewport);

class ItemViewAccessible : public QAccessibleWidget {
public:
    explicit ItemViewAccessible(QAbstractItemView* view);
    ~ItemViewAccessible() override;
    ItemViewAccessible(const ItemViewAccessible&) = delete;
    ItemViewAccessible& operator=(const ItemViewAccessible&) = delete;

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    // Tells the tools the keys are now on `view`'s current row (Qt says so
    // only for the views it knows); nothing while the row is off screen.
    static void announceCurrent(QAbstractItemView* view);

private:
    [[nodiscard]] QAbstractItemView* view() const;
    // The rows whose rectangles meet the viewport, in order.
    [[nodiscard]] QList<int> shownRows() const;
    [[nodiscard]] QAccessibleInterface* rowFace(int row) const;

    mutable QHash<int, QAccessible::Id> rows_;
};

}  // namespace orvo
