// One employee's page on a real file: tabs read when first shown and after
// their own write, the job title falling back to the employment type, job
// history, leave days, documents, and the job-history dialog keeping ids
// its lists do not hold.
#include "app/features/hr/pages/employee_details_page.h"
#include "app/features/hr/pages/employee_job_history_dialog.h"
#include "app/features/hr/pages/employee_profile_dialog.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "app/features/hr/services/hr_dashboard_service.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/employee_service.h"
#include "app/features/hr/widgets/employee_profile_card.h"
#include "app/features/hr/widgets/hr_choice_field.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/theme_change.h"
#include "base/workers/worker_pool.h"
#include "tests/features/hr/employees/employees_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/drawn_order.h"
#include "tests/support/english_left.h"
#include "tests/support/screenshot.h"

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTest>
#include <QTextLayout>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvo;

namespace {

// Gives the tests one stored employee, e1, tied to contact c1, and helpers around the page's
// asynchronous reads. A test builds a page, shows or reloads a tab, waits with landed() and only
// then looks at labels, because a tab's content is put in when its read finishes. Records written
// through the services or plain SQL reach a page only through a read that starts after the write.
class EmployeeDetails : public test::EmployeesFixture {
public:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already write through the fixture's
        // database.
        EmployeesFixture::SetUp();
        addContact("c1", "Ana Maria Lopez", true);
        addStaff("e1", "Maria Lopez", QStringLiteral("c1"));
        // These values are what the tests look for later: full_time stands in for the job title
        // until a job is stored, 1 January 2025 is shown as 1/1/2025, and the schedule must be
        // there for a work schedule event to be made from it.
        db->connection().execute("UPDATE employees SET first_name = 'Ana', employment_type = 'full_time', "
                                 "hire_date = ?, work_schedule = 'Mon-Fri 9:00-17:00' WHERE id = 'e1'",
                                 {sql::DateTime::fromLocal(2025, 1, 1, 9)});
    }
    // Reads the row afresh on each call, so a test can use it both to build a page and to check
    // what a dialog has just saved. The result is dereferenced at once, so e1 must exist.
    [[nodiscard]] Employee employee() { return *EmployeeService(context()).getEmployeeById("e1"); }
    // Builds a job-history record in memory only; the caller stores it through the service or
    // hands it to a dialog. The id is left unset, and without an end date the entry counts as the
    // current job. Its effective date, 1 February 2025, is shown as 1/2/2025, day first.
    [[nodiscard]] EmployeeJobHistory entry(const QString& title, std::optional<sql::DateTime> end = std::nullopt)
    {
        EmployeeJobHistory r;
        r.employeeId = QStringLiteral("e1");
        r.jobTitle = title;
        r.effectiveDate = sql::DateTime::fromLocal(2025, 2, 1);
        r.endDate = end;
        r.createdAt = now;
        r.updatedAt = now;
        return r;
    }
    // Lets the tab's scroll area lay out what a reload put in it.
    static void settle() { QCoreApplication::processEvents(); }
    // Waits for the tab's read to land.
    static bool landed(EmployeeDetailsPage& page, EmployeeDetailsPage::Tab tab)
    {
        // Runs the event loop until the tab stops loading, which is what lets a finished read
        // reach the page. It returns false if Qt's default timeout passes first, and true at once
        // when nothing is being read, so call it after the showTab or reload it is meant to wait
        // for.
        return QTest::qWaitFor([&] { return !page.isTabLoading(tab); });
    }
    static QString infoValue(EmployeeDetailsPage& page, const char* label)
    {
        auto* value = page.findChild<QLabel*>(QStringLiteral("info_") + QLatin1String(label));
        return value ? value->text() : QStringLiteral("<none>");
    }
};

TEST_F(EmployeeDetails, ANewHireShowsItsTypeUntilItHasAJob)
{
    EmployeeDetailsPage page(context(), employee());
    // The count goes up when a read starts, not when it lands: it is already 1 here, before
    // anything has waited for the result.
    EXPECT_EQ(page.readsOf(EmployeeDetailsPage::overviewTab), 1);
    EXPECT_EQ(page.readsOf(EmployeeDetailsPage::jobHistoryTab), 0) << "hidden tabs read nothing";
    // This has to be checked before landed() runs the event loop, since the card with this label
    // appears once the overview's read has come in.
    EXPECT_EQ(page.findChild<QLabel*>("profileName"), nullptr) << "the card waits for its facts";
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    EXPECT_EQ(page.findChild<QLabel*>("profileName")->text(), "Ana Maria Lopez");
    // No job history is stored yet, so the row shows the employment type exactly as the column
    // holds it.
    EXPECT_EQ(infoValue(page, "Job Title"), "full_time");
    EXPECT_EQ(infoValue(page, "Start Date"), "1/1/2025");
    EXPECT_EQ(infoValue(page, "Department"), "No Department");
    EXPECT_EQ(infoValue(page, "Reports To"), "No Manager");
    EXPECT_FALSE(page.texts(EmployeeDetailsPage::overviewTab).contains("98%"));
    page.resize(1000, 600);
    page.show();
    settle();
    test::grabToPng(&page, QStringLiteral("employee_overview"));

    page.showTab(EmployeeDetailsPage::jobHistoryTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::jobHistoryTab));
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::jobHistoryTab).contains("No job history found"));
    page.setJobHistoryEditor([this](QWidget*, const std::optional<EmployeeJobHistory>&) {
        (void)EmployeeService(context()).createEmployeeJobHistory(entry(QStringLiteral("Head Cook")));
        return true;
    });
    page.openJobHistoryDialog(std::nullopt);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::jobHistoryTab));
    // The overview shows the job title too, so one saved entry must refresh both tabs. Without
    // this wait the title checked below could still be the employment type.
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    const QStringList history = page.texts(EmployeeDetailsPage::jobHistoryTab);
    EXPECT_TRUE(history.contains("Head Cook"));
    // The entry was made without an end date, so it is marked as current.
    EXPECT_TRUE(history.contains("Current"));
    EXPECT_TRUE(history.contains("Effective: 1/2/2025"));
    EXPECT_EQ(infoValue(page, "Job Title"), "Head Cook");
    settle();
    test::grabToPng(&page, QStringLiteral("employee_job_history"));
}

// A row's label, a figure's caption and the card's "Employee" line are in the
// theme's muted text colour, not the value's (the style sheets named a
// palette role Qt does not know, and the colour was dropped), and a theme
// switched while the page is open gives them the new theme's.
TEST_F(EmployeeDetails, CaptionsAreMutedInEveryThemeSwitchedWhileOpen)
{
    // Declared before the page, so it is destroyed after it: locals go in reverse order.
    const test::KeptTheme kept;
    test::applyTheme(AppTheme::lightTheme());
    EmployeeDetailsPage page(context(), employee());
    ASSERT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    page.resize(1000, 600);
    page.show();
    settle();
    // Returns the colour a label really draws its text with. Polishing first makes the style
    // sheet's colour reach the palette; read earlier, the palette could still hold the colour from
    // before the style was applied.
    const auto ink = [](QLabel* label) {
        label->ensurePolished();
        return label->palette().color(label->foregroundRole());
    };
    const char* muted[] = {"infoName", "quickStatName", "profileKind"};
    // The page was built under the light theme, so each step is a real change: light to dark, dark
    // to ocean blue, and back to light. The array holds functions, and each is called only when
    // its turn comes.
    for (const auto theme : {&AppTheme::darkTheme, &AppTheme::oceanBlueTheme, &AppTheme::lightTheme}) {
        ThemeChange::apply(theme());
        settle();
        // Read after the switch, so the expected colour belongs to the theme now in force.
        const ThemeData& t = AppTheme::current();
        SCOPED_TRACE(int(t.option));
        for (const char* name : muted) {
            auto* label = page.findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(ink(label).name().toStdString(), t.colors.textSecondary.name().toStdString()) << name;
        }
        auto* value = page.findChild<QLabel*>(QStringLiteral("info_Department"));
        ASSERT_NE(value, nullptr);
        // Without this the test would also pass if every label on the page had turned muted.
        EXPECT_NE(ink(value).name().toStdString(), t.colors.textSecondary.name().toStdString()) << "the value stays in the text colour";
    }
}

// Each empty tab draws its glyph above its text, and the tab actions carry
// their own icon instead of a "+" or an arrow typed into the label.
// In a low window (1024x600 less the window's bars) the card scrolls: its
// buttons come into sight whole, not cut in half at its bottom edge.
TEST_F(EmployeeDetails, ALowWindowScrollsTheCardToItsButtonsWhole)
{
    EmployeeDetailsPage page(context(), employee());
    // At 380 pixels high the card does not fit whole, so its buttons have to be reached by
    // scrolling.
    page.resize(1000, 380);
    page.show();
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    settle();
    for (const char* name : {"editProfile", "viewContact"}) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        auto* scroll = page.findChild<QScrollArea*>(QStringLiteral("profileCardScroll"));
        ASSERT_TRUE(scroll);
        // With margins of 0 the area scrolls only as far as needed to show the button, so a button
        // taller than the room left for it, or one clipped at the edge, is caught below.
        scroll->ensureWidgetVisible(button, 0, 0);
        QCoreApplication::processEvents();
        // The visible region is clipped by every parent, so its size equals the button's only when
        // no part is hidden. A button 36 pixels high with 30 of them in sight would give 30 and
        // fail.
        EXPECT_EQ(button->visibleRegion().boundingRect().size(), button->size()) << name << " cut";
    }
    test::grabToPng(&page, QStringLiteral("employee_overview_low"));
}

TEST_F(EmployeeDetails, EmptyTabsAndActionsDrawTheirGlyphs)
{
    EmployeeDetailsPage page(context(), employee());
    // One row for each tab: the glyph expected in its empty state, then the text and glyph of its
    // action. A 0 or an empty text leaves that check out for the row.
    const struct {
        EmployeeDetailsPage::Tab tab;
        int emptyGlyph;  // 0: the tab has no drawn empty state
        const char* action;
        int actionGlyph;
    } cases[] = {{EmployeeDetailsPage::jobHistoryTab, 0xe8f9, "Add Job History", 0xe145},
                 {EmployeeDetailsPage::attendanceTab, 0xe615, "", 0},
                 {EmployeeDetailsPage::leaveTab, 0, "Request Leave", 0xe145},
                 {EmployeeDetailsPage::documentsTab, 0, "Upload", 0xe2c6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.tab));
        page.showTab(c.tab);
        ASSERT_TRUE(landed(page, c.tab));
        QList<int> glyphs;
        // Searches the whole page, so icons of tabs shown earlier are collected too; that is why
        // the check asks whether the glyph is among them. Icons with a null pixmap are left out:
        // the number alone does not prove that anything was drawn.
        for (auto* icon : page.findChildren<QLabel*>(QStringLiteral("emptyIcon")))
            if (!icon->pixmap().isNull()) glyphs << icon->property("glyph").toInt();
        if (c.emptyGlyph) EXPECT_TRUE(glyphs.contains(c.emptyGlyph));
        // An empty action text ends the row here, as for the attendance tab.
        if (!*c.action) continue;
        bool found = false;
        // The action buttons share one object name, so the text picks the right one. The found
        // flag makes the test fail when no button matches, where the checks inside the loop would
        // simply never run.
        for (auto* button : page.findChildren<QPushButton*>(QStringLiteral("tabAction")))
            if (button->text() == QString::fromUtf8(c.action)) {
                found = true;
                EXPECT_EQ(button->property("glyph").toInt(), c.actionGlyph);
                EXPECT_FALSE(button->icon().isNull());
            }
        EXPECT_TRUE(found) << c.action;
    }
    // This button has an object name of its own, so it is checked here and not in the table, which
    // matches only buttons named tabAction.
    auto* create = page.findChild<QPushButton*>(QStringLiteral("createWorkSchedule"));
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), QStringLiteral("Create Work Schedule Event"));
    EXPECT_TRUE(create->isFlat()) << "a text button";
}

TEST_F(EmployeeDetails, ATabShowsItsNewestRead)
{
    EmployeeDetailsPage page(context(), employee());
    QList<int> landedTabs;
    // Records each tab whose read is accepted. It is connected before the job-history reads start,
    // so none of their signals can be missed.
    QObject::connect(&page, &EmployeeDetailsPage::tabLoaded, [&landedTabs](int tab) { landedTabs << tab; });
    // Starts the first read while the history is still empty. The entry is stored next, and
    // reloadTab then starts a second read without the event loop having run in between, so two
    // results are on their way for the same tab.
    page.showTab(EmployeeDetailsPage::jobHistoryTab);
    (void)EmployeeService(context()).createEmployeeJobHistory(entry(QStringLiteral("Baker")));
    page.reloadTab(EmployeeDetailsPage::jobHistoryTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::jobHistoryTab));
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    // First let every worker finish, then deliver what they queued. In this order a late result of
    // the first read would already have arrived when the signals are counted.
    orvo::workerPool()->waitForDone();
    QCoreApplication::processEvents();
    // Two reads were started but one may land: the older is dropped, so its empty list cannot
    // replace the newer one that holds the entry.
    EXPECT_EQ(landedTabs.count(EmployeeDetailsPage::jobHistoryTab), 1);
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::jobHistoryTab).contains("Baker"));
    EXPECT_FALSE(page.texts(EmployeeDetailsPage::jobHistoryTab).contains("No job history found"));
}

// The Leave tab's own words in each language: the heading, the year the
// balance counts, its line, a request's days, half day and status; figures read left
// to right among Arabic words.
TEST_F(EmployeeDetails, TheLeaveTabInEachLanguage)
{
    // The active locale is shared by the whole program. The guard puts English back even when an
    // ASSERT leaves the test early, so later tests do not run in Arabic.
    const auto restore = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    addLeaveType();
    // One approved request over 1 and 2 April with a half day at its end: 2 days less 0.5 gives
    // 1.5, the figure expected both in the balance and on the request itself.
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, "
        "half_day_end, status) VALUES ('b', 'e1', 't', ?, ?, 1.5, 1, 'approved')",
        {sql::DateTime::fromLocal(2026, 4, 1), sql::DateTime::fromLocal(2026, 4, 2)});
    // In the Arabic texts U+2066 to U+2069 wrap a figure or a name so that its direction does not
    // disturb the words around it; U+2066 forces left to right, while U+2068 takes the direction
    // from the content. Keep the balance line third in each list, because the layout check below
    // takes shown[2].
    const struct {
        const char* locale;
        QStringList shown;
    } cases[] = {
        {"en", {"Leave Requests", "Leave balance for 2026", "Annual: 1.5 days taken", "1.5 days",
                "Half day on the last day", "APPROVED"}},
        {"ar",
         {"طلبات الإجازة", "رصيد الإجازات لعام \u20662026\u2069", "\u200F\u2068Annual\u2069: \u20661.5\u2069 يوم مأخوذ",
          "\u20661.5\u2069 يوم", "نصف يوم في اليوم الأخير", "موافق عليه"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        // Set before the page is built, so that every text the page makes is in this language.
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        EmployeeDetailsPage page(context(), employee());
        page.resize(1000, 600);
        page.show();
        page.showTab(EmployeeDetailsPage::leaveTab);
        ASSERT_TRUE(landed(page, EmployeeDetailsPage::leaveTab));
        const QStringList shown = page.texts(EmployeeDetailsPage::leaveTab);
        // The whole label text has to match, direction marks included; a label that merely
        // contains the expected words does not count.
        for (const QString& text : c.shown) EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join('|').toStdString();
        // Laid out as a label lays it out, the Arabic balance reads from the
        // right: the Latin name first at the right edge, "days taken" after it to its left.
        if (QLatin1String(c.locale) == QLatin1String("ar")) {
            const QString line = c.shown[2];
            QTextLayout layout(line, page.font());
            layout.beginLayout();
            layout.createLine().setLineWidth(2000);
            layout.endLayout();
            // Gives the horizontal position of a character from its place in the string. The name
            // comes first in the string, so in a line that reads from the right it must have the
            // larger position.
            const qreal name = layout.lineAt(0).cursorToX(line.indexOf(QStringLiteral("Annual")));
            const qreal taken = layout.lineAt(0).cursorToX(line.indexOf(QStringLiteral("مأخوذ")));
            EXPECT_GT(name, taken) << "the name stands at the start, on the right";
        }
    }
}

TEST_F(EmployeeDetails, LeaveDaysAndDocuments)
{
    addLeaveType();
    // The March request is inserted before the April one, so the order expected on the tab, April
    // first, cannot come from the order of insertion.
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status) "
        "VALUES ('a', 'e1', 't', ?, ?, 1.5, 'pending'), ('b', 'e1', 't', ?, ?, 2, 'approved')",
        {sql::DateTime::fromLocal(2026, 3, 1), sql::DateTime::fromLocal(2026, 3, 2),
         sql::DateTime::fromLocal(2026, 4, 1), sql::DateTime::fromLocal(2026, 4, 2)});
    // Here too the rows go in against the expected order: d2 was created on 1 February and d1 on 1
    // January, yet d2 is inserted first. The values fill the marks from left to right: d2's
    // creation, then d1's expiry and d1's creation.
    db->connection().execute(
        "INSERT INTO onboarding_documents (id, employee_id, document_type, name, status, expiry_date, created_at) "
        "VALUES ('d2', 'e1', 'contract', 'Contract', 'verified', NULL, ?), "
        "('d1', 'e1', 'id_card', 'ID card', 'uploaded', ?, ?)",
        {sql::DateTime::fromLocal(2026, 2, 1), sql::DateTime::fromLocal(2026, 6, 14),
         sql::DateTime::fromLocal(2026, 1, 1)});
    EmployeeDetailsPage page(context(), employee());
    page.resize(1000, 600);
    page.show();
    page.showTab(EmployeeDetailsPage::leaveTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::leaveTab));
    const QStringList leave = page.texts(EmployeeDetailsPage::leaveTab);
    EXPECT_LT(leave.indexOf("2.0 days"), leave.indexOf("1.5 days")) << "latest start first";
    EXPECT_TRUE(leave.contains("1/4/2026 - 2/4/2026"));
    settle();
    test::grabToPng(&page, QStringLiteral("employee_leave"));
    page.showTab(EmployeeDetailsPage::documentsTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::documentsTab));
    const QStringList docs = page.texts(EmployeeDetailsPage::documentsTab);
    EXPECT_LT(docs.indexOf("ID card"), docs.indexOf("Contract")) << "oldest first";
    // Of the two documents only d1 has an expiry date, 14 June 2026, so this label can only be its
    // own.
    auto* expired = page.findChild<QLabel*>("expired");
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->text(), "Expires: 14/6/2026");
    settle();
    test::grabToPng(&page, QStringLiteral("employee_documents"));
    // Two other tabs have been opened by now, and the attendance tab still has not been read:
    // showing one tab does not load the rest.
    EXPECT_EQ(page.readsOf(EmployeeDetailsPage::attendanceTab), 0);
    page.showTab(EmployeeDetailsPage::attendanceTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::attendanceTab));
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::attendanceTab).contains("No attendance events found"));
    page.createWorkScheduleEvent();
    // One read came from showing the tab and the second from the event just created. The count is
    // checked before waiting, so it proves that the write itself started the reload.
    EXPECT_EQ(page.readsOf(EmployeeDetailsPage::attendanceTab), 2);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::attendanceTab));
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::attendanceTab).contains("Work Schedule - Ana Maria Lopez"));
    settle();
    test::grabToPng(&page, QStringLiteral("employee_attendance"));
}

// What the business typed reads as typed on every tab: a name, a schedule,
// a job, a leave reason or a document with tags in it was drawn as markup.
TEST_F(EmployeeDetails, StoredTextsShowAsTypedNotAsMarkup)
{
    // Puts tags in the name and the schedule. The statements after it do the same for the leave
    // type, the reason, the document and the job, so each tab shown below has at least one such
    // text.
    db->connection().execute(
        "UPDATE employees SET first_name = '<b>Ana</b>', work_schedule = '<i>Mon-Fri</i> 9:00-17:00' WHERE id = 'e1'");
    db->connection().execute(
        "INSERT INTO leave_types (id, code, name, max_days_per_year) VALUES ('t', 'T', '<s>Annual</s>', 20)");
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status, "
        "reason) VALUES ('a', 'e1', 't', ?, ?, 1, 'approved', '<img src=\"x.png\">ill')",
        {now, now});
    db->connection().execute(
        "INSERT INTO onboarding_documents (id, employee_id, document_type, name, status, created_at) "
        "VALUES ('d1', 'e1', '<u>id</u>', '<b>ID card</b>', 'uploaded', ?)",
        {now});
    (void)EmployeeService(context()).createEmployeeJobHistory(entry(QStringLiteral("<u>Head</u> Cook")));
    EmployeeDetailsPage page(context(), employee());
    page.resize(1000, 600);
    page.show();
    // All four tabs are loaded before a single search, since findChildren also returns labels on
    // tabs that are hidden again.
    for (const auto tab : {EmployeeDetailsPage::overviewTab, EmployeeDetailsPage::jobHistoryTab,
                           EmployeeDetailsPage::leaveTab, EmployeeDetailsPage::documentsTab}) {
        page.showTab(tab);
        EXPECT_TRUE(landed(page, tab));
    }
    settle();
    // Gathers the texts that hold a "<", so that the last loop can demand each stored one. The
    // format check alone would pass if those texts were missing from the page.
    QStringList marked;
    for (const auto* label : page.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('<'))) continue;
        marked << label->text();
        // With Qt's default automatic format a label guesses from its text and would draw these
        // tags as markup; plain text shows them character by character.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // The card's name, the job (card and overview), the schedule, the balance,
    // the reason, the document's name and type.
    for (const char* shown : {"<b>Ana</b>", "<u>Head</u> Cook", "<i>Mon-Fri</i>", "<s>Annual</s>", "x.png",
                              "<b>ID card</b>", "<u>id</u>"})
        EXPECT_TRUE(std::any_of(marked.begin(), marked.end(), [&](const QString& t) { return t.contains(shown); }))
            << shown;
}

TEST_F(EmployeeDetails, TheJobHistoryDialogKeepsIdsItsListsDoNotHold)
{
    // A departed employee, a retired job and a closed unit: stored, never listed.
    addEmployee("left-long-ago", "Gone", "terminated", std::nullopt, true);
    // The row stays in the table with deleted_at set, so the record can still point to a job that
    // is no longer offered.
    db->connection().execute("INSERT INTO jobs (id, title, deleted_at) VALUES ('retired-job', 'Old', 1)");
    addUnit("closed-unit", "Closed");
    // The statement has no WHERE and closes every unit there is, so it must run before the Kitchen
    // unit is added. That one stays open and gives the department list an entry the dialog could
    // wrongly fall back to.
    db->connection().execute("UPDATE organizational_units SET is_active = 0");
    addUnit("u1", "Kitchen");
    auto record = entry(QStringLiteral("Cook"));
    record.employeeId = QStringLiteral("left-long-ago");
    record.jobId = QStringLiteral("retired-job");
    record.departmentId = QStringLiteral("closed-unit");
    // The record is stored first and takes the id it was given, so the dialog below edits an
    // existing row instead of adding one.
    record.id = EmployeeService(context()).createEmployeeJobHistory(record);
    EmployeeJobHistoryDialog dialog(context(), record, std::nullopt);
    // The page's date form: 1 February 2025 reads 1/2/2025.
    EXPECT_EQ(dialog.findChild<QDateEdit*>("effectiveDate")->text(), "1/2/2025");
    // Only the title is changed. The employee, job and department fields are not touched, so
    // whatever is saved for them is what the dialog kept from the record.
    dialog.findChild<QLineEdit*>("jobTitle")->setText(QStringLiteral("Chef"));
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Reads the row straight from the table, past the dialog and the service, to compare what was
    // really written.
    const auto stored = db->employeeJobHistory().selectOne(QStringLiteral("WHERE id = ?"), {*record.id});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->jobTitle, "Chef");
    EXPECT_EQ(stored->employeeId, "left-long-ago");
    EXPECT_EQ(stored->jobId, QStringLiteral("retired-job"));
    EXPECT_EQ(stored->departmentId, QStringLiteral("closed-unit"));
}

TEST_F(EmployeeDetails, TheJobHistoryDialogRefusesWhatWouldMislead)
{
    auto gone = entry(QStringLiteral("Cook"));
    // An id makes the dialog treat the record as an existing one, but no row has it, so the update
    // matches nothing. That must be reported, not taken for a save.
    gone.id = QStringLiteral("never-stored");
    EmployeeJobHistoryDialog missing(context(), gone, std::nullopt);
    QStringList messages;
    // Connected before submit(), which shows its message while it runs.
    QObject::connect(&missing, &HrFormDialog::messageShown, [&messages](const QString& m) { messages << m; });
    missing.submit();
    EXPECT_NE(missing.result(), QDialog::Accepted);
    EXPECT_EQ(messages, QStringList{"Error saving job history: Job history not found: nothing was updated"});

    // With no record and an employee id the dialog is a form for a new entry.
    EmployeeJobHistoryDialog blank(context(), std::nullopt, QStringLiteral("e1"));
    // Blanks alone count as no title, so the field gets its error and nothing is sent to the
    // database.
    blank.findChild<QLineEdit*>("jobTitle")->setText(QStringLiteral("   "));
    blank.submit();
    EXPECT_EQ(blank.fieldError("jobTitle"), "Job title is required");
    // Covers both dialogs: neither the update without a row nor the blank title left an entry
    // behind.
    EXPECT_EQ(count("employee_job_history"), 0);
    blank.resize(480, 640);
    blank.show();
    test::grabToPng(&blank, QStringLiteral("job_history_dialog"));
}

}  // namespace

namespace {

// "Edit Profile" edits the employee: its names, e-mail and phone, and the
// sign-in its e-mail links, shown on the overview; the request form of the
// Leave tab stores a pending request and the balance shows what was approved.
class EmployeeProfile : public EmployeeDetails {
public:
    // Returns a changed copy of the fixture's context in which somebody is signed in. Tests that
    // need no sign-in go on using context() itself.
    [[nodiscard]] HrServiceContext signedIn()
    {
        HrServiceContext c = context();
        c.signedInEmail = [] { return std::optional<QString>(QStringLiteral("demo@orvo.local")); };
        return c;
    }
};

TEST_F(EmployeeProfile, TheProfileLinksTheSignInShownOnTheOverview)
{
    {
        EmployeeDetailsPage page(signedIn(), employee());
        EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
        EXPECT_EQ(infoValue(page, "Sign-in"), "Not linked to a sign-in");
    }
    EmployeeProfileDialog dialog(signedIn(), employee());
    auto* email = dialog.findChild<QLineEdit*>("profileEmail");
    auto* line = dialog.findChild<QLabel*>("profileSignIn");
    // An address in another domain names no sign-in. One in the program's own domain does, shown
    // as the part before the @, and the line follows each change of the field without a save.
    email->setText(QStringLiteral("ana@example.com"));
    EXPECT_EQ(line->text(), "Sign-in: Not linked to a sign-in");
    email->setText(QStringLiteral("hala@orvo.local"));
    EXPECT_EQ(line->text(), "Sign-in: hala");
    // Fills in the address the context reports for the signed-in user. The line then adds "(you)",
    // because the linked sign-in and the current user are the same.
    dialog.linkMySignIn();
    EXPECT_EQ(email->text(), "demo@orvo.local");
    EXPECT_EQ(line->text(), "Sign-in: demo (you)");
    dialog.findChild<QLineEdit*>("profilePhone")->setText(QStringLiteral("+961 1 222"));
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // employee() reads the row again, so these checks see what submit() stored and not what the
    // form holds.
    EXPECT_EQ(employee().email, QStringLiteral("demo@orvo.local"));
    EXPECT_EQ(employee().phone, QStringLiteral("+961 1 222"));
    EmployeeDetailsPage page(signedIn(), employee());
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    EXPECT_EQ(infoValue(page, "Sign-in"), "demo (you)");
}

TEST_F(EmployeeProfile, ALeaveRequestWaitsAndItsApprovalShowsInTheBalance)
{
    // The type allows 21 days a year, the figure from which the remaining days are worked out
    // below.
    const QString annual = LeaveService(context()).addLeaveType(QStringLiteral("Annual Leave"), QStringLiteral("AL"), 21).id;
    LeaveRequestDialog dialog(context(), QStringLiteral("e1"));
    // The dialog was opened for a given employee, so the choice is locked to that one.
    EXPECT_FALSE(dialog.findChild<HrChoiceField*>("leaveEmployee")->isEnabled()) << "this employee's request";
    auto* type = dialog.findChild<HrChoiceField*>("leaveType");
    type->select(annual);
    dialog.findChild<QDateEdit*>("leaveStart")->setDate(QDate(2026, 7, 6));
    dialog.findChild<QDateEdit*>("leaveEnd")->setDate(QDate(2026, 7, 8));
    // Both end dates count: 6 to 8 July is 3 days, and the half day at the end makes it 2.5.
    dialog.findChild<QCheckBox*>("leaveHalfEnd")->setChecked(true);
    EXPECT_EQ(dialog.findChild<QLabel*>("leaveDays")->text(), "Days requested: 2.5 days");
    // Start and end now fall on the same day, so the box for the last day is hidden. The days are
    // 1.0 and not 0.5, so a tick made before no longer counts.
    dialog.findChild<QDateEdit*>("leaveEnd")->setDate(QDate(2026, 7, 6));
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("leaveHalfEnd")->isHidden()) << "one day: one half-day choice";
    EXPECT_EQ(dialog.shownDays(), 1.0);
    // Makes it three days again. The request is stored with 3.0 and not 2.5, which shows that the
    // earlier tick did not come back with the longer range.
    dialog.findChild<QDateEdit*>("leaveEnd")->setDate(QDate(2026, 7, 8));
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const auto pending = LeaveService(context()).getPendingLeaveRequests();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].daysRequested, 3.0);

    EmployeeDetailsPage page(context(), employee());
    page.showTab(EmployeeDetailsPage::leaveTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::leaveTab));
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::leaveTab).contains("PENDING"));
    // A pending request takes nothing from the balance, so 0.0 days are taken and all 21.0 remain.
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::leaveTab)
                    .contains("Annual Leave: 0.0 days taken, 21.0 of 21.0 days remaining"));
    ASSERT_TRUE(LeaveService(context()).approveLeaveRequest(pending[0].id));
    // The approval went through the service and not through the page, so the test has to ask for
    // new reads itself. The overview is included because its remaining days come from the same
    // balance: 21.0 less 3.0 is 18.0.
    page.reloadTab(EmployeeDetailsPage::leaveTab);
    page.reloadTab(EmployeeDetailsPage::overviewTab);
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::leaveTab));
    EXPECT_TRUE(landed(page, EmployeeDetailsPage::overviewTab));
    EXPECT_TRUE(page.texts(EmployeeDetailsPage::leaveTab)
                    .contains("Annual Leave: 3.0 days taken, 18.0 of 21.0 days remaining"));
    // Waits for the label itself, for up to ten seconds. The ASSERT ends the test if it never
    // appears, before the next line uses the pointer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.findChild<QLabel*>("leaveBalanceValue") != nullptr; }, 10000));
    EXPECT_EQ(page.findChild<QLabel*>("leaveBalanceValue")->text(), "18.0 days remaining");
    // The dashboard counts her on leave on a day of the approved request, as the user sees it.
    now = sql::DateTime::fromLocal(2026, 7, 7, 10);
    EXPECT_EQ(HrDashboardService(context()).getDashboardStats().onLeaveEmployees, 1);
    // The leave ends on 8 July, so 9 July is the first day on which nobody is counted.
    now = sql::DateTime::fromLocal(2026, 7, 9, 10);
    EXPECT_EQ(HrDashboardService(context()).getDashboardStats().onLeaveEmployees, 0);
}

// The card's facts each behind its drawn icon (mail, phone, building,
// calendar), and its two actions as outlined buttons that run their callbacks.
TEST(EmployeeProfileCardLook, QuickFactsCarryTheirIconsAndTheActionsRun)
{
    // The card is built from plain values, without a database. E-mail, phone and hire date are
    // left unset so that the "No ..." texts appear; the department comes from the separate facts.
    Employee e;
    e.firstName = QStringLiteral("Rana");
    e.lastName = QStringLiteral("Khoury");
    e.contactId = QStringLiteral("c1");
    EmployeeCardFacts facts;
    facts.departmentName = QStringLiteral("Teaching");
    // Declared before the card because its callbacks hold references to both counters.
    int edits = 0, views = 0;
    EmployeeProfileCard card(e, facts, [&] { ++edits; }, [&] { ++views; });
    const struct {
        const char* name;
        char16_t icon;
        const char* text;
    } rows[] = {{"profileEmail", 0xe0be, "No email"},
                {"profilePhone", 0xe0cd, "No phone"},
                {"profileDepartment", 0xe0af, "Teaching"},
                {"profileJoined", 0xe935, "No join date"}};
    for (const auto& r : rows) {
        auto* label = card.findChild<QLabel*>(QString::fromLatin1(r.name));
        ASSERT_TRUE(label) << r.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(r.text));
        bool found = false;
        // Looks for a label that has both the right number and a drawn pixmap. One match is
        // enough, since the card's icons all share the same object name.
        for (auto* glyph : card.findChildren<QLabel*>(QStringLiteral("profileGlyph")))
            found |= glyph->property("glyph").toInt() == int(r.icon) && !glyph->pixmap().isNull();
        EXPECT_TRUE(found) << r.name;
    }
    // On a right-to-left page each English fact sits beside its icon, on the right.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EmployeeProfileCard arabic(e, facts, {}, {});
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    for (const auto& r : rows) {
        EXPECT_TRUE(arabic.findChild<QLabel*>(QString::fromLatin1(r.name))->alignment() & Qt::AlignRight) << r.name;
        EXPECT_TRUE(card.findChild<QLabel*>(QString::fromLatin1(r.name))->alignment() & Qt::AlignLeft) << r.name;
    }
    // A phone number reads left to right inside a right-to-left page ("70999000 961+" before).
    e.phone = QStringLiteral("+961 70999000");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EmployeeProfileCard withPhone(e, facts, {}, {});
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Built right to left, the card wraps the number in U+2066 and U+2069, which keep the plus
    // sign in front. The card built left to right, next, leaves the number bare.
    EXPECT_EQ(withPhone.findChild<QLabel*>(QStringLiteral("profilePhone"))->text(), QStringLiteral("\u2066+961 70999000\u2069"));
    // The temporary card lives until the end of the whole statement, so the label found in it is
    // still there when its text is read.
    EXPECT_EQ(EmployeeProfileCard(e, facts, {}, {}).findChild<QLabel*>(QStringLiteral("profilePhone"))->text(),
              QStringLiteral("+961 70999000"));
    // A Latin name and department read as typed on a right-to-left card: the
    // name's "<" and the department's "!" were drawn at their far ends.
    e.firstName = QStringLiteral("<b>Rana</b>");
    facts.departmentName = QStringLiteral("R&D!");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    EmployeeProfileCard named(e, facts, {}, {});
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    // Each row names a label, a character that stands early in its text and one that stands later.
    // In a Latin text read from left to right the early one must lie further left: "<" before the
    // K of the last name, and D before "!" in "R&D!".
    for (const auto& [label, before, after] : {std::tuple{"profileName", u'<', u'K'}, {"profileDepartment", u'D', u'!'}}) {
        const QString shown = named.findChild<QLabel*>(QLatin1String(label))->text();
        // One left edge for each character, indexed like the label's text. The positions are
        // therefore looked up in the shown text, which may hold direction marks the stored value
        // does not have.
        const std::vector<qreal> left = test::leftEdgesRightToLeft(shown);
        EXPECT_LT(left[size_t(shown.indexOf(before))], left[size_t(shown.indexOf(after))]) << label;
    }
    auto* edit = card.findChild<QPushButton*>(QStringLiteral("editProfile"));
    auto* view = card.findChild<QPushButton*>(QStringLiteral("viewContact"));
    ASSERT_TRUE(edit && view);
    EXPECT_EQ(edit->text(), QStringLiteral("Edit Profile"));
    EXPECT_EQ(view->text(), QStringLiteral("View Contact"));
    EXPECT_FALSE(edit->icon().isNull());
    // The clicks go to the first card, the one built with real callbacks; the right-to-left cards
    // were given empty ones.
    edit->click();
    view->click();
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(views, 1);
}

// Every tab of one employee's page, its profile card and its two dialogs,
// opened on an Arabic program with a record on each tab, leave no English
// but the stored values (names, the job, the leave type, the document).
TEST_F(EmployeeDetails, EveryTabAndDialogLeavesNoEnglishInArabic)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Language and direction are both shared by the whole program, so both are put back, also when
    // an ASSERT stops the test halfway.
    const auto restore = qScopeGuard([] {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    });
    addLeaveType();
    addUnit("u1", "Teaching");
    // Gives the employee a real department, so the stored name is shown where the page would
    // otherwise put its own text for having none.
    db->connection().execute("UPDATE employees SET department_id = 'u1' WHERE id = 'e1'");
    db->connection().execute(
        "INSERT INTO leave_requests (id, employee_id, leave_type_id, start_date, end_date, days_requested, status) "
        "VALUES ('b', 'e1', 't', ?, ?, 2, 'cancelled')",
        {sql::DateTime::fromLocal(2026, 4, 1), sql::DateTime::fromLocal(2026, 4, 2)});
    db->connection().execute(
        "INSERT INTO onboarding_documents (id, employee_id, document_type, name, status, expiry_date, created_at) "
        "VALUES ('d1', 'e1', 'passport', 'Passport', 'verified', ?, ?)",
        {sql::DateTime::fromLocal(2026, 6, 14), sql::DateTime::fromLocal(2026, 1, 1)});
    // This entry has an end date, so the tab has to show a finished period and not the mark of a
    // current job.
    auto ended = entry(QStringLiteral("Baker"), sql::DateTime::fromLocal(2025, 6, 1));
    ended.jobGrade = QStringLiteral("P3");
    (void)EmployeeService(context()).createEmployeeJobHistory(ended);
    // The texts that may stay in Latin letters, each with its reason. A new stored value in the
    // records above needs its own line here, or it is reported as English left over.
    const QList<test::KeptText> kept{
        {QStringLiteral("Ana Maria Lopez"), "a stored name"}, {QStringLiteral("Ana Lopez"), "a stored name"},
        {QStringLiteral("Ana"), "a stored name"},           {QStringLiteral("Lopez"), "a stored name"},
        {QStringLiteral("Maria"), "a stored name"},         {QStringLiteral("Teaching"), "a stored department"},
        {QStringLiteral("Baker"), "a stored job"},          {QStringLiteral("P3"), "a stored grade"},
        {QStringLiteral("Annual"), "a stored leave type"},  {QStringLiteral("Passport"), "a stored document"},
        {QStringLiteral("passport"), "a stored document type"},
        {QStringLiteral("Mon-Fri 9:00-17:00"), "a stored schedule"},
        {QStringLiteral("AM"), "the initials on the avatar"},
    };
    EmployeeDetailsPage page(context(), employee());
    page.resize(1100, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QStringList findings;
    // Walks through the tabs by number, which relies on their values running from 0 up to tabCount
    // without a gap.
    for (int t = 0; t < EmployeeDetailsPage::tabCount; ++t) {
        const auto tab = EmployeeDetailsPage::Tab(t);
        page.showTab(tab);
        ASSERT_TRUE(landed(page, tab)) << t;
        settle();
        // The tab's number is put before each finding, so a failure tells on which tab the text
        // was seen.
        for (const QString& finding : test::englishLeft(&page, kept)) findings << QString::number(t) + ": " + finding;
    }
    test::grabToPng(&page, QStringLiteral("employee_documents_ar"));
    // front() needs at least one entry, and the one stored above provides it. Editing a filled
    // record also shows the dialog with its fields in use.
    EmployeeJobHistoryDialog history(context(), EmployeeService(context()).getEmployeeJobHistory("e1").front(), "e1");
    history.show();
    findings << test::englishLeft(&history, kept);
    EmployeeProfileDialog profile(context(), employee());
    profile.show();
    findings << test::englishLeft(&profile, kept);
    // A typed phone reads as typed ("+961 70999000", not "70999000 961+"), on the form's right.
    auto* phone = profile.findChild<QLineEdit*>(QStringLiteral("profilePhone"));
    ASSERT_TRUE(phone);
    // The field itself runs left to right, so a leading plus sign stays in front, while the
    // alignment still places the number on the right, as the rest of the form reads.
    EXPECT_EQ(phone->layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(phone->alignment() & Qt::AlignRight);
    // The dialogs' findings carry no number, so a text left in both is listed once; on the page
    // the same text on two tabs stays as two findings. The single check at the end then lists them
    // all in one failure.
    findings.removeDuplicates();
    EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
}

}  // namespace
