// The student of each subscription that has one, as "<first> <last>", for
// the cards of subscription documents. One short local read; a failure is
// logged and reads as no names. Used on the database's thread.
#pragma once

#include <QHash>
#include <QString>

namespace orvo {

class AppDatabase;

class SubscriptionStudentNames {
public:
    // Subscription id -> student name, for live subscriptions with a student.
    [[nodiscard]] static QHash<qint64, QString> load(AppDatabase& db);
};

}  // namespace orvo
