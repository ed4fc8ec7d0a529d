// A task's conflict records in the words of the one who works on the task:
// "Date and time was changed on two devices: Jan 8, 9:00 AM from Desk 2
// replaced Jan 7, 10:00 AM from Desk 1." The stored records name the field
// by its column and keep values as the server's text (a time as seconds);
// this reads them back as the task dialog shows them. Reading the records
// of the file is on the UI thread, like the dialog.
#pragma once

#include "app/services/sync/sync_conflict_store.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

class AppDatabase;

class TaskConflictWords {
public:
    // The unseen records of task `taskId`; none when they cannot be read.
    [[nodiscard]] static std::vector<SyncConflict> unseenFor(AppDatabase& db, qint64 taskId);
    [[nodiscard]] static QStringList lines(const std::vector<SyncConflict>& records, bool arabic);
    // The field's name for a person ("Date and time"); an unknown column as it is.
    [[nodiscard]] static QString fieldLabel(const QString& column, bool arabic);
    // A stored value as the field shows it: a time as a date and time, a
    // flag as yes or no, nothing as "(empty)".
    [[nodiscard]] static QString valueText(const QString& column, const QString& value, bool arabic);
};

}  // namespace orvo
