// The business's warehouses, active and inactive: create one, deactivate or
// activate one, and choose the warehouse that takes the orders ("Set as
// Orders WH", one service operation that also names it in the settings).
// `onWarehousesChanged` runs only after a default change. English only. UI
// thread; owned by the main window's pane or the inventory page's tabs.
#pragma once

#include "app/data/tables/stock_tables.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

class QDialog;

namespace orvo::sql {
class ChangeSubscription;
}

namespace orvo {

class AppDatabase;
class CreateWarehouseDialog;

class WarehouseManagementPage : public QWidget {
    Q_OBJECT
public:
    // Asks for the new warehouse's fields; the default shows the dialog.
    using CreatePrompt = std::function<void(QWidget* page, std::function<void(CreateWarehouseDialog&)> created)>;

    WarehouseManagementPage(AppDatabase& db, std::function<void()> onWarehousesChanged = {},
                            QWidget* parent = nullptr);
    ~WarehouseManagementPage() override;

    void loadWarehouses();
    void showCreateWarehouseDialog();
    void toggleActive(const QString& id, bool isActive);
    void setAsDefault(const QString& id);
    void setCreatePrompt(CreatePrompt prompt) { createPrompt_ = std::move(prompt); }

    [[nodiscard]] const std::vector<db::Warehouse>& warehouses() const { return warehouses_; }
    [[nodiscard]] const QString& lastMessage() const { return lastMessage_; }
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] bool showsEmptyState() const;
    // A card's click: the warehouse's details and what it holds, in a dialog over the page.
    QDialog* openWarehouse(const QString& id);
    // The code as a person reads it: the built-in warehouse's without the id it carries.
    [[nodiscard]] static QString shownCode(const db::Warehouse& w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildBody();
    void rebuildCards();
    void watchTables();
    void reloadWhenNoMenuIsOpen();
    [[nodiscard]] QWidget* buildCard(const db::Warehouse& w);
    [[nodiscard]] QWidget* buildWarehouseActionButton(const db::Warehouse& w);
    void createFromDialog(const CreateWarehouseDialog& dialog);
    void showError(const QString& message);
    void showSuccess(const QString& message);

    AppDatabase& db_;
    std::function<void()> onWarehousesChanged_;
    CreatePrompt createPrompt_;
    std::vector<db::Warehouse> warehouses_;
    bool loading_ = true;
    QString lastMessage_;
    QLabel* badge_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    std::unique_ptr<sql::ChangeSubscription> tableChanges_;
    bool reloadWaits_ = false;
};

}  // namespace orvo
