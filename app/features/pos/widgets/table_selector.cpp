/*
 * Ties the active cart tab to a restaurant table: a tap on the chip loads the floor plan and opens
 * the picker, the pick is checked and if need be confirmed, and move() then releases the old
 * table, occupies the new one and rebinds the tab. The CartTabs sessions hold the binding itself,
 * while the selector keeps only a cache of table names and a write counter. Database errors are
 * caught and logged where they occur, so none reaches the till page. Most paths that change a
 * binding end in updateChip() and changed(), in that order.
 */
#include "app/features/pos/widgets/table_selector.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/pos/services/table_assignments.h"
#include "app/widgets/open_dialog.h"
#include "app/features/pos/widgets/table_dialogs.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/features/restaurant/services/restaurant_tables_service.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tables_grid_icon.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>

namespace orvo {

TableSelectorChip::TableSelectorChip(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("tableSelectorChip"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("tableSelectorChipIcon"));
    text_ = new QLabel(this);
    badge_ = new QLabel(this);
    badge_->setAlignment(Qt::AlignCenter);
    badge_->setMinimumWidth(18);
    auto* arrow = new QLabel(this);
    arrow->setPixmap(MaterialIcons::icon(till_icon::arrowDropDown, AppTheme::current().colors.textSecondary, 18).pixmap(18, 18));
    row->addWidget(icon_);
    row->addWidget(text_);
    row->addWidget(badge_);
    row->addWidget(arrow);
    // Comes last because setTable() writes to the icon, text and badge labels, which must exist by
    // then.
    setTable(std::nullopt, QString(), 0);
}

void TableSelectorChip::setTable(const std::optional<QString>& tableId, const QString& label, int tabCount)
{
    const ThemeData& theme = AppTheme::current();
    // Set before showIcon(), which picks the icon's colour from it; the same holds for `label_`
    // and showLabel() below. Both are kept as fields so that changeEvent() can redraw without the
    // caller.
    hasTable_ = tableId.has_value();
    QColor fill = theme.scheme.primary;
    fill.setAlphaF(0.16);
    setStyleSheet(hasTable_ ? QStringLiteral("#tableSelectorChip { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                  .arg(fill.name(QColor::HexArgb), theme.scheme.primary.name())
                            : QStringLiteral("#tableSelectorChip { background: %1; border: none; border-radius: 16px; }")
                                  .arg(theme.colors.surfaceVariant.name()));
    showIcon();
    label_ = label;
    showLabel();
    text_->setStyleSheet(QStringLiteral("font-weight: %1;").arg(hasTable_ ? 600 : 400));
    // One tab on a table is the normal case and shows no number; the badge starts at 2.
    badge_->setVisible(tabCount > 1);
    badge_->setText(QString::number(tabCount));
    badge_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 0 5px; font-size: 11px;")
                              .arg(theme.scheme.tertiary.name()));
}

void TableSelectorChip::showIcon()
{
    // The till's tables glyph, as on its tables button; its round cell sits on
    // the reading direction's end side, so it is drawn again when that turns.
    const ThemeData& theme = AppTheme::current();
    icon_->setPixmap(TablesGridIcon::pixmap(16, hasTable_ ? theme.scheme.primary : theme.colors.textSecondary,
                                            layoutDirection(), devicePixelRatioF()));
}

void TableSelectorChip::showLabel()
{
    // An empty label stands for no table. The placeholder is chosen here and not stored, so a
    // language change can replace it while a real table name stays as it is.
    text_->setText(label_.isEmpty() ? tillText("Table: —", "الطاولة: —") : label_);
}

void TableSelectorChip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) showLabel();
    if (event->type() == QEvent::LayoutDirectionChange) showIcon();
    QFrame::changeEvent(event);
}

QString TableSelectorChip::text() const
{
    return text_->text();
}

QString TableSelectorChip::badgeText() const
{
    // Asks whether the badge would show if the chip were shown. Plain isVisible() would be false
    // for the whole time the chip or its page is hidden.
    return badge_->isVisibleTo(this) ? badge_->text() : QString();
}

void TableSelectorChip::mouseReleaseEvent(QMouseEvent* event)
{
    // The release goes to the widget that was pressed even when the pointer has left it, so the
    // position is checked: pressing and then dragging off the chip cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit tapped();
    QFrame::mouseReleaseEvent(event);
}

void TableSelectorChip::enterEvent(QEnterEvent* event)
{
    // Made anew on each entry, because the widget owns its effect and deletes it when another, or
    // null on leaving, is set.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    QFrame::enterEvent(event);
}

void TableSelectorChip::leaveEvent(QEvent* event)
{
    setGraphicsEffect(nullptr);
    QFrame::leaveEvent(event);
}

TableSelector::TableSelector(AppDatabase& db, CartTabs& tabs, bool enabled, QWidget* page)
    : QObject(page), db_(db), tabs_(tabs), page_(page), enabled_(enabled)
{
    chip_ = new TableSelectorChip(page);
    // The chip only reports the tap; which tab is meant is read from the tabs when the picker
    // opens.
    connect(chip_, &TableSelectorChip::tapped, this, [this] { showPicker(); });
    // A tab that leaves the till frees its table unless another tab still sits
    // there or an order is still open on it. An edit of a stored order (its
    // "add items") leaves that order open and bound, completed or abandoned.
    connect(&tabs_, &CartTabs::sessionClosed, this,
            [this](const QString&, const std::optional<QString>& tableId, const std::optional<qint64>&) {
                // A closed tab without a table has nothing to free, and no change is announced.
                if (!tableId) return;
                release(*tableId, std::nullopt, TableAssignments::heldByAnotherTab(tabs_.sessions(), *tableId));
                emit changed();
            });
    loadTableNames();
    updateChip();
}

void TableSelector::setEnabled(bool enabled)
{
    // Set first, since both calls below read it. Switching off hides the chip and leaves the names
    // already loaded in place.
    enabled_ = enabled;
    loadTableNames();
    updateChip();
}

QString TableSelector::tableName(const std::optional<QString>& tableId) const
{
    return TableAssignments::tableName(names_, tableId);
}

QHash<QString, QRgb> TableSelector::groupColors() const
{
    return TableAssignments::groupColors(tabs_.sessions());
}

void TableSelector::loadTableNames()
{
    if (!enabled_) return;
    try {
        // If the read throws, the assignment does not happen and the names from the last good load
        // stay in use.
        names_ = RestaurantTablesService(db_).tableNames();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading table names"), error);
    }
}

void TableSelector::updateChip()
{
    const CartTab tab = tabs_.active();
    // Three things must hold: the module is on, there is an active tab, and that tab is a till
    // order. The order of the tests matters, as `tab` may be null.
    const bool shown = enabled_ && tab && tab->orderType == OrderType::posOrder;
    chip_->setVisible(shown);
    // A hidden chip keeps its old content; it is filled again the next time it is to be shown.
    if (!shown) return;
    // Without a table the label is left empty, which the chip turns into its placeholder. Two tabs
    // on one table give a count of 2 and so a badge.
    chip_->setTable(tab->selectedTableId, tab->selectedTableId ? tableName(tab->selectedTableId) : QString(),
                    TableAssignments::countOf(tabs_.sessions(), tab->selectedTableId));
}

TablePickerDialog* TableSelector::showPicker()
{
    const CartTab tab = tabs_.active();
    // The page is held by a QPointer and may already be gone. Null is returned here and when the
    // plan cannot be read, so callers must expect no dialog.
    if (!page_ || !tab) return nullptr;
    RestaurantFloorPlan plan;
    try {
        plan = RestaurantTablesService(db_).loadFloorPlan();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading tables"), error);
        return nullptr;
    }
    // The plan brings the current names along, so the chip and the picker agree without a second
    // read.
    names_ = plan.tableNames;
    auto* dialog = new TablePickerDialog(plan, tab->selectedTableId, bool(manage_), page_);
    // The handler keeps the tab that was active at opening; switching tabs while the picker is up
    // does not redirect the pick.
    return openDialogForResult(dialog, page_, std::function<void(int)>([this, dialog, tab](int) {
        // The picker's two manage buttons report differently, one by the flag and one by the
        // marker, and both lead to the same handler. The tab's table is untouched.
        if (dialog->manageAsked() || dialog->choice() == QString::fromLatin1(TableAssignments::kManage)) {
            if (manage_) manage_();
            return;
        }
        if (!dialog->choice()) return;
        const QString value = *dialog->choice();
        // The walk-in marker becomes an empty optional here, so from this point on a value is
        // always a table id.
        onPicked(tab, value == QLatin1String(TableAssignments::kWalkIn) ? std::nullopt : std::optional<QString>(value));
    }));
}

void TableSelector::onPicked(const CartTab& tab, const std::optional<QString>& chosen)
{
    // Said before the change question, not after the user confirmed it.
    if (chosen && tab->selectedTableId != chosen && holdsAnotherOrder(*tab, *chosen)) return;
    // Decides from the tab and the pick: nothing to do, move at once, or ask first. Only the last
    // goes on below the switch.
    switch (TableAssignments::changeFor(*tab, chosen)) {
    case TableAssignments::Change::none: return;
    case TableAssignments::Change::move: move(tab, chosen); return;
    case TableAssignments::Change::confirm: break;
    }
    RestaurantTablesService service(db_);
    std::optional<RestaurantTableDetails> from, to;
    try {
        // Both optionals are read without a test, so this relies on changeFor() answering
        // `confirm` only for a tab that has a table and a pick that is one.
        from = service.tableDetails(*tab->selectedTableId);
        to = service.tableDetails(*chosen);
    } catch (const std::exception& error) {
        // Whatever was not read stays empty and shows as a dash. If only the second read fails,
        // the old table is still described, and the question is asked either way.
        AppLogger::e(QStringLiteral("Error fetching table details"), error);
    }
    openDialogForResult(new TableChangeDialog(from, to, page_), page_, std::function<void(int)>([this, tab, chosen](int result) {
        if (result == QDialog::Accepted) move(tab, chosen);
    }));
}

void TableSelector::move(const CartTab& tab, const std::optional<QString>& chosen)
{
    // Checked again although onPicked() did so, because another order may have been opened on that
    // table while the question stood.
    if (chosen && holdsAnotherOrder(*tab, *chosen)) return;
    // An edited order sent to no table stays on its own until the edit is
    // completed, so a discarded edit leaves the bill where it was; it follows
    // the tab when the tab takes a table again.
    const std::optional<QString> from = tab->selectedTableId ? tab->selectedTableId : editedOrderTable(*tab);
    if (from) {
        // Worked out while the tab is still bound to its old table, so the tab itself is passed to
        // be left out. If tabs A and B share a table and A moves away, B still holds it.
        const bool held = TableAssignments::heldByAnotherTab(tabs_.sessions(), *from, tab.get());
        // The edited invoice is handed on only together with a target table, so its order follows
        // the tab there. Without a target neither is passed.
        if (chosen) release(*from, tab->editingInvoiceId, held, chosen);
        else release(*from, std::nullopt, held);
    }
    if (chosen) markOccupied(*chosen);
    // Bound to the tab the picker was opened for, whichever is active now.
    tab->selectedTableId = chosen;
    // After the new binding, so that the saved draft carries it; changed() comes last, when
    // listeners can read the finished state.
    tabs_.scheduleSave();
    updateChip();
    emit changed();
}

bool TableSelector::holdsAnotherOrder(const CartSession& tab, const QString& chosen) const
{
    // The edited document's order would go onto that table with the tab; a
    // table shows one open order, so one of the two would be lost from sight.
    if (!enabled_ || !tab.editingInvoiceId) return false;
    std::optional<qint64> held;
    try {
        held = RestaurantTablesService(db_).otherOpenOrderOn(chosen, tab.editingInvoiceId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the orders of a table"), error);
        // A failed read counts as no other order: it is logged and the change goes on.
        return false;
    }
    if (!held) return false;
    // The warning is shown here, so a caller that gets true only has to return.
    if (page_) EnhancedSnackBar::showWarning(page_, tables_text::tableHoldsOrder(tableName(chosen), *held));
    return true;
}

std::optional<QString> TableSelector::editedOrderTable(const CartSession& tab) const
{
    if (!enabled_ || !tab.editingInvoiceId) return std::nullopt;
    try {
        // Needed when the tab itself has no table: the order it edits may still sit on one, and
        // move() uses that as the table to leave.
        return RestaurantTablesService(db_).tableOfOrder(*tab.editingInvoiceId);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading the table of an order"), error);
        return std::nullopt;
    }
}

void TableSelector::occupyRestored(const QStringList& tableIds)
{
    // Each table is written on its own, so one failure does not stop the rest. Three ids make
    // three writes but a single changed(), and an empty list makes none.
    for (const QString& id : tableIds) markOccupied(id);
    if (!tableIds.isEmpty()) {
        updateChip();
        emit changed();
    }
}

void TableSelector::markOccupied(const QString& tableId)
{
    if (!enabled_) return;
    try {
        (void)RestaurantTablesService(db_).markOccupied(tableId);
        // Reached only when the write did not throw, so a failed one leaves the counter as it was.
        ++refreshCounter_;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error marking table occupied"), error);
    }
}

void TableSelector::release(const QString& tableId, std::optional<qint64> editingInvoiceId, bool heldByAnotherTab,
                            const std::optional<QString>& movedTo)
{
    // With the module off no table is written, so callers need not test for it themselves.
    if (!enabled_) return;
    try {
        (void)RestaurantTablesService(db_).releaseTable(tableId, editingInvoiceId, heldByAnotherTab, movedTo);
        ++refreshCounter_;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error releasing table"), error);
    }
}

}  // namespace orvo

#include "moc_table_selector.cpp"
