// A just-scheduled order the till asks the calendar page to show: held for
// the main window, handed to each calendar page it makes and to the one on
// show, and forgotten when a page reports the highlight shown. The
// composition holds the main window's one and hands it to the till and the
// calendar; UI thread.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace orvo {

struct CalendarHighlight {
    std::optional<QString> orderId;
    std::optional<QDateTime> date;
    bool ordersOnly = false;
};

class CalendarHighlightRequest : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] const CalendarHighlight& current() const { return current_; }
    // Held until cleared; emits requested.
    void request(const QString& orderId, const QDateTime& date, bool ordersOnly);
    // The page has shown the highlight: the id, the date and the orders-only wish go.
    void clear();

signals:
    void requested();

private:
    CalendarHighlight current_;
};

}  // namespace orvo
