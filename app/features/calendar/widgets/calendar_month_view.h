// The calendar page's month mode: a header with the month's name and its
// chevrons, the weekday names from Monday, and six painted weeks whose cells
// list the day's entries as pills. A tap on a pill hands its entry to the
// page; a tap elsewhere in a cell asks for a new task that day. By keys the
// arrows move a day cursor (across months too), Page Up and Down step a
// month, Up and Down also go through the day's pills and Enter acts as the tap would.
// Shows what the page gives and stores nothing. UI thread; owned by the page.
#pragma once

#include "app/features/pos/services/order_event.h"
#include "app/features/calendar/widgets/calendar_month_layout.h"
#include "app/widgets/text_layout_cache.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace orvo {

class CalendarMonthView : public QWidget {
    Q_OBJECT
public:
    using EntriesOf = std::function<std::vector<OrderEvent>(const QDate&)>;

    struct PlacedPill {
        QRectF rect;
        OrderEvent entry;
        double factor = 1;
    };

    explicit CalendarMonthView(QWidget* parent = nullptr);

    // Shows the month of `day` (a new month forgets the cells' scrolling) and
    // reads the cells' entries again when next painted.
    void setMonth(const QDate& day);
    [[nodiscard]] QDate month() const { return month_; }
    // Where the cells read their entries; they are sorted by time for display.
    void setEntries(EntriesOf entries);
    void setToday(const QDate& today);
    [[nodiscard]] const std::vector<QDate>& days() const { return days_; }

    [[nodiscard]] QRectF cellRect(int index) const;
    [[nodiscard]] std::vector<PlacedPill> pillsOf(int index) const;
    [[nodiscard]] calendar_month::PillLayout pillLayoutOf(int index) const;
    // The entry under a point, if any, and the cell index under it (-1 outside).
    [[nodiscard]] int cellAt(const QPointF& point) const;
    [[nodiscard]] QString title() const;
    // The keyboard's day and, when the keys have gone into it, its pill (-1: the day itself).
    [[nodiscard]] QDate keyDay() const { return keyDay_; }
    [[nodiscard]] int keyPill() const { return keyPill_; }

signals:
    void monthChanged(const QDate& firstOfMonth);
    void addTaskRequested(const QDate& day);
    void entryActivated(const OrderEvent& entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void putChevronsFirst();
    [[nodiscard]] QRectF gridRect() const;
    [[nodiscard]] QRectF entryArea(int index) const;
    // The cell's entries by time, read once until the month or the source changes.
    [[nodiscard]] const std::vector<OrderEvent>& entriesOf(int index) const;
    [[nodiscard]] bool arabic() const;
    void paintWeekdays(QPainter& painter, const QRectF& row) const;
    void paintCell(QPainter& painter, int index) const;
    // `cellFill`: the opaque colour of the cell under the pill, which its text is toned to read on.
    void paintPill(QPainter& painter, const PlacedPill& pill, bool hovered, const QColor& cellFill) const;
    // The view's font at a pill's size, weight and strike-out, made once and
    // kept while the view's font stays: a font made for every pill was looked
    // up again for measuring and for drawing.
    [[nodiscard]] QFont pillFont(double pointSize, QFont::Weight weight, bool strikeOut) const;
    void refreshTitle();
    [[nodiscard]] int indexOf(const QDate& day) const;
    // Moves the day cursor, turning the month when the day lies outside it.
    void keyTo(const QDate& day);
    void keyDown();
    void keyUp();
    // Scrolls a crowded day so that its keyed pill is in sight.
    void showKeyPill();

    QDate month_;
    QDate today_ = QDate::currentDate();
    std::vector<QDate> days_;
    EntriesOf entries_;
    mutable std::vector<std::optional<std::vector<OrderEvent>>> cells_;
    QHash<int, double> scroll_;
    struct PillFont {
        double pointSize;
        QFont::Weight weight;
        bool strikeOut;
        QFont font;
    };
    static constexpr std::size_t kMostPillFonts = 16;
    mutable QFont pillFontsOf_;
    mutable std::vector<PillFont> pillFonts_;
    mutable TextLayoutCache pillTexts_;
    QDate keyDay_;
    int keyPill_ = -1;
    int hoveredCell_ = -1;
    QString hoveredPill_;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
};

}  // namespace orvo
