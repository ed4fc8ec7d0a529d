// The floating panel under the Services page's filter button: the status
// ("All", "Active", "Inactive"), on the subscriptions tab also "Group By",
// and a refresh. Placed like the document lists' filter panel. UI thread; a
// popup window owned by the page, deleted when closed.
#pragma once

#include <QFrame>

#include <functional>

class QVBoxLayout;

namespace orvo {

struct RecurringFilterCallbacks {
    std::function<void(const QString&)> onStatusChanged;
    std::function<void(const QString&)> onGroupByChanged;
    std::function<void()> onRefresh;
};

class RecurringFilterPopup : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;

    RecurringFilterPopup(bool subscriptionsTab, QString status, QString groupBy, RecurringFilterCallbacks callbacks,
                         QWidget* parent = nullptr);

    [[nodiscard]] static QPoint positionUnder(const QRect& anchor, Qt::LayoutDirection direction);
    // Taps an option by its label, as a click does; false when there is none.
    bool choose(const QString& label);
    [[nodiscard]] bool hasGroupBy() const { return subscriptionsTab_; }
    [[nodiscard]] const QString& status() const { return status_; }
    [[nodiscard]] const QString& groupBy() const { return groupBy_; }

private:
    void rebuild();
    void addOption(QVBoxLayout* column, const QString& label, bool selected, std::function<void()> tap);

    bool subscriptionsTab_;
    QString status_;
    QString groupBy_;
    RecurringFilterCallbacks callbacks_;
};

}  // namespace orvo
