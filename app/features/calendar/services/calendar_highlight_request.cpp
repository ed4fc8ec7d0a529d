/*
 * Keeps one pending highlight; a second request replaces the first, and listeners read it through
 * current().
 */
#include "app/features/calendar/services/calendar_highlight_request.h"

namespace orvo {

void CalendarHighlightRequest::request(const QString& orderId, const QDateTime& date, bool ordersOnly)
{
    current_ = CalendarHighlight{orderId, date, ordersOnly};
    emit requested();
}

void CalendarHighlightRequest::clear()
{
    current_ = {};
}

}  // namespace orvo
