// The onboarding tabs offscreen on a real business file: checklist cards and
// their dialog's switch, task groups with their counts and unknown
// employees, badges and late due lines, the status filter, ticking, and the
// task dialog's lists.
#include "app/features/hr/pages/onboarding_checklist_dialog.h"
#include "app/features/hr/pages/onboarding_checklists_page.h"
#include "app/features/hr/pages/onboarding_task_dialog.h"
#include "app/features/hr/pages/onboarding_tasks_page.h"
#include "app/features/hr/pages/talent_card_style.h"
#include "app/features/hr/services/onboarding_service.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/toggle_switch.h"
#include "tests/features/hr/pages/hr_empty_state_check.h"
#include "tests/features/hr/recruiting/recruiting_page_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

using namespace orvo;

namespace {

// Drives the onboarding pages and dialogs as a user would and checks both what they show and what
// reaches the database. Rows are mostly written with plain SQL, a page or dialog is opened on the
// fixture's context, and the outcome is read back from the card model, painted pixels or a query.
// Actions on a page reload it asynchronously, so tests wait until it stops loading before reading
// a result. The expected dates rest on the fixture's clock standing at 15 June 2026.
class OnboardingPages : public test::RecruitingPageFixture {
public:
    // Stamps the row with the fixture's clock. Without a role the column holds NULL, which is not
    // the same as an empty text.
    void addChecklist(const QString& id, const QString& name, bool active = true, std::optional<QString> role = {})
    {
        db->connection().execute(
            "INSERT INTO onboarding_checklists (id, name, role, is_active, updated_at) VALUES (?, ?, ?, ?, ?)",
            {id, name, role, active, now});
    }
    // The title doubles as the row's id, so titles must be unique within a test and queries can
    // look a task up by its title. Every task hangs on checklist 'c1', so a test adds that
    // checklist first, and the employee too, while foreign keys are enforced.
    void addTask(const QString& title, const QString& employee, const QString& status,
                 std::optional<sql::DateTime> due = std::nullopt, int order = 0)
    {
        db->connection().execute("INSERT INTO onboarding_tasks (id, employee_id, checklist_id, title, status, "
                                 "due_date, sort_order, updated_at) VALUES (?, ?, 'c1', ?, ?, ?, ?, ?)",
                                 {title, employee, title, status, due, order, now});
    }
};

TEST_F(OnboardingPages, EmptyStatesOfferTheirAdd)
{
    using Maker = HrRecordPage* (*)(const HrServiceContext&);
    // The dialog is named by its class with the namespace, as the meta-object spells it, so
    // renaming or moving the class means changing this text.
    const struct {
        Maker make;
        const char* button;
        const char* dialog;
    } cases[] = {{makeOnboardingChecklistsPage, "Add Checklist", "orvo::OnboardingChecklistDialog"},
                 {makeOnboardingTasksPage, "Add Task", "orvo::OnboardingTaskDialog"}};
    for (const auto& c : cases) {
        auto page = open(c.make(context()));
        test::expectEmptyStateAdd(*page, c.button, c.dialog);
    }
}

TEST_F(OnboardingPages, ChecklistCardsAndSwitch)
{
    // Added against the alphabet, so the expected order below can only come from sorting by name.
    // That puts the inactive "Sales start" on row 1.
    addChecklist("c1", "Sales start", false, QStringLiteral("Sales"));
    addChecklist("c2", "Developers", true);
    auto page = open(makeOnboardingChecklistsPage(context()));
    grabBoth(page.get(), "hr_onboarding_checklists_page");
    EXPECT_EQ(titles(*page), QStringList({"Developers", "Sales start"}));
    const auto& inactive = page->listModel()->cardAt(1);
    // The state stands beside the name (the delegate's beside-title badge, read in Jobs.TheCodeBadgeFollowsTheTitle).
    EXPECT_EQ(inactive.badge, "Inactive");
    EXPECT_TRUE(inactive.badgeBesideTitle);
    EXPECT_TRUE(inactive.chips.isEmpty());
    EXPECT_EQ(inactive.subtitle, "Role: Sales");
    EXPECT_FALSE(page->listModel()->cardAt(0).subtitle.contains("Role:"));
    // The search is typed in lower case and still finds the capitalised name, while "Developers"
    // drops out.
    EXPECT_EQ(titlesUnder(*page, "sal"), QStringList{"Sales start"});

    // With no checklist handed in, the form makes a new one, and its switch starts on.
    OnboardingChecklistDialog dialog(context(), std::nullopt);
    EXPECT_EQ(dialog.activeSubtitle(), "This checklist can be used for new employees");
    // "Active" is a switch, and a tap on its caption flips it as a tap on the switch does.
    EXPECT_NE(qobject_cast<ToggleSwitch*>(dialog.activeField()), nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Found by object name, so the label must keep "activeCaption" for the click below to have a
    // target.
    auto* caption = dialog.findChild<QLabel*>(QStringLiteral("activeCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Active");
    // The clicks follow one another on the same switch: the caption turns it off, the switch
    // itself turns it on again, and then code turns it off. The subtitle has to follow a change
    // made by code as well as one made by a click.
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_FALSE(dialog.activeField()->isChecked());
    EXPECT_EQ(dialog.activeSubtitle(), "This checklist is disabled");
    QTest::mouseClick(dialog.activeField(), Qt::LeftButton);
    EXPECT_TRUE(dialog.activeField()->isChecked());
    dialog.activeField()->setChecked(false);
    EXPECT_EQ(dialog.activeSubtitle(), "This checklist is disabled");
    test::grabToPng(&dialog, "hr_onboarding_checklist_dialog");
    dialog.nameField()->setText(QStringLiteral("Ops"));
    dialog.roleField()->setText(QStringLiteral("   "));
    dialog.submit();
    // A role of blanks is stored as NULL, which reads 'none' here, and the switch left off gives
    // 0, hence "none0".
    EXPECT_EQ(text("SELECT COALESCE(role, 'none') || is_active FROM onboarding_checklists WHERE name = 'Ops'"), "none0");
}

TEST_F(OnboardingPages, TaskGroupsCountsBadgesAndFilter)
{
    addEmployee("e1", "One");
    addEmployee("e2", "Two");
    addChecklist("c1", "Base");
    // The day before the fixture's today, so a pending task due then is late.
    const auto yesterday = sql::DateTime::fromLocal(2026, 6, 14);
    addTask("b-late", "e2", "pending", yesterday);
    addTask("b-done1", "e2", "completed", std::nullopt, 1);
    addTask("b-done2", "e2", "completed", std::nullopt, 2);
    addTask("b-prog", "e2", "in_progress", std::nullopt, 3);
    addTask("b-stored", "e2", "overdue", std::nullopt, 4);
    addTask("a-today", "e1", "pending", sql::DateTime::fromLocal(2026, 6, 15));
    // The orphan task names an employee who has no row, which enforcement would refuse. It goes
    // back on straight after the insert, so that the page works under the usual rules.
    db->connection().execute("PRAGMA foreign_keys = OFF");
    addTask("z-orphan", "ghost", "pending");
    db->connection().execute("PRAGMA foreign_keys = ON");
    auto page = open(makeOnboardingTasksPage(context()));
    grabBoth(page.get(), "hr_onboarding_tasks_page");
    const QStringList all = titles(*page);
    // Seven tasks and three group headings. Row 0 heads One with a single task, row 2 heads Two
    // with five, and row 8 heads the orphan on row 9.
    ASSERT_EQ(all.size(), 10);
    // The count is completed tasks over all tasks of the group: Two has b-done1 and b-done2 done
    // out of five, so 2/5. A task whose employee can't be found still gets a group, with "?" for
    // its letter.
    const struct {
        int row;
        const char* title;
        const char* letter;
    } headings[] = {{0, "Fe1 One    0/1", "F"}, {2, "Fe2 Two    2/5", "F"}, {8, "Unknown Employee    0/1", "?"}};
    for (const auto& h : headings) {
        const HrCard& heading = page->listModel()->cardAt(h.row);
        EXPECT_TRUE(heading.heading) << h.title;
        EXPECT_EQ(heading.title, h.title);
        EXPECT_EQ(heading.letter, h.letter) << h.title;
    }
    // The badge keeps the stored status: a pending task past its day still reads "Pending", and
    // lateness shows on the alert line instead.
    const auto& late = page->listModel()->cardAt(rowOf(*page, "b-late"));
    EXPECT_EQ(late.badge, "Pending");
    EXPECT_TRUE(late.badgeBesideTitle) << "a task's status stands beside its title";
    // A late due day reads on the card's red line, today's on its plain one.
    EXPECT_TRUE(late.alert.startsWith("Due: ")) << late.alert.toStdString();
    EXPECT_FALSE(late.subtitle.contains("Due:"));
    const auto& today = page->listModel()->cardAt(rowOf(*page, "a-today"));
    EXPECT_TRUE(today.alert.isEmpty());
    EXPECT_TRUE(today.subtitle.contains("Due:"));
    // A done task's title is struck through and greyed; others are not.
    const auto& done = page->listModel()->cardAt(rowOf(*page, "b-done1"));
    EXPECT_TRUE(done.struck && done.muted);
    EXPECT_FALSE(late.struck || late.muted);
    // The stored status alone gives the "Overdue" badge here. The task has no due date, so there
    // is no due line to show.
    const auto& stored = page->listModel()->cardAt(rowOf(*page, "b-stored"));
    EXPECT_EQ(stored.badge, "Overdue");
    EXPECT_FALSE(stored.subtitle.contains("Due:"));
    // The filter goes by the stored status, so it keeps b-late, which is late but pending, and
    // leaves out b-stored.
    const QStringList pending = titlesUnder(*page, "", QStringLiteral("pending"));
    EXPECT_FALSE(pending.contains("b-prog"));
    EXPECT_FALSE(pending.contains("b-stored"));
    EXPECT_TRUE(pending.contains("b-late"));
    // The steps below look up done, in-progress and stored overdue rows, which the pending filter
    // would hide.
    page->setValues({});

    page->activate(rowOf(*page, "b-late"), HrCardAction::complete);
    // The status is written and the page reloaded before the loading flag falls, so the query and
    // the next row lookup wait for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(text("SELECT status || (completed_at IS NOT NULL) FROM onboarding_tasks WHERE id = 'b-late'"),
              "completed1");
    // Going back to pending must also empty completed_at, which the "-" in the expected text
    // stands for.
    move(*page, rowOf(*page, "b-late"), "Mark as Pending");
    EXPECT_EQ(text("SELECT status || COALESCE(completed_at, '-') FROM onboarding_tasks WHERE id = 'b-late'"),
              "pending-");

    // The tick box goes both ways, also over statuses that came with the sync.
    const struct {
        const char* task;
        const char* tip;
        // The order matters, since b-prog comes twice. Its first tick turns in_progress into
        // completed, and the second turns it into pending, not back into in_progress.
        const char* after;
    } ticks[] = {{"b-done1", "Mark as Pending", "pending-"}, {"b-prog", "Mark as Done", "completed1"},
                 {"b-stored", "Mark as Done", "completed1"}, {"b-prog", "Mark as Pending", "pending-"}};
    for (const auto& t : ticks) {
        // Looked up afresh for each tick, because every tick reloads the list.
        const int row = rowOf(*page, t.task);
        // The button's place is measured in the visible list, so the row is scrolled into view
        // before its tooltip is asked for.
        page->listView()->scrollTo(page->listModel()->index(row, 0));
        EXPECT_EQ(page->toolTipAt(page->buttonRect(row, HrCardAction::complete).center()), t.tip) << t.task;
        page->activate(row, HrCardAction::complete);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        // The time of completion is reduced to a 1, so the check does not depend on the clock.
        EXPECT_EQ(text("SELECT status || CASE WHEN completed_at IS NULL THEN '-' ELSE '1' END FROM onboarding_tasks "
                       "WHERE id = ?", {QString::fromLatin1(t.task)}),
                  t.after) << t.task;
    }
}

// The tick box leads each task card, on the reading side of either
// direction, and a click on it there ticks and clears the task; the trailing
// end keeps the delete button alone.
TEST_F(OnboardingPages, TheTickBoxLeadsEachTaskCard)
{
    addEmployee("e1", "One");
    addChecklist("c1", "Base");
    addTask("laptop", "e1", "pending");
    auto page = open(makeOnboardingTasksPage(context()));
    QWidget* viewport = page->listView()->viewport();
    // Both directions work on the same task: the first click completes it, and the second, in the
    // mirrored layout, finds it done and sets it back to pending.
    const struct {
        Qt::LayoutDirection direction;
        const char* after;
    } cases[] = {{Qt::LeftToRight, "completed"}, {Qt::RightToLeft, "pending"}};
    for (const auto& c : cases) {
        page->setLayoutDirection(c.direction);
        // Lets the changed direction take effect in the layout before the rectangles are measured.
        QCoreApplication::processEvents();
        const int row = rowOf(*page, "laptop");
        const QRect tick = page->buttonRect(row, HrCardAction::complete);
        const QRect remove = page->buttonRect(row, HrCardAction::remove);
        const QRect card = page->listView()->visualRect(page->listModel()->index(row, 0));
        const bool rtl = c.direction == Qt::RightToLeft;
        // The box must lie wholly within the outer fifth of the card. On a card 500 wide starting
        // at x 0, its right edge stays under 100 from left to right, and its left edge passes 399
        // in the mirrored layout.
        EXPECT_TRUE(rtl ? tick.left() > card.right() - card.width() / 5 : tick.right() < card.left() + card.width() / 5)
            << "the tick box at x " << tick.x() << " of a card " << card.width() << " wide";
        EXPECT_TRUE(rtl ? remove.right() < card.left() + card.width() / 5 : remove.left() > card.right() - card.width() / 5);
        // A real click at the painted position, not a call to activate, so that the page's own hit
        // test has to find the box there too.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, tick.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        EXPECT_EQ(text("SELECT status FROM onboarding_tasks WHERE id = 'laptop'"), c.after);
    }
}

// A done task's strike runs over its title's letters, from the first to the
// last, in both directions: not off to one side of them.
TEST_F(OnboardingPages, TheStrikeCrossesTheDoneTitleItself)
{
    addEmployee("e1", "One");
    addChecklist("c1", "Base");
    addTask("Paperwork", "e1", "pending");
    // The longer title is the one ticked. Its words give the strike a length that can't be taken
    // for a single stroke of a letter.
    addTask("Uniform and safety shoes", "e1", "pending", std::nullopt, 1);
    auto page = open(makeOnboardingTasksPage(context()));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        page->setLayoutDirection(direction);
        QCoreApplication::processEvents();
        // The second direction would otherwise start on a task already done, and the click would
        // clear it. This write goes past the page, so the page has to be reloaded to see it.
        db->connection().execute("UPDATE onboarding_tasks SET status = 'pending'");
        page->reload();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        // Ticked as a user does: the page reloads with the title struck.
        const int row = rowOf(*page, "Uniform and safety shoes");
        QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {},
                          page->buttonRect(row, HrCardAction::complete).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        // The row number comes from before the tick, so this also relies on a done task keeping
        // its place in the group.
        ASSERT_TRUE(page->listModel()->cardAt(row).struck);
        // Grabbed with the page, as the window paints it: the list stands inside it.
        QWidget* viewport = page->listView()->viewport();
        // The list gives the card's rectangle in viewport coordinates, but the image is of the
        // whole page, so the rectangle is moved by the viewport's offset.
        const QRect card = page->listView()->visualRect(page->listModel()->index(row, 0))
                               .translated(viewport->mapTo(page.get(), QPoint(0, 0)));
        // The image is read at widget coordinates, which match its pixels only at a device pixel
        // ratio of 1.
        const QImage shot = page->grab().toImage();
        // The card's background, sampled near the top edge at mid width. That spot has to be free
        // of text and border, since everything is compared with it.
        const QColor fill = shot.pixelColor(card.center().x(), card.top() + 4);
        const auto ink = [&](int x, int y) {
            const QColor c = shot.pixelColor(x, y);
            // The differences of the three channels are added up: a grey 20 steps away on each
            // gives 60 and does not count as ink, while 21 steps give 63 and do.
            return std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) +
                       std::abs(c.blue() - fill.blue()) > 60;
        };
        // The strike: the longest run of ink on one row of the title's band.
        int strikeY = -1, from = 0, to = -1;
        // Only the top third of the card is searched, where the title stands, and the first pixels
        // are skipped to stay clear of the edge. The starting values give a length of -1, so even
        // a run of one pixel, with length 0, replaces them.
        for (int y = card.top() + 4; y < card.top() + card.height() / 3; ++y) {
            for (int x = card.left() + 3; x < card.right() - 3; ++x) {
                if (!ink(x, y)) continue;
                int end = x;
                while (end + 1 < card.right() - 3 && ink(end + 1, y)) ++end;
                // The card's own border is no strike.
                if (end - x > to - from && end - x < card.width() / 2) std::tie(strikeY, from, to) = std::tuple(y, x, end);
                // Jumps to the end of the run just measured, so its tail is not measured again as
                // a shorter run.
                x = end;
            }
        }
        // Still -1 if no run was accepted, and then the checks below would read meaningless
        // places.
        ASSERT_GE(strikeY, 0);
        EXPECT_GT(to - from, 60) << "no strike across the title";
        // Letters stand above or below both of its ends.
        const auto letterAt = [&](int x) {
            // Looks two columns to each side of x and 2 to 7 rows above and below the strike.
            // Starting at 2 keeps a strike of some thickness from being taken for a letter.
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = 2; dy <= 7; ++dy)
                    if (ink(x + dx, strikeY - dy) || ink(x + dx, strikeY + dy)) return true;
            return false;
        };
        EXPECT_TRUE(letterAt(from)) << "the strike starts at x " << from << " where no letter is";
        EXPECT_TRUE(letterAt(to)) << "the strike ends at x " << to << " where no letter is";
    }
}

// A delete asks with the record's name, marks the row deleted and shows no
// snackbar; a deleted checklist's tasks stay, without its name.
TEST_F(OnboardingPages, DeletesAskByNameAndSayNothingMore)
{
    addEmployee("e1", "One");
    addChecklist("c1", "Base");
    addTask("badge", "e1", "pending");
    addTask("laptop", "e1", "pending", std::nullopt, 1);
    // The order matters: the checklist goes first, so the tasks page of the second case already
    // opens on tasks whose checklist is deleted.
    const struct {
        HrRecordPage* (*make)(const HrServiceContext&);
        const char* card;
        const char* question;
        const char* table;
        const char* id;
    } cases[] = {{makeOnboardingChecklistsPage, "Base", "Are you sure you want to delete \"Base\"?", "onboarding_checklists", "c1"},
                 {makeOnboardingTasksPage, "laptop", "Are you sure you want to delete \"laptop\" for Fe1 One?",
                  "onboarding_tasks", "laptop"}};
    for (const auto& c : cases) {
        auto page = open(c.make(context()));
        asked.clear();
        const int row = rowOf(*page, c.card);
        // Brings the row into view before its delete button is used.
        page->listView()->scrollTo(page->listModel()->index(row, 0));
        page->activate(row, HrCardAction::remove);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        // The whole list is compared, so a second question would fail the test as much as a wrong
        // one.
        EXPECT_EQ(asked, QStringList{c.question});
        // The row must still exist with deleted_at set. A table name can't be bound as a
        // parameter, so it is joined into the text, while the id is bound.
        EXPECT_EQ(text(std::string("SELECT deleted_at IS NOT NULL FROM ") + c.table + " WHERE id = ?", {QString::fromLatin1(c.id)}),
                  "1");
        EXPECT_TRUE(messages->isEmpty()) << lastMessage().toStdString();
        EXPECT_FALSE(titles(*page).contains(QString::fromLatin1(c.card)));
    }
    // Opened anew after both deletes. The "badge" task was never deleted itself, so it must still
    // have a card.
    auto tasks = open(makeOnboardingTasksPage(context()));
    const HrCard& badge = tasks->listModel()->cardAt(rowOf(*tasks, "badge"));
    EXPECT_FALSE(badge.subtitle.contains("Base")) << "the deleted checklist's name is gone, its task stays";
}

TEST_F(OnboardingPages, DeletesAskInArabicOnAnArabicProgram)
{
    addEmployee("e1", "One");
    addChecklist("c1", "Base");
    addTask("laptop", "e1", "pending");
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    // The locale is shared by the whole program, so it is set back on every way out of the test,
    // or later tests would read Arabic.
    const auto english = qScopeGuard([] { AppLocalizations::setActiveLocale(QStringLiteral("en")); });
    // The question is answered with no: only its wording matters here, and "Base" and its task
    // stay for the next case.
    answer = false;
    const struct {
        HrRecordPage* (*make)(const HrServiceContext&);
        const char* card;
        const char* question;
    } cases[] = {{makeOnboardingChecklistsPage, "Base", "هل أنت متأكد أنك تريد حذف \"Base\"؟"},
                 {makeOnboardingTasksPage, "laptop", "هل أنت متأكد أنك تريد حذف \"laptop\" الخاصة بـ Fe1 One؟"}};
    for (const auto& c : cases) {
        auto page = open(c.make(context()));
        asked.clear();
        page->activate(rowOf(*page, c.card), HrCardAction::remove);
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.question)});
    }
}

TEST_F(OnboardingPages, TaskDialogOffersActiveChecklistsOnly)
{
    addEmployee("e1", "One");
    addChecklist("c1", "Base");
    addChecklist("c2", "Old", false);
    OnboardingTaskDialog dialog(context());
    test::grabToPng(&dialog, "hr_onboarding_task_dialog");
    // Only "Base" is offered, since "Old" is switched off.
    EXPECT_EQ(dialog.checklistField()->count(), 1);
    EXPECT_EQ(dialog.categoryField()->value().value_or(""), "HR");
    dialog.employeeField()->select(QStringLiteral("e1"));
    dialog.checklistField()->select(QStringLiteral("c1"));
    dialog.titleField()->setText(QStringLiteral("Badge"));
    dialog.submit();
    // Title, status, order and due date in one text: a new task is pending, has order 0 and, with
    // no day picked, no due date.
    EXPECT_EQ(text("SELECT title || status || sort_order || COALESCE(due_date, '-') FROM onboarding_tasks"),
              "Badgepending0-");

    // A task whose checklist went while the form was open is not stored, and
    // the form says it could not create it.
    OnboardingTaskDialog late(context());
    // Listens before the submit, so that the message is caught when it is sent.
    QSignalSpy shown(&late, &HrFormDialog::messageShown);
    late.employeeField()->select(QStringLiteral("e1"));
    late.checklistField()->select(QStringLiteral("c1"));
    late.titleField()->setText(QStringLiteral("Laptop"));
    // The form has already filled its list, so "c1" stays selected while its row goes. The "Badge"
    // task points at that checklist and is removed first, which also lets the count below start
    // from zero.
    db->connection().execute("DELETE FROM onboarding_tasks");
    db->connection().execute("DELETE FROM onboarding_checklists WHERE id = 'c1'");
    late.submit();
    EXPECT_NE(late.result(), QDialog::Accepted);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0][0].toString().startsWith("Error creating task: ")) << shown[0][0].toString().toStdString();
    EXPECT_EQ(text("SELECT COUNT(*) FROM onboarding_tasks"), "0");
}

// The due day is picked, not typed: the calendar starts a week ahead and
// allows nothing before today, a dismissed pick keeps the day, the clear
// button removes it, and the day is stored as its local midnight.
TEST_F(OnboardingPages, TheDueDayIsPickedFromTodayOnAndCanBeCleared)
{
    addEmployee("e1", "One");
    addChecklist("c1", "Base");
    OnboardingTaskDialog dialog(context());
    const QDate today = now.toQDateTime().date();
    DayPicks picks;
    // These names are references into picks, so setting answer changes what the picker returns.
    // This answer hides the fixture's own one, which replies to questions.
    auto& [asks, answer] = picks;
    dialog.setPickDay(picks.picker());
    EXPECT_TRUE(dialog.dueField()->isReadOnly());
    EXPECT_EQ(dialog.dueField()->placeholderText(), "Select date");
    // The rows run in order on one dialog. A pick of Mar 5, 2027 survives the dismissal after it
    // and becomes the calendar's starting day. Once cleared, the calendar starts a week ahead
    // again.
    const struct {
        std::optional<QDate> pick;  // none: dismissed; invalid: the clear button
        QDate initial;
        QString shown;
    } cases[] = {{std::nullopt, today.addDays(7), ""},
                 {QDate(2026, 3, 5).addYears(1), today.addDays(7), "Mar 5, 2027"},
                 {std::nullopt, QDate(2027, 3, 5), "Mar 5, 2027"},
                 {QDate(), QDate(), ""},
                 {today.addDays(2), today.addDays(7), "Jun 17, 2026"}};
    for (const auto& c : cases) {
        asks.clear();
        // Presence is tested before validity, because a missing pick means dismissed and only an
        // invalid date means clear. Clearing must not open the calendar.
        if (c.pick && !c.pick->isValid()) {
            dialog.clearDueDate();
            EXPECT_TRUE(asks.isEmpty());
        } else {
            answer = c.pick;
            QTest::mouseClick(dialog.dueField(), Qt::LeftButton);
            ASSERT_EQ(asks.size(), 1);
            // The first value is the day the calendar opens on, the second the earliest day it
            // allows.
            EXPECT_EQ(asks[0].first, c.initial);
            EXPECT_EQ(asks[0].second, today);
        }
        EXPECT_EQ(dialog.dueField()->text(), c.shown);
    }
    // From the keyboard: Space picks, Delete clears.
    answer = today.addDays(3);
    QTest::keyClick(dialog.dueField(), Qt::Key_Space);
    EXPECT_EQ(dialog.dueDay(), today.addDays(3));
    QTest::keyClick(dialog.dueField(), Qt::Key_Delete);
    EXPECT_FALSE(dialog.dueDay().has_value());
    answer = today.addDays(2);
    // Return picks as Space does, and fills the field again after the clear so there is a day to
    // store.
    QTest::keyClick(dialog.dueField(), Qt::Key_Return);
    dialog.employeeField()->select(QStringLiteral("e1"));
    dialog.checklistField()->select(QStringLiteral("c1"));
    dialog.titleField()->setText(QStringLiteral("Badge"));
    dialog.submit();
    const auto tasks = OnboardingService(context()).getAllTasks();
    ASSERT_EQ(tasks.size(), 1u);
    // The start of the day in local time, not the time of the pick, so the stored value names the
    // same calendar day.
    EXPECT_EQ(tasks[0].dueDate, sql::DateTime::fromQDateTime(today.addDays(2).startOfDay()));
}

}  // namespace
