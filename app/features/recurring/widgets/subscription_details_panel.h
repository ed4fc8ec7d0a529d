// The panel beside the subscriptions list: the selected subscription's
// customer, product, dates, student and notes, and "Renew Now" while it is
// due for invoicing. The button is hidden while a renewal of it runs, so a
// second click cannot bill twice. UI thread; a child of the page.
#pragma once

#include "app/features/recurring/models/subscription.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class SubscriptionDetailsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SubscriptionDetailsPanel(QWidget* parent = nullptr);

    // `price`: what it was sold at, else the product's base price is shown.
    void showSubscription(const SubscriptionWithDetails& entry, std::optional<double> price, bool renewing);
    [[nodiscard]] qint64 subscriptionId() const { return id_; }
    // The value shown beside a label ("Last Invoice"), empty when no such row.
    [[nodiscard]] QString valueOf(const QString& label) const;
    [[nodiscard]] QPushButton* renewButton() const { return renew_; }

signals:
    void closeRequested();
    void renewRequested(qint64 id);

private:
    [[nodiscard]] Qt::Alignment readingStart() const;
    void addSection(const QString& title, const std::vector<std::pair<QString, QString>>& rows);

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
    QPushButton* renew_ = nullptr;
    qint64 id_ = 0;
};

}  // namespace orvo
