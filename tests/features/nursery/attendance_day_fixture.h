// A business file in Beirut with a subscriptions product, and helpers that
// make attendance events, contacts, classes, students and subscribers with a
// session limit. The subscriptions' clock is held at 10:00 today, so that
// days from tomorrow on are inside the first billing period and no session
// of them has ended.
#pragma once

#include "app/features/contacts/services/group_service.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/recurring/services/recurring_clock.h"
#include "app/features/recurring/services/session_usage_service.h"
#include "base/sqlite/connection.h"
#include "tests/features/recurring/recurring_fixture.h"

#include <stdexcept>

namespace orvo::test {

class AttendanceDayFixture : public RecurringFixture {
protected:
    void SetUp() override
    {
        RecurringFixture::SetUp();
        today = QDate::currentDate();
        now = QDateTime(today, QTime(10, 0));
        tomorrow = today.addDays(1);
    }

    // Daily from `from`, or one day only.
    qint64 event(QDate from, bool daily = true, std::optional<qint64> capacity = {}, const QString& name = "Swim")
    {
        AttendanceEventValues v;
        v.name = name;
        v.capacity = capacity;
        if (daily) {
            v.eventType = EventType::recurring;
            RecurrencePattern pattern;
            pattern.frequency = RecurrenceFrequency::daily;
            v.recurrencePattern = pattern;
            v.recurrenceStartDate = from.startOfDay();
        } else {
            v.eventDate = from.startOfDay();
        }
        return AttendanceEventService(*db).createEvent(v);
    }
    [[nodiscard]] AttendanceEvent stored(qint64 eventId) const { return *AttendanceEventService(*db).getEventById(eventId); }

    void contact(const QString& id, const QString& name, std::optional<qint64> group = {}, bool deleted = false) const
    {
        db->connection().execute("INSERT INTO contacts (id, name, group_id, deleted_at) VALUES (?, ?, ?, ?)",
                                 {id, name, group, deleted ? sql::SqlValue(qint64(1000)) : sql::SqlValue()});
    }
    qint64 contactGroup(const QString& name) const
    {
        return GroupService(*db).createGroup(name, std::nullopt, GroupType::custom, std::nullopt, std::nullopt);
    }
    qint64 studentClass(const QString& name) const
    {
        db->connection().execute("INSERT INTO student_groups (name) VALUES (?)", {name});
        return db->connection().lastInsertRowId();
    }
    qint64 student(const QString& first, const QString& last, std::optional<QString> parent = {},
                   std::optional<qint64> classId = {}) const
    {
        db->connection().execute(
            "INSERT INTO students (first_name, last_name, date_of_birth, parent_contact_id, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, class_group_id) VALUES (?, ?, 0, ?, '', '', '', '', ?)",
            {first, last, parent, classId});
        return db->connection().lastInsertRowId();
    }
    // A contact's own subject linked to the event from `from`.
    qint64 linkedContact(qint64 eventId, const QString& id, const QString& name, QDate from)
    {
        contact(id, name);
        AttendanceSubjectService subjects(*db);
        const qint64 subject = subjects.createIndividualSubject(id);
        subjects.linkSubjectToEvent(eventId, subject, from.startOfDay());
        return subject;
    }
    // A subscriber of a plan with `limit` sessions a month, linked to the event.
    std::pair<qint64, qint64> linkedSubscriber(qint64 eventId, qint64 limit, QDate from, const QString& who = "Rana")
    {
        if (!limitedPlans.contains(limit))
            limitedPlans.insert(limit, plans().addRecurringPrice(product, 1, QStringLiteral("months"),
                                                                 QStringLiteral("Limited %1").arg(limit), 50,
                                                                 std::nullopt, limit));
        const QString plan = limitedPlans.value(limit);
        NewSubscription r = request(now, std::nullopt, plan);
        if (who != QLatin1String("Rana")) r.customerId = *customer(who).id;
        const qint64 subscription = subscriptions().createSubscription(r);
        AttendanceSubjectService subjects(*db);
        const qint64 subject = subjects.createSubjectFromSubscription(subscription);
        subjects.linkSubjectToEvent(eventId, subject, from.startOfDay());
        return {subscription, subject};
    }
    // A one-session subscriber on `eventId` whose session is already used,
    // and the usage the session limit box is opened with.
    struct UsedUp {
        qint64 subscription = 0;
        qint64 subject = 0;
        SessionUsageInfo usage;
    };
    UsedUp usedUpSubscriber(qint64 eventId, const QString& who = "Rana")
    {
        const auto [subscription, subject] = linkedSubscriber(eventId, 1, today, who);
        record(eventId, subject, tomorrow.addDays(2), "present");
        const auto usage = SessionUsageService(*db).canCheckIn(subscription).usage;
        if (!usage) throw std::runtime_error("the subscriber's usage was not read");
        return {subscription, subject, *usage};
    }
    // A record written as it stands, for sessions used on other days.
    void record(qint64 eventId, qint64 subjectId, QDate day, const char* status) const
    {
        db->connection().execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status, "
                                 "check_in_time) VALUES (?, ?, ?, ?, ?)",
                                 {eventId, subjectId, day.startOfDay().toSecsSinceEpoch(), QString::fromUtf8(status),
                                  QString::fromUtf8(status) == QLatin1String("present")
                                      ? sql::SqlValue(day.startOfDay().toSecsSinceEpoch())
                                      : sql::SqlValue()});
    }
    [[nodiscard]] qint64 count(const char* sql, const sql::Args& args = {}) const
    {
        return db->connection().queryValue(sql, args)->integer();
    }

    QDate today;
    QDate tomorrow;
    QMap<qint64, QString> limitedPlans;
};

}  // namespace orvo::test
