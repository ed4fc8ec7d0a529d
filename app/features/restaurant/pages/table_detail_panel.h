// The sheet a tapped table opens: status, guests, time since its order, the
// current order and seven actions. It shows the copy taken when it opened;
// the screen runs the actions. UI thread, modal over the tables screen.
#pragma once

#include "app/features/restaurant/services/tables_management_controller.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QLayout;
class QPushButton;
class QResizeEvent;
class QVBoxLayout;

namespace orvo {

class TableDetailPanel : public QDialog {
    Q_OBJECT
public:
    enum class Action { viewOrder, addItems, bill, transfer, merge, toggleReserved, clear };

    TableDetailPanel(TablePanelData data, std::function<void(Action)> onAction, const QDateTime& now,
                     QWidget* parent = nullptr);
    [[nodiscard]] const TablePanelData& data() const { return data_; }
    // The button of `action`, for tests; null when not shown.
    [[nodiscard]] QPushButton* button(Action action) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRows(QVBoxLayout* column, const QDateTime& now);
    void buildActions(QVBoxLayout* column);
    // The sheet's height at `width`, its actions wrapped to it.
    [[nodiscard]] int heightAt(int width);

    TablePanelData data_;
    std::function<void(Action)> onAction_;
    QWidget* actions_ = nullptr;
    QLayout* actionsFlow_ = nullptr;
};

}  // namespace orvo
