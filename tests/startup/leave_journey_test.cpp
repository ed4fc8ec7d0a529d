// Leave on the real `orvo`, two users of one business on two computers: two
// installations (each its own home and file) against one account database,
// two processes each on a virtual X display of its own (on one shared
// display the program not being driven took the focus back and with it the
// keys meant for the other), driven by keys alone and read back through an
// accessibility bus of each. Maya asks for three days over today through
// Request Leave (opened on her) and her card offers her no decision; Hala,
// her manager, signs in on the other computer, finds the
// request after her sign-in's sync and approves it; Maya's Sync Now brings
// the decision: a desktop notice tells her (read by a notification service on
// her bus), her dashboard counts one on leave, and her details page, opened
// from the dashboard's list by Return, counts the working days in her balance. Once in
// English, once in Arabic.
#include "app/features/hr/models/working_days.h"
#include "app/features/settings/pages/settings_search_items.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/calendar_locale.h"
#include "app/l10n/sync_texts.h"
#include "app/pages/home_page_catalog.h"
#include "app/services/remote/password_hasher.h"
#include "tests/services/remote/remote_test_env.h"
#include "tests/startup/accessibility_bus.h"
#include "tests/startup/journey_log_lines.h"
#include "tests/startup/journey_steps.h"
#include "tests/startup/orvo_process.h"
#include "tests/startup/x_display.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <optional>

namespace {

using orvo::test::kHomeShown;
using orvo::test::kLoginShown;
using orvo::test::kProgress;
using orvo::test::kSynced;
using orvo::test::AccessibilityBus;
using orvo::test::OrvoInstallation;
using orvo::test::OrvoRun;
using orvo::test::XDisplay;

const QString kHalaId = QStringLiteral("22222222-2222-4222-8222-222222222222");
// How long a wait on what the bus shows lasts: see waitFor.
constexpr int kLooksMs = 90000;

// The words the people pages write in each language (they keep their own,
// beside the shell's translations), and the language's code.
struct Language {
    const char* code;
    const char* timeCategory;
    const char* leaveTab;
    const char* requestLeave;
    const char* submit;
    const char* leaveType;
    const char* employee;
    const char* firstDay;
    const char* lastDay;
    const char* daysRequested;
    const char* days;
    int dayPart;  // the day of the month's place among a date field's parts
    const char* requestFrom;
    const char* approve;
    const char* reject;
    const char* forYouToDecide;
    const char* othersDecide;
    const char* approvedTitle;
    const char* noticeDays;
    const char* onLeave;
    const char* daysRemaining;  // after the figure on her details page
};

const Language kEnglish{"en", "Time", "Leave", "Request Leave", "Submit Request", "Leave Type *", "Employee *", "First Day *",
                        "Last Day *", "Days requested: ", " days", 2, "Leave request from %1", "Approve", "Reject",
                        "For you to decide", "Decided by Hala Head (manager)", "Your leave was approved", " days)",
                        "On Leave", " days remaining"};
const Language kArabic{"ar", "الوقت", "الإجازات", "طلب إجازة", "إرسال الطلب", "نوع الإجازة *", "الموظف *", "اليوم الأول *",
                       "اليوم الأخير *", "الأيام المطلوبة: ", " يوم", 1, "طلب إجازة من %1", "موافقة", "رفض",
                       "بانتظار قرارك", "يبت فيه Hala Head (المدير)", "تمت الموافقة على إجازتك", " يوم)", "في إجازة",
                       " يوم متبقٍ"};

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The shell's own words in `code`: a page's title on the rail, the sync texts.
struct ShellWords {
    QString people, settings, syncCategory, syncNow;
};
ShellWords shellWords(const char* code)
{
    const auto restore = qScopeGuard([] { orvo::AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(code));
    const bool english = QLatin1String(code) == QLatin1String("en");
    return {orvo::HomePageCatalog::title(QStringLiteral("hr")), orvo::HomePageCatalog::title(QStringLiteral("settings")),
            orvo::SettingsSearchItems::categories().at(orvo::SettingsSearchItems::kSync).name.in(english),
            orvo::AppLocalizations::of().sync().syncNow()};
}

// One user's computer: its screen, the installation, its accessibility bus, the program.
struct Desk {
    XDisplay x;
    OrvoInstallation installation;
    AccessibilityBus bus;
    std::unique_ptr<OrvoRun> run;
};

class LeaveJourney : public ::testing::TestWithParam<const Language*> {
protected:
    void SetUp() override
    {
        clock_.start();
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
            GTEST_SKIP() << "at-spi2-core is not installed";
        ASSERT_TRUE(cluster_.ready());
        for (Desk* desk : {&maya_, &hala_}) ASSERT_FALSE(desk->x.name().isEmpty()) << desk->x.error().toStdString();
        ASSERT_TRUE(maya_.bus.ready() && hala_.bus.ready()) << maya_.bus.error().toStdString() << hala_.bus.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(seedBusiness());
        ASSERT_NO_FATAL_FAILURE(startNotices());
    }
    void TearDown() override
    {
        if (notices_.state() != QProcess::NotRunning) {
            notices_.kill();
            notices_.waitForFinished(5000);
        }
    }

    // The account database made by the administrator's step, the people and
    // the leave type on it, people management switched on; two sign-ins to it.
    void seedBusiness()
    {
        db_ = cluster_.newDatabaseName(QStringLiteral("leave"));
        const auto owner = cluster_.provisionAccount(db_);
        cluster_.maintainAsOwner(db_, owner);
        auto admin = cluster_.connect(db_);
        orvo::test::execute(*admin,
            "INSERT INTO hr.employees (id, first_name, last_name, email, employment_status) VALUES "
            "('11111111-1111-4111-8111-111111111111', 'Maya', 'Haddad', 'maya@example.com', 'active'), "
            "('22222222-2222-4222-8222-222222222222', 'Hala', 'Head', 'hala@example.com', 'active');"
            "INSERT INTO hr.employee_managers (id, employee_id, manager_id, effective_date) VALUES "
            "('44444444-4444-4444-8444-444444444444', '11111111-1111-4111-8111-111111111111', "
            "'22222222-2222-4222-8222-222222222222', now() - interval '1 year');"
            "INSERT INTO hr.leave_types (id, code, name, max_days_per_year, is_active) VALUES "
            "('33333333-3333-4333-8333-333333333333', 'AL', 'Annual Leave', 21, true);"
            "INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('hr', true, now()) "
            "ON CONFLICT (feature_name) DO UPDATE SET is_enabled = true, enabled_at = now();");
        for (const QString& name : {QStringLiteral("maya"), QStringLiteral("hala")})
            cluster_.addUser(QStringLiteral("real_") + name, orvo::PasswordHasher::hash(password(name)), db_);
        const QString env = cluster_.envTextAs(cluster_.newLoginRole()) + QStringLiteral("AUTH_EMAIL_DOMAIN=example.com\n");
        for (Desk* desk : {&maya_, &hala_}) {
            desk->installation.writeDataFile(QStringLiteral(".env"), env.toUtf8());
            desk->installation.storePreference(QStringLiteral("app_locale"), QString::fromLatin1(GetParam()->code));
        }
    }
    static QString password(const QString& name) { return name + QStringLiteral("-leave-7"); }
    QString remote(const std::string& sql) const
    {
        return orvo::test::queryText(*cluster_.connect(db_), sql);
    }

    // Both consoles read while `done` is awaited: a program whose console
    // pipe fills up stops.
    template <class Check>
    bool waitOnBoth(Check done, int guardMs = 60000)
    {
        QDeadlineTimer deadline(guardMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            for (Desk* desk : {&maya_, &hala_})
                if (desk->run) desk->run->pump(50);
        }
        return true;
    }
    // The window of `desk` titled `title`, focused; false when none shows.
    // The main windows share a title and are told apart by their process.
    bool focus(Desk& desk, const QString& title)
    {
        QStringList search{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible")};
        if (title == QLatin1String("orvo")) search << QStringLiteral("--pid") << QString::number(desk.run->processId());
        search << QStringLiteral("--name") << QLatin1Char('^') + XDisplay::literalPattern(title) + QLatin1Char('$');
        return waitOnBoth([&] {
            const auto found = desk.x.xdotool(search, 5000);
            const QString window = found ? found->section(QLatin1Char('\n'), 0, 0).trimmed() : QString();
            return !window.isEmpty() &&
                   desk.x.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 5000).has_value();
        }, 60000);
    }
    // Starts the program of `desk` and signs `name` in by keys; false with the console on failure.
    ::testing::AssertionResult signIn(Desk& desk, const QString& name)
    {
        phase(QStringLiteral("start for ") + name);
        desk.run = std::make_unique<OrvoRun>(desk.installation, QStringList{},
                                             desk.bus.environmentFor(desk.x.environmentFor(desk.installation.environment())));
        if (!waitOnBoth([&] { return desk.run->waitForLine(kLoginShown, kProgress, 0); }, 120000))
            return ::testing::AssertionFailure() << "no login page: " << desk.run->output().right(4000).toStdString();
        // The keys wait until the name field has the focus: before that they are lost.
        // Focused again while the field has not the focus: with no window
        // manager, a window shown has the keys only once it is focused.
        if (!waitOnBoth([&] {
                return focus(desk, QStringLiteral("orvo")) && focusedControl(desk).startsWith(QLatin1String("text: "));
            }))
            return ::testing::AssertionFailure() << "no field focused on the login page:\n" << shows(desk).toStdString();
        if (!orvo::test::typeSignIn(desk.x, name, password(name))) return ::testing::AssertionFailure() << "no keys typed";
        phase(QStringLiteral("signing in ") + name);
        if (!waitOnBoth([&] { return desk.run->output().contains(kHomeShown); }, 120000))
            return ::testing::AssertionFailure() << "no home: " << desk.run->output().right(4000).toStdString();
        return ::testing::AssertionSuccess();
    }
    // The first line the bus of `desk` shows holding every one of `parts`; empty when none did.
    // A look at the whole tree took 5-10 s with a dozen such journeys on the
    // machine: a wait outlasts several looks, the one begun before the change included.
    QString waitFor(Desk& desk, const QStringList& parts, int guardMs = kLooksMs)
    {
        QString found;
        waitOnBoth([&] {
            for (const QString& line : shows(desk).split(QLatin1Char('\n')))
                if (std::all_of(parts.begin(), parts.end(), [&](const QString& part) { return line.contains(part); })) {
                    found = line;
                    return true;
                }
            return false;
        }, guardMs);
        return found;
    }
    // Tab on `desk` until its bus reports `name` focused.
    bool tabTo(Desk& desk, const QString& name, int limit = 80) { return stepTo(desk, name, QStringLiteral("Tab"), limit); }
    // Until `desk` has ended `count` runs of its sync queue. Both consoles are
    // read meanwhile: the other program's log fills its pipe within one of its
    // runs, and a program stopped on a write may hold the server's rows the
    // run here waits on.
    bool waitForSyncs(Desk& desk, qsizetype count, int guardMs = 120000)
    {
        return waitOnBoth([&] { return desk.run->output().count(kSynced) >= count; }, guardMs);
    }
    // What the bus of `desk` shows, a line an object; both consoles are read
    // while the reader waits on the programs, since a program stopped on a
    // full console pipe answers the bus nothing. Nothing when the bus did not
    // answer (a look can fail on a loaded machine).
    std::optional<QString> look(Desk& desk)
    {
        QElapsedTimer took;
        took.start();
        std::optional<QString> shown = desk.bus.readStates([this] {
            for (Desk* d : {&maya_, &hala_})
                if (d->run) d->run->pump(0);
        });
        // A slow look in the output says why a wait ran out, if one does.
        if (took.elapsed() > 5000) phase(QStringLiteral("a look took %1 ms%2").arg(took.elapsed()).arg(shown ? "" : ", unanswered"));
        return shown;
    }
    QString shows(Desk& desk) { return look(desk).value_or(QString()); }
    // The focused control on the bus of `desk` as "role: name", empty when
    // none; nothing when the bus did not answer. A calendar's current day
    // reads as focused wherever the focus is: its cells are passed over.
    std::optional<QString> readFocus(Desk& desk)
    {
        const std::optional<QString> shown = look(desk);
        if (!shown) return std::nullopt;
        QString found;
        for (const QString& line : shown->split(QLatin1Char('\n'))) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            const QString role = parts.value(0).section(QLatin1Char(' '), 1);
            if (parts.value(2).contains(QLatin1String("focused")) && role != QLatin1String("table cell") &&
                role != QLatin1String("page tab"))
                found = role + QStringLiteral(": ") + parts.value(1);
        }
        return found;
    }
    QString focusedControl(Desk& desk) { return readFocus(desk).value_or(QString()); }
    // Presses `k` on `desk`; where the focus went once a look shows another
    // control than `before` (or the same for 5 s: the key did not move it).
    // A look the bus did not answer is no answer: the focus is read again,
    // so the next key is never pressed blind. Nothing when no look answered.
    // A key that must move the focus waits `settleMs` longer for it: a busy
    // program may take the key only after a look has answered.
    std::optional<QString> stepOnce(Desk& desk, const QString& k, const QString& before, int settleMs = 5000)
    {
        if (!key(desk, k)) return std::nullopt;
        std::optional<QString> at;
        const QDeadlineTimer moved(settleMs);
        waitOnBoth([&] {
            if (const auto now = readFocus(desk)) at = now;
            return at && (*at != before || moved.hasExpired());
        }, 180000);
        return at;
    }
    // Tab on `desk` until a list has the keys. The bus reads a list's current
    // row as focused whether the keys are in the list or not (the row stays
    // current when they leave it): an arrow moving the row, and the other one
    // moving it back, shows them there.
    ::testing::AssertionResult tabIntoList(Desk& desk)
    {
        const QString item = QStringLiteral("list item: ");
        const auto keysHere = [&] {
            const QString at = focusedControl(desk);
            if (!at.startsWith(item)) return false;
            for (const auto& [there, back] : {std::pair{QStringLiteral("Down"), QStringLiteral("Up")},
                                              std::pair{QStringLiteral("Up"), QStringLiteral("Down")}}) {
                const std::optional<QString> moved = stepOnce(desk, there, at);
                if (moved && *moved != at && moved->startsWith(item)) return stepOnce(desk, back, *moved) == at;
            }
            return false;
        };
        QStringList passed;
        for (int i = 0; i < 40; ++i) {
            if (keysHere()) return ::testing::AssertionSuccess();
            const std::optional<QString> at = stepOnce(desk, QStringLiteral("Tab"), focusedControl(desk));
            if (!at) return ::testing::AssertionFailure() << "no answer from the bus: " << desk.bus.lastReadError().toStdString();
            passed << *at;
        }
        return ::testing::AssertionFailure() << "no list took the keys; passed " << passed.join(QStringLiteral(" | ")).toStdString();
    }
    // Presses `step` (Tab, Shift+Tab) on `desk` until a control whose name starts with `name` has the focus.
    bool stepTo(Desk& desk, const QString& name, const QString& step, int limit = 30)
    {
        seen_.clear();
        phase(step + QStringLiteral(" to ") + name);
        QString at = focusedControl(desk);
        // A step the bus showed no move for (a busy program answers the bus
        // before it takes the key) leaves later readings a key behind: the
        // keys may already be past the control read last.
        bool trailing = false;
        for (int i = 0; i < limit; ++i) {
            const auto now = stepOnce(desk, step, at);
            if (!now) {
                seen_ << QStringLiteral("(no answer from the bus: ") + desk.bus.lastReadError() + QLatin1Char(')');
                return false;
            }
            trailing = trailing || *now == at;
            at = *now;
            seen_ << at;
            if (!at.section(QStringLiteral(": "), 1).startsWith(name)) continue;
            const bool tabbing = step == QLatin1String("Tab") || step == QLatin1String("shift+Tab");
            if (!trailing || !tabbing) return true;
            QString settled = at;
            waitOnBoth([&] {
                if (const auto f = readFocus(desk)) settled = *f;
                return settled != at;
            }, 5000);
            if (settled == at) return true;
            seen_ << QStringLiteral("(the keys were past it, at ") + settled + QLatin1Char(')');
            const QString back = step == QLatin1String("Tab") ? QStringLiteral("shift+Tab") : QStringLiteral("Tab");
            const auto returned = stepOnce(desk, back, settled);
            return returned && returned->section(QStringLiteral(": "), 1).startsWith(name);
        }
        return false;
    }
    // In the open Request Leave: the first leave type, three days over today
    // (inside this year), the request sent.
    void fileLeave(const Language& words)
    {
        // The list reads by its label: the type chosen shows on the card sent.
        ASSERT_TRUE(waitOnBoth([&] { return focusedControl(maya_) == QStringLiteral("combo box: ") + u8(words.leaveType); }))
            << shows(maya_).toStdString();
        ASSERT_TRUE(key(maya_, QStringLiteral("Down")));
        // Three days of this month: from today on, or up to today at the month's end.
        const QDate today = QDate::currentDate();
        const bool back = today.day() > today.daysInMonth() - 2;
        first_ = back ? today.addDays(-2) : today;
        last_ = first_.addDays(2);
        // Tab goes through a day's parts (the weekday first) before it leaves the field.
        ASSERT_TRUE(stepTo(maya_, u8(back ? words.firstDay : words.lastDay), QStringLiteral("Tab"), 8)) << trail();
        for (int i = 0; i < words.dayPart; ++i) ASSERT_TRUE(key(maya_, QStringLiteral("Tab")));
        // A day a key, each awaited: the count the dialog shows follows, of
        // working days only (a weekend among them costs nothing).
        for (int added : {1, 2}) {
            const int count = back ? orvo::working_days::between(today.addDays(-added), today)
                                   : orvo::working_days::between(today, today.addDays(added));
            const QString shown = u8(words.daysRequested) + QString::number(count) + QStringLiteral(".0") + u8(words.days);
            ASSERT_TRUE(key(maya_, back ? QStringLiteral("Down") : QStringLiteral("Up")));
            ASSERT_FALSE(waitFor(maya_, {QStringLiteral("label\t") + shown + QLatin1Char('\t')}).isEmpty())
                << shown.toStdString() << "\n" << shows(maya_).toStdString();
        }
        ASSERT_TRUE(stepTo(maya_, u8(words.submit), QStringLiteral("Tab"), 12)) << trail();
        ASSERT_TRUE(key(maya_, QStringLiteral("space")));
        ASSERT_TRUE(waitOnBoth([&] { return !desk(maya_).contains(QStringLiteral("\n1 dialog\t")); })) << desk(maya_).toStdString();
        ASSERT_TRUE(focus(maya_, QStringLiteral("orvo")));
    }
    // Everything the bus of `desk` shows, a line each, after a line break.
    QString desk(Desk& d) { return QLatin1Char('\n') + shows(d); }
    static QString figureIn(const Language& words, const QString& figure)
    {
        return orvo::figureInLine(figure, QLatin1String(words.code) != QLatin1String("en"));
    }
    // Settings, its sync category, Sync Now; once that run has ended.
    void syncNow(Desk& desk, const ShellWords& shell)
    {
        ASSERT_TRUE(stepTo(desk, shell.settings, QStringLiteral("Tab"), 60)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("\t") + shell.syncCategory + QLatin1Char('\t')}).isEmpty())
            << desk.bus.tree().toStdString();
        ASSERT_TRUE(stepTo(desk, shell.syncCategory, QStringLiteral("Tab"), 40)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        // The button is disabled, out of the Tab order, while a run goes on
        // (a periodic one, or the one after her request): once it reads
        // "Sync now" again it is there, unless the next run began meanwhile.
        bool reached = false;
        for (int attempt = 0; attempt < 3 && !reached; ++attempt) {
            ASSERT_FALSE(waitFor(desk, {QStringLiteral("push button\t") + shell.syncNow + QLatin1Char('\t')}, 180000).isEmpty())
                << shows(desk).toStdString();
            reached = stepTo(desk, shell.syncNow, QStringLiteral("Tab"), 40);
        }
        ASSERT_TRUE(reached) << trail() << desk.bus.tree().toStdString();
        const qsizetype runs = desk.run->output().count(kSynced);
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_TRUE(waitForSyncs(desk, runs + 1)) << desk.run->output().right(4000).toStdString();
    }
    // The notice of the approval, as the desktop's notification service got
    // it, and her dashboard counting one on leave.
    void expectToldAndCounted(const Language& words, const ShellWords& shell, const QDate& first, const QDate& last)
    {
        const bool english = QLatin1String(words.code) == QLatin1String("en");
        const int cost = orvo::working_days::between(first, last);
        const QString pattern = QStringLiteral("MMM d, yyyy");
        const QString told = u8(words.approvedTitle) + QLatin1Char('\t') + QStringLiteral("Annual Leave: ") +
                             orvo::cardDay(english, first, pattern) + QStringLiteral(" - ") +
                             orvo::cardDay(english, last, pattern) + QStringLiteral(" (") +
                             figureIn(words, QString::number(double(cost), 'f', 1)) + u8(words.noticeDays);
        EXPECT_TRUE(waitOnBoth([&] { return toldSoFar().contains(told); }, kLooksMs))
            << "told: " << toldSoFar().join(QLatin1Char('|')).toStdString() << "\nnot: " << told.toStdString() << "\n"
            << maya_.run->lines().filter(QRegularExpression(QStringLiteral("Told|otification"))).join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(stepTo(maya_, shell.people, QStringLiteral("Tab"), 40)) << trail();
        ASSERT_TRUE(key(maya_, QStringLiteral("space")));
        // The people page opens on its dashboard; a card's figure is the label after its title.
        EXPECT_TRUE(waitOnBoth([&] {
            const QString shown = desk(maya_);
            const qsizetype at = shown.indexOf(QStringLiteral(" label\t") + u8(words.onLeave) + QLatin1Char('\t'));
            return at >= 0 && shown.mid(at).section(QLatin1Char('\n'), 1, 1).contains(QStringLiteral("label\t1\t"));
        }, kLooksMs)) << desk(maya_).toStdString();
        // Her balance counts the days: the dashboard's recent employees (Tab to
        // the list, Down to her row) open her details on Return.
        ASSERT_TRUE(tabIntoList(maya_));
        const QString her = QStringLiteral("list item: Maya Haddad");
        for (int i = 0; i < 5 && !focusedControl(maya_).startsWith(her); ++i)
            ASSERT_TRUE(stepOnce(maya_, QStringLiteral("Down"), focusedControl(maya_)));
        ASSERT_TRUE(focusedControl(maya_).startsWith(her)) << focusedControl(maya_).toStdString();
        ASSERT_TRUE(key(maya_, QStringLiteral("Return")));
        const QString left = figureIn(words, QString::number(21.0 - cost, 'f', 1)) + u8(words.daysRemaining);
        EXPECT_FALSE(waitFor(maya_, {QStringLiteral("label\t") + left}).isEmpty()) << desk(maya_).toStdString();
    }
    // Every notice the service got so far, "summary<TAB>body".
    QStringList toldSoFar()
    {
        notices_.waitForReadyRead(50);
        told_ += QString::fromUtf8(notices_.readAllStandardOutput());
        return told_.split(QLatin1Char('\n'));
    }
    // The desktop's notification service on Maya's bus, before her program starts.
    void startNotices()
    {
        notices_.setProcessEnvironment(maya_.bus.environmentFor(QProcessEnvironment::systemEnvironment()));
        notices_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVO_NOTICE_CATCHER)});
        ASSERT_TRUE(notices_.waitForStarted(10000) && notices_.waitForReadyRead(30000)) << notices_.readAllStandardError().toStdString();
        ASSERT_EQ(notices_.readLine().trimmed(), QByteArrayLiteral("ready")) << notices_.readAllStandardError().toStdString();
    }
    void phase(const QString& what)
    {
        std::cerr << "[" << clock_.elapsed() << " ms] " << what.toStdString() << std::endl;
    }
    static bool key(Desk& desk, const QString& k) { return orvo::test::pressKey(desk.x, k); }
    // People from the rail, then Leave from the Time card's list (its second entry).
    void openLeavePage(Desk& desk, const Language& words, const ShellWords& shell)
    {
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("push button\t") + shell.people + QLatin1Char('\t')}, 120000).isEmpty())
            << desk.bus.tree().toStdString();
        // The people page shown before the keys go on: on a busy machine they
        // went round the till's page still shown. Its first build comes while
        // the sign-in's sync runs, which once took it past 30 s on a machine
        // running six such journeys: the rail button's budget.
        ASSERT_TRUE(openFromRail(desk, shell.people, {QStringLiteral("\t") + u8(words.timeCategory) + QLatin1Char('\t')}, 120000));
        ASSERT_TRUE(tabTo(desk, u8(words.timeCategory), 20)) << trail() << desk.run->output().right(3000).toStdString();
        ASSERT_TRUE(key(desk, QStringLiteral("space")) && key(desk, QStringLiteral("Down")) && key(desk, QStringLiteral("Down")) &&
                    key(desk, QStringLiteral("Return")));
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("push button\t") + u8(words.requestLeave) + QLatin1Char('\t')}).isEmpty())
            << desk.bus.tree().toStdString();
    }
    // The rail's `button` by Tab and space, until the page it opens shows a
    // line holding `parts`. A press right after sign-in was once lost in CI:
    // the page never opened and the till stayed (nothing showed where the key
    // went), so a press the page does not follow within 30 s is made again,
    // and said in the output.
    ::testing::AssertionResult openFromRail(Desk& desk, const QString& button, const QStringList& parts, int guardMs)
    {
        for (int attempt = 1;; ++attempt) {
            if (!tabTo(desk, button)) return ::testing::AssertionFailure() << "no " << button.toStdString() << ":\n" << trail();
            if (!key(desk, QStringLiteral("space"))) return ::testing::AssertionFailure() << "no key pressed";
            if (!waitFor(desk, parts, attempt < 3 ? 30000 : guardMs).isEmpty()) return ::testing::AssertionSuccess();
            const QStringList made = desk.run->lines().filter(QStringLiteral("Main window page made"));
            phase(QStringLiteral("%1 pressed, its page not shown; the focus at %2; the last page made: %3")
                      .arg(button, focusedControl(desk), made.isEmpty() ? QStringLiteral("none") : made.last()));
            if (attempt == 3)
                return ::testing::AssertionFailure() << "the page of " << button.toStdString() << " never showed:\n"
                                                     << desk.bus.tree().toStdString() << "\nthe program's last lines:\n"
                                                     << desk.run->output().right(4000).toStdString();
        }
    }
    std::string trail() const { return seen_.join(QLatin1Char('\n')).toStdString(); }

    orvo::test::RemoteTestEnv cluster_;
    Desk maya_;
    Desk hala_;
    QString db_;
    QProcess notices_;
    QStringList seen_;
    QString told_;
    QDate first_;
    QDate last_;
    QElapsedTimer clock_;
};

TEST_P(LeaveJourney, MayaAsksHalaApprovesOnTheOtherWindowAndMayaIsToldAndCounted)
{
    const Language& words = *GetParam();
    const ShellWords shell = shellWords(words.code);

    ASSERT_TRUE(signIn(maya_, QStringLiteral("maya")));
    ASSERT_TRUE(waitForSyncs(maya_, 1)) << maya_.run->output().right(4000).toStdString();
    phase(QStringLiteral("synced"));
    ASSERT_NO_FATAL_FAILURE(openLeavePage(maya_, words, shell));
    ASSERT_TRUE(stepTo(maya_, u8(words.requestLeave), QStringLiteral("shift+Tab"))) << trail() << maya_.bus.tree().toStdString();
    ASSERT_TRUE(key(maya_, QStringLiteral("space")));
    ASSERT_NO_FATAL_FAILURE(fileLeave(words));

    // Her card waits on another's decision and offers her none.
    const QString card = waitFor(maya_, {QStringLiteral("list item\t"), QStringLiteral("Maya Haddad"), QStringLiteral("Annual Leave"),
                                         u8(words.othersDecide)});
    EXPECT_FALSE(card.isEmpty()) << shows(maya_).toStdString();
    for (const char* decision : {words.approve, words.reject})
        EXPECT_TRUE(waitFor(maya_, {QStringLiteral("push button\t") + u8(decision) + QLatin1Char('\t')}, 100).isEmpty())
            << decision << " offered to Maya:\n" << shows(maya_).toStdString();
    const std::string status = "SELECT string_agg(status, ',') FROM hr.leave_requests";
    ASSERT_TRUE(waitOnBoth([&] { return remote(status) == QLatin1String("pending"); }, 120000))
        << "the save's sync never sent the request: " << remote(status).toStdString();

    // Hala's window: her sign-in's sync brings the request, hers to decide.
    ASSERT_TRUE(signIn(hala_, QStringLiteral("hala")));
    ASSERT_TRUE(waitForSyncs(hala_, 1)) << hala_.run->output().right(4000).toStdString();
    ASSERT_NO_FATAL_FAILURE(openLeavePage(hala_, words, shell));
    EXPECT_FALSE(waitFor(hala_, {QStringLiteral("list item\t"), QStringLiteral("Maya Haddad"), u8(words.forYouToDecide)}).isEmpty())
        << shows(hala_).toStdString();
    // The page opens on its first field; her card is a few stops on.
    ASSERT_TRUE(stepTo(hala_, u8(words.requestFrom).arg(QStringLiteral("Maya Haddad")), QStringLiteral("Tab"), 30))
        << trail();
    // Enter offers the decision, Approve first.
    const int windows = hala_.x.visibleWindows(QStringLiteral("orvo"));
    ASSERT_TRUE(key(hala_, QStringLiteral("Return")));
    ASSERT_TRUE(waitOnBoth([&] { return hala_.x.visibleWindows(QStringLiteral("orvo")) > windows; })) << "no decision offered";
    ASSERT_TRUE(key(hala_, QStringLiteral("Return")));
    // Taken on the page first: a failure further on is then the sync's, not the menu's.
    ASSERT_TRUE(waitOnBoth([&] { return hala_.run->output().contains(QStringLiteral("Successfully approved leave request")); }, kLooksMs))
        << "the decision was not taken on the page:\n" << hala_.run->output().right(4000).toStdString();
    ASSERT_TRUE(waitOnBoth([&] { return remote(status) == QLatin1String("approved"); }, 120000))
        << "the approval never reached the server: " << remote(status).toStdString() << "\n"
        << shows(hala_).toStdString() << "\nthe program's last lines:\n" << hala_.run->output().right(6000).toStdString();
    EXPECT_EQ(remote("SELECT approver_id::text FROM hr.leave_requests"), kHalaId);

    // Maya's window: Sync Now brings the decision, and she is told.
    ASSERT_TRUE(focus(maya_, QStringLiteral("orvo")));
    ASSERT_NO_FATAL_FAILURE(syncNow(maya_, shell));
    ASSERT_NO_FATAL_FAILURE(expectToldAndCounted(words, shell, first_, last_));
}

// With the dark theme, Tab from the month's Next reaches the leave calendar,
// read on the bus by its month; its chosen day (today) by its date, and the
// arrow across the row moves the keys to the day beside it as the row is
// laid out (the day before in Arabic, whose week runs right to left).
TEST_P(LeaveJourney, TabReachesTheCalendarInTheDarkThemeAndItsDaysAreReadByTheirDates)
{
    const Language& words = *GetParam();
    const ShellWords shell = shellWords(words.code);
    const bool english = QLatin1String(words.code) == QLatin1String("en");
    const QDate today = QDate::currentDate();
    const QDate moved = english ? today.addDays(1) : today.addDays(-1);
    const auto inLanguage = [&](const QDate& day, const char* pattern) {
        const auto restore = qScopeGuard([] { orvo::AppLocalizations::setActiveLocale(QStringLiteral("en")); });
        orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(words.code));
        return orvo::inCalendarLanguage(day, QString::fromLatin1(pattern));
    };
    maya_.installation.storePreference(QStringLiteral("app_theme_unified"), QStringLiteral("dark"));
    ASSERT_TRUE(signIn(maya_, QStringLiteral("maya")));
    ASSERT_TRUE(waitForSyncs(maya_, 1)) << maya_.run->output().right(4000).toStdString();
    ASSERT_NO_FATAL_FAILURE(openLeavePage(maya_, words, shell));
    ASSERT_TRUE(tabTo(maya_, QString::fromUtf8(english ? "Next" : "التالي"), 40)) << trail();
    ASSERT_TRUE(stepOnce(maya_, QStringLiteral("Tab"), focusedControl(maya_), kLooksMs).value_or(QString()) ==
                QStringLiteral("table: ") + inLanguage(today, "MMMM yyyy"))
        << focusedControl(maya_).toStdString() << "\n" << shows(maya_).toStdString();
    const auto cell = [&](const QDate& day) {
        return waitFor(maya_, {QStringLiteral("table cell\t") + inLanguage(day, "dddd d MMMM yyyy") + QLatin1Char('\t')});
    };
    EXPECT_TRUE(cell(today).contains(QStringLiteral("selected"))) << shows(maya_).toStdString();
    // The month's last or first day: the arrow would turn the page.
    if (moved.month() != today.month()) return;
    ASSERT_TRUE(key(maya_, QStringLiteral("Right")));
    EXPECT_TRUE(waitOnBoth([&] { return cell(moved).contains(QStringLiteral("selected,focused")); }, kLooksMs))
        << shows(maya_).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, LeaveJourney, ::testing::Values(&kEnglish, &kArabic),
                         [](const ::testing::TestParamInfo<const Language*>& info) {
                             return std::string(info.param == &kEnglish ? "English" : "Arabic");
                         });

// People records on a nursery's two computers: Dina Demo, the director, is
// the business's main user (the one who holds the people-management rights)
// on one; Omar, a teacher with no manager line and no rights, on the other.
// Omar opens his colleague Maya's record and the director's: Edit Profile
// offers him nothing to change, says who may, refuses his Save and stores
// nothing on the server, and offers no "Link my sign-in". Dina files her own
// leave, which nobody above her could decide: her card is hers to decide as
// the holder of the rights, and she approves it. She then takes the day's
// attendance by keys: a pupil's arrival typed at 08:05, then corrected to
// 08:10, reaches the server with who marked it and the correction noted.
class PeopleRightsJourney : public LeaveJourney {
protected:
    void SetUp() override
    {
        clock_.start();
        if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
            GTEST_SKIP() << "at-spi2-core is not installed";
        ASSERT_TRUE(cluster_.ready());
        for (Desk* desk : {&maya_, &hala_}) ASSERT_FALSE(desk->x.name().isEmpty()) << desk->x.error().toStdString();
        ASSERT_TRUE(maya_.bus.ready() && hala_.bus.ready());
        ASSERT_NO_FATAL_FAILURE(seedNursery());
    }
    // The account's owner name makes its sign-in the main user ("test_user_<owner>_db").
    void seedNursery()
    {
        director_ = QStringLiteral("dina") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        db_ = QStringLiteral("test_user_") + director_ + QStringLiteral("_db");
        cluster_.registerDatabase(db_);
        const auto owner = cluster_.provisionAccount(db_);
        cluster_.maintainAsOwner(db_, owner);
        auto admin = cluster_.connect(db_);
        const std::string dina = (director_ + QStringLiteral("@example.com")).toStdString();
        orvo::test::execute(*admin,
            "INSERT INTO hr.employees (id, first_name, last_name, email, phone, employment_status) VALUES "
            "('" + kDina.toStdString() + "', 'Dina', 'Demo', '" + dina + "', '100', 'active'), "
            "('" + kMaya.toStdString() + "', 'Maya', 'Haddad', 'maya@example.com', '200', 'active'), "
            "('55555555-5555-4555-8555-555555555555', 'Omar', 'Nasser', 'omar@example.com', '300', 'active');"
            "INSERT INTO hr.employee_managers (id, employee_id, manager_id, effective_date) VALUES "
            "('44444444-4444-4444-8444-444444444444', '" + kMaya.toStdString() + "', '" + kDina.toStdString() +
            "', now() - interval '1 year');"
            "INSERT INTO hr.leave_types (id, code, name, max_days_per_year, is_active) VALUES "
            "('33333333-3333-4333-8333-333333333333', 'AL', 'Annual Leave', 21, true);"
            "INSERT INTO public.schema_features (feature_name, is_enabled, enabled_at) VALUES ('hr', true, now()), "
            "('nursery', true, now()) ON CONFLICT (feature_name) DO UPDATE SET is_enabled = true, enabled_at = now();");
        // A pupil on a daily event from today on, which the director takes the attendance of:
        // daily, so the run may pass midnight before the event page opens.
        const QDateTime today = QDate::currentDate().startOfDay();
        const auto at = [&](int hour) { return "'" + today.addSecs(hour * 3600).toString(Qt::ISODate).toStdString() + "'"; };
        orvo::test::execute(*admin,
            "INSERT INTO public.students (first_name, last_name, date_of_birth, parent_name, parent_phone, "
            "emergency_contact_name, emergency_contact_phone, status) VALUES "
            "('Lina', 'Khoury', '2022-05-01T00:00:00Z', 'Rania Khoury', '111', 'Sami', '222', 'active');"
            "INSERT INTO public.attendance_subjects (subject_type, student_id) SELECT 'individual', id FROM public.students;"
            "INSERT INTO public.attendance_events (name, event_type, start_time, end_time, recurrence_start_date) VALUES "
            "('Morning circle', 'recurring', " + at(7) + ", " + at(17) + ", " + at(0) + ");"
            "INSERT INTO public.event_subject_links (event_id, subject_id) SELECT e.id, s.id "
            "FROM public.attendance_events e, public.attendance_subjects s;");
        for (const QString& name : {director_, QStringLiteral("omar")})
            cluster_.addUser(QStringLiteral("real_") + name, orvo::PasswordHasher::hash(password(name)), db_);
        const QString env = cluster_.envTextAs(cluster_.newLoginRole()) + QStringLiteral("AUTH_EMAIL_DOMAIN=example.com\n");
        for (Desk* desk : {&maya_, &hala_}) {
            desk->installation.writeDataFile(QStringLiteral(".env"), env.toUtf8());
            desk->installation.storePreference(QStringLiteral("app_locale"), QStringLiteral("en"));
        }
    }
    // People from the rail, then one's record from the dashboard's list of employees.
    void openRecord(Desk& desk, const ShellWords& shell, const QString& name)
    {
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("push button\t") + shell.people + QLatin1Char('\t')}, 120000).isEmpty())
            << desk.bus.tree().toStdString();
        ASSERT_TRUE(openFromRail(desk, shell.people, {QStringLiteral("list item\t"), name}, kLooksMs));
        openFromList(desk, name);
    }
    void openFromList(Desk& desk, const QString& name)
    {
        ASSERT_TRUE(tabIntoList(desk));
        for (int i = 0; i < 6 && !focusedControl(desk).startsWith(QStringLiteral("list item: ") + name); ++i)
            ASSERT_TRUE(stepOnce(desk, QStringLiteral("Down"), focusedControl(desk)));
        ASSERT_TRUE(focusedControl(desk).startsWith(QStringLiteral("list item: ") + name)) << focusedControl(desk).toStdString();
        ASSERT_TRUE(key(desk, QStringLiteral("Return")));
        // An employee's page reads her leave, pay and records before it shows:
        // on two busy cores under a sanitizer that has taken over 30 s.
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("push button\tEdit Profile\t")}, 120000).isEmpty())
            << shows(desk).toStdString() << "\nthe program's last lines:\n" << desk.run->output().right(6000).toStdString();
    }
    // Edit Profile on the open record: it says who may change it, offers no
    // sign-in link, and its Save is refused with those words.
    void expectProfileRefused(Desk& desk)
    {
        ASSERT_TRUE(tabTo(desk, QStringLiteral("Edit Profile"), 40)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        const QString who = QStringLiteral("Only the employee, her manager or a user with people-management rights can change this record");
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("label\t") + who}).isEmpty()) << desk.bus.tree().toStdString();
        EXPECT_TRUE(waitFor(desk, {QStringLiteral("push button\tLink my sign-in\t")}, 100).isEmpty()) << desk.bus.tree().toStdString();
        ASSERT_TRUE(tabTo(desk, QStringLiteral("Save"), 20)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        // The refusal is the dialog's own message, in place of a saved profile.
        EXPECT_TRUE(waitOnBoth([&] { return shows(desk).count(who) >= 2; })) << desk.bus.tree().toStdString();
        ASSERT_TRUE(key(desk, QStringLiteral("Escape")));
        ASSERT_TRUE(waitOnBoth([&] { return !this->desk(desk).contains(QStringLiteral("\n1 dialog\t")); }));
        // With no window manager the main window has the keys again only once focused.
        ASSERT_TRUE(focus(desk, QStringLiteral("orvo")));
    }
    // A row of the server's employees: what a refused edit must leave as it was.
    QString stored(const QString& id) const
    {
        return remote("SELECT first_name || ' ' || last_name || ' ' || coalesce(email, '') || ' ' || coalesce(phone, '') || ' ' || "
                      "updated_at::text FROM hr.employees WHERE id = '" + id.toStdString() + "'");
    }

    // Attendance from the rail, the card view, today's event by Return, and
    // its page from the preview.
    void openEventPage(Desk& desk)
    {
        const QString attendance = orvo::HomePageCatalog::title(QStringLiteral("attendance"));
        ASSERT_TRUE(stepTo(desk, attendance, QStringLiteral("Tab"), 60)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_TRUE(stepTo(desk, QStringLiteral("Card View"), QStringLiteral("Tab"), 30)) << trail() << desk.bus.tree().toStdString();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("list item\tMorning circle")}).isEmpty()) << desk.bus.tree().toStdString();
        ASSERT_TRUE(stepTo(desk, QStringLiteral("Morning circle"), QStringLiteral("Tab"), 30)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("Return")));
        ASSERT_TRUE(focus(desk, QStringLiteral("Morning circle"))) << "no preview of the event";
        ASSERT_TRUE(stepTo(desk, QStringLiteral("Go to Event Page"), QStringLiteral("Tab"), 30)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_TRUE(waitOnBoth([&] { return !this->desk(desk).contains(QStringLiteral("\n1 dialog\t")); }));
        ASSERT_TRUE(focus(desk, QStringLiteral("orvo")));
        ASSERT_FALSE(waitFor(desk, {QStringLiteral("Lina Khoury")}).isEmpty()) << desk.bus.tree().toStdString();
    }
    // On the event page: the pupil's times, her check-in typed as `arrival`, saved.
    void typeArrival(Desk& desk, const QString& arrival)
    {
        ASSERT_TRUE(stepTo(desk, QStringLiteral("Type or correct the times"), QStringLiteral("Tab"), 40)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_TRUE(focus(desk, QStringLiteral("Attendance times"))) << "no times dialog";
        ASSERT_TRUE(waitOnBoth([&] { return focusedControl(desk).startsWith(QStringLiteral("text: Check-in")); }))
            << shows(desk).toStdString();
        // A correction types over the time shown.
        ASSERT_TRUE(key(desk, QStringLiteral("ctrl+a")));
        ASSERT_TRUE(orvo::test::typeKeys(desk.x, arrival));
        ASSERT_TRUE(stepTo(desk, QStringLiteral("Save"), QStringLiteral("Tab"), 6)) << trail();
        ASSERT_TRUE(key(desk, QStringLiteral("space")));
        ASSERT_TRUE(waitOnBoth([&] { return !this->desk(desk).contains(QStringLiteral("\n1 dialog\t")); }))
            << shows(desk).toStdString();
        ASSERT_TRUE(focus(desk, QStringLiteral("orvo")));
    }
    // The pupil's record on the server: her arrival on the clock of this
    // computer, who marked it, and its notes.
    QString arrivalStored() const
    {
        const std::string zone = QTimeZone::systemTimeZoneId().toStdString();
        return remote("SELECT to_char(check_in_time AT TIME ZONE '" + zone + "', 'HH24:MI') || '|' || "
                      "coalesce(checked_in_by, '') || '|' || coalesce(notes, '') FROM public.attendance_records");
    }

    const QString kDina = QStringLiteral("66666666-6666-4666-8666-666666666666");
    const QString kMaya = QStringLiteral("11111111-1111-4111-8111-111111111111");
    QString director_;
};

TEST_P(PeopleRightsJourney, ATeacherChangesNoColleaguesRecordAndTheDirectorsOwnLeaveIsDecided)
{
    const Language& words = *GetParam();
    const ShellWords shell = shellWords(words.code);
    Desk& dina = maya_;  // the desk Request Leave is filed on
    Desk& omar = hala_;
    const QString mayaBefore = stored(kMaya), dinaBefore = stored(kDina);

    ASSERT_TRUE(signIn(omar, QStringLiteral("omar")));
    ASSERT_TRUE(waitForSyncs(omar, 1)) << omar.run->output().right(4000).toStdString();
    ASSERT_NO_FATAL_FAILURE(openRecord(omar, shell, QStringLiteral("Maya Haddad")));
    ASSERT_NO_FATAL_FAILURE(expectProfileRefused(omar));
    // The director's record, from the list again (the shell's way back).
    ASSERT_TRUE(stepTo(omar, QStringLiteral("Back to"), QStringLiteral("shift+Tab"), 40)) << trail();
    ASSERT_TRUE(key(omar, QStringLiteral("space")));
    ASSERT_FALSE(waitFor(omar, {QStringLiteral("list item\t"), QStringLiteral("Dina Demo")}).isEmpty());
    ASSERT_NO_FATAL_FAILURE(openFromList(omar, QStringLiteral("Dina Demo")));
    ASSERT_NO_FATAL_FAILURE(expectProfileRefused(omar));
    EXPECT_EQ(stored(kMaya), mayaBefore) << "nothing of Maya's changed on the server";
    EXPECT_EQ(stored(kDina), dinaBefore) << "the director's record, and so its sign-in, unchanged";

    // The director's own leave: nobody above her, hers to decide as the rights' holder.
    ASSERT_TRUE(signIn(dina, director_));
    ASSERT_TRUE(waitForSyncs(dina, 1)) << dina.run->output().right(4000).toStdString();
    ASSERT_NO_FATAL_FAILURE(openLeavePage(dina, words, shell));
    ASSERT_TRUE(stepTo(dina, u8(words.requestLeave), QStringLiteral("shift+Tab"))) << trail();
    ASSERT_TRUE(key(dina, QStringLiteral("space")));
    // Holding the rights she may file for anyone: the form opens on its Employee box (read by
    // its label), set to her: the request below is listed under her name.
    ASSERT_FALSE(waitFor(dina, {QStringLiteral("combo box\t") + u8(words.employee) + QStringLiteral("\tfocused")}).isEmpty())
        << shows(dina).toStdString();
    ASSERT_TRUE(stepTo(dina, u8(words.leaveType), QStringLiteral("Tab"), 4)) << trail();
    ASSERT_NO_FATAL_FAILURE(fileLeave(words));
    const std::string status = "SELECT string_agg(status || '/' || coalesce(approver_id::text, ''), ',') FROM hr.leave_requests";
    ASSERT_FALSE(waitFor(dina, {QStringLiteral("list item\t"), QStringLiteral("Dina Demo"), u8(words.forYouToDecide)}).isEmpty())
        << shows(dina).toStdString();
    ASSERT_TRUE(stepTo(dina, u8(words.requestFrom).arg(QStringLiteral("Dina Demo")), QStringLiteral("Tab"), 40)) << trail();
    const int windows = dina.x.visibleWindows(QStringLiteral("orvo"));
    ASSERT_TRUE(key(dina, QStringLiteral("Return")));
    ASSERT_TRUE(waitOnBoth([&] { return dina.x.visibleWindows(QStringLiteral("orvo")) > windows; })) << "no decision offered";
    ASSERT_TRUE(key(dina, QStringLiteral("Return")));
    // Taken on the page first: a failure further on is then the sync's, not the menu's.
    ASSERT_TRUE(waitOnBoth([&] { return dina.run->output().contains(QStringLiteral("Successfully approved leave request")); }, kLooksMs))
        << "the decision was not taken on the page:\n" << dina.run->output().right(4000).toStdString();
    ASSERT_TRUE(waitOnBoth([&] { return remote(status) == QStringLiteral("approved/") + kDina; }, 120000))
        << "the decision never reached the server: " << remote(status).toStdString() << "\n"
        << shows(dina).toStdString() << "\nthe program's last lines:\n" << dina.run->output().right(6000).toStdString();

    // A pupil's arrival typed at 08:05 and corrected to 08:10: the server
    // keeps the time, who marked it, and the first time with who corrected it.
    ASSERT_NO_FATAL_FAILURE(openEventPage(dina));
    ASSERT_NO_FATAL_FAILURE(typeArrival(dina, QStringLiteral("08:05")));
    QString first;
    ASSERT_TRUE(waitOnBoth([&] { return (first = arrivalStored()).startsWith(QStringLiteral("08:05|")); }, 120000))
        << "the arrival never reached the server: " << first.toStdString();
    const QString by = first.section(QLatin1Char('|'), 1, 1);
    EXPECT_FALSE(by.isEmpty()) << "nobody recorded as marking the arrival";
    ASSERT_NO_FATAL_FAILURE(typeArrival(dina, QStringLiteral("08:10")));
    QString corrected;
    EXPECT_TRUE(waitOnBoth([&] {
        corrected = arrivalStored();
        return corrected.startsWith(QStringLiteral("08:10|") + by + QLatin1Char('|')) &&
               corrected.contains(QStringLiteral("Check-in corrected from 08:05 to 08:10 by "));
    }, 120000)) << corrected.toStdString();
}

INSTANTIATE_TEST_SUITE_P(English, PeopleRightsJourney, ::testing::Values(&kEnglish),
                         [](const ::testing::TestParamInfo<const Language*>&) { return std::string("English"); });

}  // namespace
