// The groups the create-calendar dialog offers, read from a real file: every
// active group for the main user, administered ones for anyone else, none
// with the nursery feature off or without a user, and a failed main-user
// check counting as not the main user.
#include "app/features/calendar/services/calendar_group_offer.h"

#include "app/features/calendar/services/calendar_page_controller.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/print_test_tools.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <stdexcept>

namespace orvo {
namespace {

// Seeds four groups. u1 and u7 each coach an active one, Bees and Cubs; the other two also belong
// to u7 but are inactive or deleted. The main user should therefore see two groups and u7 just
// Cubs.
class CalendarGroupOfferTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        // The base opens the business file that the inserts below need.
        DataServiceFixture::SetUp();
        addGroup("Bees", "u1", true, false);
        addGroup("Cubs", "u7", true, false);
        addGroup("Owls", "u7", false, false);  // inactive
        addGroup("Foxes", "u7", true, true);   // deleted
    }

    // A deleted group gets the value 1 in deleted_at, any other an empty value. Names go through
    // fromLatin1, so they must be Latin-1 text.
    void addGroup(const char* name, const char* coach, bool active, bool deleted)
    {
        db->connection().execute("INSERT INTO student_groups (name, coach_user_id, is_active, created_at, updated_at, "
                                 "deleted_at) VALUES (?, ?, ?, 0, 0, ?)",
                                 {sql::SqlValue(QString::fromLatin1(name)), sql::SqlValue(QString::fromLatin1(coach)),
                                  sql::SqlValue(qint64(active)),
                                  deleted ? sql::SqlValue(qint64(1)) : sql::SqlValue()});
    }

    static QStringList names(const CalendarGroupOffer& offer)
    {
        QStringList list;
        for (const auto& g : offer.groups) list << g.name;
        return list;
    }
};

TEST_F(CalendarGroupOfferTest, WhoIsAskingDecidesTheGroups)
{
    const MainUserCheck main = [] { return true; };
    const MainUserCheck other = [] { return false; };
    // The return type is spelled out because a body that only throws would be deduced as void and
    // not fit a check that returns bool.
    const MainUserCheck broken = []() -> bool { throw std::runtime_error("server unreachable"); };
    struct Case {
        const char* name;
        bool nursery;
        std::optional<QString> userId;
        MainUserCheck check;
        bool mainUser;
        QStringList groups;
        const char* logged;
    };
    // With the nursery off, the user is still reported as the main user but gets no groups. A
    // check that throws is logged and the read goes on as for any other user, so u7 still gets
    // Cubs.
    const Case cases[] = {
        {"nursery off", false, QStringLiteral("u1"), main, true, {}, "Cannot load groups: nurseryEnabled=false"},
        {"main user", true, QStringLiteral("u1"), main, true, {"Bees", "Cubs"}, "Main user: Found 2 active groups"},
        {"group admin", true, QStringLiteral("u7"), other, false, {"Cubs"}, "Found 1 groups where user is admin"},
        {"no user id", true, std::nullopt, other, false, {}, "Is main user: false"},
        {"failed check", true, QStringLiteral("u7"), broken, false, {"Cubs"}, "Error getting current user ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        const CalendarGroupOffer offer =
            calendar_group_offer::read(db->connection().path(), c.nursery, c.userId, c.check);
        EXPECT_EQ(offer.nurseryEnabled, c.nursery);
        EXPECT_EQ(offer.mainUser, c.mainUser);
        EXPECT_EQ(names(offer), c.groups);
        EXPECT_TRUE(log.text().contains(QLatin1String(c.logged))) << log.text().toStdString();
    }
}

TEST_F(CalendarGroupOfferTest, TheControllerAnswersOnTheUiThreadAndNotAfterItsAskerIsGone)
{
    CalendarPageController controller(*db, nullptr);
    bool checkedOffThread = false;
    controller.setMainUserCheck([&] {
        // Written by the thread that runs the check and read by the test after the answer has
        // arrived.
        checkedOffThread = QThread::currentThread() != qApp->thread();
        return true;
    });
    std::optional<CalendarGroupOffer> answer;
    QObject asker;
    // The call returns before the answer is there; the callback needs the event loop, which the
    // wait below runs.
    controller.loadGroupOffer(&asker, [&](const CalendarGroupOffer& offer) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        answer = offer;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(checkedOffThread);
    // A timed-out wait above does not end the test, so the optional is tested before it is read.
    EXPECT_TRUE(answer && answer->mainUser);

    bool called = false;
    {
        // Destroyed at the end of this block, before the event loop runs again, so the answer
        // finds its asker gone.
        QObject gone;
        controller.loadGroupOffer(&gone, [&](const CalendarGroupOffer&) { called = true; });
    }
    // Expected to time out: it runs the event loop for the full 300 ms to give a late answer the
    // chance to show up.
    EXPECT_FALSE(QTest::qWaitFor([&] { return called; }, 300));
}

}  // namespace
}  // namespace orvo
