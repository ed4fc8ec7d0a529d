/*
 * Shows products as a grid of cards or as a list under a column header, and turns mouse and key
 * input into signals. InventoryGridView stacks the header, the InventoryListView and a load-more
 * button, and passes the view's tapped, longPressed and restoreRequested on as its own. Both share
 * one delegate: the view gives it the mode, cell width and hover, the outer widget gives it the
 * columns. A column picked in the menu goes out as columnsChanged and takes effect only when
 * setColumns is called with the new set. Scrolling near the end fetches more rows from the model,
 * and the button does so by hand.
 */
#include "app/features/inventory/pages/inventory_grid_view.h"

#include "app/widgets/focus_ring.h"

#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/material_icons.h"

#include <QHelpEvent>
#include <QMenu>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace orvo {

namespace {

// The list's header: the column titles laid out as the rows lay out their
// cells (over the list's own width), the column button in the restore slot.
class InventoryListHeader : public QWidget {
public:
    InventoryListHeader(QWidget* parent, QToolButton* button) : QWidget(parent), button_(button)
    {
        setFixedHeight(36);
        button_->setParent(this);
    }
    // The list's width is passed in because the rows span the list's viewport, which is narrower
    // than the header when a scroll bar takes room.
    void setColumns(const QSet<ListViewColumn>& columns, bool multiSelect, int listWidth)
    {
        columns_ = columns;
        multiSelect_ = multiSelect;
        listWidth_ = listWidth;
        placeButton();
        update();
    }

protected:
    // Mirrored over the header's own width: placed again whenever it changes
    // (a header made hidden in the grid gets its width only when first shown).
    void placeButton()
    {
        for (const ListCell& cell : cells())
            if (cell.kind == ListCell::restore) {
                // The shift by 8 matches the margin that cells() leaves out of the width; the
                // button is then drawn in by 2 at top and bottom.
                QRectF box = cell.box.translated(8, 0).adjusted(0, 2, 0, -2);
                // Mirrors the box: in a header 600 wide, a box from 500 to 540 moves to 60 to 100,
                // as far from the left as it was from the right.
                if (layoutDirection() == Qt::RightToLeft) box.moveLeft(width() - box.right());
                button_->setGeometry(box.toRect());
            }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        placeButton();
    }
    [[nodiscard]] std::vector<ListCell> cells() const
    {
        // Leaves 8 at either side: a list 616 wide gives 600 for the cells. Before the first
        // setColumns the width is 0, and the max keeps it from becoming -16.
        return listCells(std::max(0, listWidth_ - 16), height(), columns_, multiSelect_);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const ThemeData& theme = AppTheme::current();
        p.fillRect(rect(), theme.colors.surfaceVariant);
        QFont font = p.font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(theme.colors.textSecondary);
        const auto& labels = listViewColumns();
        // The titles stand where the rows' texts stand: start or end, mirrored right to left.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // AlignAbsolute stops Qt from swapping left and right by itself in a right-to-left layout,
        // which would undo the mirroring done here.
        const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
        const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter;
        for (const ListCell& cell : cells()) {
            QRectF box = cell.box.translated(8, 0);
            if (rtl) box.moveLeft(width() - box.right());
            if (cell.kind == ListCell::name) p.drawText(box, start, QStringLiteral("Product"));
            if (cell.kind != ListCell::extra) continue;
            // Price, cost and stock titles stand at the end of their cells, the other column
            // titles at the start.
            const bool atEnd = cell.column == ListViewColumn::price || cell.column == ListViewColumn::cost ||
                               cell.column == ListViewColumn::stock;
            for (const auto& [column, label] : labels)
                if (column == cell.column) p.drawText(box, atEnd ? end : start, label);
        }
    }

private:
    // A child of this header since the constructor, so it is shown, hidden and deleted with it.
    QToolButton* button_;
    QSet<ListViewColumn> columns_;
    bool multiSelect_ = false;
    int listWidth_ = 0;
};

}  // namespace

InventoryListView::InventoryListView(InventoryCardDelegate* delegate, QWidget* parent)
    : QListView(parent), delegate_(delegate), longPress_(new QTimer(this))
{
    setItemDelegate(delegate);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // follow the hover.
    setMouseTracking(true);
    // The view may measure one item and use its size for all, so the delegate has to give the rows
    // of a mode the same size.
    setUniformItemSizes(true);
    // Nothing is selected, but the current index still moves with the keys, and the key handling
    // and focus mark rely on it.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    // Set outright because setViewMode applies its own defaults to properties that were never set,
    // and for icon mode that default lets items be dragged about.
    setMovement(Static);
    setResizeMode(Adjust);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (pressedRow_ < 0) return;
        // Marked before the signal goes out, so the release that follows a long press does not
        // count as a tap as well.
        pressConsumed_ = true;
        emit longPressed(pressedRow_);
    });
    setMode(InventoryViewMode::grid);
}

void InventoryListView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier, which is masked out so that it acts like
    // Return. Enter or Space taps the current product; Shift with Return, or the Menu key, stands
    // for a long press.
    const bool press = (enter || key == Qt::Key_Space) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool hold = key == Qt::Key_Menu || (enter && event->modifiers() == Qt::ShiftModifier);
    if ((press || hold) && currentIndex().isValid()) {
        event->accept();
        if (press) emit tapped(currentIndex().row());
        else emit longPressed(currentIndex().row());
        return;
    }
    // Other keys, and these too when there is no current product, keep the list view's own
    // handling, such as the arrow keys.
    QListView::keyPressEvent(event);
}

void InventoryListView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // The keys start on the first product in sight; a click chooses its own.
    if (event->reason() != Qt::MouseFocusReason && !currentIndex().isValid() && model() && model()->rowCount() > 0) {
        // Looks just inside the top left corner of the viewport. If no item lies there the first
        // row is taken, which exists because the row count was checked above.
        const QModelIndex seen = indexAt(QPoint(4, 4));
        setCurrentIndex(seen.isValid() ? seen : model()->index(0, 0));
    }
}

void InventoryListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    // The mark is drawn over the card's edge: both cards repaint whole.
    if (previous.isValid()) viewport()->update(visualRect(previous));
    if (current.isValid()) viewport()->update(visualRect(current));
}

void InventoryListView::paintEvent(QPaintEvent* event)
{
    // The cards are painted first so that the focus mark lies over them.
    QListView::paintEvent(event);
    if (!hasFocus() || !currentIndex().isValid()) return;
    const QRect current = visualRect(currentIndex());
    if (!current.intersects(event->rect())) return;
    // The painter opens on the viewport, since a scroll area's paint events belong to it and not
    // to the outer widget.
    QPainter painter(viewport());
    const ThemeData& theme = AppTheme::current();
    FocusRing::paintCurrentItem(painter, current, {theme.cardColor, theme.pageBackground, theme.scheme.primary});
}

void InventoryListView::setMode(InventoryViewMode mode)
{
    mode_ = mode;
    // The delegate has to know the mode before updateGrid lays the items out, because the layout
    // asks it for sizes.
    delegate_->setMode(mode);
    setViewMode(mode == InventoryViewMode::grid ? IconMode : ListMode);
    setWrapping(mode == InventoryViewMode::grid);
    setFlow(mode == InventoryViewMode::grid ? LeftToRight : TopToBottom);
    setSpacing(0);
    updateGrid();
}

void InventoryListView::updateGrid()
{
    const double width = viewport()->width();
    if (mode_ == InventoryViewMode::grid) {
        // The slot width is rounded down so that the last column still fits: 1000 pixels in 3
        // columns give slots of 333, 999 in all, where 334 would need 1002 and wrap the third
        // card.
        const int columns = InventoryGridMetrics::columns(width);
        const double cell = InventoryGridMetrics::cellWidth(width);
        delegate_->setCellWidth(cell);
        // Each slot is a cell and its share of the gaps, so n slots fill the width.
        setGridSize(QSize(static_cast<int>(std::floor(width / columns)), static_cast<int>(cell) + InventoryGridMetrics::kGap));
    } else {
        // An empty size turns the fixed grid off, and the rows take their size from the delegate.
        setGridSize(QSize());
    }
    doItemsLayout();
}

bool InventoryListView::isNearEnd() const
{
    const QScrollBar* bar = verticalScrollBar();
    // With a maximum of 1000 this holds from 800 on. Content too short to scroll has a maximum of
    // 0 and so counts as near the end.
    return bar->value() >= bar->maximum() - 200;
}

void InventoryListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    updateGrid();
    // Sent last, so that listeners measure the view after its slots have been worked out anew.
    emit scrolledOrResized();
}

void InventoryListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    emit scrolledOrResized();
}

bool InventoryListView::overRestore(const QModelIndex& index, const QPoint& point) const
{
    // Only archived products have a restore button. An invalid index yields no data and also ends
    // here.
    if (!index.data(InventoryProductModel::ArchivedRole).toBool()) return false;
    const QRect slot = visualRect(index);
    // The delegate places the button within the card in the grid and within the whole row in the
    // list, so the rectangle passed in depends on the mode.
    const QRectF item = mode_ == InventoryViewMode::grid ? delegate_->cardRect(slot) : QRectF(slot);
    return delegate_->restoreRect(item, layoutDirection() == Qt::RightToLeft).contains(point);
}

bool InventoryListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && mode_ == InventoryViewMode::list) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && overRestore(index, help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Unarchive"), viewport());
            // Returning true marks the event as handled, so the base class does not go on to look
            // for a tooltip of its own.
            return true;
        }
    }
    return QListView::viewportEvent(event);
}

void InventoryListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A row that holds no product counts as no press at all: with -1 neither the timer nor the
    // release does anything.
    pressedRow_ = index.isValid() && index.data(InventoryProductModel::ProductRole).isValid() ? index.row() : -1;
    pressConsumed_ = false;
    // Holding the restore button starts no timer, so it cannot turn into a long press; its release
    // still asks for the restore.
    if (pressedRow_ >= 0 && !overRestore(index, event->position().toPoint())) longPress_->start();
    event->accept();
}

void InventoryListView::mouseReleaseEvent(QMouseEvent* event)
{
    longPress_->stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    // The release has to land on the row that was pressed: down on row 4 and up on row 5 does
    // nothing. Whether it is a tap or a restore is decided by where the pointer is let go.
    if (!pressConsumed_ && pressedRow_ >= 0 && index.row() == pressedRow_) {
        if (overRestore(index, event->position().toPoint())) emit restoreRequested(pressedRow_);
        else emit tapped(pressedRow_);
    }
    pressedRow_ = -1;
    event->accept();
}

void InventoryListView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() : -1;
    // Leaving the pressed row ends the long press for good. Coming back does not restart the
    // timer, though a release there is still a tap.
    if (pressedRow_ >= 0 && row != pressedRow_) longPress_->stop();
    const bool restore = index.isValid() && overRestore(index, event->position().toPoint());
    viewport()->setCursor(restore ? Qt::PointingHandCursor : Qt::ArrowCursor);
    delegate_->setHover(row, restore);
    // The whole viewport repaints, because the row the pointer left has to lose its hover as well
    // as the new one gain it.
    viewport()->update();
}

void InventoryListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    delegate_->setHover(-1, false);
    viewport()->update();
}

// The delegate is made before the view, whose constructor already calls it through setMode.
InventoryGridView::InventoryGridView(InventoryProductModel* model, ProductImageCache* images, QWidget* parent)
    : QWidget(parent), model_(model), delegate_(new InventoryCardDelegate(images, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    columnButton_ = new QToolButton(this);
    columnButton_->setObjectName(QStringLiteral("columnSettingsButton"));
    columnButton_->setToolTip(QStringLiteral("Show/Hide Columns"));
    columnButton_->setIcon(MaterialIcons::icon(0xe429, AppTheme::current().colors.textSecondary, 18));
    columnButton_->setPopupMode(QToolButton::InstantPopup);
    // Tinted with the primary colour while the pointer is over it.
    QColor tint = AppTheme::current().scheme.primary;
    tint.setAlpha(36);
    columnButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; }"
                                                "QToolButton:hover { background: %1; }")
                                     .arg(tint.name(QColor::HexArgb)));
    header_ = new InventoryListHeader(this, columnButton_);
    header_->setObjectName(QStringLiteral("inventoryListHeader"));
    layout->addWidget(header_);
    // Hidden at first because the view starts in grid mode; setMode shows it for the list.
    header_->hide();

    view_ = new InventoryListView(delegate_, this);
    view_->setObjectName(QStringLiteral("inventoryProducts"));
    view_->setAccessibleName(productText("Products", "المنتجات"));
    view_->setModel(model);
    layout->addWidget(view_, 1);
    loadMore_ = new QPushButton(this);
    loadMore_->setObjectName(QStringLiteral("loadMoreButton"));
    loadMore_->setIcon(MaterialIcons::icon(0xe5cf, AppTheme::current().scheme.primary, 18));
    loadMore_->hide();
    layout->addWidget(loadMore_, 0, Qt::AlignHCenter);
    connect(loadMore_, &QPushButton::clicked, this, [this] { model_->fetchMore({}); });
    connect(view_, &InventoryListView::tapped, this, &InventoryGridView::tapped);
    connect(view_, &InventoryListView::longPressed, this, &InventoryGridView::longPressed);
    connect(view_, &InventoryListView::restoreRequested, this, &InventoryGridView::restoreRequested);
    // A scroll bar that comes or goes changes the viewport's width, so the header is handed the
    // new width here to keep its titles over the cells. The cast holds because header_ is created
    // above as that type.
    connect(view_, &InventoryListView::scrolledOrResized, this, [this] {
        updateLoadMore();
        static_cast<InventoryListHeader*>(header_)->setColumns(columns_, multiSelect_, view_->viewport()->width());
    });
    // Scrolled to within 200 pixels of the end, the next products come by
    // themselves (the view alone asks only at the very end); one step at a time.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (view_->isNearEnd() && model_->canFetchMore({})) model_->fetchMore({});
    });
    // The button's text and visibility depend on the model's loading state and remaining count, so
    // they are worked out again when loading starts or ends and after a reset.
    connect(model, &InventoryProductModel::loadingChanged, this, &InventoryGridView::updateLoadMore);
    connect(model, &QAbstractItemModel::modelReset, this, &InventoryGridView::updateLoadMore);
    // The menu has to exist before the first setColumns, which reads the button's menu without a
    // null check.
    buildColumnMenu();
    view_->viewport()->installEventFilter(this);
}

bool InventoryGridView::eventFilter(QObject* watched, QEvent* event)
{
    // Queued once the grid's first frame is drawn: a warm-up turn taken before
    // it opened the list's fonts inside the page's first paint.
    if (watched == view_->viewport() && event->type() == QEvent::Paint) {
        // Removed at the first paint, so the warm-up is queued once. The event itself still goes
        // on to the viewport.
        view_->viewport()->removeEventFilter(this);
        warmUpListFonts(font());
    }
    return QWidget::eventFilter(watched, event);
}

void InventoryGridView::warmUpListFonts(const QFont& base)
{
    // The list's faces are opened and their glyphs drawn in idle turns while
    // the grid shows: the first switch into the list cost 17-25 ms without.
    IdleWarmUp::add(QStringLiteral("inventory list fonts"), [base] {
        const auto sized = [&base](int pixels, QFont::Weight weight) {
            QFont font = base;
            font.setPixelSize(pixels);
            font.setWeight(weight);
            return font;
        };
        QFont icons(QString::fromLatin1(MaterialIcons::kFamily));
        icons.setPixelSize(20);
        // The sizes and weights have to stay in step with what the list paints, or the wrong
        // glyphs are prepared. The 12 pixel DemiBold step, for one, matches the font set in the
        // header's paintEvent.
        return std::vector<IdleWarmUp::Step>{
            IdleWarmUp::drawText(sized(14, QFont::Medium), QStringLiteral("Product 0123456789 of the shelf")),
            IdleWarmUp::drawText(sized(13, QFont::Normal), QStringLiteral("Category Subcategory Physical Service -")),
            IdleWarmUp::drawText(sized(13, QFont::DemiBold), QStringLiteral("$0123456789.,-")),
            IdleWarmUp::drawText(sized(12, QFont::DemiBold), QStringLiteral("Product Category Type Barcode Price Cost Stock")),
            IdleWarmUp::drawText(icons, QString(QChar(0xe3f4))),
        };
    });
}

void InventoryGridView::setMode(InventoryViewMode mode)
{
    view_->setMode(mode);
    header_->setVisible(mode == InventoryViewMode::list);
    // Comes last because the button depends on the scroll position, which the new layout may have
    // changed.
    updateLoadMore();
}

void InventoryGridView::setColumns(const QSet<ListViewColumn>& columns, bool multiSelect)
{
    // Every refresh hands the columns again: the menu is made afresh only when they change.
    if (columnsSet_ && columns == columns_ && multiSelect == multiSelect_) return;
    // Lets the first call through even when it brings the same values the fields start with.
    columnsSet_ = true;
    columns_ = columns;
    multiSelect_ = multiSelect;
    delegate_->setColumns(columns);
    static_cast<InventoryListHeader*>(header_)->setColumns(columns, multiSelect, view_->viewport()->width());
    // The menu's ticks follow the columns; the menu itself is made once.
    const QList<QAction*> actions = columnButton_->menu()->actions();
    // Action i belongs to entry i because buildColumnMenu adds them in this same order. setChecked
    // does not emit triggered, so setting the ticks here sends no columnsChanged back.
    const auto& all = listViewColumns();
    for (qsizetype i = 0; i < actions.size() && i < qsizetype(all.size()); ++i)
        actions[i]->setChecked(columns_.contains(all[i].first));
    view_->viewport()->update();
}

void InventoryGridView::buildColumnMenu()
{
    auto* menu = new QMenu(columnButton_);
    for (const auto& [column, label] : listViewColumns()) {
        QAction* action = menu->addAction(label);
        action->setCheckable(true);
        action->setChecked(columns_.contains(column));
        connect(action, &QAction::triggered, this, [this, column = column] {
            QSet<ListViewColumn> next = columns_;
            // remove returns true if the column was in the set, so one line toggles it: from price
            // and cost, picking cost leaves price, and picking stock gives all three. The change
            // is made on a copy, and columns_ waits for setColumns.
            if (!next.remove(column)) next.insert(column);
            emit columnsChanged(next);
        });
    }
    if (QMenu* old = columnButton_->menu()) old->deleteLater();
    columnButton_->setMenu(menu);
}

void InventoryGridView::updateLoadMore()
{
    // Shown only when rows remain, no fetch is running and the end is near, so it cannot be
    // clicked again during a fetch. With 40 rows left it reads "Load More (40 remaining)".
    const bool show = model_->remaining() > 0 && !model_->isLoadingMore() && view_->isNearEnd();
    loadMore_->setText(QStringLiteral("Load More (%1 remaining)").arg(model_->remaining()));
    loadMore_->setVisible(show);
}

}  // namespace orvo

#include "moc_inventory_grid_view.cpp"
