// Every stock adjustment, newest first, one card per product line, with a
// direction filter and a search. Loads on a worker when made and on its
// refresh button; the newest load wins. Shown by the stock page in place of
// its content; `onBack` returns there. UI thread; owned by the stock page.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

namespace orvo {

class AppDatabase;
class StockAdjustmentListModel;

class StockAdjustmentsHistoryPage : public QWidget {
    Q_OBJECT
public:
    StockAdjustmentsHistoryPage(AppDatabase& db, std::function<void()> onBack, QWidget* parent = nullptr);

    void loadAdjustments();
    void setFilterType(const QString& type);
    void setSearchText(const QString& text);
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] StockAdjustmentListModel* model() const { return model_; }
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] bool showsEmptyState() const;

signals:
    void loaded();

private:
    void buildHeader();
    void buildBody();
    void refreshLook();
    void showFilterMenu();
    [[nodiscard]] bool arabic() const;

    AppDatabase& db_;
    std::function<void()> onBack_;
    StockAdjustmentListModel* model_ = nullptr;
    bool loading_ = true;
    quint64 loadSerial_ = 0;
    QLabel* badge_ = nullptr;
    QWidget* filterChip_ = nullptr;
    QLabel* filterChipLabel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* list_ = nullptr;
};

}  // namespace orvo
