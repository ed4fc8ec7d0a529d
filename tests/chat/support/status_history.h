// Test fixture: a trigger on a user's chat file that records every change of
// messages.status in a side table, so a test can read each message's status
// history and check that it never stepped back outside the allowed moves.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/services/message_status.h"

#include <QStringList>

#include <map>

namespace orvo::test {

class StatusHistory {
public:
    static void install(chat::ChatDatabase& database)
    {
        database
            .run([](chat::ChatDatabaseBase& db) {
                db.connection().exec(
                    "CREATE TABLE IF NOT EXISTS test_status_history (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "message_id TEXT NOT NULL, old_status TEXT, new_status TEXT)");
                db.connection().exec(
                    "CREATE TRIGGER IF NOT EXISTS test_status_history_trigger AFTER UPDATE OF status ON messages "
                    "WHEN OLD.status IS NOT NEW.status BEGIN "
                    "INSERT INTO test_status_history (message_id, old_status, new_status) "
                    "VALUES (NEW.id, OLD.status, NEW.status); END");
            })
            .waitForFinished();
    }

    // Each message's statuses in order, the first being the one before any change.
    static std::map<QString, QStringList> read(chat::ChatDatabase& database)
    {
        return database
            .run([](chat::ChatDatabaseBase& db) {
                std::map<QString, QStringList> history;
                for (const auto& row : db.connection().query(
                         "SELECT message_id, old_status, new_status FROM test_status_history ORDER BY seq")) {
                    QStringList& steps = history[row.value(QStringLiteral("message_id")).text()];
                    if (steps.isEmpty()) steps << row.value(QStringLiteral("old_status")).text();
                    steps << row.value(QStringLiteral("new_status")).text();
                }
                return history;
            })
            .result();
    }

    // The moves that step back outside the transition table ("id: a -> b").
    static QStringList stepsBack(chat::ChatDatabase& database)
    {
        QStringList wrong;
        for (const auto& [id, steps] : read(database)) {
            for (int i = 1; i < steps.size(); ++i) {
                if (!chat::MessageStatus::shouldUpdateStatus(steps[i - 1], steps[i],
                                                             chat::StatusUpdateSource::reconciliation)) {
                    wrong << QStringLiteral("%1: %2 -> %3").arg(id, steps[i - 1], steps[i]);
                }
            }
        }
        return wrong;
    }
};

}  // namespace orvo::test
