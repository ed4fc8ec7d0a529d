// The event editor on a real business file: opens the page (embedded, with
// its callbacks recorded) and finds the dialogs it opens, so flows run
// offscreen against the real event service.
#pragma once

#include "app/data/app_database.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

// Each test gets a fresh database in its own temporary directory, and open() builds an embedded
// page on it whose callbacks write into the fixture's counters. Tests then drive dialogs through
// dialog() and click(), and check results through a separate service on the same database or
// through the snack bar text. Locale and sync state are process-wide singletons, so they are reset
// both before and after each test.
class EventEditorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before the database is opened, and gtest then skips
        // the test body.
        ASSERT_TRUE(dir.isValid());
        db = AppDatabase::open(dir.filePath(QStringLiteral("app_test.db")));
        AutoSyncService::instance().resetForTesting();
        language("en");
    }
    void TearDown() override
    {
        // The page holds a reference to the database and callbacks into this fixture, so it goes
        // first, while both still exist.
        page.reset();
        language("en");
        AutoSyncService::instance().resetForTesting();
    }
    // The program's language, as the settings switch it: the messages and
    // the page's own labels follow it together.
    static void language(const char* code)
    {
        LocaleService::instance().setLocale(QString::fromLatin1(code), false);
        AppLocalizations::setActiveLocale(QString::fromLatin1(code));
    }

    CreateEventPage& open(std::optional<AttendanceEvent> event = std::nullopt, int width = 1200)
    {
        // Without this, make_unique would build the new page while the old one was still alive.
        // closes and savedIds are not cleared, so they add up over several open() calls in one
        // test.
        page.reset();
        CreateEventOptions options;
        options.event = std::move(event);
        options.isEmbedded = true;
        options.onClose = [this] { ++closes; };
        options.onSaved = [this](qint64 id) { savedIds.push_back(id); };
        options.prompts = prompts;
        page = std::make_unique<CreateEventPage>(*db, std::move(options));
        page->resize(width, 900);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }

    [[nodiscard]] AttendanceEventService service() const { return AttendanceEventService(*db); }
    [[nodiscard]] std::vector<AttendanceEvent> events() const { return service().getAllEvents(); }
    [[nodiscard]] AttendanceEvent lastSaved() const
    {
        EXPECT_FALSE(savedIds.empty());
        return *service().getEventById(savedIds.back());
    }

    template <typename Dialog>
    Dialog* dialog() const
    {
        // A closed dialog lingers until its deferred delete: take the one on show.
        Dialog* found = nullptr;
        // qWaitFor keeps the event loop running while it polls, so a dialog opened by a queued
        // call can still appear. After two seconds without one, the test records a failure and
        // gets null. If several match, the last visible one wins.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (Dialog* d : page->findChildren<Dialog*>())
                if (d->isVisible()) found = d;
            return found != nullptr;
        }, 2000));
        return found;
    }
    template <typename Dialog>
    static void click(Dialog* d, const char* button)
    {
        auto* b = d->template findChild<QPushButton*>(QLatin1String(button));
        // ASSERT returns only from click(), so the calling test carries on after a missing button.
        ASSERT_NE(b, nullptr) << button;
        b->click();
        QCoreApplication::processEvents();
    }
    static QString snackMessage()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }

    static AttendanceEvent template_(EventType type, std::optional<RecurrencePattern> pattern = std::nullopt)
    {
        AttendanceEvent e;
        e.eventType = type;
        e.recurrencePattern = std::move(pattern);
        // Only one of the two dates is set: oneTime fills eventDate, any other type
        // recurrenceStartDate. Both use Monday 3 March 2025 at midnight.
        if (type == EventType::oneTime) e.eventDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        else e.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        return e;
    }
    static RecurrencePattern pattern(RecurrenceFrequency frequency, std::optional<std::vector<int>> days = std::nullopt,
                                     std::optional<QJsonObject> custom = std::nullopt)
    {
        RecurrencePattern p;
        p.frequency = frequency;
        p.daysOfWeek = std::move(days);
        p.customPattern = std::move(custom);
        return p;
    }

    // Members are destroyed in reverse order, so the page goes before the database, and the
    // database before its directory.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    std::unique_ptr<CreateEventPage> page;
    std::shared_ptr<ScriptedContactPrompts> prompts = std::make_shared<ScriptedContactPrompts>();
    int closes = 0;
    std::vector<qint64> savedIds;
};

}  // namespace orvo::test
