// The kitchen display board: a header (back arrow when pushed in the main
// window, title, selection control, filter), the order cards, the bulk
// buttons of selection mode and the filter popup. It owns its controller,
// which reloads on its own timers while the page lives. UI thread.
#pragma once

#include "app/features/kitchen_display/pages/kitchen_display_filter_popup.h"
#include "app/features/kitchen_display/services/kitchen_board_controller.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvo {

class KitchenOrderListView;
class KitchenOrdersModel;

class KitchenDisplayPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Pushed inside the main window: a back arrow, and the shared connection's writes followed.
        bool inMainWindow = false;
    };

    KitchenDisplayPage(KitchenBoardController::ConnectionSource source, Options options, QWidget* parent = nullptr);
    ~KitchenDisplayPage() override;

    [[nodiscard]] KitchenBoardController& controller() { return *controller_; }
    [[nodiscard]] KitchenOrderListView* listView() const { return list_; }
    [[nodiscard]] QToolButton* filterButton() const { return filterButton_; }
    [[nodiscard]] KitchenDisplayFilterPopup* filterPopup() const { return popup_; }
    void showFilterPopup();
    void closeFilterPopup();

signals:
    void backRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContent();
    QWidget* buildMultiSelectActions();
    QWidget* centredMessage(char16_t icon, QLabel** label);
    void rebuild();
    void placeFloatingButtons();

    KitchenBoardController* controller_;
    KitchenOrdersModel* model_;
    bool inMainWindow_;
    QToolButton* selectionButton_ = nullptr;
    QToolButton* selectAllButton_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    KitchenOrderListView* list_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QWidget* floating_ = nullptr;
    QPointer<KitchenDisplayFilterPopup> popup_;
};

}  // namespace orvo
