/*
 * Shows the products as a scrolling grid and turns pointer and keys into add, increment and edit
 * actions. ProductGridView places the tiles itself: tileInViewport() gives a row its rectangle and
 * indexAt() goes the other way. It reports taps, edit requests and nearness to the end as signals.
 * ProductGrid connects these to the model and to the callbacks from setActions(), and decides when
 * to load more and when to show the button or the empty text. A spinner row takes a place in the
 * grid, but pointer and keys do not treat it as a tile.
 */
#include "app/features/pos/widgets/product_grid.h"

#include "app/features/pos/widgets/product_grid_model.h"
#include "app/services/money/pos_display_settings.h"
#include "app/theme/app_theme.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/item_view_accessible.h"
#include "app/widgets/till_text.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

bool overlayTiles()
{
    return PosDisplaySettings::productTileStyle == QLatin1String("overlay");
}

}  // namespace

ProductGridView::ProductGridView(ProductCardDelegate* delegate, QWidget* parent)
    : QAbstractItemView(parent), delegate_(delegate), longPress_(new QTimer(this))
{
    setObjectName(QStringLiteral("productGridView"));
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tillText("Products", "المنتجات"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerPixel);
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    // Without tracking, move events come only while a button is held, and the hover border and
    // edit button would not follow the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    // Fires while the button is still down. The press is marked as used so that the release that
    // follows does not also add the product.
    connect(longPress_, &QTimer::timeout, this, [this] {
        if (pressedRow_ < 0) return;
        pressConsumed_ = true;
        emit editRequested(pressedRow_);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkNearEnd(); });
}

ProductTileGeometry ProductGridView::tileGeometry() const
{
    return ProductTileGeometry::forWidth(viewport()->width(), overlayTiles());
}

int ProductGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QRect ProductGridView::tileInViewport(int row) const
{
    const QRectF tile = tileGeometry().tileRect(row).translated(0, -verticalOffset());
    QRect rect = tile.toAlignedRect();
    // Neighbours never overlap: the aligned rectangle may grow a pixel.
    rect.setRight(static_cast<int>(std::floor(tile.right())));
    rect.setBottom(static_cast<int>(std::floor(tile.bottom())));
    // Mirrors the tile for right-to-left layouts. QRect::right() is the last pixel inside, hence
    // the extra 1: in a 700 pixel viewport a tile over pixels 0 to 110 moves to 589 to 699.
    if (layoutDirection() == Qt::RightToLeft) rect.moveLeft(viewport()->width() - rect.right() - 1);
    return rect;
}

QRect ProductGridView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid()) return {};
    return tileInViewport(index.row());
}

void ProductGridView::scrollTo(const QModelIndex& index, ScrollHint)
{
    if (!index.isValid()) return;
    // Scrolls no further than needed and ignores the hint. With the offset at 100 and a 600 pixel
    // viewport, a tile whose bottom is at 650 moves the bar to 150. A tile already fully in view
    // moves nothing.
    const QRect tile = tileInViewport(index.row());
    if (tile.top() < 0) {
        verticalScrollBar()->setValue(verticalOffset() + tile.top());
    } else if (tile.bottom() > viewport()->height()) {
        verticalScrollBar()->setValue(verticalOffset() + tile.bottom() - viewport()->height());
    }
}

QModelIndex ProductGridView::indexAt(const QPoint& point) const
{
    if (!model()) return {};
    const ProductTileGeometry g = tileGeometry();
    // Undoes the mirroring of tileInViewport(), so that the column can be counted from the left.
    const int x = layoutDirection() == Qt::RightToLeft ? viewport()->width() - 1 - point.x() : point.x();
    const double y = point.y() + verticalOffset();
    if (x < 0 || y < 0) return {};
    const int column = static_cast<int>(x / (g.tile.width() + ProductTileGeometry::kGap));
    const int line = static_cast<int>(y / g.rowPitch());
    if (column >= g.columns) return {};
    const int row = line * g.columns + column;
    if (row >= model()->rowCount()) return {};
    // The gaps between tiles belong to no tile.
    if (!tileInViewport(row).contains(point)) return {};
    return model()->index(row, 0);
}

void ProductGridView::updateGeometries()
{
    QAbstractItemView::updateGeometries();
    const int rows = model() ? model()->rowCount() : 0;
    const ProductTileGeometry g = tileGeometry();
    // Rounds up to whole lines, and the content leaves out the gap after the last one: 13 tiles in
    // 6 columns make 3 lines, and at a pitch of 182 that is 3 * 182 - 8 = 538 high. A 400 pixel
    // viewport then scrolls from 0 to 138.
    const int lines = (rows + g.columns - 1) / g.columns;
    const int content = lines > 0 ? static_cast<int>(std::ceil(lines * g.rowPitch() - ProductTileGeometry::kGap)) : 0;
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(static_cast<int>(g.rowPitch() / 3));
    delegate_->setCompact(g.compact);
    // A new range need not move the bar's value, so the valueChanged connection from the
    // constructor is not enough here.
    checkNearEnd();
}

// Signals only when the state flips. A grid that fits its viewport has a maximum of 0 and counts
// as near its end, which is what lets a short grid go on loading.
void ProductGridView::checkNearEnd()
{
    const QScrollBar* bar = verticalScrollBar();
    const bool near = bar->value() >= bar->maximum() - kNearEndPixels;
    if (near != nearEnd_) {
        nearEnd_ = near;
        emit nearEndChanged(near);
    }
}

void ProductGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractItemView::resizeEvent(event);
    updateGeometries();
}

void ProductGridView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

void ProductGridView::paintEvent(QPaintEvent* event)
{
    if (!model()) return;
    QPainter painter(viewport());
    const ProductTileGeometry g = tileGeometry();
    const int rows = model()->rowCount();
    const QRect dirty = event->rect();
    // Only the lines that cross the dirty area are painted.
    const int firstLine = std::max(0, static_cast<int>((dirty.top() + verticalOffset()) / g.rowPitch()));
    const int lastLine = static_cast<int>((dirty.bottom() + verticalOffset()) / g.rowPitch());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = firstLine * g.columns; row < std::min(rows, (lastLine + 1) * g.columns); ++row) {
        option.rect = tileInViewport(row);
        if (!option.rect.intersects(dirty)) continue;
        delegate_->paint(&painter, option, model()->index(row, 0));
    }
    // The mark comes last, over the finished tiles, and is tested by markedArea(), since a dirty
    // area may touch the ring and not the tile.
    if (hasFocus() && isTile(currentIndex().row()) && markedArea(currentIndex().row()).intersects(dirty))
        paintMark(painter, currentIndex().row());
}

bool ProductGridView::isTile(int row) const
{
    return model() && row >= 0 && row < model()->rowCount() &&
           !model()->index(row, 0).data(ProductGridModel::SpinnerRole).toBool();
}

QModelIndex ProductGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (!model() || model()->rowCount() == 0) return {};
    // Ends up as the last row that is a product, so that the keys do not land on a spinner at the
    // end.
    int last = model()->rowCount() - 1;
    while (last >= 0 && !isTile(last)) --last;
    if (last < 0) return {};
    const int columns = std::max(1, tileGeometry().columns);
    const int lines = std::max(1, static_cast<int>(viewport()->height() / tileGeometry().rowPitch()));
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    if (row < 0) return model()->index(0, 0);
    // Left and right follow the screen: in Arabic the next tile is to the left.
    const int forward = isRightToLeft() ? -1 : 1;
    int to = row;
    switch (action) {
    case MoveLeft: to = row - forward; break;
    case MoveRight: to = row + forward; break;
    case MoveNext: to = row + 1; break;
    case MovePrevious: to = row - 1; break;
    case MoveUp: to = row - columns >= 0 ? row - columns : row; break;
    // If no tile lies straight below, the key goes to the last tile, unless this is already the
    // last line. In 6 columns with 13 as the last row, 10 moves to 13 and 12 stays.
    case MoveDown: to = row + columns <= last ? row + columns : (row / columns < last / columns ? last : row); break;
    // Stops in the first line without leaving the column: from row 8 in 6 columns, two lines up
    // ends at max(2, -4) = 2.
    case MovePageUp: to = std::max(row % columns, row - columns * lines); break;
    case MovePageDown: to = std::min(last, row + columns * lines); break;
    case MoveHome: to = 0; break;
    case MoveEnd: to = last; break;
    }
    return model()->index(std::clamp(to, 0, last), 0);
}

void ProductGridView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    const bool open = event->key() == Qt::Key_Menu ||
                      ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       event->modifiers() == Qt::ShiftModifier);
    // The keypad's Enter comes with KeypadModifier, which is masked out so that it adds a product
    // like the main one.
    const bool add = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
                     (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((open || add) && isTile(row)) {
        event->accept();
        if (open) emit editRequested(row);
        else emit tapped(row);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// Half the gap on each side, the area to repaint when the mark appears or goes. It has to cover
// the 4 pixels by which paintMark() widens the tile, or parts of an old ring would stay behind.
QRect ProductGridView::markedArea(int row) const
{
    return tileInViewport(row).adjusted(-ProductTileGeometry::kGap / 2, -ProductTileGeometry::kGap / 2,
                                        ProductTileGeometry::kGap / 2, ProductTileGeometry::kGap / 2);
}

void ProductGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    if (previous.isValid()) viewport()->update(markedArea(previous.row()));
    if (current.isValid()) viewport()->update(markedArea(current.row()));
    // Announced only with the focus, because setProducts() can move the current tile while the
    // user works elsewhere.
    if (current.isValid() && hasFocus()) ItemViewAccessible::announceCurrent(this);
}

void ProductGridView::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // The keys start on the first tile in sight; a tap chooses its own.
    if (event->reason() != Qt::MouseFocusReason && !currentIndex().isValid() && isTile(0)) {
        // The point may fall in a gap between lines or where a short line has no tile; the row is
        // then -1 and the first tile of the grid is taken.
        const QModelIndex seen = indexAt(QPoint(4, 4));
        setCurrentIndex(isTile(seen.row()) ? seen : model()->index(0, 0));
    }
    if (currentIndex().isValid()) {
        viewport()->update(markedArea(currentIndex().row()));
        ItemViewAccessible::announceCurrent(this);
    }
}

void ProductGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    if (currentIndex().isValid()) viewport()->update(markedArea(currentIndex().row()));
}

// The current tile's mark while the grid has the keys: a ring in the gap
// around the tile, 3:1 against the page and the tile's edge.
void ProductGridView::paintMark(QPainter& painter, int row) const
{
    const ThemeData& theme = AppTheme::current();
    FocusRing::paintCurrentItem(painter, tileInViewport(row).adjusted(-4, -4, 4, 4),
                                {theme.pageBackground, theme.cardColor, theme.scheme.primary});
}

bool ProductGridView::overEditButton(int row, const QPoint& point) const
{
    if (row < 0) return false;
    // The delegate paints the button in this same rectangle, so it reacts just where it is seen.
    return ProductCardDelegate::editButtonRect(tileInViewport(row), tileGeometry().compact).contains(point);
}

void ProductGridView::setHover(int row, bool overEdit)
{
    if (row == hoveredRow_ && overEdit == editHovered_) return;
    const int old = hoveredRow_;
    hoveredRow_ = row;
    editHovered_ = overEdit;
    delegate_->setHover(row, overEdit);
    if (old >= 0) viewport()->update(tileInViewport(old).adjusted(-2, -2, 2, 2));
    if (row >= 0) viewport()->update(tileInViewport(row).adjusted(-2, -2, 2, 2));
}

void ProductGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() && !index.data(ProductGridModel::SpinnerRole).toBool() ? index.row() : -1;
    setHover(row, overEditButton(row, event->position().toPoint()));
}

void ProductGridView::leaveEvent(QEvent* event)
{
    QAbstractItemView::leaveEvent(event);
    setHover(-1, false);
}

void ProductGridView::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called for a press, so it neither selects nor moves the current tile.
    // What comes of it is decided by the long-press timer or by the release.
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    pressedRow_ = index.isValid() && !index.data(ProductGridModel::SpinnerRole).toBool() ? index.row() : -1;
    pressConsumed_ = false;
    if (pressedRow_ >= 0) longPress_->start();
}

void ProductGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    longPress_->stop();
    // Cleared before the returns below, so a later release without a press finds nothing to act
    // on. Only a release on the tile that was pressed counts: letting go over another tile or a
    // gap cancels the tap.
    const int row = pressedRow_;
    pressedRow_ = -1;
    if (row < 0 || pressConsumed_) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != row) return;
    // The edit button shows on the hovered tile only.
    if (row == hoveredRow_ && overEditButton(row, event->position().toPoint())) {
        emit editRequested(row);
    } else {
        emit tapped(row);
    }
}

// ---------------------------------------------------------------------------

ProductGrid::ProductGrid(ProductImageCache* images, QWidget* parent)
    : QWidget(parent),
      model_(new ProductGridModel(this)),
      delegate_(new ProductCardDelegate(images, this)),
      view_(new ProductGridView(delegate_, this)),
      loadMore_(new QPushButton(this)),
      empty_(new QLabel(this))
{
    setObjectName(QStringLiteral("productGrid"));
    view_->setModel(model_);
    loadMore_->setObjectName(QStringLiteral("loadMoreButton"));
    loadMore_->setFocusPolicy(Qt::NoFocus);
    loadMore_->hide();
    empty_->setObjectName(QStringLiteral("productGridEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setMargin(16);
    QFont font = empty_->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    empty_->setFont(font);
    // Over the empty grid, never in the way of its keys or pointer.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    empty_->hide();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(8);
    layout->addWidget(view_, 0, 0);
    layout->addWidget(empty_, 0, 0);
    layout->setRowStretch(0, 1);
    layout->addWidget(loadMore_, 1, 0, Qt::AlignHCenter);

    connect(view_, &ProductGridView::nearEndChanged, this, [this](bool near) {
        if (near) model_->loadMoreIfNeeded();
        updateLoadMore();
    });
    // nearEndChanged comes only on a flip, so scrolling on within the end zone has to ask again
    // here. The view connected its own slot to this bar first, so isNearEnd() is already up to
    // date.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (view_->isNearEnd()) model_->loadMoreIfNeeded();
    });
    connect(model_, &ProductGridModel::loadingChanged, this, [this](bool loading) {
        updateLoadMore();
        // A grid still short of its view after a load keeps growing.
        if (!loading && view_->isNearEnd()) QTimer::singleShot(0, model_, &ProductGridModel::loadMoreIfNeeded);
    });
    // A reset sends no rowsInserted, so what depends on the number of products is brought up to
    // date here.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        view_->checkNearEnd();
        updateLoadMore();
        updateEmpty();
    });
    connect(loadMore_, &QPushButton::clicked, model_, &ProductGridModel::loadMoreIfNeeded);
    connect(view_, &ProductGridView::tapped, this, &ProductGrid::choose);
    connect(view_, &ProductGridView::editRequested, this, &ProductGrid::edit);
    // An arriving image can turn a text tile into a picture tile, so the whole viewport is
    // repainted.
    if (images) connect(images, &ProductImageCache::imagesArrived, view_->viewport(), qOverload<>(&QWidget::update));
}

void ProductGrid::setProducts(ProductList products)
{
    // A redraw (a pull, a stock change) resets the model: the keys stay on
    // the same product's tile, else on the tile now in its place.
    const int row = view_->currentIndex().row();
    const Product* was = row >= 0 ? model_->productAt(row) : nullptr;
    // Copied before the list is replaced: the product behind the pointer belongs to the old list
    // and must not be read after that.
    const QString id = was ? was->id : QString();
    model_->setProducts(std::move(products));
    if (row < 0) return;
    // Only displayed products can take the current tile. If row 7 was current and its product is
    // gone from a list now showing 5, row 4 becomes current.
    const int shown = std::min(model_->displayedCount(), model_->productCount());
    int to = -1;
    for (int i = 0; i < shown && to < 0; ++i)
        if (const Product* p = model_->productAt(i); p && p->id == id) to = i;
    if (to < 0 && shown > 0) to = std::min(row, shown - 1);
    if (to >= 0 && view_->currentIndex().row() != to) view_->setCurrentIndex(model_->index(to, 0));
}

void ProductGrid::setCart(const CartLines& cart)
{
    model_->setCart(cart);
}

void ProductGrid::setActions(ProductAction onAddToCart, ProductAction onIncrementQuantity, ProductAction onEditProduct)
{
    onAddToCart_ = std::move(onAddToCart);
    onIncrementQuantity_ = std::move(onIncrementQuantity);
    onEditProduct_ = std::move(onEditProduct);
}

void ProductGrid::updateLoadMore()
{
    const int remaining = model_->remaining();
    // The button is offered only near the end of the grid, with products left and no load running.
    // These change independently, which is why the near-end, loading and reset signals all lead
    // here.
    const bool show = remaining > 0 && !model_->isLoadingMore() && view_->isNearEnd();
    // English in both languages.
    if (show) loadMore_->setText(QStringLiteral("Load More (%1 remaining)").arg(remaining));
    loadMore_->setVisible(show);
}

void ProductGrid::setEmptyText(const QString& text)
{
    empty_->setText(text);
    updateEmpty();
}

void ProductGrid::updateEmpty()
{
    // Without a text the label stays hidden even over an empty grid.
    empty_->setVisible(model_->productCount() == 0 && !empty_->text().isEmpty());
}

void ProductGrid::choose(int row)
{
    const Product* found = model_->productAt(row);
    if (!found) return;
    // The callback may change the list: work on a copy.
    const Product product = *found;
    // A product already in the cart is only ever incremented: with no increment callback the tap
    // does nothing and does not fall back to adding.
    if (model_->cartQuantity(product) > 0) {
        if (onIncrementQuantity_) onIncrementQuantity_(product);
    } else if (onAddToCart_) {
        onAddToCart_(product);
    }
}

void ProductGrid::edit(int row)
{
    const Product* found = model_->productAt(row);
    if (!found || !onEditProduct_) return;
    const Product product = *found;
    onEditProduct_(product);
}

}  // namespace orvo

#include "moc_product_grid.cpp"
