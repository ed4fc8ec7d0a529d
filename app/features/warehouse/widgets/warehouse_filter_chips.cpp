#include "app/features/warehouse/widgets/warehouse_filter_chips.h"

#include "app/widgets/warehouse_choice.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace orvo {

namespace {

constexpr char16_t kLayersIcon = 0xe53b;
constexpr char16_t kWarehouseIcon = 0xebb8;
constexpr char16_t kStoreIcon = 0xe8d1;

// A chip that answers a click; its look comes from the style sheet.
class WarehouseChipFrame : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap) {
            onTap();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }
};

QString rgba(const QColor& c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

}  // namespace

WarehouseFilterChips::WarehouseFilterChips(AppDatabase& db, std::optional<QString> selectedWarehouseId,
                                           OnChanged onWarehouseChanged, QWidget* parent)
    : QWidget(parent), db_(db), onChanged_(std::move(onWarehouseChanged)), selected_(std::move(selectedWarehouseId))
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The chips are the stops; the strip holding them is none.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("warehouseChipsRow"));
    row_ = new QHBoxLayout(inner);
    row_->setContentsMargins(0, 2, 0, 2);
    row_->setSpacing(8);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    setFixedHeight(46);
    rebuild();
    QTimer::singleShot(0, this, &WarehouseFilterChips::loadWarehouses);
}

void WarehouseFilterChips::loadWarehouses()
{
    warehouses_ = readActiveWarehouses(db_);
    loading_ = false;
    if (!hasAutoSelected_ && (!selected_ || selected_->isEmpty()) && !warehouses_.empty()) {
        selected_ = preferredWarehouseId(warehouses_);
        hasAutoSelected_ = true;
        // Told once the row has been drawn with its choice.
        QPointer<WarehouseFilterChips> self(this);
        const auto chosen = selected_;
        QTimer::singleShot(0, this, [self, chosen] {
            if (self && self->onChanged_) self->onChanged_(chosen);
        });
    }
    rebuild();
    emit loaded();
}

void WarehouseFilterChips::tap(const std::optional<QString>& id)
{
    selected_ = id;
    rebuild();
    if (onChanged_) onChanged_(id);
}

void WarehouseFilterChips::setSelectedWarehouseId(const std::optional<QString>& id)
{
    if (id == selected_) return;
    selected_ = id;
    if (!loading_) rebuild();
}

void WarehouseFilterChips::rebuild()
{
    clearWarehouseRow(row_);
    if (loading_ || warehouses_.empty()) {
        auto* text = new QLabel(loading_ ? QStringLiteral("Loading warehouses...") : QStringLiteral("No warehouses available"));
        text->setObjectName(QStringLiteral("warehouseChipsStatus"));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
        row_->addWidget(text);
        row_->addStretch(1);
        return;
    }
    const bool arabic = AppLocalizations::of(this).localeName() == QLatin1String("ar");
    const QColor primary = palette().color(QPalette::Highlight);
    const bool none = !selected_ || selected_->isEmpty();
    row_->addWidget(buildChip(primary, kLayersIcon, none,
                              arabic ? QStringLiteral("جميع المستودعات") : QStringLiteral("All Warehouses"), std::nullopt,
                              false));
    for (const auto& w : warehouses_) {
        const QColor accent = w.isDefault ? appColors().info : appColors().teal;
        row_->addWidget(buildChip(accent, w.isDefault ? kWarehouseIcon : kStoreIcon, !none && *selected_ == w.id,
                                  w.name, w.id, w.isDefault));
    }
    row_->addStretch(1);
    // Chips made after the page's list would be reached after it: back where
    // the row holding them stands in the Tab chain.
    keepTabPlace(parentWidget() ? parentWidget() : this);
}

QWidget* WarehouseFilterChips::buildChip(const QColor& accent, char16_t icon, bool chosen, const QString& label,
                                         const std::optional<QString>& id, bool isDefault)
{
    auto* chip = new WarehouseChipFrame;
    chip->setObjectName(id ? QStringLiteral("warehouseChip_") + *id : QStringLiteral("warehouseChipAll"));
    chip->setProperty("chosen", chosen);
    AccessibleNames::setChosen(chip, chosen);
    chip->setCursor(Qt::PointingHandCursor);
    // A stop from the start, so the row's Tab place below takes it in.
    chip->setFocusPolicy(Qt::StrongFocus);
    AccessibleNames::pressByKeys(chip);
    const QColor neutral = appColors().border;
    chip->setStyleSheet(
        chosen ? QStringLiteral("QFrame#%1 { background: %2; border: 2px solid %3; border-radius: 16px; }")
                     .arg(chip->objectName(), rgba(accent, 0.10), rgba(accent, 0.5))
               : QStringLiteral("QFrame#%1 { background: transparent; border: 1px solid %2; border-radius: 16px; }")
                     .arg(chip->objectName(), neutral.name()));
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(6);
    auto* iconLabel = new QLabel(chip);
    iconLabel->setPixmap(MaterialIcons::pixmap(icon, chosen ? accent : appColors().textSecondary, 16));
    layout->addWidget(iconLabel);
    auto* text = new QLabel(label, chip);
    text->setTextFormat(Qt::PlainText);  // a warehouse's typed name, never markup
    QFont font = text->font();
    font.setWeight(chosen ? QFont::DemiBold : QFont::Medium);
    text->setFont(font);
    // The chosen chip's words in its accent, deep enough to read on its wash.
    const QColor wash = toneOver(QColor(accent.red(), accent.green(), accent.blue(), 26), palette().color(QPalette::Window));
    const QColor ink = readableTone(accent, wash);
    if (chosen) text->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    layout->addWidget(text);
    if (isDefault) {
        const bool arabic = AppLocalizations::of(this).localeName() == QLatin1String("ar");
        auto* badge = new QLabel(arabic ? QStringLiteral("افتراضي") : QStringLiteral("Default"), chip);
        badge->setObjectName(QStringLiteral("defaultBadge"));
        badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 1px 6px; "
                                            "font-size: 10px; font-weight: 600;")
                                 .arg(rgba(accent, 0.15), readableTone(accent, toneOver(QColor(accent.red(), accent.green(), accent.blue(), 38), wash)).name()));
        layout->addWidget(badge);
    }
    QPointer<WarehouseFilterChips> self(this);
    chip->onTap = [self, id] {
        // Rebuilding deletes the chip later, never under its own handler.
        if (self) QTimer::singleShot(0, self, [self, id] { if (self) self->tap(id); });
    };
    return chip;
}

}  // namespace orvo

#include "moc_warehouse_filter_chips.cpp"
