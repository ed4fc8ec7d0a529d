// Paints the event cards of the attendance events page (no widget per card):
// the coloured icon square, the name with the archived badge and the chips
// (type, recurrence, time, place, capacity, check-out), the description, and
// the Edit and Archive or Restore buttons, or the progress row. A press on a
// button is reported as that action, never as a tap on the card. The card's
// texts and colours are static functions so they can be checked without
// painting. UI thread; owned by the events page.
#pragma once

#include "app/features/nursery/models/attendance_event.h"

#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>

namespace orvo {

class EventCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 72;
    static constexpr int kGap = 8;
    static constexpr int kButton = 36;
    enum class Action { none, tap, edit, archive };

    explicit EventCardDelegate(QObject* parent = nullptr);

    [[nodiscard]] static Action actionAt(const QRect& card, const QPoint& pos, Qt::LayoutDirection direction);
    // "Daily", "Mon, Wed, Fri", "Monthly (22nd)", "Custom..." (Arabic forms when Arabic).
    [[nodiscard]] static QString recurrenceText(const RecurrencePattern& pattern, const std::optional<QDateTime>& date);
    // 1st 2nd 3rd 4th 11th 12th 13th 21st: English in both languages.
    [[nodiscard]] static QString ordinal(int number);
    // "One Time", "Recurring", "Scheduled Interval".
    [[nodiscard]] static QString typeLabel(EventType type);
    // The chips after the type badge, in order: recurrence, time, place, capacity, check-out.
    [[nodiscard]] static QStringList chipTexts(const AttendanceEvent& event);

    // Where the type badge and the chips go on a card `cardWidth` wide, from
    // its left edge (mirrored when right to left): after the name, wrapping
    // into runs 4 px apart when the line is full, so none is left out.
    struct ChipPlace {
        QString text;
        QRect rect;
    };
    struct CardLayout {
        int nameWidth = 0;
        int lineY = 0;  // centre of the first run, from the card's top
        int descriptionY = 0;
        int height = kCardHeight;
        std::vector<ChipPlace> chips;
    };
    [[nodiscard]] static CardLayout layoutCard(const AttendanceEvent& event, int cardWidth, const QFont& font);
    // The width the cards are laid out for, told by the page when its list resizes.
    void setAvailableWidth(int width) { availableWidth_ = width; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void actionPressed(int row, EventCardDelegate::Action action);

private:
    void paintCard(QPainter* p, const QRect& card, const AttendanceEvent& e, Qt::LayoutDirection direction) const;
    void paintChips(QPainter* p, const QRect& card, const CardLayout& layout, const AttendanceEvent& e, bool rtl) const;

    int availableWidth_ = 0;
};

}  // namespace orvo
