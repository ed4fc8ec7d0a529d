// What the contact screens read and write of attendance, which the school's
// feature keeps: this month's figures of the side panel and the details page,
// and the members a group's new event takes in. The composition root binds
// it to the attendance services; a screen made without one (a page test)
// shows no attendance and links no members. Called on the thread of the file
// it is handed.
#pragma once

#include "app/utils/required.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <memory>

namespace orvo {

class AppDatabase;

struct ContactAttendancePort {
    // The contact's live records from `from` to `to` inclusive, counted by
    // status ("present", "absent", "late", "excused", ...) with "total".
    Required<QMap<QString, int>(AppDatabase& db, const QString& contactId, const QDateTime& from, const QDateTime& to)>
        statsForContact;
    // How many events the contact attends.
    Required<qint64(AppDatabase& db, const QString& contactId)> eventCountForContact;
    // Links the members of group `groupId` not yet linked to event `eventId`;
    // the number of new links. Throws when a link could not be made.
    Required<int(AppDatabase& db, qint64 eventId, qint64 groupId)> linkGroupMembersToEvent;
};

using ContactAttendance = std::shared_ptr<const ContactAttendancePort>;

}  // namespace orvo
