/*
 * Presents a view's painted rows, and the controls painted inside them, to assistive tools as a
 * tree: list, row, button. The list's children are the rows now in the viewport, so a child number
 * is a place on screen, while the row objects are cached by model row. Rows and buttons have no
 * QObject behind them; they are created on first request, registered with QAccessible for an id,
 * and deleted by id by the object above them. Each answer is read from the view at the time of the
 * call, after a check that the row or part still exists.
 */
#include "app/widgets/item_view_accessible.h"

#include "app/widgets/accessible_parts.h"
#include "app/widgets/synthetic_click.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QWindow>

namespace orvo {

// Just the corner needs mapping, since going from viewport to screen coordinates moves a rectangle
// without resizing it.
QRect viewportRectOnScreen(const QAbstractItemView* view, const QRect& inViewport)
{
    return QRect(view->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
}

namespace {

// The parts a view's row paints (AccessibleRowParts), none when it paints none.
QList<AccessibleParts::Part> rowParts(const QAbstractItemView* view, int row)
{
    // A cast across to an unrelated base: it succeeds when the view's class also derives from
    // AccessibleRowParts. A null view gives null too, and so an empty list.
    const auto* painted = dynamic_cast<const AccessibleRowParts*>(view);
    return painted ? painted->accessibleRowParts(row) : QList<AccessibleParts::Part>();
}

// One control a row paints, as a button pressed through its view.
class RowPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowPartAccessible(QAbstractItemView* view, QAccessibleInterface* row, int rowIndex, int index)
        : view_(view), row_(row), rowIndex_(rowIndex), index_(index)
    {
    }

    // The parts are asked for again each time, because a row may paint fewer controls than when
    // this object was made. view_ turns null by itself when the view is destroyed.
    bool isValid() const override { return view_ && index_ < rowParts(view_, rowIndex_).size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text t) const override
    {
        // isValid() has to come before at(), which needs an index within the list.
        return t == QAccessible::Name && isValid() ? rowParts(view_, rowIndex_).at(index_).name : QString();
    }
    QRect rect() const override
    {
        if (!isValid()) return {};
        return viewportRectOnScreen(view_, rowParts(view_, rowIndex_).at(index_).rect);
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast before the conversion to void* matters: with two base classes the action part
        // lies at a different address from the object, and the receiver casts straight back to
        // that type.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // A valid part means the view returned parts, so this cast cannot give null here.
        if (name == pressAction() && isValid()) dynamic_cast<AccessibleRowParts*>(view_.data())->pressAccessibleRowPart(rowIndex_, index_);
    }

private:
    QPointer<QAbstractItemView> view_;
    QAccessibleInterface* row_;  // owns this one
    int rowIndex_;
    int index_;
};

// One painted row of a view, as the tools read and press it.
class ItemRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemRowAccessible(QAbstractItemView* view, int row) : view_(view), row_(row) {}
    ~ItemRowAccessible() override
    {
        // Deleting by id also removes the registration, so no id is left pointing to a dead
        // object.
        for (const QAccessible::Id id : std::as_const(parts_)) QAccessible::deleteAccessibleInterface(id);
    }
    // A copy would hold the same ids and delete the same parts a second time.
    ItemRowAccessible(const ItemRowAccessible&) = delete;
    ItemRowAccessible& operator=(const ItemRowAccessible&) = delete;

    // The object stands for a row number, not for a record. After an insertion above, it reads
    // whatever now sits at that number, and it turns invalid once the model has too few rows.
    bool isValid() const override { return view_ && view_->model() && row_ < view_->model()->rowCount(view_->rootIndex()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr; }
    QAccessibleInterface* child(int index) const override
    {
        if (!isValid() || index < 0 || index >= rowParts(view_, row_).size()) return nullptr;
        // Returning the cached object gives a tool the same object and id for the same part on
        // each call.
        if (const auto found = parts_.constFind(index); found != parts_.constEnd()) return QAccessible::accessibleInterface(*found);
        // child() is const in the interface, but the part needs a plain pointer to its parent,
        // hence the const_cast. The cache is mutable for the same reason.
        QAccessibleInterface* face = new RowPartAccessible(view_, const_cast<ItemRowAccessible*>(this), row_, index);
        parts_.insert(index, QAccessible::registerAccessibleInterface(face));
        return face;
    }
    int childCount() const override { return isValid() ? int(rowParts(view_, row_).size()) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Looks through parts already handed out. One whose number is past the current count is
        // stale and gives -1.
        for (auto it = parts_.constBegin(); it != parts_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(*it) == child && it.key() < childCount()) return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // x and y are screen coordinates, as are the rectangles the parts report.
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y)) return child(i);
        return nullptr;
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) return {};
        const QModelIndex at = index();
        if (t == QAccessible::Description) return at.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name) return {};
        const QString named = at.data(Qt::AccessibleTextRole).toString();
        // The model's accessible text wins, and the displayed text stands in when that is empty.
        return named.isEmpty() ? at.data(Qt::DisplayRole).toString() : named;
    }
    QRect rect() const override
    {
        if (!isValid()) return {};
        return viewportRectOnScreen(view_, view_->visualRect(index()));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) return s;
        s.selectable = view_->selectionMode() != QAbstractItemView::NoSelection;
        s.selected = view_->selectionModel() && view_->selectionModel()->isSelected(index());
        // A row scrolled out of the viewport can still be held by a tool, so it reports itself
        // invisible.
        s.invisible = !view_->viewport()->rect().intersects(view_->visualRect(index()));
        // The row the keyboard is on is the focused one while the view has the focus.
        s.focusable = view_->focusPolicy() & Qt::TabFocus;
        s.focused = view_->hasFocus() && view_->currentIndex() == index();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name != pressAction() || !isValid()) return;
        // A click in the middle of the row goes through the view's own mouse handling, so the view
        // reacts as it does to a pointer.
        clickAt(view_->viewport(), QRectF(view_->visualRect(index())).center());
    }

private:
    // Uses the view and its model unchecked, so callers test isValid() first.
    [[nodiscard]] QModelIndex index() const { return view_->model()->index(row_, 0, view_->rootIndex()); }

    QPointer<QAbstractItemView> view_;
    int row_;
    mutable QHash<int, QAccessible::Id> parts_;
};

}  // namespace

ItemViewAccessible::ItemViewAccessible(QAbstractItemView* view) : QAccessibleWidget(view, QAccessible::List) {}

ItemViewAccessible::~ItemViewAccessible()
{
    // Each row deletes its own parts in turn, so this clears the whole tree.
    for (const QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
}

QAbstractItemView* ItemViewAccessible::view() const
{
    // The constructor accepts nothing but an item view, which makes the static cast sound.
    return static_cast<QAbstractItemView*>(widget());
}

void ItemViewAccessible::announceCurrent(QAbstractItemView* view)
{
    // With no tool listening it stops here, before the query below could create an interface for
    // nothing.
    if (!QAccessible::isActive() || !view->currentIndex().isValid()) return;
    auto* list = dynamic_cast<ItemViewAccessible*>(QAccessible::queryAccessibleInterface(view));
    if (!list) return;
    // The event needs the place among the shown rows, not the model row: with rows 10 to 19 on
    // screen and row 12 current, the child is 2. A current row outside the viewport gives -1 and
    // is not announced.
    const qsizetype at = list->shownRows().indexOf(view->currentIndex().row());
    if (at < 0) return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(int(at));
    QAccessible::updateAccessibility(&event);
}

QList<int> ItemViewAccessible::shownRows() const
{
    QList<int> shown;
    QAbstractItemView* v = view();
    if (!v->model()) return shown;
    const QRect port = v->viewport()->rect();
    const int count = v->model()->rowCount(v->rootIndex());
    // With 40 pixel rows in a 100 pixel viewport scrolled by 80, rows 0 and 1 lie above and are
    // passed over, rows 2 to 4 are taken (the last one cut off), and row 5 at 120 ends the loop.
    // The stop waits for a first shown row.
    for (int row = 0; row < count; ++row) {
        const QRect r = v->visualRect(v->model()->index(row, 0, v->rootIndex()));
        if (r.isValid() && r.intersects(port)) shown << row;
        // Rows run down the view: past the bottom, none further shows.
        else if (!shown.isEmpty() && r.top() > port.bottom()) break;
    }
    return shown;
}

QAccessibleInterface* ItemViewAccessible::rowFace(int row) const
{
    // Keyed by model row, so scrolling changes a row's child number but not its object.
    if (const auto found = rows_.constFind(row); found != rows_.constEnd()) return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* face = new ItemRowAccessible(view(), row);
    rows_.insert(row, QAccessible::registerAccessibleInterface(face));
    return face;
}

int ItemViewAccessible::childCount() const
{
    return static_cast<int>(shownRows().size());
}

QAccessibleInterface* ItemViewAccessible::child(int index) const
{
    const QList<int> rows = shownRows();
    return index >= 0 && index < rows.size() ? rowFace(rows.at(index)) : nullptr;
}

// The faces are compared by pointer, which works because rowFace() returns the same object for the
// same row. A row that has scrolled away gives -1.
int ItemViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const QList<int> rows = shownRows();
    for (int i = 0; i < rows.size(); ++i)
        if (rowFace(rows.at(i)) == child) return i;
    return -1;
}

}  // namespace orvo
