/*
 * Shows recurring products as square cards in a QListView, with a private model holding the
 * products and their plans and a private delegate painting them. setProducts swaps the model's
 * data, then layoutCards works out the card side and hands it to the delegate's `cell` and to the
 * view's grid. Painting and tap handling both take the chip's place from chipIn, so the chip
 * answers where it is drawn. The delegate reads the model directly through its grid pointer, and a
 * row number is an index into the model's product list.
 */
#include "app/features/recurring/widgets/recurring_product_grid.h"

#include "app/features/recurring/services/recurrence_period.h"
#include "app/features/recurring/services/recurring_page_filters.h"
#include "app/l10n/bidi_text.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

constexpr char16_t kRepeatIcon = 0xe040;
constexpr char16_t kWarningIcon = 0xe002;

// Chip of a card `rect`: the lower part's bottom band.
QRect chipIn(const QRect& card)
{
    // The 3/5 split is repeated in paintImage and paintText, so the three must change together. A
    // 200 pixel card at the origin has its picture end at 120 and its chip at y 165 (199 - 26 -
    // 8). On a 90 pixel card that sum gives 55, inside the picture area, so std::max takes 58
    // instead.
    const int top = card.top() + card.height() * 3 / 5;
    const int chipHeight = 26;
    return QRect(card.left() + 10, std::max(top + 4, card.bottom() - chipHeight - 8), card.width() - 20, chipHeight);
}

}  // namespace

class RecurringProductGrid::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A flat list: a valid parent is a card, and cards have no children.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(products.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The delegate paints from `products` itself; this role serves Qt's own readers, such as
        // type-ahead search.
        if (role == Qt::DisplayRole && index.isValid()) return products[size_t(index.row())].name;
        return {};
    }
    // Both containers change between begin and end of the reset, so the view is not told of new
    // rows while the old plans are still in place.
    void reset(std::vector<Product> list, QHash<QString, std::vector<RecurringPrice>> byProduct)
    {
        beginResetModel();
        products = std::move(list);
        plans = std::move(byProduct);
        endResetModel();
    }
    std::vector<Product> products;
    QHash<QString, std::vector<RecurringPrice>> plans;
};

class RecurringProductGrid::Delegate : public QStyledItemDelegate {
public:
    // The grid is the delegate's QObject parent and deletes it. `images` may be null, and the
    // cards then show the placeholder.
    Delegate(RecurringProductGrid* grid, ProductImageCache* images)
        : QStyledItemDelegate(grid), grid_(grid), images_(images)
    {
    }

    // Draws the frame for both kinds of card, then either the warning layout or picture plus text,
    // depending on whether the row has plans. The helpers change font and pen freely because save
    // and restore enclose them.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& colors = AppTheme::current().colors;
        const auto& scheme = AppTheme::current().scheme;
        const Product& product = grid_->model_->products[size_t(index.row())];
        const auto plans = grid_->plansOf(index.row());
        const bool hovered = option.state & QStyle::State_MouseOver;
        // One pixel is kept free on each side because a pen is centred on its path: the 2 pixel
        // hover border reaches exactly to the cell's edge.
        const QRectF card = QRectF(option.rect).adjusted(1, 1, -1, -1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(card, 12, 12);
        // The glow has to come before the card's fill, which is laid over it and leaves the 2
        // pixel downward shift to show as a shadow.
        if (hovered) {
            QColor glow = scheme.primary;
            glow.setAlpha(40);
            p->fillPath(shape.translated(0, 2), glow);
        }
        p->fillPath(shape, AppTheme::current().cardColor);
        p->setPen(QPen(hovered ? scheme.primary : colors.border, hovered ? 2 : 1));
        p->drawPath(shape);
        if (plans.empty()) {
            paintNoPricing(p, option.rect, product);
        } else {
            paintImage(p, card, product);
            paintText(p, option.rect, product, index.row());
        }
        p->restore();
    }

    // The same size for every row, as setUniformItemSizes promises the view.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return cell; }
    // A starting value only; layoutCards overwrites it on each resize and each new product list.
    QSize cell{200, 200};

private:
    // Everything is placed from the card's centre: the icon from -44 to -12, the name from -6 to
    // 30 and the caption from 34 to 54, so the three do not overlap.
    void paintNoPricing(QPainter* p, const QRect& rect, const Product& product) const
    {
        const auto& colors = AppTheme::current().colors;
        p->drawPixmap(rect.center().x() - 16, rect.center().y() - 44, MaterialIcons::pixmap(kWarningIcon, colors.warning, 32));
        QRect nameBox(rect.left() + 12, rect.center().y() - 6, rect.width() - 24, 36);
        p->setPen(option().palette.color(QPalette::Text));
        // The name wraps, so it is elided to two box widths rather than one: a 200 pixel card has
        // a 176 pixel box and text cut at 352.
        p->drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                    textInLine(p->fontMetrics().elidedText(product.name, Qt::ElideRight, nameBox.width() * 2),
                               grid_->layoutDirection() == Qt::RightToLeft));
        p->setPen(colors.textSecondary);
        p->drawText(QRect(rect.left(), rect.center().y() + 34, rect.width(), 20), Qt::AlignCenter,
                    QStringLiteral("No pricing configured"));
    }

    void paintImage(QPainter* p, const QRectF& card, const Product& product) const
    {
        const QRectF area(card.left(), card.top(), card.width(), card.height() * 3 / 5);
        // The rounded shape reaches 12 pixels below the picture area and is then cut at the area's
        // edge, which rounds the top corners and leaves the bottom ones square.
        QPainterPath top;
        top.addRoundedRect(area.adjusted(0, 0, 0, 12), 12, 12);
        QPainterPath clip;
        clip.addRect(area);
        p->save();
        p->setClipPath(top.intersected(clip));
        const QPixmap image = images_ ? images_->image(product.id, product.image) : QPixmap();
        if (!image.isNull()) {
            // Fills the area without distortion by cropping the centre of the picture. A 400x200
            // image in a 200x120 area would scale to 240x120, so the source is 400 * 200 / 240 =
            // 333 pixels wide, starting at 33, and the full 200 high.
            const QSize scaled = image.size().scaled(area.size().toSize(), Qt::KeepAspectRatioByExpanding);
            const QRectF source((image.width() - image.width() * area.width() / scaled.width()) / 2,
                                (image.height() - image.height() * area.height() / scaled.height()) / 2,
                                image.width() * area.width() / scaled.width(),
                                image.height() * area.height() / scaled.height());
            p->drawPixmap(area, image, source);
        } else {
            // Reached without a cache or while it has no picture to give; the imagesArrived
            // connection repaints the grid later.
            QColor tint = AppTheme::current().scheme.primary;
            tint.setAlpha(28);
            p->fillRect(area, tint);
            p->drawPixmap(QPointF(area.center().x() - 20, area.center().y() - 20),
                          MaterialIcons::pixmap(kRepeatIcon, AppTheme::current().scheme.primary, 40));
        }
        p->restore();
    }

    void paintText(QPainter* p, const QRect& rect, const Product& product, int row) const
    {
        const auto& colors = AppTheme::current().colors;
        const int top = rect.top() + rect.height() * 3 / 5 + 8;
        const QRect chip = chipIn(rect);
        QFont name = p->font();
        name.setPixelSize(13);
        name.setWeight(QFont::DemiBold);
        p->setFont(name);
        p->setPen(option().palette.color(QPalette::Text));
        // The name gets what lies between picture and chip: on a 200 pixel card from 128 to the
        // chip at 165, less 2, so 35 pixels. It never drops below 16, enough for one line.
        const QRect nameBox(rect.left() + 12, top, rect.width() - 24, std::max(16, chip.top() - top - 2));
        // The 8 pixels held back allow for the space that word wrapping loses at the end of the
        // first line.
        const QString elided = QFontMetrics(name).elidedText(product.name, Qt::ElideRight, nameBox.width() * 2 - 8);
        // The stored name in its own direction, from the card's start side: on
        // a right-to-left page "<b>Swim</b>" showed as "b>Swim</b><".
        const bool rtl = grid_->layoutDirection() == Qt::RightToLeft;
        // AlignAbsolute stops Qt from mirroring left and right by itself, which would undo the
        // choice made from `rtl`.
        p->drawText(nameBox, (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextWordWrap,
                    textInLine(elided, rtl));
        QFont small = name;
        small.setPixelSize(12);
        small.setWeight(QFont::Medium);
        p->setFont(small);
        QColor chipFill = AppTheme::current().scheme.primary;
        chipFill.setAlpha(26);
        const QString badge = grid_->badgeText(row);
        // The chip gives up the badge's width and a gap. With "+1" 14 pixels wide the badge takes
        // 26, and a 180 pixel chip shrinks by 32 to 148. One plan means no badge and a full-width
        // chip.
        const int badgeWidth = badge.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(badge) + 12;
        QRect chipBox = chip.adjusted(0, 0, -(badgeWidth ? badgeWidth + 6 : 0), 0);
        QPainterPath chipPath;
        chipPath.addRoundedRect(chipBox, 8, 8);
        p->fillPath(chipPath, chipFill);
        p->setPen(AppTheme::current().scheme.primary);
        // The plan's words read left to right on an Arabic page too ("$40.00 / 1 month", "+1"); a right-to-left
        // painter turned them into "month 1 / $40.00" and "1+".
        const auto leftToRight = [](const QString& text) { return QChar(0x2066) + text + QChar(0x2069); };
        // The text is elided before the direction marks are added; the other way round, the cut
        // could remove the closing mark.
        p->drawText(chipBox.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute,
                    leftToRight(QFontMetrics(small).elidedText(grid_->chipText(row), Qt::ElideRight, chipBox.width() - 16)));
        if (badgeWidth) {
            const QRect badgeBox(chipBox.right() + 6, chip.top() + 3, badgeWidth, chip.height() - 6);
            QPainterPath badgePath;
            badgePath.addRoundedRect(badgeBox, 8, 8);
            p->fillPath(badgePath, colors.infoBackground);
            p->setPen(colors.info);
            p->drawText(badgeBox, Qt::AlignCenter, leftToRight(badge));
        }
    }

    // One static object serves all calls and has its palette refreshed on each, so colours follow
    // the grid's palette. Use the reference at once and on the UI thread only.
    const QStyleOptionViewItem& option() const
    {
        static QStyleOptionViewItem plain;
        plain.palette = grid_->palette();
        return plain;
    }

    RecurringProductGrid* grid_;
    ProductImageCache* images_;
};

RecurringProductGrid::RecurringProductGrid(ProductImageCache* images, QWidget* parent)
    : QListView(parent), model_(new Model(this))
{
    setObjectName(QStringLiteral("recurringProductGrid"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hover look in paint depends on State_MouseOver, which the view learns from the
    // viewport's hover events.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    // The gaps between cards come from the grid size set in layoutCards, so the view must add none
    // of its own.
    setSpacing(0);
    setViewportMargins(kInset, kInset, kInset, kInset);
    setModel(model_);
    // layoutCards casts the item delegate to Delegate without a check, so one of this type must be
    // in place before the first resize or setProducts.
    setItemDelegate(new Delegate(this, images));
    // Repaints the whole viewport, since the update does not depend on which pictures arrived.
    if (images) connect(images, &ProductImageCache::imagesArrived, viewport(), qOverload<>(&QWidget::update));
}

// The model and the delegate are QObject children of the grid and go with it.
RecurringProductGrid::~RecurringProductGrid() = default;

// `plans` is keyed by product id. A product missing from it is treated like one with an empty
// list: no chip, and no answer to taps.
void RecurringProductGrid::setProducts(std::vector<Product> products, QHash<QString, std::vector<RecurringPrice>> plans)
{
    model_->reset(std::move(products), std::move(plans));
    layoutCards();
}

const std::vector<Product>& RecurringProductGrid::products() const { return model_->products; }

// Returns a copy, empty for a row out of range as well as for a product without plans, so callers
// need only one check.
std::vector<RecurringPrice> RecurringProductGrid::plansOf(int row) const
{
    if (row < 0 || row >= int(model_->products.size())) return {};
    return model_->plans.value(model_->products[size_t(row)].id);
}

// Shows the first plan in the order setProducts received them; nothing here sorts by price or
// period.
QString RecurringProductGrid::chipText(int row) const
{
    const auto plans = plansOf(row);
    if (plans.empty()) return {};
    const RecurringPrice& first = plans.front();
    return CurrencyService::formatMainCurrency(first.price) + QStringLiteral(" / ") +
           RecurrencePeriod::formatPeriod(first.periodValue, first.periodUnit);
}

QString RecurringProductGrid::badgeText(int row) const
{
    const auto count = plansOf(row).size();
    // Counts the plans the chip leaves out: three plans give "+2", one gives an empty string.
    return count > 1 ? QStringLiteral("+%1").arg(count - 1) : QString();
}

QRect RecurringProductGrid::chipRect(int row) const
{
    // This is the whole band before the badge takes its share, so a tap on the badge counts as a
    // tap on the chip.
    return chipIn(visualRect(model_->index(row, 0)));
}

void RecurringProductGrid::layoutCards()
{
    // The width the tab offers decides the columns; the cards then share the
    // width inside the inset.
    const int available = width();
    columns_ = RecurringPageFilters::gridColumns(available).first;
    // The viewport is narrower than the widget by the insets and any scroll bar. The column count
    // uses the full width, so a scroll bar that appears makes the cards smaller but does not
    // change the columns.
    const int inner = std::max(1, viewport()->width());
    const int spacing = RecurringPageFilters::kCardSpacing;
    // Only the gaps between columns are taken off. With an inner width of 952, 3 columns and a gap
    // of 16, the side is (952 - 32) / 3 = 306, rounded down.
    const int side = std::max(1, (inner - (columns_ - 1) * spacing) / columns_);
    auto* delegate = static_cast<Delegate*>(itemDelegate());
    delegate->cell = QSize(side, side);
    setGridSize(QSize(side + spacing, side + spacing));
    // The view is not told when `cell` changes, so the new layout must be asked for; the delayed
    // form lets several requests end in one pass.
    scheduleDelayedItemsLayout();
}

void RecurringProductGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    layoutCards();
}

// Release position, indexAt and chipRect all use viewport coordinates. A left release on a card
// with plans emits one of the two signals and skips the base class, so QListView's own clicked
// signal stays silent. Cards without plans, empty space and other buttons go to the base class.
void RecurringProductGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && !plansOf(index.row()).empty()) {
        if (chipRect(index.row()).contains(event->position().toPoint()))
            emit pricesRequested(index.row());
        else
            emit productRequested(index.row());
        return;
    }
    QListView::mouseReleaseEvent(event);
}

}  // namespace orvo

#include "moc_recurring_product_grid.cpp"
