// The board's filter popup: status on one side, date direction and Refresh
// on the other. It floats on a transparent overlay over the whole board; a
// press outside it closes it. UI thread; owned by the page while open.
#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace orvo {

class KitchenDisplayFilterPopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    struct Callbacks {
        std::function<void(bool)> onSortChanged;
        std::function<void(const QString&)> onStatusChanged;
        std::function<void()> onRefresh;
    };

    // `overlayParent` is the board; `button` is the filter button in its coordinates.
    KitchenDisplayFilterPopup(QWidget* overlayParent, const QRect& button, bool sortAscending,
                              const QString& statusFilter, Callbacks callbacks);

    // The popup's place under `button` within an overlay `overlayWidth` wide.
    [[nodiscard]] static QRect popupGeometry(const QRect& button, int overlayWidth, bool rightToLeft, int height);

    [[nodiscard]] QWidget* panel() const { return panel_; }

signals:
    void closed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildStatusColumn();
    QWidget* buildSortColumn();
    void refreshMarks();

    QWidget* panel_ = nullptr;
    QList<QPair<QString, QAbstractButton*>> statusButtons_;
    QAbstractButton* ascending_ = nullptr;
    QAbstractButton* descending_ = nullptr;
    QLabel* caption_ = nullptr;
    bool currentSortAscending_;
    QString currentStatusFilter_;
    Callbacks callbacks_;
};

}  // namespace orvo
