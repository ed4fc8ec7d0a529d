// An employee's week of work ("timesheets", weeks from Monday) and its days
// ("time_entries", one per worked day with the hours). Created as "draft";
// nothing here moves a timesheet on. Values; any thread.
#pragma once

#include "app/data/tables/people_time_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct TimeEntry {
    std::optional<QString> id;  // none before the first save
    std::optional<qint64> remoteId;
    QString timesheetId;
    sql::DateTime date;  // the day's local midnight
    double hours = 0;
    std::optional<QString> payCode;
    std::optional<QString> notes;
    std::optional<sql::DateTime> updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static TimeEntry fromData(const db::TimeEntry& row) { return hr_fields::fromRow<TimeEntry>(row); }
    [[nodiscard]] db::TimeEntriesCompanion toCompanion(const sql::DateTime& now) const
    {
        return hr_fields::toCompanion<db::TimeEntriesCompanion>(*this, now);
    }
    [[nodiscard]] TimeEntry copyWith(const QString& newId) const { return hr_fields::withId(*this, newId); }
    [[nodiscard]] QDate day() const { return date.toQDateTime().date(); }
    // H:MM of whole minutes: 7.5 -> "7:30", 7.999 -> "8:00".
    [[nodiscard]] static QString formattedHours(double hours);
    [[nodiscard]] QString formattedHours() const { return formattedHours(hours); }
    // Hours from a cell's text: "" -> 0, "7.5", "7:30", "07:30" -> 7.5. None
    // for what is no time of a day: letters, "7:", ":30", below 0, over 24,
    // minutes of 60 or more.
    [[nodiscard]] static std::optional<double> parseHours(const QString& text);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.timesheetId, b.timesheetId);
        f(a.date, b.date);
        f(a.hours, b.hours);
        f(a.payCode, b.payCode);
        f(a.notes, b.notes);
    }
};

struct Timesheet {
    QString id;
    std::optional<qint64> remoteId;
    QString employeeId;
    sql::DateTime weekStartDate;  // Monday, local midnight
    QString status = QStringLiteral("draft");
    std::optional<QString> approverId;
    std::optional<sql::DateTime> submittedAt;
    std::optional<sql::DateTime> approvedAt;
    std::optional<QString> notes;
    std::vector<TimeEntry> entries;  // not a column
    std::optional<sql::DateTime> createdAt;
    std::optional<sql::DateTime> updatedAt;
    std::optional<sql::DateTime> deletedAt;
    bool isPushed = false;

    [[nodiscard]] static Timesheet fromData(const db::Timesheet& row) { return hr_fields::fromRow<Timesheet>(row); }
    [[nodiscard]] db::TimesheetsCompanion toCompanion(const sql::DateTime& now) const
    {
        return hr_fields::toCompanion<db::TimesheetsCompanion>(*this, now);
    }
    [[nodiscard]] Timesheet copyWith(std::vector<TimeEntry> newEntries) const;
    // The sum of each day's entry, weekend ones included; of two entries of
    // one day the one read last counts.
    [[nodiscard]] double totalHours() const;

    // The Monday of `day`'s week.
    [[nodiscard]] static QDate mondayOf(const QDate& day);
    // "Dec 15 - Dec 21, 2025", "Dec 29 - Jan 4, 2026".
    [[nodiscard]] static QString weekRangeText(const QDate& monday);

    // Its own columns kept as stored, by the same name on the record, the row
    // and the companion (the sync columns are common to all).
    template <class A, class B, class F>
    static void eachField(A& a, B& b, F&& f)
    {
        f(a.employeeId, b.employeeId);
        f(a.weekStartDate, b.weekStartDate);
        f(a.status, b.status);
        f(a.approverId, b.approverId);
        f(a.submittedAt, b.submittedAt);
        f(a.approvedAt, b.approvedAt);
        f(a.notes, b.notes);
    }
};

}  // namespace orvo
