// Test fixture of the push path: a real chat database file and preference
// store, a signed-in user id in the store, and small helpers to wait for a
// future and to read the chat log.
#pragma once

#include "chat/database/chat_database.h"
#include "chat/database/chat_queries.h"
#include "chat/services/database_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/utils/diagnostic_log_buffer.h"

#include <QFuture>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

inline const QString kPushMe = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000001");
inline const QString kPushPeer = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");
inline const QString kPushChat = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");

// Gives each test its own temporary directory, database and preference file, so no rows or
// settings pass from one test to another.
class PushFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = std::make_unique<chat::ChatDatabase>(dir.filePath(QStringLiteral("orvo_chat.db")));
        preferences = std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        preferences->setValue(QLatin1String(chat::OrvoChat::kStoredUserIdKey), kPushMe);
        preferences->setValue(QLatin1String(chat::OrvoChat::kUrlPreference), QStringLiteral("http://127.0.0.1:9"));
        preferences->setValue(QLatin1String(chat::OrvoChat::kAnonKeyPreference), QStringLiteral("anon"));
        // Built last because it takes the database and the preferences made above.
        store = std::make_unique<chat::DatabaseService>(*database, [] { return std::optional<QString>(); }, preferences.get());
        // The log buffer is shared by the whole process; without this, `logged` could match a line
        // from an earlier test.
        chat::DiagnosticLogBuffer::clear();
    }

    // Blocks on the insert's result, so the chat row and its mute flag are in the database before
    // the test goes on.
    void createChat(const QString& id, bool muted = false)
    {
        auto row = chat::ChatsCompanion::insert(id, QStringLiteral("direct"), QStringLiteral("[]"), QStringLiteral("{}"),
                                                QStringLiteral("[]"), QStringLiteral("{}"));
        row.isMuted = muted;
        (void)chat::ChatQueries(*database).createChat(row).result();
    }

    // Keeps the event loop turning while it waits, so replies and continuations that need this
    // thread can still run; a plain blocking wait would hold them up.
    template <class T>
    static void wait(const QFuture<T>& future, int ms = 15000)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, ms));
    }

    // Matches any part of a line, so tests can leave out what surrounds the text.
    static bool logged(const QString& text)
    {
        for (const QString& line : chat::DiagnosticLogBuffer::lines())
            if (line.contains(text)) return true;
        return false;
    }

    // Members are destroyed in reverse order: the store goes before the preferences and database
    // it uses, and the directory is removed last, when nothing has files open in it.
    QTemporaryDir dir;
    std::unique_ptr<chat::ChatDatabase> database;
    std::unique_ptr<QSettings> preferences;
    std::unique_ptr<chat::DatabaseService> store;
};

}  // namespace orvo::test
