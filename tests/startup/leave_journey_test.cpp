// A day of leave asked for at one desk and decided at another, on the real
// `orvo`: a nursery's three staff in one account database, two of them at
// computers of their own (each its own HOME, X display and accessibility
// bus). Maya asks for today by keyboard and is not offered the decision;
// the request syncs; Demo, her line manager, finds the card on the bus by
// its name and approves it by keyboard; after a sync Maya's open Leave tab
// no longer shows it waiting, she is told, and her dashboard counts one on
// leave today. Every step is read back from the bus, the business files and
// the server.
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <pqxx/pqxx>

namespace {

using orvo::test::AccessibilityBus;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kLoginShown = QStringLiteral("Login page shown");
const QString kProgress = QStringLiteral("Start-up check ended");
const QString kHomeShown = QStringLiteral("Showing main window");

constexpr auto kDemoId = "d0000000-0000-4000-8000-000000000001";
constexpr auto kMayaId = "d0000000-0000-4000-8000-000000000002";
constexpr auto kOmarId = "d0000000-0000-4000-8000-000000000003";

// One person's computer: a display, an accessibility bus, an installation
// and the program running on them.
struct Desk {
    explicit Desk(const QString& envText)
    {
        installation.writeDataFile(QStringLiteral(".env"), envText.toUtf8());
        run = std::make_unique<OrvoRun>(installation, QStringList{},
                                        bus.environmentFor(x.environmentFor(installation.environment())));
    }
    [[nodiscard]] bool ready() const { return !x.name().isEmpty() && bus.ready(); }

    XDisplay x;
    AccessibilityBus bus;
    OrvoInstallation installation;
    std::unique_ptr<OrvoRun> run;
    QString file;
    QStringList seen;  // every Tab stop passed, "role: name"
};

// The "date" of a card: one day as the Leave tab writes it.
QString cardDay(const QDate& day)
{
    return QLocale(QLocale::English).toString(day, QStringLiteral("MMM d, yyyy"));
}

// Tab until the bus says the focused control's name satisfies `wanted`.
template <class Wanted>
std::optional<std::pair<QString, QString>> tabUntil(Desk& desk, Wanted wanted, int limit = 60)
{
    auto at = desk.bus.focused();
    for (int i = 0; i < limit; ++i) {
        if (!orvo::test::pressKey(desk.x, QStringLiteral("Tab"))) return std::nullopt;
        at = orvo::test::nextFocused(*desk.run, desk.bus, at);
        if (!at) return std::nullopt;
        desk.seen << at->first + QStringLiteral(": ") + at->second;
        if (wanted(*at)) return at;
    }
    return std::nullopt;
}

// Signs in by keyboard and waits until the sign-in's first sync brought the
// staff and the people switch: the business file.
bool signIn(Desk& desk, const QString& user, const QString& password)
{
    if (!desk.run->waitForLine(kLoginShown, kProgress)) return false;
    if (!orvo::test::focusWindow(desk.x, QStringLiteral("orvo"))) return false;
    if (!orvo::test::typeSignIn(desk.x, user, password)) return false;
    if (!desk.run->waitForLine(kHomeShown, kLoginShown, 120000)) return false;
    return orvo::test::waitOnProgram(*desk.run, [&] {
        desk.file = orvo::test::signedInBusinessFile(desk.installation);
        return !desk.file.isEmpty() &&
               orvo::test::sqliteAnswer(desk.file, QStringLiteral("SELECT COUNT(*) FROM employees")) == QLatin1String("3");
    }, 180000);
}

// From the rail to the people pages, then through the category card named
// `category` (its list opened by Space, the arrows down to `tab`, Return).
bool openPeopleTab(Desk& desk, const QString& category, const QString& tab)
{
    if (orvo::test::waitForObject(*desk.run, desk.bus, {QStringLiteral("push button\tHuman Resources\t")}, 120000).isEmpty())
        return false;
    const auto named = [](const QString& name) {
        return [name](const std::pair<QString, QString>& at) { return at.second == name; };
    };
    if (!desk.bus.focused() || desk.bus.focused()->second != QLatin1String("Human Resources")) {
        if (!tabUntil(desk, named(QStringLiteral("Human Resources")), 80)) return false;
        if (!orvo::test::pressKey(desk.x, QStringLiteral("space"))) return false;
    }
    // The current category's card reads "<category> • <open tab>".
    const auto card = tabUntil(desk, [&](const std::pair<QString, QString>& at) {
        return at.first == QLatin1String("push button") && (at.second == category || at.second.startsWith(category + QStringLiteral(" \u2022")));
    }, 40);
    if (!card) return false;
    if (card->second == category + QStringLiteral(" \u2022 ") + tab) return true;
    if (!orvo::test::pressKey(desk.x, QStringLiteral("space"))) return false;
    std::optional<std::pair<QString, QString>> at = card;
    for (int i = 0; i < 8; ++i) {
        if (!orvo::test::pressKey(desk.x, QStringLiteral("Down"))) return false;
        at = orvo::test::nextFocused(*desk.run, desk.bus, at);
        if (!at) return false;
        desk.seen << at->first + QStringLiteral(": ") + at->second;
        if (at->second == tab) return orvo::test::pressKey(desk.x, QStringLiteral("Return"));
    }
    return false;
}

class LeaveJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
            GTEST_SKIP() << "at-spi2-core is not installed";
        ASSERT_TRUE(cluster.ready());
        accountDb = cluster.newDatabaseName(QStringLiteral("nursery"));
        const auto account = cluster.provisionAccount(accountDb);
        cluster.maintainAsOwner(accountDb, account);
        // What the nursery already holds: its three staff, Maya reporting to
        // Demo, a kind of leave, and people management switched on.
        auto server = cluster.connect(accountDb);
        pqxx::work tx(*server);
        tx.exec0("INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('hr', true, now())");
        tx.exec_params("INSERT INTO hr.employees (id, first_name, last_name, email, employment_status, hire_date) VALUES "
                       "($1, 'Demo', 'Owner', 'demo@orvo.local', 'active', now() - interval '2 years'), "
                       "($2, 'Maya', 'Haddad', 'maya@orvo.local', 'active', now() - interval '1 year'), "
                       "($3, 'Omar', 'Saleh', 'omar@orvo.local', 'active', now() - interval '1 year')",
                       kDemoId, kMayaId, kOmarId);
        tx.exec_params("INSERT INTO hr.employee_managers (employee_id, manager_id, effective_date) VALUES "
                       "($1, $2, now() - interval '1 year'), ($3, $2, now() - interval '1 year')",
                       kMayaId, kDemoId, kOmarId);
        tx.exec0("INSERT INTO hr.leave_types (code, name, max_days_per_year) VALUES ('AL', 'Annual Leave', 21)");
        tx.commit();
        for (const char* name : {"demo", "maya", "omar"})
            cluster.addUser(QStringLiteral("real_") + QLatin1String(name),
                            orvo::PasswordHasher::hash(QLatin1String(name) + QStringLiteral("-leave-1")), accountDb);
        envText = cluster.envTextAs(cluster.newLoginRole()) + QStringLiteral("AUTH_EMAIL_DOMAIN=orvo.local\n");
    }

    [[nodiscard]] QString remote(const std::string& sql) const
    {
        auto server = cluster.connect(accountDb);
        pqxx::nontransaction tx(*server);
        const pqxx::result rows = tx.exec(sql);
        return rows.empty() || rows[0][0].is_null() ? QString() : QString::fromUtf8(rows[0][0].c_str());
    }

    orvo::test::RemoteTestEnv cluster;
    QString accountDb;
    QString envText;
};

TEST_F(LeaveJourney, MayaAsksForTodayDemoApprovesByKeyboardAndMayaIsCountedOnLeave)
{
    const QDate today = QDate::currentDate();
    const QString trail = QStringLiteral("\n");
    const auto seenBy = [](const Desk& desk) { return desk.seen.join(QLatin1Char('\n')).toStdString(); };
    const QString mayaCard = QStringLiteral("Leave request from Maya Haddad: Annual Leave \u2022 ") + cardDay(today);

    // Maya's computer: she signs in and asks for today.
    Desk maya(envText);
    ASSERT_TRUE(maya.ready()) << maya.x.error().toStdString() << maya.bus.error().toStdString();
    ASSERT_TRUE(signIn(maya, QStringLiteral("maya"), QStringLiteral("maya-leave-1"))) << maya.run->output().right(6000).toStdString();
    ASSERT_TRUE(openPeopleTab(maya, QStringLiteral("Time"), QStringLiteral("Leave")))
        << seenBy(maya) << "\n" << maya.bus.tree().toStdString();
    ASSERT_FALSE(orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("\tNo pending requests\t")}).isEmpty())
        << maya.bus.states().toStdString();
    ASSERT_TRUE(tabUntil(maya, [](const auto& at) { return at.second == QLatin1String("Request Leave"); }, 30)) << seenBy(maya);
    ASSERT_TRUE(orvo::test::pressKey(maya.x, QStringLiteral("space")));
    ASSERT_TRUE(orvo::test::focusWindow(maya.x, QStringLiteral("Request Leave")));
    // The form opens on her, fixed, with the leave type to choose first.
    const auto typeField = orvo::test::nextFocused(*maya.run, maya.bus, std::nullopt);
    ASSERT_TRUE(typeField.has_value());
    EXPECT_EQ(typeField->second, QStringLiteral("Leave Type *")) << typeField->first.toStdString();
    EXPECT_FALSE(orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("combo box\tEmployee *\t"), QStringLiteral("Maya Haddad")})
                     .isEmpty()) << maya.bus.states().toStdString();
    ASSERT_TRUE(orvo::test::pressKey(maya.x, QStringLiteral("Down")));
    EXPECT_FALSE(orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("combo box\tLeave Type *\t"), QStringLiteral("Annual Leave")})
                     .isEmpty()) << maya.bus.states().toStdString();
    EXPECT_FALSE(orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("Days requested: 1.0 days")}).isEmpty())
        << maya.bus.states().toStdString();
    ASSERT_TRUE(tabUntil(maya, [](const auto& at) { return at.second == QLatin1String("Submit Request"); }, 20)) << seenBy(maya);
    ASSERT_TRUE(orvo::test::pressKey(maya.x, QStringLiteral("space")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*maya.run, [&] {
        return orvo::test::sqliteAnswer(maya.file, QStringLiteral("SELECT status || ' ' || days_requested FROM leave_requests")) ==
               QLatin1String("pending 1.0");
    })) << orvo::test::sqliteAnswer(maya.file, QStringLiteral("SELECT * FROM leave_requests")).toStdString();
    const std::string id =
        orvo::test::sqliteAnswer(maya.file, QStringLiteral("SELECT id FROM leave_requests")).toStdString();
    const std::string status = "SELECT status FROM hr.leave_requests WHERE id = '" + id + "'";
    // The write asks for a sync: the request goes up pending.
    ASSERT_TRUE(orvo::test::waitOnProgram(*maya.run, [&] { return remote(status) == QLatin1String("pending"); }, 180000))
        << maya.run->output().right(6000).toStdString();

    // Her own card reads whose it is, when, what and that a manager decides;
    // Enter on it offers her nothing and decides nothing.
    ASSERT_TRUE(orvo::test::focusWindow(maya.x, QStringLiteral("orvo")));
    const QString own = orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("list item\t") + mayaCard,
                                                                          QStringLiteral("Waiting for a manager's decision")});
    ASSERT_FALSE(own.isEmpty()) << maya.bus.states().toStdString();
    const auto ownStop = tabUntil(maya, [&](const auto& at) { return at.second.startsWith(mayaCard); }, 30);
    ASSERT_TRUE(ownStop.has_value()) << seenBy(maya) << "\n" << maya.bus.states().toStdString();
    EXPECT_EQ(ownStop->first, QStringLiteral("list item"));
    ASSERT_TRUE(orvo::test::pressKey(maya.x, QStringLiteral("Return")));
    EXPECT_TRUE(orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("\tApprove\t")}, 3000).isEmpty())
        << "Approve offered to the requester\n" << maya.bus.states().toStdString();
    EXPECT_EQ(maya.bus.focused(), ownStop) << "the focus left her card";
    EXPECT_EQ(orvo::test::sqliteAnswer(maya.file, QStringLiteral("SELECT status FROM leave_requests")), QStringLiteral("pending"));

    // Demo's computer: the request arrives with the sign-in's sync.
    Desk demo(envText);
    ASSERT_TRUE(demo.ready()) << demo.x.error().toStdString() << demo.bus.error().toStdString();
    ASSERT_TRUE(signIn(demo, QStringLiteral("demo"), QStringLiteral("demo-leave-1"))) << demo.run->output().right(6000).toStdString();
    maya.run->pump(0);
    ASSERT_TRUE(orvo::test::waitOnProgram(*demo.run, [&] {
        return orvo::test::sqliteAnswer(demo.file, QStringLiteral("SELECT status FROM leave_requests")) == QLatin1String("pending");
    }, 180000)) << demo.run->output().right(6000).toStdString();
    ASSERT_TRUE(openPeopleTab(demo, QStringLiteral("Time"), QStringLiteral("Leave"))) << seenBy(demo) << "\n" << demo.bus.tree().toStdString();
    maya.run->pump(0);
    // Found on the bus by its name, with the decision hers to make and its
    // two choices as buttons.
    const QString card = orvo::test::waitForObject(*demo.run, demo.bus, {QStringLiteral("list item\t") + mayaCard,
                                                                          QStringLiteral("For you to decide")});
    ASSERT_FALSE(card.isEmpty()) << demo.bus.states().toStdString();
    EXPECT_TRUE(card.contains(QLatin1String("(1.0 days)"))) << card.toStdString();
    for (const QString& choice : {QStringLiteral("Approve"), QStringLiteral("Reject")})
        EXPECT_FALSE(orvo::test::waitForObject(*demo.run, demo.bus, {QStringLiteral("push button\t") + choice + QStringLiteral("\t")}).isEmpty())
            << choice.toStdString() << "\n" << demo.bus.states().toStdString();
    const auto stop = tabUntil(demo, [&](const auto& at) { return at.second.startsWith(mayaCard); }, 30);
    ASSERT_TRUE(stop.has_value()) << seenBy(demo) << "\n" << demo.bus.states().toStdString();
    EXPECT_TRUE(stop->second.contains(QLatin1String("For you to decide"))) << stop->second.toStdString();
    ASSERT_TRUE(orvo::test::pressKey(demo.x, QStringLiteral("Return")));
    const auto approve = orvo::test::nextFocused(*demo.run, demo.bus, stop);
    ASSERT_TRUE(approve.has_value());
    EXPECT_EQ(*approve, (std::pair{QStringLiteral("menu item"), QStringLiteral("Approve")}));
    EXPECT_FALSE(orvo::test::waitForObject(*demo.run, demo.bus, {QStringLiteral("menu item\tReject\t")}).isEmpty())
        << demo.bus.states().toStdString();
    ASSERT_TRUE(orvo::test::pressKey(demo.x, QStringLiteral("Return")));
    ASSERT_TRUE(orvo::test::waitOnProgram(*demo.run, [&] {
        return orvo::test::sqliteAnswer(demo.file, QStringLiteral("SELECT status FROM leave_requests")) == QLatin1String("approved");
    })) << demo.run->output().right(6000).toStdString();
    EXPECT_FALSE(orvo::test::waitForObject(*demo.run, demo.bus, {QStringLiteral("\tNo pending requests\t")}).isEmpty())
        << demo.bus.states().toStdString();
    // The focus stays on the list, not lost with the card.
    const auto after = demo.bus.focused();
    ASSERT_TRUE(after.has_value()) << "nothing has the focus after the decision";
    EXPECT_EQ(after->second, QStringLiteral("Pending requests")) << after->first.toStdString();
    ASSERT_TRUE(orvo::test::waitOnProgram(*demo.run, [&] {
        maya.run->pump(0);
        return remote(status) == QLatin1String("approved");
    }, 180000)) << demo.run->output().right(6000).toStdString();
    EXPECT_EQ(remote("SELECT approver_id FROM hr.leave_requests WHERE id = '" + id + "'"), QString::fromLatin1(kDemoId));

    // Maya's computer, open all along: the next sync brings the decision, her
    // card leaves the open Leave tab, she is told, and the dashboard counts her.
    ASSERT_TRUE(orvo::test::waitOnProgram(*maya.run, [&] {
        demo.run->pump(0);
        return orvo::test::sqliteAnswer(maya.file, QStringLiteral("SELECT status FROM leave_requests")) == QLatin1String("approved");
    }, 240000)) << maya.run->output().right(6000).toStdString();
    EXPECT_TRUE(maya.run->waitForLine(QStringLiteral("Told the requester of the decision on leave request ") + QString::fromStdString(id),
                                      {}, 60000))
        << maya.run->output().right(6000).toStdString();
    EXPECT_FALSE(orvo::test::waitForObject(*maya.run, maya.bus, {QStringLiteral("\tNo pending requests\t")}).isEmpty())
        << maya.bus.states().toStdString();
    EXPECT_TRUE(orvo::test::waitForObject(*maya.run, maya.bus, {mayaCard}, 2000).isEmpty()) << maya.bus.states().toStdString();
    ASSERT_TRUE(openPeopleTab(maya, QStringLiteral("Core"), QStringLiteral("Dashboard"))) << seenBy(maya) << "\n" << maya.bus.tree().toStdString();
    // The figure below its title on the bus.
    QString figure;
    ASSERT_TRUE(orvo::test::waitOnProgram(*maya.run, [&] {
        const QStringList lines = maya.bus.states().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].contains(QLatin1String("label\tOn Leave\t"))) {
                figure = lines[i + 1].section(QLatin1Char('\t'), 1, 1);
                return figure == QLatin1String("1");
            }
        return false;
    }, 60000)) << "On Leave reads " << figure.toStdString() << "\n" << maya.bus.states().toStdString();
    (void)trail;
}

}  // namespace
