/*
 * Lays out the till's main area: a product pane with category header and grid, a cart sidebar, and
 * optionally a tables view and a scheduled panel. State enters through setInputs, which stores
 * inputs_ and refreshes the parts from it; clicks and scans leave through the callbacks held in
 * that same value. Changes of size, sidebar or overlay end in layoutChildren, which stands the
 * sidebar beside the pane when wide and floats it over a dimmed pane when narrow. The
 * constructor's order matters, since later steps use widgets made by earlier ones.
 */
#include "app/features/pos/widgets/pos_content.h"

#include "app/widgets/deferred_delete.h"
#include "app/features/pos/widgets/invoke_input.h"
#include "app/widgets/key_handler_chain.h"
#include "app/features/pos/widgets/product_grid.h"
#include "app/widgets/tables_grid_icon.h"
#include "app/widgets/scan_wedge.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <chrono>

namespace orvo {

namespace {

// Setting a style sheet polishes the widget again even when it is the same text.
void setContentStyle(QWidget* widget, const QString& sheet)
{
    if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
}

bool contentInEnglish()
{
    return AppLocalizations::of().localeName() == QLatin1String("en");
}

// The language is read at the moment of the call, so a text already set on a widget changes only
// when its owner sets it again, as changeEvent does. Any locale name other than "en" gets the
// Arabic text.
QString contentText(const char* english, const char* arabic)
{
    return QString::fromUtf8(contentInEnglish() ? english : arabic);
}

// The compact menu's chosen entry: its label bold in the primary colour and
// a check mark at its end (a menu's own entries cannot take a colour each).
QWidgetAction* chosenMenuEntry(QMenu* menu, char16_t icon, const QString& label, const std::function<void()>& choose)
{
    const ThemeData& theme = AppTheme::current();
    // Parented to the menu, so the menu->clear() in rebuildChips deletes it along with the
    // ordinary entries.
    auto* action = new QWidgetAction(menu);
    action->setText(label);
    action->setObjectName(QStringLiteral("compactCategoryChosen"));
    auto* row = new QWidget(menu);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 0, 12, 0);
    layout->setSpacing(0);
    auto* entry = new QToolButton(row);
    entry->setObjectName(QStringLiteral("compactCategoryChosenEntry"));
    entry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    entry->setIcon(MaterialIcons::icon(icon, theme.scheme.primary, 18));
    entry->setText(label);
    entry->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: %1; font-weight: 700; "
                                        "padding: 6px 8px; text-align: left; }")
                             .arg(theme.scheme.primary.name()));
    // Takes the width the check mark leaves over, so a click on the empty space after the label
    // still chooses the entry.
    entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(entry, 1);
    auto* check = new QLabel(row);
    check->setObjectName(QStringLiteral("compactCategoryCheck"));
    check->setPixmap(MaterialIcons::pixmap(0xe5ca /* check */, theme.scheme.primary, 18, row->devicePixelRatioF()));
    layout->addWidget(check);
    action->setDefaultWidget(row);
    // A click on a widget inside a menu does not close the menu by itself, so it is closed here,
    // before the choice is reported.
    QObject::connect(entry, &QToolButton::clicked, menu, [menu, choose] {
        menu->close();
        choose();
    });
    return action;
}

// An entry is a key, not a text to show: kAll and the empty string have translated labels, and
// other entries are shown as they are. Code that reports a choice must pass the entry, never this
// label.
QString chipLabel(const QString& entry)
{
    if (entry == QLatin1String(TillCatalogue::kAll)) return contentText("All Products", "جميع المنتجات");
    if (entry.isEmpty()) return contentText("No category", "بدون فئة");
    return entry;
}

// Known names win, whatever their letter case; after them the position in the list decides. With
// the list (All, Food, Pizza), "Pizza" is at index 1 or later and gets the arrow, while an entry
// at index 0 or not in the list (index -1) gets the general category icon.
char16_t categoryIcon(const QString& entry, const QStringList& categories)
{
    const QString lower = entry.toLower();
    if (lower == QLatin1String("all")) return 0xe5c3;        // apps
    if (lower == QLatin1String("meals")) return 0xe56c;      // restaurant
    if (lower == QLatin1String("beverages")) return 0xe544;  // local drink
    if (lower == QLatin1String("appetizer")) return 0xe57a;  // fast food
    if (lower == QLatin1String("side dish")) return 0xea61;  // lunch dining
    if (lower == QLatin1String("soups")) return 0xe7d3;      // soup kitchen
    if (categories.indexOf(entry) >= 1 && categories.size() >= 2) return 0xe5da;  // subdirectory arrow
    return 0xe574;                                                                 // category
}

// A row of chips that wraps onto further lines, 8 pixels apart.
class TillChipFlow : public QWidget {
public:
    using QWidget::QWidget;

    // The height depends on how the chips wrap, so the surrounding layout has to ask
    // heightForWidth instead of relying on one fixed hint.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return place(width, false); }
    [[nodiscard]] QSize sizeHint() const override { return {width(), heightForWidth(std::max(width(), 1))}; }
    // A minimum width of 0 lets the header shrink below the chips' natural row; the minimum height
    // still covers the lines they wrap onto at the present width. Before the widget has a width, 1
    // stands in for it.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, heightForWidth(std::max(width(), 1))}; }

    // Chips added or removed: placed again at the present width.
    void relayout() { place(width(), true); }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Measures and places with the same walk, so the height promised to the layout matches the
    // lines really drawn; with move false nothing is touched. In a width of 200, chips 90, 90 and
    // 60 wide and 32 high stand at x 0 and 98, then the third would end at 256 and wraps to y 40,
    // which gives a height of 72. Without visible chips the height is 0.
    int place(int width, bool move) const
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        int x = 0, y = 0, lineHeight = 0;
        for (QObject* child : children()) {
            auto* chip = qobject_cast<QWidget*>(child);
            if (!chip || chip->isHidden()) continue;
            // A chip's fixed height (a pill's) wins over its hint, or the row would cut it.
            const QSize size = chip->sizeHint().expandedTo(chip->minimumSize()).boundedTo(chip->maximumSize());
            // The test for x > 0 keeps a chip wider than the whole row on the line it starts,
            // instead of leaving an empty line above it.
            if (x > 0 && x + size.width() > width) {
                x = 0;
                y += lineHeight + 8;
                lineHeight = 0;
            }
            // Right to left mirrors the x position only: at a width of 200, a 90 wide chip with x
            // 98 is placed at 200 - 98 - 90 = 12.
            if (move) chip->setGeometry(rtl ? width - x - size.width() : x, y, size.width(), size.height());
            x += size.width() + 8;
            lineHeight = std::max(lineHeight, size.height());
        }
        return y + lineHeight;
    }
};

QColor tillOrderTypeColor(OrderType type)
{
    const ThemeData& theme = AppTheme::current();
    const AppColors& c = theme.colors;
    // Without a default branch a compiler that checks switches can point out a newly added order
    // type; the return after the switch covers values outside the enumerators.
    switch (type) {
    case OrderType::posOrder: return theme.scheme.primary;
    case OrderType::salesOrder: return c.info;
    case OrderType::purchaseOrder: return c.accentOrange;
    case OrderType::quotation: return c.accentPurple;
    case OrderType::subscriptionOrder: return c.teal;
    case OrderType::deliveryOrder: return c.indigo;
    case OrderType::salesReturn: return c.error;
    case OrderType::purchaseReturn: return c.warningDark;
    case OrderType::creditNote: return c.amber;
    case OrderType::stockAdjustment: return c.neutral;
    }
    return theme.scheme.primary;
}

}  // namespace

POSContent::POSContent(ProductImageCache* images, QWidget* parent) : QWidget(parent), images_(images)
{
    setObjectName(QStringLiteral("posContent"));
    buildPane();
    placeholder_ = new QWidget(this);
    placeholder_->setObjectName(QStringLiteral("cartSidebarPlaceholder"));
    // sidebar_ must point to a widget before buildNarrowParts runs, because that ends in
    // layoutChildren, which uses sidebar_ without a null check.
    sidebar_ = placeholder_;
    buildNarrowParts();
    wedge_ = new ScanWedge(
        [](const QKeyEvent& key) { KeyHandlerChain::application().passOn(key, KeyHandlerChain::Stage::scannerWedge); },
        {}, this);
    connect(wedge_, &ScanWedge::scanned, this, &POSContent::handleBarcodeInput);
    // Comes after the wedge is made: the handlers registered here call wedge_ directly.
    installKeyHandlers();
}

POSContent::~POSContent()
{
    // Before the children go: the chain must not call into a half-destroyed area.
    KeyHandlerChain::application().remove(this);
}

// Builds the header in both of its forms, chips and compact pill, side by side; updateHeaderMode
// later shows one of them. The call to rebuildChips has to stay last, since it fills the menu,
// styles the pill and sets a Tab order that runs through the tables button to the grid.
void POSContent::buildPane()
{
    pane_ = new QWidget(this);
    pane_->setObjectName(QStringLiteral("productPane"));
    pane_->installEventFilter(this);
    auto* column = new QVBoxLayout(pane_);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    header_ = new QWidget(pane_);
    header_->setObjectName(QStringLiteral("categoryHeader"));
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    chips_ = new TillChipFlow(header_);
    chips_->setObjectName(QStringLiteral("categoryChips"));
    // The compact menu's pill: the menu button, then, while a category is
    // chosen, the clear part behind a thin divider.
    compactPill_ = new QWidget(header_);
    compactPill_->setObjectName(QStringLiteral("compactCategoryPill"));
    // Makes the plain widget paint the background and outline that rebuildChips gives it by style
    // sheet.
    compactPill_->setAttribute(Qt::WA_StyledBackground, true);
    compactPill_->setMaximumWidth(280);
    auto* pillRow = new QHBoxLayout(compactPill_);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(0);
    compactMenu_ = new QToolButton(compactPill_);
    compactMenu_->setObjectName(QStringLiteral("compactCategoryMenu"));
    compactMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    compactMenu_->setPopupMode(QToolButton::InstantPopup);
    compactMenu_->setMaximumWidth(280);
    // Tab stops like the chips they stand for: a narrow till chooses its
    // category from the keyboard too (Space opens the menu).
    compactMenu_->setFocusPolicy(Qt::TabFocus);
    // The menu belongs to the button and stays the same object; rebuildChips only clears and
    // refills it.
    compactMenu_->setMenu(new QMenu(compactMenu_));
    pillRow->addWidget(compactMenu_, 1);
    compactDivider_ = new QWidget(compactPill_);
    compactDivider_->setObjectName(QStringLiteral("compactCategoryDivider"));
    compactDivider_->setFixedSize(1, 18);
    pillRow->addWidget(compactDivider_, 0, Qt::AlignVCenter);
    compactClear_ = new QToolButton(compactPill_);
    compactClear_->setObjectName(QStringLiteral("compactCategoryClear"));
    compactClear_->setFocusPolicy(Qt::TabFocus);
    compactClear_->setCursor(Qt::PointingHandCursor);
    compactClear_->setIconSize(QSize(16, 16));
    compactClear_->setToolTip(chipLabel(QString::fromLatin1(TillCatalogue::kAll)));
    connect(compactClear_, &QToolButton::clicked, this,
            [this] { invokeInput(inputs_.onCategorySelected, QString::fromLatin1(TillCatalogue::kAll)); });
    pillRow->addWidget(compactClear_);
    headerRow->addWidget(chips_, 1);
    headerRow->addWidget(compactPill_, 0, Qt::AlignLeading);
    headerRow->addStretch();
    tablesButton_ = new QToolButton(header_);
    tablesButton_->setObjectName(QStringLiteral("tablesViewButton"));
    tablesButton_->setFocusPolicy(Qt::TabFocus);
    tablesButton_->setFixedSize(36, 36);
    tablesButton_->setToolTip(contentText("Tables Management", "إدارة الطاولات"));
    // Stays hidden until setInputs delivers tables.showButton; updateTablesView then decides on
    // each new set of inputs.
    tablesButton_->hide();
    connect(tablesButton_, &QToolButton::clicked, this, [this] { invokeInput(inputs_.tables.onToggle); });
    headerRow->addWidget(tablesButton_, 0, Qt::AlignTop);
    column->addWidget(header_);
    grid_ = new ProductGrid(images_, pane_);
    column->addWidget(grid_, 1);
    // The lambdas look the callback up in inputs_ when a product is used, so setInputs can replace
    // the callbacks without setting the grid's actions again.
    grid_->setActions(
        [this](const Product& p) {
            invokeInput(inputs_.onAddToCart, p);
        },
        [this](const Product& p) {
            invokeInput(inputs_.onIncrementQuantity, p);
        },
        [this](const Product& p) {
            invokeInput(inputs_.onEditProduct, p);
        });
    rebuildChips();
}

// Makes the parts used by the narrow layout: the scrim behind the floating cart, the panel under
// it and the button that opens it. They start hidden, and layoutChildren shows them as the width
// and overlayVisible_ require.
void POSContent::buildNarrowParts()
{
    scrim_ = new QWidget(this);
    scrim_->setObjectName(QStringLiteral("cartScrim"));
    scrim_->setAttribute(Qt::WA_StyledBackground, true);
    scrim_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 38);"));
    // The filter is how a click beside the floating cart closes it; see eventFilter.
    scrim_->installEventFilter(this);
    scrim_->hide();
    // The floating cart's raised surface: the sidebar itself draws no background.
    overlayPanel_ = new QWidget(this);
    overlayPanel_->setObjectName(QStringLiteral("cartOverlayPanel"));
    overlayPanel_->setAttribute(Qt::WA_StyledBackground, true);
    // The selector is the object name set above, so the two have to change together. Naming the
    // panel also keeps the rule from spreading to child widgets.
    overlayPanel_->setStyleSheet(QStringLiteral("#cartOverlayPanel { background: %1; border-radius: 16px; }")
                                     .arg(AppTheme::current().scheme.surface.name()));
    auto* shadow = new QGraphicsDropShadowEffect(overlayPanel_);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 60));
    overlayPanel_->setGraphicsEffect(shadow);
    overlayPanel_->hide();
    cartButton_ = new QPushButton(this);
    cartButton_->setObjectName(QStringLiteral("cartButton"));
    // Opening the cart by mouse or touch leaves the keyboard focus where it was.
    cartButton_->setFocusPolicy(Qt::NoFocus);
    cartButton_->setMinimumHeight(48);
    cartButton_->setIcon(MaterialIcons::icon(0xe8cc, AppTheme::current().scheme.onPrimary, 22));
    cartButton_->setIconSize(QSize(22, 22));
    connect(cartButton_, &QPushButton::clicked, this, [this] { setCartOverlayVisible(true); });
    cartBadge_ = new QLabel(cartButton_);
    cartBadge_->setObjectName(QStringLiteral("cartCountBadge"));
    cartBadge_->setAlignment(Qt::AlignCenter);
    // The badge lies on top of the button; without this a click on the number would not reach the
    // button beneath.
    cartBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cartButton_->hide();
    // Must follow the creation of the badge, which it fills and places. It also runs the first
    // layout that gets past the guard in layoutChildren, as the parts tested there now exist.
    updateCartButton();
}

// Registers two handlers under this object as owner, which is what lets the destructor withdraw
// both with one remove(this). Each answers whether it took the key, and each refuses keys while
// this area is hidden.
void POSContent::installKeyHandlers()
{
    auto& chain = KeyHandlerChain::application();
    chain.add(KeyHandlerChain::Stage::scannerWedge, this,
              [this](const QKeyEvent& key) { return wedgeActive() && wedge_->offer(key); });
    chain.add(KeyHandlerChain::Stage::lineEditor, this, [this](const QKeyEvent& key) {
        // The sidebar's handler may be unset, so it is tested before the call; it is offered key
        // presses only, not releases.
        return isVisible() && key.type() == QEvent::KeyPress && lineEditorKeys_ && lineEditorKeys_(key);
    });
}

bool POSContent::wedgeActive() const
{
    // Only the till on screen reads scans, and not behind a dialog.
    if (!isVisible()) return false;
    QWidget* active = QApplication::activeModalWidget();
    // With no modal widget scans are read. The second test covers a till whose own window is the
    // modal one; any other modal window holds scans back.
    return !active || active == window();
}

// Puts a cart panel, or the empty placeholder for null, into the sidebar's place together with the
// key handler that belongs to it. The two are set in one call so that keys are not sent to the
// handler of a panel that has been replaced.
void POSContent::setSidebar(QWidget* sidebar, std::function<bool(const QKeyEvent&)> lineEditorKeys)
{
    // layoutChildren shows and hides only the widget in sidebar_, so the placeholder has to be
    // hidden here as it gives up that role.
    if (sidebar_ && sidebar_ != sidebar && sidebar_ == placeholder_) placeholder_->hide();
    sidebar_ = sidebar ? sidebar : placeholder_;
    // Qt hides a widget when it gets a new parent; the layoutChildren call below shows it again if
    // the present layout calls for it.
    sidebar_->setParent(this);
    lineEditorKeys_ = std::move(lineEditorKeys);
    layoutChildren();
}

// The panel takes room from the product pane, so each layoutChanged signal lays the whole area out
// again. Null gives that room back, because the offset is then 0.
void POSContent::setScheduledPanel(ScheduledOrdersPanel* panel)
{
    scheduled_ = panel;
    if (panel) connect(panel, &ScheduledOrdersPanel::layoutChanged, this, &POSContent::layoutChildren);
    layoutChildren();
}

void POSContent::setInputs(POSContentInputs inputs)
{
    // Both comparisons need the previous state, so they are made before inputs_ is overwritten by
    // the move.
    const bool tintChanged = inputs.orderType != inputs_.orderType;
    // An open tables view is kept across ordinary updates and made anew only for a different
    // refresh key or a switch between half and full width.
    const bool remakeTables = inputs.tables.refreshKey != tablesViewKey_ ||
                              inputs.tables.view.expanded != tablesViewExpanded_;
    inputs_ = std::move(inputs);
    updateTablesView(remakeTables);
    grid_->setProducts(inputs_.products);
    grid_->setCart(inputs_.cart);
    updateEmptyGrid();
    // Rebuilding replaces every chip and refills the menu, so it is done only when the list or the
    // selection differs from what was last shown.
    if (inputs_.categories != shownCategories_ || inputs_.selectedCategory != shownSelection_) rebuildChips();
    updateCartButton();
    if (tintChanged) update();
}

// Kept apart from setInputs so that a language change can set the text again from the stored
// state. While products load the text is empty, so the grid does not claim that there are none.
void POSContent::updateEmptyGrid()
{
    using EmptyGrid = POSContentInputs::EmptyGrid;
    switch (inputs_.emptyGrid) {
    case EmptyGrid::loading: grid_->setEmptyText({}); break;
    case EmptyGrid::noProducts: grid_->setEmptyText(contentText("No products available", "لا توجد منتجات متاحة")); break;
    case EmptyGrid::noneMatch: grid_->setEmptyText(contentText("No products found", "لم يتم العثور على منتجات")); break;
    }
}

void POSContent::rebuildChips()
{
    shownCategories_ = inputs_.categories;
    shownSelection_ = inputs_.selectedCategory;
    // Taken before new chips are added. The list later tells old from new, both when the Tab order
    // is set and when the old chips are deleted.
    const QList<QPushButton*> old = chips_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
    // The keys on a chip stay on its entry's new chip (a pull bringing a
    // category, a choice), else on the chosen one.
    QWidget* focus = window()->focusWidget();
    const bool chipFocused = focus && chips_->isAncestorOf(focus);
    const QString focusedEntry = chipFocused ? focus->property("entry").toString() : QString();
    QPushButton* focusTo = nullptr;
    const ThemeData& theme = AppTheme::current();
    for (const QString& entry : inputs_.categories) {
        auto* chip = new QPushButton(chipLabel(entry), chips_);
        chip->setObjectName(QStringLiteral("categoryChip"));
        chip->setProperty("entry", entry);
        chip->setCheckable(true);
        chip->setChecked(entry == inputs_.selectedCategory);
        // A stop of its own, in reading order; a click leaves the keys where they were.
        chip->setFocusPolicy(Qt::TabFocus);
        // The chosen chip is only a fallback: it is taken if nothing was found yet, while a
        // matching entry always replaces it. With chips A, B and C, the keys on C and B chosen, B
        // is noted first and C then takes over; if C has left the list, B keeps it.
        if (entry == focusedEntry || (!focusTo && chip->isChecked())) focusTo = chip;
        const bool selected = chip->isChecked();
        // A pill: a style sheet's radius above half the height is dropped and
        // the corners drawn square, so the height is the radius's double.
        chip->setFixedHeight(32);
        chip->setIcon(MaterialIcons::icon(categoryIcon(entry, inputs_.categories),
                                          selected ? theme.scheme.onPrimary : theme.scheme.primary, 18));
        chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; "
                                                      "padding: 6px 14px; border: none; font-weight: 600; }")
                                           .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name())
                                     : QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 16px; "
                                                      "padding: 6px 14px; border: 1px solid %3; }")
                                           .arg(theme.cardColor.name(), theme.scheme.onSurface.name(),
                                                theme.colors.border.name()));
        // The entry is captured by value because the loop's reference does not outlive this
        // function, while the chip does.
        connect(chip, &QPushButton::clicked, this, [this, entry] {
            invokeInput(inputs_.onCategorySelected, entry);
        });
        chip->show();
    }
    if (chipFocused && focusTo) focusTo->setFocus(Qt::OtherFocusReason);
    // New chips join the end of the Tab chain: put back before the grid they filter.
    QWidget* before = compactMenu_;
    for (QPushButton* chip : chips_->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (!old.contains(chip)) {
            QWidget::setTabOrder(before, chip);
            before = chip;
        }
    if (tablesButton_ && grid_) {
        QWidget::setTabOrder(before, tablesButton_);
        QWidget::setTabOrder(tablesButton_, grid_->view());
    }
    // Rebuilt from a chip's own click: the old chips go once it has returned.
    for (QPushButton* chip : old) deleteAfterSignal(chip);
    chips_->updateGeometry();
    // Placed once the new chips are polished (their size hints are final then).
    auto* flow = static_cast<TillChipFlow*>(chips_);
    flow->relayout();
    // Runs once control is back in the event loop. The flow is the timer's context object, so the
    // call is dropped if the flow has been destroyed by then.
    QTimer::singleShot(0, flow, [flow] { flow->relayout(); });

    // The compact menu: the pill shows the selection; "All" comes back through its clear action.
    const QString& selected = inputs_.selectedCategory;
    const bool isAll = selected == QLatin1String(TillCatalogue::kAll);
    compactMenu_->setText(chipLabel(selected));
    compactMenu_->setIcon(MaterialIcons::icon(categoryIcon(selected, inputs_.categories),
                                              isAll ? theme.scheme.primary : theme.scheme.onPrimary, 18));
    // The drop-down arrow at the pill's end, centred on the label's line (the
    // style put it in the bottom corner, over the pill's outline).
    const QString end = compactMenu_->isRightToLeft() ? QStringLiteral("left") : QStringLiteral("right");
    compactMenu_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; color: %1; "
                                               "padding: 6px 12px; padding-%2: 28px; }"
                                               "QToolButton::menu-indicator { subcontrol-origin: padding; "
                                               "subcontrol-position: center %3; %3: 10px; }")
                                    .arg(isAll ? theme.scheme.primary.name() : theme.scheme.onPrimary.name(), end,
                                         QStringLiteral("right")));
    compactPill_->setStyleSheet(isAll ? QStringLiteral("#compactCategoryPill { border: 1px solid %1; border-radius: 16px; }")
                                            .arg(theme.colors.border.name())
                                      : QStringLiteral("#compactCategoryPill { background: %1; border-radius: 16px; }")
                                            .arg(theme.scheme.primary.name()));
    QColor rule = theme.scheme.onPrimary;
    // Half transparent, so the divider reads as a softer line on the pill's primary colour.
    rule.setAlphaF(0.5f);
    compactDivider_->setStyleSheet(QStringLiteral("background: %1;").arg(rule.name(QColor::HexArgb)));
    compactClear_->setIcon(MaterialIcons::icon(0xe5cd, theme.scheme.onPrimary, 16));
    compactClear_->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 6px 10px; }"));
    // With kAll selected there is nothing to clear, so the pill is then the menu button alone.
    compactDivider_->setVisible(!isAll);
    compactClear_->setVisible(!isAll);
    compactClear_->setToolTip(chipLabel(QString::fromLatin1(TillCatalogue::kAll)));
    QMenu* menu = compactMenu_->menu();
    menu->clear();
    QStringList entries = inputs_.categories;
    // Left out of the drop-down because the pill's clear part selects it.
    entries.removeAll(QString::fromLatin1(TillCatalogue::kAll));
    // Grouped means that the first entry is shown as the parent of the rest. With (All, Food,
    // Pizza, Pasta), Food gets a folder icon, bold text and a separator after it, and Pizza and
    // Pasta get arrows. The size test comes before at(1), which needs at least two elements. A
    // list with one entry besides kAll stays flat.
    const bool grouped = entries.size() >= 2 && inputs_.categories.size() >= 3 &&
                         inputs_.categories.at(1) != QLatin1String(TillCatalogue::kAll);
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i);
        const char16_t icon = grouped ? (i == 0 ? char16_t(0xe2c7) : char16_t(0xe5da)) : categoryIcon(entry, inputs_.categories);
        const auto choose = [this, entry] { invokeInput(inputs_.onCategorySelected, entry); };
        // Only the selected entry needs the custom row with colour and check mark; the others are
        // ordinary menu actions.
        if (entry == selected) {
            menu->addAction(chosenMenuEntry(menu, icon, chipLabel(entry), choose));
        } else {
            QAction* action = menu->addAction(MaterialIcons::icon(icon, theme.colors.textSecondary, 18), chipLabel(entry), this, choose);
            if (grouped && i == 0) {
                QFont font = action->font();
                font.setBold(true);
                action->setFont(font);
            }
        }
        if (grouped && i == 0) menu->addSeparator();
    }
    updateHeaderMode();
}

// Shows exactly one of the two header forms. It runs after a layout, after a rebuild and on the
// pane's own resize, because the tables view or the scheduled panel can narrow the pane while the
// window keeps its size.
void POSContent::updateHeaderMode()
{
    // The pane's own width decides, not the window's.
    const bool chips = pane_->width() >= kChipsFrom;
    chips_->setVisible(chips);
    compactPill_->setVisible(!chips);
}

// Counts units, not lines: two lines with quantities 2 and 1 give "Cart (3)". An empty cart gives
// the bare label.
QString POSContent::cartButtonText(const CartLines& cart)
{
    int units = 0;
    for (const CartLine& line : cart) units += line->quantity;
    const QString label = contentText("Cart", "السلة");
    return units >= 1 ? label + QStringLiteral(" (%1)").arg(units) : label;
}

// Refreshes text, colours and badge from inputs_.cart, then lays out again because a new text
// changes the button's width. The button has to be sized before the badge, whose place is worked
// out from that size.
void POSContent::updateCartButton()
{
    const ThemeData& theme = AppTheme::current();
    cartButton_->setText(cartButtonText(inputs_.cart));
    setContentStyle(cartButton_, QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 24px; "
                                              "padding: 0 24px; font-weight: 600; border: none; }")
                                   .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    int units = 0;
    for (const CartLine& line : inputs_.cart) units += line->quantity;
    cartBadge_->setText(QString::number(units));
    setContentStyle(cartBadge_, QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; "
                                             "font-size: 11px; font-weight: 700; padding: 0 4px; }")
                                  .arg(theme.scheme.error.name(), theme.scheme.onError.name()));
    cartBadge_->setVisible(units > 0);
    cartButton_->adjustSize();
    const QSize button = cartButton_->size().expandedTo(cartButton_->minimumSize());
    const int badgeWidth = std::max(18, cartBadge_->sizeHint().width());
    // Over the icon's upper end corner, within the icon's own width so that it
    // leaves the label clear in either direction: the icon stands just inside
    // the 24 px padding, its label a few pixels after it.
    const bool rtl = cartButton_->isRightToLeft();
    // The 24 is the style sheet's side padding and the 22 the icon size, so these numbers must
    // change together. Left to right the icon ends at 46, and an 18 wide badge starts at 46 + 2 -
    // 18 = 30. Right to left in a 140 wide button the icon's end edge is at 94 and the badge
    // starts at 92.
    const int iconEnd = rtl ? button.width() - 24 - 22 : 24 + 22;
    const int badgeLeft = rtl ? iconEnd - 2 : iconEnd + 2 - badgeWidth;
    // The first 11 is half the icon's height and the 8 lifts the badge above the icon's top: in a
    // 48 high button it starts at 24 - 11 - 8 = 5.
    cartBadge_->setGeometry(badgeLeft, button.height() / 2 - 11 - 8, badgeWidth, 18);
    layoutChildren();
}

int POSContent::sidebarWidthFor(int width)
{
    // The sidebar's share of the width drops from 40 to 30 percent once the area reaches
    // kWideSidebarFrom. Fractions are cut off: 1001 at 40 percent gives 400.
    return static_cast<int>(width * (width >= kWideSidebarFrom ? 0.30 : 0.40));
}

POSContent::Layout POSContent::currentLayout() const
{
    return width() < kNarrowBelow ? Layout::narrow : Layout::wide;
}

// The flag is only remembered here; layoutChildren acts on it in the narrow layout. The wide
// layout neither uses nor resets it, so an open overlay returns when the area becomes narrow
// again.
void POSContent::setCartOverlayVisible(bool visible)
{
    overlayVisible_ = visible;
    layoutChildren();
}

// Places every part from the present size, direction and flags, and can be repeated freely. Each
// branch also undoes what the other one leaves behind, such as the scrim, the dimming and the
// disabled pane, so a part added to one branch needs its counterpart in the other.
void POSContent::layoutChildren()
{
    // Updates can get here while the constructor is still building; nothing is placed until these
    // four exist.
    if (!pane_ || !scrim_ || !overlayPanel_ || !cartButton_) return;
    const int w = width();
    const int h = height();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (currentLayout() == Layout::wide) {
        const int side = sidebarWidthFor(w);
        // The sidebar stands at the start edge.
        sidebar_->setGeometry(rtl ? w - side : 0, 0, side, h);
        // Placed before its offset is read below, since the pane's area depends on that offset.
        if (scheduled_) scheduled_->place(sidebar_->geometry(), rtl, true);
        const int offset = scheduled_ ? scheduled_->paneOffset() : 0;
        // With w 1000, side 400 and offset 50, the pane is 550 wide and starts at 450 left to
        // right or at 0 right to left, where the sidebar starts at 600.
        placePaneAndTables(QRect(rtl ? 0 : side + offset, 0, w - side - offset, h), rtl);
        pane_->setEnabled(true);
        // Setting no effect makes Qt delete the dimming effect that the narrow overlay may have
        // installed.
        pane_->setGraphicsEffect(nullptr);
        sidebar_->show();
        scrim_->hide();
        overlayPanel_->hide();
        cartButton_->hide();
    } else {
        if (scheduled_) scheduled_->place({}, rtl, false);
        placePaneAndTables(QRect(0, 0, w, h), rtl);
        if (overlayVisible_) {
            scrim_->setGeometry(0, 0, w, h);
            scrim_->show();
            // The order of the raise() calls builds the stack: scrim over the pane, panel over the
            // scrim, sidebar on top. The sidebar has to come last, or the panel's background would
            // cover it.
            scrim_->raise();
            const int margin = 8;
            // An area of 501 by 800 gives a panel 350 wide and 784 high; the strip left free
            // beside it shows the scrim, which closes the cart when clicked.
            const QRect panel(margin, margin, static_cast<int>(w * 0.7), h - 2 * margin);
            overlayPanel_->setGeometry(panel);
            overlayPanel_->show();
            overlayPanel_->raise();
            sidebar_->setGeometry(panel);
            sidebar_->show();
            sidebar_->raise();
            cartButton_->hide();
            // Disabling the pane also keeps the keyboard out of it while the cart lies above; the
            // scrim stops only the mouse.
            pane_->setEnabled(false);
            // Layout runs on every resize step, so an effect already in place is kept instead of
            // being replaced each time.
            if (!qobject_cast<QGraphicsOpacityEffect*>(pane_->graphicsEffect())) {
                auto* dim = new QGraphicsOpacityEffect(pane_);
                dim->setOpacity(0.6);
                pane_->setGraphicsEffect(dim);
            }
        } else {
            scrim_->hide();
            overlayPanel_->hide();
            sidebar_->hide();
            pane_->setEnabled(true);
            pane_->setGraphicsEffect(nullptr);
            // The style sheet's zero padding makes the hint shorter than the button's floor.
            const QSize size = cartButton_->sizeHint().expandedTo(cartButton_->minimumSize());
            cartButton_->setGeometry(16, h - size.height() - 16, size.width(), size.height());
            cartButton_->show();
            cartButton_->raise();
        }
    }
    updateHeaderMode();
}

// Brings the tables button and view in line with inputs_.tables. A view that is no longer wanted,
// or that has to be made anew, is dropped first; then a missing one is made, so a remake goes
// through both steps in one call.
void POSContent::updateTablesView(bool remake)
{
    const POSContentTables& tables = inputs_.tables;
    const ThemeData& theme = AppTheme::current();
    tablesButton_->setVisible(tables.showButton);
    tablesButton_->setIcon(TablesGridIcon::icon(20, tables.open ? theme.scheme.onPrimary : theme.colors.textSecondary,
                                                layoutDirection()));
    tablesButton_->setIconSize(QSize(20, 20));
    setContentStyle(tablesButton_, QStringLiteral("QToolButton { background: %1; border-radius: 18px; border: none; }")
                                     .arg(tables.open ? theme.scheme.primary.name() : theme.colors.border.name()));
    // Without a factory there is no view, even if the inputs say it is open.
    const bool wanted = tables.open && tables.make;
    if (tablesView_ && (!wanted || remake)) {
        // Its own close button may be what asked: it goes once that click has returned.
        tablesView_->hide();
        tablesView_->deleteLater();
        // Cleared at once, although the widget itself lives a little longer, so that the code
        // below and the layout treat the view as gone.
        tablesView_ = nullptr;
    }
    if (wanted && !tablesView_) {
        tablesView_ = tables.make(tables.view, this);
        if (tablesView_) tablesView_->setObjectName(QStringLiteral("tillTablesView"));
    }
    // Recorded even when no view is made, so the next setInputs compares with the latest values.
    tablesViewKey_ = tables.refreshKey;
    tablesViewExpanded_ = tables.view.expanded;
    layoutChildren();
}

// Divides the area left beside the sidebar between products and tables. Without a view the pane
// gets it all; an expanded view takes it all and hides the pane, which the other two cases must
// therefore show again.
void POSContent::placePaneAndTables(const QRect& area, bool rtl)
{
    if (!tablesView_) {
        pane_->setGeometry(area);
        pane_->show();
        return;
    }
    // A child made after its parent became visible stays hidden until it is shown explicitly.
    tablesView_->show();
    if (inputs_.tables.view.expanded) {
        pane_->hide();
        tablesView_->setGeometry(area);
        return;
    }
    // Two equal halves: the products at the start, the tables at the end.
    const int half = area.width() / 2;
    const QRect start(area.x(), area.y(), half, area.height());
    // The second half takes the rounding remainder: a width of 601 is split into 300 and 301,
    // which leaves no gap at the edge.
    const QRect end(area.x() + half, area.y(), area.width() - half, area.height());
    pane_->show();
    pane_->setGeometry(rtl ? end : start);
    tablesView_->setGeometry(rtl ? start : end);
}

void POSContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void POSContent::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Chip and cart-button texts follow the language chosen while the till is open.
    if (event->type() == QEvent::LanguageChange && chips_) {
        rebuildChips();
        updateCartButton();
        updateEmptyGrid();
    }
    // The badge's side depends on the direction, and the call ends in layoutChildren, which
    // mirrors the rest.
    if (event->type() == QEvent::LayoutDirectionChange && cartButton_) updateCartButton();
}

void POSContent::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::current().pageBackground);
    QColor tint = tintFor(inputs_.orderType);
    // The tint is translucent, so it has to be painted over the page background filled in first.
    // Ordinary till orders keep the plain background.
    if (inputs_.orderType != OrderType::posOrder) painter.fillRect(rect(), tint);
}

QColor POSContent::tintFor(OrderType type)
{
    if (type == OrderType::posOrder) return AppTheme::current().pageBackground;
    QColor color = tillOrderTypeColor(type);
    // At an opacity of 0.2 the order type's colour only shades the page. The plain till order is
    // answered above with the opaque page colour instead.
    color.setAlphaF(0.2);
    return color;
}

bool POSContent::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release and consumes it, so the click that closes the cart is not handled any
    // further.
    if (watched == scrim_ && event->type() == QEvent::MouseButtonRelease) {
        setCartOverlayVisible(false);
        return true;
    }
    if (watched == pane_ && event->type() == QEvent::Resize) updateHeaderMode();
    return QWidget::eventFilter(watched, event);
}

// Takes a finished scan and tries the steps in a fixed order: ignore, warn, look up here, ask the
// server, report as not found. The first that applies ends it, so one scan leads to one outcome.
void POSContent::handleBarcodeInput(const QString& text)
{
    if (text.isEmpty() || inputs_.isSearchVisible) return;
    // Keys typed into a field are the field's, whatever their speed.
    if (KeyHandlerChain::focusIsInTextField()) return;
    const QString code = text.trimmed();
    // Measured after trimming: a scan of "12" followed by a blank has two characters left and
    // brings the warning.
    if (code.size() < 3) {
        EnhancedSnackBar::showWarning(this, contentText("Invalid barcode: too short", "باركود غير صالح: قصير جداً"),
                                      std::chrono::milliseconds(2000));
        return;
    }
    const std::optional<Product> product = inputs_.findBarcode ? inputs_.findBarcode(code) : std::nullopt;
    if (product) {
        invokeInput(inputs_.onAddToCart, *product);
        return;
    }
    // The server is asked only after the local lookup found nothing. This returns at once, without
    // a message, since the answer is not known yet.
    if (inputs_.askServerForBarcode) {
        inputs_.askServerForBarcode(code);
        return;
    }
    showBarcodeNotFound(code);
}

void POSContent::showBarcodeNotFound(const QString& code)
{
    const QString message = contentText("Product with barcode ", "المنتج بالباركود ") + QLatin1Char('"') + code +
                            QLatin1Char('"') + contentText(" not found", " غير موجود");
    // The snack bar's action can be pressed after this area is gone, so the lambda holds a guarded
    // pointer, which turns null then, and not a plain this.
    QPointer<POSContent> guard(this);
    EnhancedSnackBar::showCustom(
        this, appColors().error, MaterialIcons::icon(MaterialIcons::errorOutline, Qt::white), message,
        contentText("Add Product", "إضافة منتج"),
        [guard] {
            if (!guard) return;
            EnhancedSnackBar::showInfo(guard, contentText("Navigate to Inventory > Add Product to create this product",
                                                       "انتقل إلى المخزون > إضافة منتج لإنشاء هذا المنتج"));
        },
        std::chrono::milliseconds(3000));
}

}  // namespace orvo

#include "moc_pos_content.cpp"
