// The subscriptions tab's list: cards of subscriptions and, in a grouped
// list, the group headers, painted by a delegate over a flat row model; the
// header of the group under the top edge stays pinned there, as in the
// document lists. A tap on a header folds or unfolds its group, on a card's
// round button asks to deactivate or reactivate, anywhere else on a card
// selects it. UI thread; a child of the page.
#pragma once

#include "app/features/recurring/services/recurring_page_filters.h"

#include <QListView>
#include <QSet>

#include <optional>

class QVariantAnimation;

namespace orvo {

class SubscriptionListView : public QListView {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 46;
    static constexpr int kCardHeight = 72;
    static constexpr int kCardGap = 8;

    explicit SubscriptionListView(QWidget* parent = nullptr);
    ~SubscriptionListView() override;

    // `grouped` false: one list without headers. Entries must outlive the view's next call.
    void setGroups(std::vector<SubscriptionGroup> groups, bool grouped, const QSet<QString>& collapsed,
                   std::optional<qint64> selectedId, bool english);
    [[nodiscard]] int rowCountShown() const;
    // The row of a subscription's card, -1 when not shown; of a group's header.
    [[nodiscard]] int rowOfSubscription(qint64 id) const;
    [[nodiscard]] int rowOfGroup(const QString& key) const;
    [[nodiscard]] QRect actionButtonRect(int row) const;
    // The row of the header drawn pinned at the top; -1 when none is.
    [[nodiscard]] int pinnedHeaderRow() const;
    // The tooltip of a card's round button: "Deactivate" or "Reactivate".
    [[nodiscard]] QString actionTooltip(int row) const;
    // The turn of a group header's down arrow in degrees: 0 unfolded, a
    // quarter turn counter-clockwise folded (clockwise in Arabic), between while it turns.
    [[nodiscard]] double arrowTurn(const QString& key) const;
    static constexpr int kTurnMs = 200;

signals:
    void subscriptionTapped(qint64 id);
    void toggleRequested(qint64 id);
    void groupTapped(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    class Model;
    class Delegate;
    Model* model_;
    Delegate* delegate_;
    QVariantAnimation* turn_;
    QString turning_;
    double turnStep_ = 1;
    QSet<QString> collapsed_;
    bool grouped_ = false;
};

}  // namespace orvo
