// The restaurant tables of the till's cart tabs: the chip in the tab bar that
// shows the active tab's table and opens the picker, binding the chosen
// table (or none) to that tab, the confirmation before a tab with lines
// changes tables, and the occupy and release writes when tabs take, restore
// or leave a table. Does nothing while the tables module is off.
// UI thread; owned by the till page, which owns the tabs and the file.
#pragma once

#include "app/features/pos/services/cart_tabs.h"

#include <QFrame>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRgb>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;

namespace orvo {

class AppDatabase;
class TableChangeDialog;
class TablePickerDialog;

// The chip: the tables icon, the table's name or "Table: —", a badge with the
// number of tabs on that table when more than one, and a drop-down arrow.
class TableSelectorChip : public QFrame {
    Q_OBJECT
public:
    explicit TableSelectorChip(QWidget* parent = nullptr);
    void setTable(const std::optional<QString>& tableId, const QString& label, int tabCount);
    [[nodiscard]] QString text() const;
    [[nodiscard]] QString badgeText() const;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showLabel();
    void showIcon();

    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* badge_ = nullptr;
    bool hasTable_ = false;
    QString label_;
};

class TableSelector : public QObject {
    Q_OBJECT
public:
    // `enabled`: the tables module ("tables_management") as read at the till's start.
    TableSelector(AppDatabase& db, CartTabs& tabs, bool enabled, QWidget* page);

    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    [[nodiscard]] TableSelectorChip* chip() const { return chip_; }
    // Raised after every occupy or release that was written.
    [[nodiscard]] int refreshCounter() const { return refreshCounter_; }
    [[nodiscard]] QString tableName(const std::optional<QString>& tableId) const;
    [[nodiscard]] QHash<QString, QRgb> groupColors() const;
    // A tables screen to open from the picker's "Manage" actions; without one they are not offered.
    void setManageHandler(std::function<void()> handler) { manage_ = std::move(handler); }

    void loadTableNames();
    // The chip follows the active tab (shown for a till order while the module is on).
    void updateChip();
    // The picker for the active tab.
    TablePickerDialog* showPicker();
    // Restored draft tabs take their tables again.
    void occupyRestored(const QStringList& tableIds);

signals:
    // A tab's table or a table's status changed: the till redraws its tab bar.
    void changed();

private:
    void onPicked(const CartTab& tab, const std::optional<QString>& chosen);
    void move(const CartTab& tab, const std::optional<QString>& chosen);
    void markOccupied(const QString& tableId);
    // Whether the tab edits a document and `chosen` holds another open order
    // (said in a warning; the tab stays where it is).
    bool holdsAnotherOrder(const CartSession& tab, const QString& chosen) const;
    // The table the edited document's open order is on, if any.
    std::optional<QString> editedOrderTable(const CartSession& tab) const;
    // `movedTo`: the table the tab moves on to, which an edited order follows.
    void release(const QString& tableId, std::optional<qint64> editingInvoiceId, bool heldByAnotherTab,
                 const std::optional<QString>& movedTo = std::nullopt);

    AppDatabase& db_;
    CartTabs& tabs_;
    QPointer<QWidget> page_;
    TableSelectorChip* chip_ = nullptr;
    QHash<QString, QString> names_;
    std::function<void()> manage_;
    bool enabled_ = false;
    int refreshCounter_ = 0;
};

}  // namespace orvo
