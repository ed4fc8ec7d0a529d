// A student's year for the attendance benchmarks: one student with its own
// subject linked to 10 daily events from 1 January 2025, and a present record
// of every day of 2025 but the 7th of each month.
#pragma once

#include "app/data/app_database.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <vector>

namespace orvo::bench {

// Fills `db`; answers the events.
inline std::vector<AttendanceEvent> fillStudentYear(AppDatabase& db)
{
    auto& c = db.connection();
    c.execute("INSERT INTO students (id, first_name, last_name, date_of_birth, parent_name, parent_phone, "
              "emergency_contact_name, emergency_contact_phone) VALUES (1, 'A', 'B', 0, 'P', '1', 'P', '1')");
    AttendanceSubjectService subjects(db);
    const qint64 subject = subjects.createIndividualSubject(std::nullopt, 1);
    const QDate first(2025, 1, 1);
    std::vector<AttendanceEvent> events;
    for (int e = 0; e < 10; ++e) {
        AttendanceEventValues v;
        v.name = QStringLiteral("Daily %1").arg(e);
        v.eventType = EventType::recurring;
        RecurrencePattern pattern;
        pattern.frequency = RecurrenceFrequency::daily;
        v.recurrencePattern = pattern;
        v.recurrenceStartDate = first.startOfDay();
        const qint64 id = AttendanceEventService(db).createEvent(v);
        subjects.linkSubjectToEvent(id, subject, first.startOfDay());
        events.push_back(*AttendanceEventService(db).getEventById(id));
        sql::Transaction transaction(c);
        for (QDate d = first; d.year() == 2025; d = d.addDays(1))
            if (d.day() != 7)
                c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES "
                          "(?, ?, ?, 'present')",
                          {id, subject, d.startOfDay().toSecsSinceEpoch()});
        transaction.commit();
    }
    return events;
}

}  // namespace orvo::bench
