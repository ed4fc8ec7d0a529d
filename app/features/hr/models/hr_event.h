// One people-management event ("hr_events"); the system publishes only
// "hired". The payload keeps its keys in the order they were given, so the
// stored JSON reads as written. A value; any thread.
#pragma once

#include "app/data/tables/people_core_tables.h"

#include <QJsonValue>
#include <QString>

#include <utility>
#include <vector>

namespace orvo {

using HrEventPayload = std::vector<std::pair<QString, QJsonValue>>;

struct HrEvent {
    static inline const QString hired = QStringLiteral("hired");

    QString id;
    QString eventType = hired;
    QString employeeId;
    sql::DateTime timestamp;
    HrEventPayload payload;
    bool isPushed = false;

    HrEvent(QString employeeId, QString id, HrEventPayload payload, sql::DateTime now);

    // Compact JSON object text with the keys in payload order.
    [[nodiscard]] static QString payloadJson(const HrEventPayload& payload);
    // updatedAt and deletedAt absent: the table's defaults apply.
    [[nodiscard]] db::HrEventsCompanion toCompanion(sql::DateTime now) const;
};

}  // namespace orvo
