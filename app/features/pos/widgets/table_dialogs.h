// The till's table dialogs: the picker that lists the restaurant's tables by
// floor and section for one cart tab, and the confirmation asked before a
// tab that holds lines moves from one table to another.
// UI thread; opened over the till page, deleted on close.
#pragma once

#include "app/features/restaurant/services/restaurant_tables_service.h"

#include <QDialog>
#include <QString>

#include <optional>

class QVBoxLayout;

namespace orvo {

class TablePickerDialog : public QDialog {
    Q_OBJECT
public:
    // `canManage`: the "Manage" actions are offered (a tables screen exists).
    TablePickerDialog(const RestaurantFloorPlan& plan, const std::optional<QString>& currentTableId, bool canManage,
                      QWidget* parent = nullptr);

    // A table id, "__walk_in__", "__manage__", or none (cancelled, dismissed,
    // or "Manage floors & tables").
    [[nodiscard]] const std::optional<QString>& choice() const { return choice_; }
    // Whether "Manage floors & tables" closed it.
    [[nodiscard]] bool manageAsked() const { return manageAsked_; }
    // Closes with `value` as the choice (a tap on a row or card).
    void choose(const QString& value);

private:
    void buildEmpty(QVBoxLayout* column, const RestaurantFloorPlan& plan, bool canManage);
    void buildList(QVBoxLayout* column, const RestaurantFloorPlan& plan, const std::optional<QString>& current);

    std::optional<QString> choice_;
    bool manageAsked_ = false;
};

class TableChangeDialog : public QDialog {
    Q_OBJECT
public:
    TableChangeDialog(const std::optional<RestaurantTableDetails>& from, const std::optional<RestaurantTableDetails>& to,
                      QWidget* parent = nullptr);
    // "<label>: <name>" and "<floor> › <section> • <capacity> guests", or "—".
    [[nodiscard]] static QString cardText(const std::optional<RestaurantTableDetails>& details, const QString& label);
};

}  // namespace orvo
