/*
 * Builds a small popup of choices from a snapshot of the current filters and reports the picked
 * one as a string key. The constructor lays the rows out from top to bottom in the order of its
 * addTitle, addDivider and addOption calls, which append to the one vertical layout it creates
 * first. An option is a flat button whose click closes the popup and then calls onSelected from
 * the inputs with the row's key. The popup changes no filter itself, so its ticks show only the
 * state it was given. After construction, showUnder sizes, places and shows it.
 */
#include "app/features/inventory/pages/inventory_filter_popup.h"

#include "app/features/inventory/widgets/product_text.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

InventoryFilterPopup::InventoryFilterPopup(InventoryFilterPopupInputs inputs, QWidget* parent)
    : QFrame(parent, Qt::Popup), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("inventoryFilterPopup"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    // Closing also deletes the popup, so it has to be created with new, and a pointer to it must
    // not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(280);
    const ThemeData& theme = AppTheme::current();
    // The selector names this one widget, so the border and background do not spread to the
    // frames, buttons and labels inside. It has to match the object name set above.
    setStyleSheet(QStringLiteral("#inventoryFilterPopup { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(theme.scheme.surface.name(), theme.colors.border.name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    const QColor grey = theme.colors.textSecondary;
    const QColor primary = theme.scheme.primary;
    // Read from inputs_ and not from the parameter, which was moved from in the initializer list.
    const auto& type = inputs_.selectedType;
    addTitle(productText("Product Type", "نوع المنتج"));
    addOption("type_all", productText("All Types", "جميع الأنواع"), 0xe5c3, !type, !type ? primary : grey);
    // An empty optional equals no product type, so with nothing selected these three comparisons
    // are all false and only the "all" row is ticked.
    addOption("type_product", productText("Products", "المنتجات"), 0xe1a1, type == ProductType::product,
              type == ProductType::product ? theme.colors.info : grey);
    addOption("type_service", productText("Services", "الخدمات"), 0xe869, type == ProductType::service,
              type == ProductType::service ? theme.colors.accentPurple : grey);
    addOption("type_consumable", productText("Consumables", "المستهلكات"), 0xef55, type == ProductType::consumable,
              type == ProductType::consumable ? theme.colors.warning : grey);
    if (inputs_.showWarehouseFilter) {
        addDivider();
        addTitle(productText("Warehouse", "المستودع"));
        const bool all = !inputs_.selectedWarehouseId;
        addOption("warehouse_all", productText("All Warehouses", "جميع المستودعات"), 0xebb8, all, all ? primary : grey);
        // This row opens a further choice and is never ticked. With one warehouse chosen, neither
        // warehouse row carries a tick.
        addOption("warehouse_select", productText("Select Warehouse...", "اختر المستودع..."), 0xe152, false, grey, false);
    }
    addDivider();
    addOption("price_filter", productText("Price Filter...", "تصفية حسب السعر..."), 0xe227, false, grey, false);
    // This has to follow the addOption call for the price row, because the row is found again by
    // the object name that call gives it.
    if (inputs_.hasPriceFilter) {
        // The "price filter on" mark: a small dot in the primary colour at the row's end.
        auto* row = findChild<QPushButton*>(QStringLiteral("filterOption_price_filter"));
        auto* dot = new QLabel(row);
        dot->setObjectName(QStringLiteral("priceFilterDot"));
        dot->setFixedSize(8, 8);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(primary.name()));
        // The cast holds because addOption gives its rows a QHBoxLayout. The text label there has
        // stretch 1, which pushes the dot to the end.
        static_cast<QHBoxLayout*>(row->layout())->addWidget(dot, 0, Qt::AlignVCenter);
    }
    addDivider();
    const bool archived = inputs_.showArchived;
    // One row switches both ways, and its label names the view it leads to. With archived products
    // hidden and a count of 3 it carries a badge "3"; with a count of 0 the trailing text is empty
    // and addOption makes no badge.
    addOption("show_archived",
              archived ? productText("Show Active Products", "إظهار المنتجات النشطة")
                       : productText("Show Archived Products", "إظهار المنتجات المؤرشفة"),
              archived ? 0xe1a1 : 0xe149, archived, archived ? primary : theme.colors.warning, true,
              !archived && inputs_.archivedCount >= 1 ? QString::number(inputs_.archivedCount) : QString());
}

void InventoryFilterPopup::addTitle(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; padding: 6px 8px 2px 8px;")
                             .arg(AppTheme::current().colors.textSecondary.name()));
    layout()->addWidget(label);
}

void InventoryFilterPopup::addDivider()
{
    // The application sheet draws a divider in the theme's divider colour.
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("filterDivider"));
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    layout()->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout()->addWidget(line);
    layout()->addItem(new QSpacerItem(0, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
}

// The icon takes the given colour whether or not the row is selected, while the text takes it only
// when selected. The tick needs both showCheck and selected.
void InventoryFilterPopup::addOption(const QString& key, const QString& label, char16_t icon, bool selected,
                                     const QColor& colour, bool showCheck, const QString& trailing)
{
    auto* row = new QPushButton(this);
    row->setObjectName(QStringLiteral("filterOption_") + key);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; border: none; background: transparent; min-height: 36px; }"
                                      "QPushButton:hover { background: %1; border-radius: 6px; }")
                           .arg(AppTheme::current().colors.surfaceVariant.name()));
    // The labels sit inside the button as its children. Plain labels let mouse presses through to
    // their parent, so a click on the text or icon still clicks the row.
    auto* inner = new QHBoxLayout(row);
    inner->setContentsMargins(8, 4, 8, 4);
    auto* iconLabel = new QLabel(row);
    iconLabel->setPixmap(MaterialIcons::pixmap(icon, colour, 18, devicePixelRatioF()));
    inner->addWidget(iconLabel);
    auto* text = new QLabel(label, row);
    text->setStyleSheet(QStringLiteral("color: %1;").arg((selected ? colour : AppTheme::current().scheme.onSurface).name()));
    inner->addWidget(text, 1);
    if (!trailing.isEmpty()) {
        auto* badge = new QLabel(trailing, row);
        badge->setObjectName(QStringLiteral("filterBadge"));
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 0 6px;")
                                 .arg((key == QLatin1String("price_filter") ? AppTheme::current().scheme.primary
                                                                            : AppTheme::current().colors.warning)
                                          .name()));
        // A small badge at its own height, not the row's.
        badge->setAlignment(Qt::AlignCenter);
        inner->addWidget(badge, 0, Qt::AlignVCenter);
    }
    if (showCheck && selected) {
        auto* check = new QLabel(row);
        check->setPixmap(MaterialIcons::pixmap(0xe5ca, colour, 18, devicePixelRatioF()));
        inner->addWidget(check);
    }
    // A push button's size hint counts its own text, which is empty here, and not the labels in
    // its layout, so the height is stated outright.
    row->setMinimumHeight(36);
    connect(row, &QPushButton::clicked, this, [this, key] {
        // The callback is copied out before close(), which sets the popup's deletion going, so the
        // call does not lean on inputs_ afterwards.
        const auto onSelected = inputs_.onSelected;
        close();
        if (onSelected) onSelected(key);
    });
    layout()->addWidget(row);
}

void InventoryFilterPopup::showUnder(QWidget* button)
{
    // The size has to be settled first, since width() is used below. With the button's lower right
    // corner at (900, 100), the 280 wide popup goes to (620, 104). In a right-to-left layout its
    // left edge meets the button's left edge instead.
    adjustSize();
    const QPoint bottomRight = button->mapToGlobal(QPoint(button->width(), button->height()));
    const bool rtl = button->layoutDirection() == Qt::RightToLeft;
    const QPoint bottomLeft = button->mapToGlobal(QPoint(0, button->height()));
    move(rtl ? QPoint(bottomLeft.x(), bottomLeft.y() + 4) : QPoint(bottomRight.x() - width(), bottomRight.y() + 4));
    show();
}

}  // namespace orvo

#include "moc_inventory_filter_popup.cpp"
