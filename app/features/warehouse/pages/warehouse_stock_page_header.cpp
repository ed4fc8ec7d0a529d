// The stock page's header bar, its menus and how the page shows its state.
#include "app/features/warehouse/pages/warehouse_stock_page.h"
#include "app/features/warehouse/pages/warehouse_text.h"

#include "app/features/warehouse/models/warehouse_stock_list_model.h"
#include "app/features/warehouse/models/warehouse_stock_matrix_model.h"
#include "app/features/warehouse/pages/warehouse_stock_list_view.h"
#include "app/features/warehouse/pages/warehouse_page_parts.h"
#include "app/features/warehouse/pages/warehouse_stock_matrix_view.h"
#include "app/features/warehouse/widgets/warehouse_filter_chips.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <tuple>

namespace orvo {

namespace {

// The values are page positions in body_, from 0 for loading to 4 for no data. refreshLook passes
// them straight to setCurrentIndex, so the pages must be added to body_ in this same order.
enum StockBodyIndex { kStockLoading, kStockNoProducts, kStockList, kStockMatrix, kStockNoData };

QToolButton* headerButton(QWidget* parent, const char* name, char16_t icon, const QString& tip)
{
    // InstantPopup opens the menu on the press itself, so no clicked handler is needed; the caller
    // attaches the menu with setMenu.
    auto* b = makeHeaderIconButton(parent, QString::fromLatin1(name), icon, tip);
    b->setPopupMode(QToolButton::InstantPopup);
    // An icon button that opens a menu shows its icon alone, without the toolkit's arrow under it.
    b->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    return b;
}

// A menu's heading reads dimmed as the disabled entry it is, and the entry in
// force takes the given colour; set at each opening so a theme change shows.
void colourMenu(QMenu* menu, const QColor& current)
{
    // The disabled rule dims headings and also entries greyed for now, such as the export. An
    // entry that is both disabled and checked matches both rules, and the later one, the checked
    // colour, wins.
    menu->setStyleSheet(QStringLiteral("QMenu::item:disabled { color: %1; } QMenu::item:checked { color: %2; }")
                            .arg(appColors().textSecondary.name(), current.name()));
}

QAction* menuHeading(QMenu* menu, const QString& title)
{
    QAction* heading = menu->addAction(title);
    // Disabled, so it cannot be triggered and picks up the dimmed colour from colourMenu.
    heading->setEnabled(false);
    return heading;
}

// The filter panel hangs 4 px under its button, its far edge in line with the
// button's (the right edge, or the left one on a page read right to left).
// Moved once shown, since the menu places itself while it opens.
class HangUnderButton : public QObject {
public:
    // The menu is the parent, so the filter goes when the menu goes and nobody has to keep a
    // pointer to it. button_ is not owned; it must outlive the menu, which holds here because the
    // menu is the button's child.
    HangUnderButton(QToolButton* button, QMenu* menu) : QObject(menu), button_(button) { menu->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* menu = static_cast<QMenu*>(watched);
            const QRect under(button_->mapToGlobal(QPoint(0, 0)), button_->size());
            const int x = button_->isRightToLeft() ? under.left() : under.right() + 1 - menu->width();
            // QRect's right() and bottom() are the last pixels inside, hence the + 1. A 32 by 32
            // button at (900, 40) has right 931 and bottom 71; a 180 px wide menu goes to x = 932
            // - 180 = 752 and y = 76. Read right to left, x is 900.
            menu->move(x, under.bottom() + 1 + 4);
        }
        // The event is not consumed, so the menu still handles its own show.
        return false;
    }

private:
    QToolButton* button_;
};

// The entry in force reads semi-bold beside its check mark.
void markIfCurrent(QAction* action)
{
    // Reads the check state once, so call it after setChecked.
    QFont f = action->font();
    f.setWeight(action->isChecked() ? QFont::DemiBold : QFont::Normal);
    action->setFont(f);
}

}  // namespace

// Needs a layout already set on the content widget. Fixed texts and colours are set here once;
// what depends on the page's state is left to refreshLook, and the menus stay empty until they
// open.
void WarehouseStockPage::buildHeader(QWidget* content)
{
    const PageHeaderBar bar = makePageHeader(content, QStringLiteral("stockHeader"), 16, 8);
    header_ = bar.frame;
    QHBoxLayout* row = bar.row;
    row->addWidget(makePageTitle(header_, text("Stock", "المخزون"), 1.2));
    badge_ = makeCountBadge(header_, {});
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(badge_);
    loadedLabel_ = new QLabel(header_);
    loadedLabel_->setObjectName(QStringLiteral("loadedLabel"));
    loadedLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(appColors().textSecondary.name()));
    row->addWidget(loadedLabel_);
    row->addStretch(1);

    categoryChip_ = new QFrame(header_);
    categoryChip_->setObjectName(QStringLiteral("categoryChip"));
    const QColor accent = palette().color(QPalette::Highlight);
    // Each arg() fills every place that has the lowest number left, so one red, green and blue
    // serve both the fill and the border. The object name in the selector matters: a QLabel is a
    // QFrame too, and the label inside would otherwise get its own border.
    categoryChip_->setStyleSheet(QStringLiteral("QFrame#categoryChip { background: rgba(%1,%2,%3,0.1); border: 1px solid rgba(%1,%2,%3,0.5); "
                                                "border-radius: 12px; }")
                                     .arg(accent.red()).arg(accent.green()).arg(accent.blue()));
    auto* chipRow = new QHBoxLayout(categoryChip_);
    chipRow->setContentsMargins(8, 0, 2, 0);
    chipRow->addWidget(new QLabel(text("Category", "الفئة"), categoryChip_));
    auto* close = new QToolButton(categoryChip_);
    close->setIcon(MaterialIcons::icon(0xe5cd, appColors().textSecondary, 12));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] { setGroupByCategory(false); });
    chipRow->addWidget(close);
    row->addWidget(categoryChip_);
    search_ = new QLineEdit(header_);
    search_->setObjectName(QStringLiteral("stockSearch"));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(0xe8b6, appColors().textSecondary, 16), QLineEdit::LeadingPosition);
    // textChanged also fires for the clear button and for text set from code, so emptying the
    // field runs the same search path as typing.
    connect(search_, &QLineEdit::textChanged, this, &WarehouseStockPage::setSearchText);
    row->addWidget(search_);
    // A thin line closes the search group before its filter button.
    row->addWidget(makeHeaderDivider(header_, QStringLiteral("searchSeparator"), 24, appColors().divider));
    filterButton_ = headerButton(header_, "filterButton", 0xe152, text("Filter", "تصفية"));
    filterMenu_ = new QMenu(filterButton_);
    // Filled at each opening, so check marks, enabled states and theme colours are those of that
    // moment.
    connect(filterMenu_, &QMenu::aboutToShow, this, &WarehouseStockPage::fillFilterMenu);
    filterButton_->setMenu(filterMenu_);
    new HangUnderButton(filterButton_, filterMenu_);
    row->addWidget(filterButton_);
    // Kept in a local only, since refreshLook never changes this button; the filter and actions
    // buttons are members because their icons follow the state.
    auto* viewButton = headerButton(header_, "viewModeButton", 0xe8f0, warehouseText("View Mode", "وضع العرض"));
    viewMenu_ = new QMenu(viewButton);
    connect(viewMenu_, &QMenu::aboutToShow, this, &WarehouseStockPage::fillViewMenu);
    viewButton->setMenu(viewMenu_);
    row->addWidget(viewButton);
    actionsButton_ = headerButton(header_, "actionsButton", 0xe5d4, text("Actions", "الإجراءات"));
    actionsMenu_ = new QMenu(actionsButton_);
    connect(actionsMenu_, &QMenu::aboutToShow, this, &WarehouseStockPage::fillActionsMenu);
    actionsButton_->setMenu(actionsMenu_);
    row->addWidget(actionsButton_);
    content->layout()->addWidget(header_);
}

void WarehouseStockPage::fillFilterMenu()
{
    // clear() deletes the entries the menu owns and their connections with them; without it each
    // opening would add a second set.
    filterMenu_->clear();
    colourMenu(filterMenu_, palette().color(QPalette::Highlight));
    filterMenu_->setMinimumWidth(180);
    menuHeading(filterMenu_, text("Group By", "تجميع حسب"));
    QAction* group = filterMenu_->addAction(MaterialIcons::icon(0xe574, appColors().textSecondary, 18),
                                            text("Group by Category", "تجميع حسب الفئة"));
    group->setCheckable(true);
    group->setChecked(list_->isGrouped());
    markIfCurrent(group);
    // Grouping exists only in the product view.
    group->setEnabled(viewMode_ == QLatin1String("product"));
    // A click flips the entry's own check mark before triggered arrives, so the new value is taken
    // from the list's state instead. setChecked above does not emit triggered, so filling the menu
    // never regroups.
    connect(group, &QAction::triggered, this, [this] { setGroupByCategory(!list_->isGrouped()); });
}

void WarehouseStockPage::fillViewMenu()
{
    viewMenu_->clear();
    colourMenu(viewMenu_, AppTheme::current().scheme.primary);
    menuHeading(viewMenu_, text("View", "عرض"));
    for (const auto& [value, english, arabicLabel] :
         {std::tuple{"product", "Product View", "عرض المنتجات"}, std::tuple{"matrix", "Matrix View", "عرض المصفوفة"}}) {
        QAction* a = viewMenu_->addAction(text(english, arabicLabel));
        a->setCheckable(true);
        a->setChecked(viewMode_ == QLatin1String(value));
        markIfCurrent(a);
        // The handler runs long after the loop has ended, so it captures its own copy of the mode.
        const QString mode = QString::fromLatin1(value);
        connect(a, &QAction::triggered, this, [this, mode] { setViewMode(mode); });
    }
}

void WarehouseStockPage::fillActionsMenu()
{
    actionsMenu_->clear();
    colourMenu(actionsMenu_, AppTheme::current().scheme.primary);
    menuHeading(actionsMenu_, text("Actions", "الإجراءات"));
    connect(actionsMenu_->addAction(MaterialIcons::icon(0xe5d5, appColors().textSecondary, 18), text("Refresh", "تحديث")),
            &QAction::triggered, this, &WarehouseStockPage::refreshData);
    QAction* exportAction =
        actionsMenu_->addAction(MaterialIcons::icon(0xe2c4, appColors().textSecondary, 18), text("Export to Excel", "تصدير إلى Excel"));
    // The refresh and the adjustments history stay available during an export; only this entry is
    // greyed.
    exportAction->setEnabled(!exporting_);
    connect(exportAction, &QAction::triggered, this, &WarehouseStockPage::exportStock);
    actionsMenu_->addSeparator();
    connect(actionsMenu_->addAction(MaterialIcons::icon(0xe889, appColors().textSecondary, 18), text("Stock Adjustments", "تعديلات المخزون")),
            &QAction::triggered, this, &WarehouseStockPage::openStockAdjustmentsHistory);
}

QString WarehouseStockPage::badgeText() const { return badge_->text(); }

// isVisibleTo(this) asks whether the label would show if the page did, so the answer also holds
// before the page is on screen, where isVisible() would be false.
QString WarehouseStockPage::loadedText() const { return loadedLabel_->isVisibleTo(this) ? loadedLabel_->text() : QString(); }

QString WarehouseStockPage::totalText() const { return totalChip_->isVisibleTo(this) ? totalChip_->text() : QString(); }

// Derives the look from the list's counts, viewMode_, loading_ and exporting_, and must run after
// any of them changes. It also touches the warehouse row, the total chip and body_, so those must
// exist before the first call.
void WarehouseStockPage::refreshLook()
{
    const int filtered = list_->filteredCount();
    const int shown = list_->displayedCount();
    badge_->setText(QString::number(filtered));
    loadedLabel_->setText(QStringLiteral("(") + QString::number(shown) + text(" loaded)", " محمّل)"));
    // With 75 matches and 30 shown it reads "(30 loaded)"; once all 75 are shown it hides, as it
    // does when grouped or loading.
    loadedLabel_->setVisible(shown < filtered && !list_->isGrouped() && !loading_);
    const bool grouped = list_->isGrouped();
    categoryChip_->setVisible(grouped);
    // The grouped search field gives up 80 px while the category chip stands beside it.
    search_->setFixedWidth(grouped ? 160 : 240);
    search_->setPlaceholderText(grouped ? text("Search", "بحث") : text("Search products...", "البحث عن المنتجات..."));
    filterButton_->setIcon(MaterialIcons::icon(0xe152, grouped ? palette().color(QPalette::Highlight)
                                                              : appColors().textSecondary, 20));
    const bool matrix = viewMode_ == QLatin1String("matrix");
    warehouseRow_->setVisible(!matrix);
    totalChip_->setVisible(!loading_ && filtered > 0);
    // After the Arabic words the amount is isolated, or its sign moves behind it.
    totalChip_->setText(text("Total: ", "الإجمالي: ") + figureInLine(formatMoney(list_->totalValuationUsd()), arabic()));
    // Measured anew for each figure: text 120 px wide gives a minimum of 174.
    totalChip_->setMinimumWidth(totalChip_->fontMetrics().horizontalAdvance(totalChip_->text()) + 54);
    // Lay the row out now: until the posted relayout, the chip keeps the width
    // of its old figure and runs off the edge (or under the warehouse chips).
    if (warehouseRow_->isVisible()) warehouseRowLayout_->activate();
    actionsButton_->setIcon(MaterialIcons::icon(exporting_ ? 0xe863 : 0xe5d4, appColors().textSecondary, 20));
    // The order of the tests matters. Loading comes first, or a list still empty would read as
    // having no products. No matches comes next, for both views. Only then can the matrix report
    // no data, for instance with 12 matches but no warehouses.
    if (loading_) body_->setCurrentIndex(kStockLoading);
    else if (filtered == 0) body_->setCurrentIndex(kStockNoProducts);
    else if (matrix) body_->setCurrentIndex(matrix_->warehouses().empty() || shown == 0 ? kStockNoData : kStockMatrix);
    else body_->setCurrentIndex(kStockList);
    // Runs after the page switch, and in matrix mode even while the loading page is in front.
    if (matrix) matrixView_->relayoutColumns();
}

}  // namespace orvo
