// Paints the all-tasks list of the calendar page: group headers as tinted
// bands, entries as cards (date box, title, description or order lines, the
// status badge and action buttons of a task, an order's total). A tap on a
// task card expands it over 250 ms to show its priority, category, duration
// and assignees; a tap on another card asks the page to open it. The row
// after the last shown one, while more remain, is a turning ring. UI thread.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/pos/services/order_event.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class QTimer;
class QVariantAnimation;

namespace orvo {

class CalendarTaskListModel;

class CalendarEntryCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kExpandMs = 250;
    enum class Action { complete, postpone, cancel };

    // What a card shows besides its texts.
    struct State {
        bool isTask = false;
        bool overdue = false;
        QString badge;  // English; empty for orders and attendance
        bool actions = false;
    };
    // A postponed task is the live copy: it can be overdue and keeps its buttons.
    [[nodiscard]] static State stateOf(const OrderEvent& entry, const QDateTime& now);
    // The amount an order's card shows at its end, in the main currency.
    [[nodiscard]] static QString amountOf(const OrderEvent& entry);
    // A task's description as its card draws it: each line in its own
    // direction on a right-to-left card, so an English history line
    // ("[Jan 3, 3:11 AM] Cancelled") keeps its stamp in front.
    [[nodiscard]] static QString descriptionShown(const QString& description, Qt::LayoutDirection direction);
    // "HIGH" error red, "MEDIUM" warning orange, "LOW" success green, else grey.
    [[nodiscard]] static QColor priorityColor(const QString& priority);

    using TaskLookup = std::function<const Task*(qint64 id)>;
    CalendarEntryCardDelegate(CalendarTaskListModel* model, TaskLookup tasks, QObject* parent = nullptr);

    void setArabic(bool arabic) { arabic_ = arabic; }
    void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }
    // Expands a collapsed card and collapses an expanded one, animated.
    void toggle(const QString& entryId);
    [[nodiscard]] bool isExpanded(const QString& entryId) const { return expanded_.contains(entryId); }
    // 0 collapsed, 1 expanded; between while the height moves.
    [[nodiscard]] double expansion(const QString& entryId) const { return progress_.value(entryId, 0.0); }
    // Where a task card's action button sits, for `option.rect` of its row.
    [[nodiscard]] QRect actionRect(const QStyleOptionViewItem& option, const QModelIndex& index, Action action) const;
    // A task card's status badge, then (while expanded) its chips: where each sits for `option.rect`.
    [[nodiscard]] std::vector<QRect> labelRects(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Where an entry card's title is drawn, for `option.rect` of its row.
    [[nodiscard]] QRect titleRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The tooltip a hovered action button shows, in the active language.
    [[nodiscard]] QString actionTip(Action action) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void actionRequested(const QString& entryId, CalendarEntryCardDelegate::Action action);
    // A card that does not expand (an order or an attendance occurrence).
    void entryOpened(const OrderEvent& entry);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    struct Layout;
    // A word on a tinted box: the badge (no glyph) or a chip.
    struct Label {
        QRect rect;
        QString text;
        QColor colour;
        char16_t glyph = 0;
    };
    [[nodiscard]] std::vector<Label> labelsOf(const Layout& layout, const QFont& font, const OrderEvent& entry,
                                              const State& state) const;
    [[nodiscard]] static QRect buttonRect(const Layout& layout, Action action);
    [[nodiscard]] Layout layoutOf(const QStyleOptionViewItem& option, const OrderEvent& entry) const;
    void paintHeader(QPainter* painter, const QRect& rect, const QModelIndex& index, Qt::LayoutDirection dir) const;
    void paintCard(QPainter* painter, const QStyleOptionViewItem& option, const OrderEvent& entry) const;
    void paintExpanded(QPainter* painter, const Layout& layout, const OrderEvent& entry, bool overdue,
                       const std::vector<Label>& labels) const;
    void paintProgress(QPainter* painter, const QRect& rect) const;
    [[nodiscard]] QString tr2(const char* en, const char* ar) const;
    [[nodiscard]] QDateTime now() const { return now_ ? now_() : QDateTime::currentDateTime(); }

    CalendarTaskListModel* model_;
    TaskLookup tasks_;
    std::function<QDateTime()> now_;
    bool arabic_ = false;
    QSet<QString> expanded_;
    QHash<QString, double> progress_;
    QHash<QString, QVariantAnimation*> running_;
    // The progress row's ring turns while it is painted.
    QTimer* spin_ = nullptr;
    int spinAngle_ = 0;
    mutable QRect progressRect_;
    mutable bool progressPainted_ = false;
};

}  // namespace orvo
