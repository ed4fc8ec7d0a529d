/*
 * Shows a form's warehouse choice as a combo box whose closed field and open rows paint the name
 * and badge through one shared function. The constructor builds the widgets in a loading state and
 * queues loadWarehouses, which reads the list, may choose a warehouse and then tells the owner.
 * What the user sees is set in rebuild from loading_, warehouses_ and selected_. A user's pick
 * arrives in choose, which relies on the combo rows and warehouses_ having the same order.
 */
#include "app/widgets/warehouse_selector.h"

#include "app/widgets/warehouse_choice.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Marks the default warehouse's row. Qt::UserRole itself is taken: addItem keeps the warehouse id
// there.
constexpr int kDefaultRole = Qt::UserRole + 1;
const QColor kBadgeFill(0xE3, 0xF2, 0xFD);
const QColor kBadgeInk(0x0D, 0x47, 0xA1);

// The warehouse's name and, for the default one, a small light-blue "Default"
// badge after it, in the reading direction of `rtl`.
void paintNameAndBadge(QPainter* p, const QRect& box, const QFont& font, const QColor& ink, const QString& name,
                       bool isDefault, bool rtl)
{
    QFont badgeFont = font;
    badgeFont.setPixelSize(10);
    badgeFont.setBold(true);
    const QFontMetrics badgeMetrics(badgeFont);
    const QString badgeText = AppLocalizations::of().localeName() == QLatin1String("en") ? QStringLiteral("Default")
                                                                                         : QStringLiteral("افتراضي");
    // The 12 extra pixels leave 6 on each side of the centred badge text.
    const int badgeWidth = isDefault ? badgeMetrics.horizontalAdvance(badgeText) + 12 : 0;
    const QFontMetrics metrics(font);
    // The name gives way to the badge and its 8 pixel gap: a box 200 wide with a badge of 52
    // leaves 140 for the name. The lower bound of 0 covers a box narrower than the badge.
    const QString shown = metrics.elidedText(name, Qt::ElideRight, std::max(0, box.width() - (isDefault ? badgeWidth + 8 : 0)));
    const int nameWidth = metrics.horizontalAdvance(shown);
    p->save();
    p->setFont(font);
    p->setPen(ink);
    // AlignAbsolute keeps left and right as given; without it Qt would mirror them for
    // right-to-left text and undo the choice made here.
    QTextOption option((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::AlignAbsolute);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p->drawText(QRectF(box), shown, option);
    if (isDefault) {
        const int height = badgeMetrics.height() + 4;
        // The badge follows the elided name, not the full one. For a box from 0 to 199, a name 50
        // wide and a badge of 52, x is 58 left to right, and 199 - 50 - 8 - 52 = 89 right to left.
        const int x = rtl ? box.right() - nameWidth - 8 - badgeWidth : box.left() + nameWidth + 8;
        const QRect badge(x, box.center().y() - height / 2, badgeWidth, height);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(kBadgeFill);
        p->drawRoundedRect(badge, 4, 4);
        p->setFont(badgeFont);
        p->setPen(kBadgeInk);
        p->drawText(badge, Qt::AlignCenter, badgeText);
    }
    // The delegate's painter is shared with the view's other rows, so the font, pen, brush and
    // render hint must be put back.
    p->restore();
}

// The closed box draws its choice itself, so the default warehouse shows its badge.
class WarehouseCombo : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Without a choice the base class paints, which also shows the placeholder set in rebuild.
        if (currentIndex() < 0) return QComboBox::paintEvent(event);
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QString name = option.currentText;
        option.currentText.clear();
        // The style draws the frame and arrow here; the name is added below, inside the edit
        // field, so it stays clear of the arrow.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        paintNameAndBadge(&painter, field.adjusted(4, 0, -4, 0), font(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text),
                          name, itemData(currentIndex(), kDefaultRole).toBool(), layoutDirection() == Qt::RightToLeft);
    }
};

// The open list's rows: the name and the default warehouse's badge.
class WarehouseItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString name = item.text;
        // With the text removed the style still draws the background and selection, but the name
        // is not printed twice.
        item.text.clear();
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const bool chosen = item.state & QStyle::State_Selected;
        paintNameAndBadge(painter, item.rect.adjusted(8, 0, -8, 0), item.font,
                          item.palette.color(chosen ? QPalette::HighlightedText : QPalette::Text), name,
                          index.data(kDefaultRole).toBool(), item.direction == Qt::RightToLeft);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The base hint knows nothing of the badge. This is a fixed allowance, not measured from
        // the badge text: a hint of 100 becomes 172.
        if (index.data(kDefaultRole).toBool()) size.rwidth() += 72;
        return size;
    }
};

}  // namespace

// The members are initialised in the order the class declares them, so selected_ must read
// options_, which is already filled; `options` has been moved from by then. `db` is kept by
// reference and must outlive the widget.
WarehouseSelector::WarehouseSelector(AppDatabase& db, Options options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)), selected_(options_.selectedWarehouseId)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("warehouseSelectorLabel"));
    combo_ = new WarehouseCombo(this);
    // setItemDelegate does not take ownership, so the combo is also made the delegate's parent and
    // frees it.
    combo_->setItemDelegate(new WarehouseItemDelegate(combo_));
    combo_->setObjectName(QStringLiteral("warehouseSelectorCombo"));
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("warehouseSelectorError"));
    // The error's red in the shade that reads on the window.
    error_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;")
                              .arg(readableTone(appColors().error, palette().color(QPalette::Window)).name()));
    layout->addWidget(label_);
    layout->addWidget(combo_);
    layout->addWidget(error_);
    // Qt emits activated for a user's pick and not for setCurrentIndex, so filling the list does
    // not reach onChanged.
    connect(combo_, &QComboBox::activated, this, &WarehouseSelector::choose);
    rebuild();
    // Loaded from the event loop, so the owner sees the loading state first.
    QTimer::singleShot(0, this, &WarehouseSelector::loadWarehouses);
}

void WarehouseSelector::loadWarehouses()
{
    // A failed read gives an empty list, so from here on it looks the same as having no
    // warehouses.
    warehouses_ = readActiveWarehouses(db_);
    loading_ = false;
    bool autoChosen = false;
    // An empty id counts as no choice. An id the owner gave is kept even when it is not in the
    // list.
    if (options_.isRequired && (!selected_ || selected_->isEmpty()) && !warehouses_.empty()) {
        selected_ = preferredWarehouseId(warehouses_);
        autoChosen = true;
    }
    // The box is filled before the callback, so an owner that looks at it from onChanged finds the
    // new choice shown.
    rebuild();
    // onChanged is the owner's code and may delete this widget; the signal is then skipped rather
    // than emitted from a destroyed object.
    QPointer<WarehouseSelector> self(this);
    if (autoChosen && options_.onChanged) options_.onChanged(selected_);
    if (self) emit loaded();
}

void WarehouseSelector::rebuild()
{
    // Makes choose ignore calls while rows change. Each return path below has to reset it, or
    // later picks would be lost.
    filling_ = true;
    combo_->clear();
    error_->hide();
    if (loading_) {
        label_->setText(QStringLiteral("Loading warehouses..."));
        combo_->setEnabled(false);
        filling_ = false;
        return;
    }
    label_->setText(options_.label);
    label_->setVisible(!options_.label.isEmpty());
    if (warehouses_.empty()) {
        combo_->setEnabled(false);
        if (options_.isRequired) {
            error_->setText(QStringLiteral("No warehouses available"));
            error_->show();
        }
        filling_ = false;
        return;
    }
    combo_->setEnabled(true);
    int current = -1;
    // Rows are added in list order, so row i stands for warehouses_[i]; sorting or filtering just
    // one of them would make choose pick the wrong id.
    for (const auto& w : warehouses_) {
        combo_->addItem(w.name, w.id);
        combo_->setItemData(combo_->count() - 1, w.isDefault, kDefaultRole);
        if (selected_ && w.id == *selected_) current = combo_->count() - 1;
    }
    // A stored id that is no longer listed shows as no choice.
    combo_->setCurrentIndex(current);
    if (current < 0) combo_->setPlaceholderText(options_.label);
    filling_ = false;
}

void WarehouseSelector::choose(int index)
{
    if (filling_ || index < 0 || index >= static_cast<int>(warehouses_.size())) return;
    selected_ = warehouses_[static_cast<size_t>(index)].id;
    if (options_.onChanged) options_.onChanged(selected_);
}

void WarehouseSelector::setSelectedWarehouseId(const std::optional<QString>& id)
{
    if (id == selected_) return;
    selected_ = id;
    // While loading, the id is just stored: the rebuild at the end of loadWarehouses shows it, and
    // a non-empty one also prevents the automatic choice.
    if (!loading_) rebuild();
}

QString WarehouseSelector::validate() const
{
    if (options_.isRequired && (!selected_ || selected_->isEmpty())) return QStringLiteral("Please select a warehouse");
    return {};
}

}  // namespace orvo

#include "moc_warehouse_selector.cpp"
