// The till's scheduled orders panel: a round badge over the cart sidebar's
// inner edge counts the pending scheduled orders and slides the panel out
// from behind the sidebar; the panel lists them as cards (today, overdue,
// later) and can be widened. Whether it is open and widened is remembered
// while the program runs, so the till page comes back as it was left.
// The orders and both actions are the till's: it hands them in through
// setInputs and takes the actions back through the callbacks.
// UI thread; a child of the till's content area, which places it (place()).
#pragma once

#include "app/features/pos/services/scheduled_orders_grouped.h"

#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace orvo {

struct ScheduledPanelInputs {
    ScheduledOrdersGrouped orders;
    bool isLoading = false;
    std::function<void()> onLoad;
    std::function<void(const OrderEvent&)> onComplete;
    std::function<void(const OrderEvent&)> onCancel;
    bool showTaxes = false;
    double taxPercentage = 0.0;
    bool taxIncluded = false;
};

class ScheduledOrdersPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 280;
    static constexpr int kWidening = 140;
    static constexpr int kFirstCards = 10;
    static constexpr int kMoreCards = 5;

    // `content`: the area that holds the sidebar; the badge lives there too.
    explicit ScheduledOrdersPanel(QWidget* content);
    ~ScheduledOrdersPanel() override;

    void setInputs(ScheduledPanelInputs inputs);
    [[nodiscard]] const ScheduledPanelInputs& inputs() const { return inputs_; }

    // Places the badge and the panel against `sidebar` (wide layout), or hides both.
    void place(const QRect& sidebar, bool rtl, bool wide);
    // How far the product pane moves away from the sidebar now.
    [[nodiscard]] int paneOffset() const;
    [[nodiscard]] int currentWidth() const;

    void toggle();           // the badge
    void closePanel();       // the close button
    void toggleWidened();    // the widen button
    // Jumps running slides to their end (tests, and the page shown at once).
    void finishAnimations();

    [[nodiscard]] bool isOpen() const { return open_; }
    [[nodiscard]] bool isWidened() const { return widened_; }
    [[nodiscard]] int slideDuration() const;
    [[nodiscard]] int visibleCount() const { return visibleCount_; }
    [[nodiscard]] QPushButton* badge() const { return badge_; }
    [[nodiscard]] QScrollArea* scrollArea() const { return scroll_; }
    // "7", or "99+" from 100.
    [[nodiscard]] static QString badgeText(int count);
    // Tests: the remembered flags back to closed and narrow.
    static void resetRememberedForTesting();

signals:
    // The slide or widening moved: the content area places its children again.
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader();
    void rebuildList();
    void onScrolled();
    void runSlide(bool forward);
    void runWidening(bool forward);
    [[nodiscard]] static QString listKey(const ScheduledPanelInputs& in);
    [[nodiscard]] double slide() const;
    [[nodiscard]] double widening() const;

    ScheduledPanelInputs inputs_;
    bool open_ = false;
    bool widened_ = false;
    int visibleCount_ = kFirstCards;
    QSet<QString> expandedIds_;
    QVariantAnimation* slide_ = nullptr;
    QVariantAnimation* widen_ = nullptr;
    QPointer<QPushButton> badge_;
    QToolButton* close_ = nullptr;
    QToolButton* widenButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    QLabel* status_ = nullptr;
    QString shownKey_;
    QRect sidebar_;
    bool rtl_ = false;
    bool wide_ = false;
};

}  // namespace orvo
