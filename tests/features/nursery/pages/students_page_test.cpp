// The students page offscreen on a real business file: paging as the list
// scrolls, the status filter, single and double taps, delete with undo and
// a delete that did not happen, the statement and its documents, a chat
// without a backend, and the Groups tab: counts, guarded delete, the class
// form, moving students in and out of a class, the admin field and an event
// for a class. Grabs of each view.
#include "tests/pages/page_test_theme.h"
#include "tests/support/stand_in_contact_screens.h"
#include "tests/support/unavailable_chat_road.h"
#include "app/features/contacts/services/contact_chat_road.h"
#include "app/features/documents/documents_registration.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/nursery/pages/student_card_delegate.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/widgets/card_tab_strip.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/add_students_dialog.h"
#include "app/features/nursery/widgets/group_form_sheet.h"
#include "app/features/nursery/widgets/student_group_panel.h"
#include "app/features/nursery/widgets/student_panel_summary.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/l10n/locale_service.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/page_registry.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"
#include "app/theme/app_theme.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/features/nursery/school_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"
#include "tests/features/nursery/typed_markup.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QCheckBox>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace orvo::test {
namespace {

class StudentsPageScreenTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // Several tests compare painted pixels with icon pixmaps, so the icons have to be there
        // before anything is drawn.
        MaterialIcons::ensureLoaded();
    }
    void TearDown() override
    {
        // The page was built on *db and goes before the fixture takes the database down. The
        // locale belongs to one shared service, so a test that chose Arabic would otherwise hand
        // it on to the next.
        page.reset();
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        DataServiceFixture::TearDown();
    }

    // Enrols through the service, with the same surname and birth date for each student, which is
    // why later checks read "Ali Haddad" and 5/3/2020. Returns the new id.
    qint64 enrol(const QString& first, const QString& status = QStringLiteral("active"),
                 std::optional<qint64> classId = std::nullopt)
    {
        NewStudent s;
        s.firstName = first;
        s.lastName = QStringLiteral("Haddad");
        s.dateOfBirth = sql::DateTime::fromLocal(2020, 3, 5);
        s.parentName = QStringLiteral("Mona");
        s.parentPhone = QStringLiteral("+96170123456");
        s.emergencyContactName = QStringLiteral("Sami");
        s.emergencyContactPhone = QStringLiteral("+96170654321");
        s.status = status;
        s.classGroupId = classId;
        return StudentProfileService(*db).createStudent(s);
    }
    // Leaving out the capacity makes a class without a limit, shown with the infinity sign in its
    // row. Returns the new id.
    qint64 addClass(const QString& name, std::optional<qint64> capacity = std::nullopt,
                    std::optional<QString> teacher = std::nullopt)
    {
        GroupValues v;
        v.name = name;
        v.capacity = capacity;
        v.teacherName = std::move(teacher);
        return StudentGroupService(*db).createGroup(v);
    }
    // The three members the page gets in each test here; open() fills in the rest where a test
    // leaves it unset.
    [[nodiscard]] static StudentsPageOptions options()
    {
        return {.chatRoad = test::UnavailableChatRoad::make(), .contactDetails = &test::standInContactDetails, .makeDocumentDetails = &makeDocumentDetailsPage};
    }
    // The database opener and the clock are set here whatever the options say, while a test's own
    // confirm or user list is kept. Calling it again replaces the page: the new one is built first
    // and the old one destroyed on assignment, so pointers taken from the old page are dead
    // afterwards.
    StudentsPage& open(StudentsPageOptions o = options(), int width = 1200)
    {
        o.workerDatabase = [p = path] { return AppDatabase::open(p); };
        // Reads the fixture's field at the time of the call, so a test moves the page's time by
        // adding to now.
        o.clock = [this] { return now; };
        if (!o.confirm) o.confirm = [](QWidget*, const QString&, const QString&, const QString&) { return true; };
        if (!o.users) o.users = [] { return QList<QVariantMap>{}; };
        page = std::make_unique<StudentsPage>(*db, std::move(o));
        page->resize(width, 760);
        page->show();
        settle();
        return *page;
    }
    // Waits for the list and for the panel's figures, which load separately. A timeout is recorded
    // as a failure but the test goes on, so a later check may fail for the same reason.
    void settle()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !page->isLoading() && !page->panelFiguresLoading(); }));
    }
    static QString snack()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }
    // Returns right after the click, because the action may put up a new card in place of the one
    // whose buttons are being walked, as Undo does.
    static void clickSnackAction(const QString& label)
    {
        NotificationCard* card = EnhancedSnackBar::current();
        ASSERT_TRUE(card);
        for (auto* b : card->findChildren<QAbstractButton*>()) {
            if (b->text() == label) {
                b->click();
                return;
            }
        }
        FAIL() << "no action " << label.toStdString();
    }
    // Keeps the order of the model, so comparing with a list of ids checks the sorting too.
    std::vector<qint64> listedIds() const
    {
        std::vector<qint64> ids;
        for (const auto& s : page->model().students()) ids.push_back(s.id);
        return ids;
    }

    // A student whose primary parent is a linked contact (message) and whose typed phone is called.
    static StudentPanelData panelWithBothButtons()
    {
        StudentPanelData data;
        data.student.firstName = QStringLiteral("Lina");
        data.student.lastName = QStringLiteral("Haddad");
        data.student.parentName = QStringLiteral("Mona");
        data.student.parentPhone = QStringLiteral("+96170123456");
        data.student.parentContactId = QStringLiteral("c-mona");
        Contact mona;
        mona.name = QStringLiteral("Mona Haddad");
        mona.username = QStringLiteral("mona");
        data.linkedContact = mona;
        return data;
    }
    // That student's side panel, shown in `direction`.
    static std::unique_ptr<StudentSidePanel> shownPanel(Qt::LayoutDirection direction)
    {
        auto panel = std::make_unique<StudentSidePanel>();
        panel->setLayoutDirection(direction);
        panel->resize(380, 700);
        panel->setData(panelWithBothButtons());
        panel->show();
        return panel;
    }

    std::unique_ptr<StudentsPage> page;
    qint64 now = 10'000;
};

// Follows one list from its first page over scrolling and an empty search to two searches in a
// row.
TEST_F(StudentsPageScreenTest, ListShowsFortyThenRevealsTheRestNearTheEnd)
{
    // Numbers are padded to two digits, so the names sort as the numbers do: Kid00 comes first and
    // Kid44 last.
    for (int i = 0; i < 45; ++i) enrol(QStringLiteral("Kid%1").arg(i, 2, 10, QLatin1Char('0')));
    open();
    // 40 students and the progress row; 5 are held back until the list is scrolled.
    EXPECT_EQ(page->model().rowCount(), 41);
    // Nothing was tapped: the page selects the first student by itself once the list has landed.
    ASSERT_TRUE(page->selectedStudent());
    EXPECT_EQ(page->selectedStudent()->firstName, QStringLiteral("Kid00"));
    QScrollBar* bar = page->listView()->verticalScrollBar();
    // The bar has no range until the list is laid out, and setting it to a maximum of 0 would not
    // scroll at all.
    ORVO_TRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    ORVO_TRY_COMPARE(page->model().rowCount(), 45);
    test::grabToPng(page.get(), QStringLiteral("students_page_list"));

    // A search matching nothing says so with the text and drops the selection.
    page->setSearchText(QStringLiteral("nobody"));
    settle();
    EXPECT_TRUE(page->model().students().empty());
    EXPECT_FALSE(page->selectedStudent());
    EXPECT_TRUE(page->emptyText().contains(QStringLiteral("\"nobody\"")));
    const auto icons = page->findChildren<QLabel*>(QStringLiteral("emptyStateIcon"));
    // The page holds more than one empty state, so only the visible icons are counted.
    EXPECT_EQ(std::count_if(icons.begin(), icons.end(), [](QLabel* icon) { return icon->isVisible(); }), 1)
        << "the empty state leads with its school icon";
    // The two tabs are card tabs, each in its own accent.
    auto* tabs = page->findChild<CardTabStrip*>(QStringLiteral("studentsTabs"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Students"));
    EXPECT_NE(tabs->accentOf(0), tabs->accentOf(1));
    // The latest keystroke wins: two searches in a row land as the second.
    page->setSearchText(QStringLiteral("Kid4"));
    // Follows with no wait, so the first search may still be running when the second starts.
    // "Kid0" matches Kid00 to Kid09, ten students, where "Kid4" would give the five from Kid40 to
    // Kid44.
    page->setSearchText(QStringLiteral("Kid0"));
    settle();
    EXPECT_EQ(page->model().students().size(), 10u);
}

// A student enrolled on another device and an edit of the chosen one, both
// brought by a sync while the page is open: the list shows the newcomer and
// the chosen student is read again, still chosen.
TEST_F(StudentsPageScreenTest, StudentsASyncBringsShowWithTheChosenOneReadAgain)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    open();
    ASSERT_TRUE(page->selectedStudent());
    ASSERT_EQ(page->selectedStudent()->id, ali);
    const qint64 bea = enrol(QStringLiteral("Bea"));
    // The row is changed by SQL underneath the open page, and no method of the page is called, so
    // it has to notice both changes without being told.
    db->connection().execute("UPDATE students SET first_name = 'Alia' WHERE id = ?", {sql::SqlValue(ali)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return listedIds().size() == 2; }, 5000));
    settle();
    const std::vector<qint64> listed = listedIds();
    EXPECT_NE(std::find(listed.begin(), listed.end(), bea), listed.end());
    ASSERT_TRUE(page->selectedStudent());
    EXPECT_EQ(page->selectedStudent()->id, ali);
    EXPECT_EQ(page->selectedStudent()->firstName, QStringLiteral("Alia"));
}

// The page opens on the active filter, and a deleted student keeps the row, which is what
// "deleted" lists.
TEST_F(StudentsPageScreenTest, StatusFilterListsDeletedStudentsOnlyUnderDeleted)
{
    const qint64 active = enrol(QStringLiteral("Ali"));
    const qint64 graduated = enrol(QStringLiteral("Bea"), QStringLiteral("graduated"));
    const qint64 gone = enrol(QStringLiteral("Cem"));
    ASSERT_TRUE(StudentProfileService(*db).deleteStudent(gone));
    open();
    EXPECT_EQ(listedIds(), (std::vector<qint64>{active}));
    page->chooseFilter(QStringLiteral("deleted"));
    settle();
    EXPECT_EQ(listedIds(), (std::vector<qint64>{gone}));
    page->chooseFilter(QStringLiteral("all"));
    settle();
    EXPECT_EQ(listedIds(), (std::vector<qint64>{active, graduated}));

    // A filter change keeps the selection; the arrow keys move over the list
    // and an excluded selection starts again at the first row.
    page->chooseFilter(QStringLiteral("graduated"));
    settle();
    ASSERT_TRUE(page->selectedStudent());
    // Ali stays selected although the filter now lists Bea alone, so the selection may be a
    // student who is not in the list.
    EXPECT_EQ(page->selectedStudent()->id, active);
    // From a selection outside the list, Down lands on the first row. With one row there, the next
    // Down and the Up stay on it.
    QTest::keyClick(page->listView(), Qt::Key_Down);
    EXPECT_EQ(page->selectedStudent()->id, graduated);
    QTest::keyClick(page->listView(), Qt::Key_Down);
    EXPECT_EQ(page->selectedStudent()->id, graduated);
    QTest::keyClick(page->listView(), Qt::Key_Up);
    EXPECT_EQ(page->selectedStudent()->id, graduated);
}

// The card's buttons are painted, so the keys stand in for them on the list:
// Return opens the selected student's full page as a double tap does, Delete
// asks to delete (Restore under "Deleted"), and the menu key offers the
// card's buttons; none of them answered before.
TEST_F(StudentsPageScreenTest, TheKeysOpenEditAndDeleteTheSelectedStudent)
{
    enrol(QStringLiteral("Ali"));
    const qint64 bea = enrol(QStringLiteral("Bea"));
    QStringList asked;
    StudentsPageOptions o = options();
    o.confirm = [&asked](QWidget*, const QString& title, const QString&, const QString&) {
        asked << title;
        return true;
    };
    open(std::move(o));
    page->activateWindow();
    // Key events and focus need an active window, so the wait comes before the first key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    QListView* list = page->listView();
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Down);
    // Bea is the last of two rows, so if the first Down already reached her this one changes
    // nothing.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(page->selectedStudent());
    ASSERT_EQ(page->selectedStudent()->id, bea);

    // The menu key: the card's two buttons, in the card's words; the chosen one runs.
    const auto menuChoice = [&](const QString& choose) {
        QStringList offered;
        bool looked = false;
        // Queued before the key is pressed: a menu may run an event loop of its own inside that
        // press, and the timer then fires while it is open. The flag is set before the menu is
        // looked for, so a missing menu gives an empty list and not a timeout.
        QTimer::singleShot(0, page.get(), [&offered, &looked, choose] {
            looked = true;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                offered << a->text();
                if (a->text() == choose) chosen = a;
            }
            // The menu is closed first and the chosen action triggered after it, so what the
            // action opens does not meet an open menu.
            menu->close();
            if (chosen) chosen->trigger();
        });
        QTest::keyClick(list, Qt::Key_Menu);
        EXPECT_TRUE(QTest::qWaitFor([&looked] { return looked; }));
        return offered;
    };
    // No word to choose, so this call only reads what the menu offers.
    EXPECT_EQ(menuChoice({}), (QStringList{"Edit", "Delete"}));

    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{"Delete Student"});
    settle();
    EXPECT_EQ(listedIds().size(), 1u);
    page->chooseFilter(QStringLiteral("deleted"));
    settle();
    page->selectStudent(bea);
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Delete);
    // The count stays at the one question asked above, so Delete on a student under "Deleted" did
    // not even ask.
    EXPECT_EQ(asked.size(), 1) << "a deleted student is not deleted again";
    // The second button changes its word with the filter, and choosing it here really restores the
    // student.
    EXPECT_EQ(menuChoice(QStringLiteral("Restore")), (QStringList{"Edit", "Restore"}));
    settle();
    EXPECT_TRUE(listedIds().empty()) << "Restore from the menu left the student deleted";

    page->chooseFilter(QStringLiteral("active"));
    settle();
    page->selectStudent(bea);
    page->activateWindow();  // the notices above took it
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Return);
    auto* full = qobject_cast<StudentDetailsPage*>(page->fullDetailsPage());
    ASSERT_TRUE(full) << "Return opened nothing";
    // Back from the full page, the keys are in the list again (they fell to the rail).
    full->handleBackPress();
    // The full page may close only once the event loop runs, so its going is waited for before the
    // focus is checked.
    ORVO_TRY_VERIFY(!page->fullDetailsPage());
    settle();  // the list reads its students again meanwhile
    EXPECT_TRUE(QTest::qWaitFor([list] { return QApplication::focusWidget() == list; }));
}

// The page reads its clock through the options, so both sides of the limit are tested without real
// waiting.
TEST_F(StudentsPageScreenTest, SecondTapWithinThreeHundredMillisecondsOpensTheFullPage)
{
    enrol(QStringLiteral("Ali"));
    const qint64 bea = enrol(QStringLiteral("Bea"));
    open();
    page->handleCardTap(bea);
    // 299 ms after the first tap is still a double tap; further down, 300 ms is no longer one and
    // counts as a new single tap.
    now += 299;
    page->handleCardTap(bea);
    EXPECT_TRUE(page->fullDetailsPage());
    // A new page starts without the taps made on this one, so they cannot be taken for part of the
    // next pair.
    page.reset();

    open();
    page->handleCardTap(bea);
    now += 300;
    page->handleCardTap(bea);
    EXPECT_FALSE(page->fullDetailsPage());
    ASSERT_TRUE(page->selectedStudent());
    EXPECT_EQ(page->selectedStudent()->id, bea);
}

// Covers a deletion that worked and was taken back, and one that found no row to delete.
TEST_F(StudentsPageScreenTest, DeleteOffersUndoOnlyWhenTheStudentWasDeleted)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    const qint64 bea = enrol(QStringLiteral("Bea"));
    open();
    page->deleteStudent(ali);
    EXPECT_EQ(snack(), QStringLiteral("Student deleted successfully"));
    settle();
    EXPECT_EQ(listedIds(), (std::vector<qint64>{bea}));
    // Undo sits on the snack card, not on the page, so it is pressed there. The student comes back
    // in the earlier place in the list.
    clickSnackAction(QStringLiteral("Undo"));
    EXPECT_EQ(snack(), QStringLiteral("Student restored successfully"));
    settle();
    EXPECT_EQ(listedIds(), (std::vector<qint64>{ali, bea}));

    // Gone from the file meanwhile: the service answers false, no success, no undo.
    db->connection().execute("DELETE FROM students WHERE id = ?", {bea});
    page->deleteStudent(bea);
    EXPECT_EQ(snack(), QStringLiteral("Error deleting student"));
}

// The removal question shows its title in the dialog itself (a window's
// title bar is not the dialog's heading), the message centred, Cancel
// outlined and the confirming button in the error colour; only that button says yes.
TEST_F(StudentsPageScreenTest, TheRemovalQuestionShowsItsTitleAndAnswersOnlyToItsButton)
{
    KeptTheme kept;
    applyTheme();
    QWidget host;
    host.resize(800, 600);
    host.show();
    const struct {
        const char* press;  // the button's name, or none for Escape
        bool answer;
    } cases[] = {{"questionConfirm", true}, {"questionCancel", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press ? c.press : "Escape");
        bool seen = false;
        // Queued before the question is asked: askStudentsQuestion returns the answer, so it holds
        // this thread until the dialog closes, and the checks and the press have to run inside the
        // dialog's own loop.
        QTimer::singleShot(0, &host, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Without a dialog nothing is pressed, and the flag stays false so that the check
            // after the call reports it.
            if (!box) return;
            seen = true;
            auto* title = box->findChild<QLabel*>(QStringLiteral("questionTitle"));
            auto* text = box->findChild<QLabel*>(QStringLiteral("questionText"));
            auto* cancel = box->findChild<QPushButton*>(QStringLiteral("questionCancel"));
            auto* yes = box->findChild<QPushButton*>(QStringLiteral("questionConfirm"));
            EXPECT_TRUE(title && title->isVisible() && title->text() == QLatin1String("Delete Student"));
            EXPECT_TRUE(text && (text->alignment() & Qt::AlignHCenter));
            EXPECT_TRUE(cancel && cancel->property("variant").toString() == QLatin1String("outlined"));
            if (yes && cancel) {
                const QImage fill = yes->grab().toImage();
                // Sampled 6 px in from the left edge at half height, where the button's fill shows
                // and not its label. The grabbed image counts device pixels, hence the factor.
                const QColor at = fill.pixelColor(QPoint(6, fill.height() / 2) * fill.devicePixelRatio());
                EXPECT_GT(at.red(), at.blue() + 60) << "a red button";
                const QImage plain = cancel->grab().toImage();
                EXPECT_NE(plain.pixelColor(QPoint(6, plain.height() / 2) * plain.devicePixelRatio()).rgb(),
                          AppTheme::current().scheme.primary.rgb()) << "not filled like a main button";
            }
            // The press comes last, because it ends the dialog whose children were checked above.
            if (c.press) box->findChild<QPushButton*>(QLatin1String(c.press))->click();
            else QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(askStudentsQuestion(&host, QStringLiteral("Delete Student"),
                                      QStringLiteral("Are you sure you want to delete <b>Lina Haddad</b>?"),
                                      QStringLiteral("Delete")),
                  c.answer);
        EXPECT_TRUE(seen);
    }
}

// Tooltips are asked for point by point on a card, so the test finds where the buttons and the
// profile face are without knowing their positions.
TEST_F(StudentsPageScreenTest, CardTooltipsNameTheButtonsAndTheCustomerProfile)
{
    const Contact own = customer(QStringLiteral("Lina account"));
    const qint64 lina = enrol(QStringLiteral("Lina"));
    const qint64 omar = enrol(QStringLiteral("Omar"));
    // Only Lina is linked to a contact, so Omar's card is the counterexample without a face.
    db->connection().execute("UPDATE students SET contact_id = ? WHERE id = ?", {*own.id, lina});
    struct Case {
        const char* locale;
        const char* edit;
        const char* remove;
        const char* profile;
    };
    const Case cases[] = {{"en", "Edit", "Delete", "Has customer profile"}, {"ar", "تعديل", "حذف", "لديه ملف عميل"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        // Opened again for each language, so the page is built in it from the start.
        open();
        auto* view = page->listView();
        auto* delegate = qobject_cast<StudentCardDelegate*>(view->itemDelegate());
        ASSERT_TRUE(delegate);
        (void)view->viewport()->grab();  // the faces are placed where they are painted
        const Qt::LayoutDirection direction = view->layoutDirection();
        for (int row = 0; row < page->model().rowCount(); ++row) {
            const db::Student& student = page->model().students()[row];
            // The card is smaller than its row: 8 px less at each side and half the gap less above
            // and below. The delegate answers in terms of this rectangle, so the same margins have
            // to be taken off here.
            const QRect card = view->visualRect(page->model().index(row, 0)).adjusted(8, StudentCardDelegate::kGap / 2, -8,
                                                                                       -StudentCardDelegate::kGap / 2);
            // The buttons: Edit, then Delete, at the card's end.
            QStringList buttons;
            // Walks the middle line of the card and notes a tooltip when it differs from the one
            // before, so a button many pixels wide counts once.
            for (int x = card.left(); x <= card.right(); ++x) {
                const QString tip = delegate->tooltipAt(card, student, false, QPoint(x, card.center().y()), direction);
                if (!tip.isEmpty() && (buttons.isEmpty() || buttons.back() != tip)) buttons << tip;
            }
            // In a right-to-left page the walk from the left meets Delete first; turned round,
            // both languages compare as Edit, then Delete.
            if (direction == Qt::RightToLeft) std::reverse(buttons.begin(), buttons.end());
            EXPECT_EQ(buttons, (QStringList{QString::fromUtf8(c.edit), QString::fromUtf8(c.remove)}));
            // The face on the name line of a linked student only.
            bool profile = false;
            // Searches the top 40 px of the card, where the name line is, and stops at the first
            // hit.
            for (int y = card.top(); y < card.top() + 40 && !profile; ++y)
                for (int x = card.left(); x <= card.right() && !profile; ++x)
                    profile = delegate->tooltipAt(card, student, false, QPoint(x, y), direction) ==
                              QString::fromUtf8(c.profile);
            EXPECT_EQ(profile, student.id == lina) << student.firstName.toStdString();
            EXPECT_TRUE(student.id == lina || student.id == omar);
        }
    }
}

// The card's buttons draw the symbols their tooltips name: a pencil in the
// info colour, a bin for Delete, the restore arrow under the deleted filter.
TEST_F(StudentsPageScreenTest, CardButtonsDrawAPencilABinAndARestoreArrow)
{
    KeptTheme kept;
    const qint64 lina = enrol(QStringLiteral("Lina"));
    struct Case {
        bool deletedFilter;
        const char* tip;
        char16_t icon;
    };
    // The order counts: the two cases without the filter come first, and the restore case then
    // leaves the student deleted.
    const Case cases[] = {{false, "Edit", 0xe3c9}, {false, "Delete", 0xe872}, {true, "Restore", 0xe8b3}};
    for (const NamedLook& look : kLightAndDark) {
        SCOPED_TRACE(look.name);
        applyTheme(look.theme());
        // Button 0 is the first one on the card, Edit; button 1 is Delete, or Restore under the
        // deleted filter.
        EXPECT_EQ(StudentCardDelegate::buttonLook(0, false).colour.rgb(), appColors().info.rgb());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tip);
            // The deleted case changes the filter of the page that the case before it opened. The
            // other cases restore Lina first, because on the second look she is still deleted from
            // the end of the first, and open a new page in the look just applied.
            if (c.deletedFilter) {
                StudentProfileService(*db).deleteStudent(lina);
                page->chooseFilter(QStringLiteral("deleted"));
            } else {
                StudentProfileService(*db).restoreStudent(lina);
                open();
            }
            settle();
            ASSERT_EQ(page->model().rowCount(), 1);
            auto* view = page->listView();
            auto* delegate = qobject_cast<StudentCardDelegate*>(view->itemDelegate());
            ASSERT_TRUE(delegate);
            const db::Student& student = page->model().students().front();
            const QRect card = view->visualRect(page->model().index(0, 0)).adjusted(8, StudentCardDelegate::kGap / 2, -8,
                                                                                     -StudentCardDelegate::kGap / 2);
            // The button is where its tooltip answers.
            QRect button;
            // Joins one-pixel columns wherever the tooltip answers, so the rectangle ends up as
            // wide as the button. Its height is taken from the button's known size around the
            // card's middle.
            for (int x = card.left(); x <= card.right(); ++x)
                if (delegate->tooltipAt(card, student, c.deletedFilter, QPoint(x, card.center().y()), view->layoutDirection()) ==
                    QLatin1String(c.tip))
                    button |= QRect(x, card.center().y() - StudentCardDelegate::kButton / 2, 1, StudentCardDelegate::kButton);
            ASSERT_FALSE(button.isEmpty());
            const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QColor ink = StudentCardDelegate::buttonLook(c.tip == QLatin1String("Edit") ? 0 : 1, c.deletedFilter).colour;
            // Which glyph the ink in the button matches best: the Part's or the cross drawn before.
            const auto agreement = [&](char16_t glyph) {
                const QImage mask = MaterialIcons::pixmap(glyph, ink, 16).toImage().convertToFormat(QImage::Format_ARGB32);
                // The 1 is added because the centre of a rectangle with even sides is rounded
                // down. A button 32 wide from 100 has its centre at 115, and 115 - 8 + 1 = 108
                // leaves 8 px on both sides.
                const QPoint at(button.center().x() - 8 + 1, button.center().y() - 8 + 1);
                int same = 0;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x) {
                        const QColor px = shot.pixelColor((at + QPoint(x, y)) * shot.devicePixelRatio());
                        const bool inked = std::abs(px.red() - ink.red()) + std::abs(px.green() - ink.green()) +
                                               std::abs(px.blue() - ink.blue()) < 90;
                        same += inked == (mask.pixelColor(x, y).alpha() > 128);
                    }
                return same;
            };
            const int own = agreement(c.icon);
            // 9/10 of 256 comes to 230, so at least 231 pixels have to agree. The next line also
            // wants the right glyph to fit better than the cross, since two small glyphs share
            // many empty pixels.
            EXPECT_GT(own, 16 * 16 * 9 / 10);
            EXPECT_GT(own, agreement(MaterialIcons::close));
        }
    }
}

// A statement without documents shows a receipt over "No orders found".
TEST_F(StudentsPageScreenTest, AnEmptyStatementShowsAReceiptOverItsWords)
{
    const qint64 lina = enrol(QStringLiteral("Lina"));
    open();
    page->selectStudent(lina);
    settle();
    page->showStudentStatement();
    // Runs the pending events once, so that the statement view is in place before its icon is
    // looked for.
    QCoreApplication::processEvents();
    auto* icon = page->sidePanel()->findChild<QLabel*>(QStringLiteral("statementEmptyIcon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    // Both are reduced to their alpha channel, so the shape is compared and the colour is not. The
    // expected pixmap is made at the label's own pixel ratio, or the sizes would differ on a
    // scaled screen.
    EXPECT_EQ(icon->pixmap().toImage().convertToFormat(QImage::Format_Alpha8),
              MaterialIcons::pixmap(0xe8b0, Qt::black, 48, icon->devicePixelRatioF()).toImage().convertToFormat(QImage::Format_Alpha8));
    EXPECT_TRUE(page->sidePanel()->shownTexts().contains(QStringLiteral("No orders found")));
}

// Builds the documents of a student, her parent and another student, and follows them from the
// balance to the opened document.
TEST_F(StudentsPageScreenTest, StatementListsDirectThenSubscriptionDocumentsAndOpensThem)
{
    const Contact own = customer(QStringLiteral("Lina account"));
    const Contact parent = customer(QStringLiteral("Mona Haddad"));
    const qint64 lina = enrol(QStringLiteral("Lina"));
    const qint64 other = enrol(QStringLiteral("Omar"));
    StudentChanges parentLink;
    parentLink.parentContactId = std::optional<QString>(*parent.id);
    StudentProfileService(*db).updateStudent(lina, parentLink);
    // The student's own contact is a second link beside the parent's; the direct documents are
    // found through it.
    db->connection().execute("UPDATE students SET contact_id = ? WHERE id = ?", {*own.id, lina});
    db->products().insert(db::ProductsCompanion::insert(QStringLiteral("p-care"), QStringLiteral("Day care"), 100, 0));
    auto subscription = [&](qint64 student) {
        auto row = db::SubscriptionsCompanion::insert(*parent.id, QStringLiteral("p-care"), sql::DateTime::currentDateTime());
        // The subscription carries the student it is for. Both are paid by the same parent, so
        // this field is what tells Lina's documents from Omar's.
        row.studentId = student;
        return db->subscriptions().insert(row);
    };
    const qint64 mine = subscription(lina);
    const qint64 theirs = subscription(other);
    auto add = [&](const Contact& c, double total, std::optional<qint64> sub, const QString& type = QStringLiteral("posOrder")) {
        auto row = db::InvoicesCompanion::insert(sql::DateTime::currentDateTime(), *c.id, total, 0.0, total);
        row.orderType = type;
        row.subscriptionId = sub;
        db->invoices().insert(row);
    };
    add(own, 10, std::nullopt);
    add(own, 20, std::nullopt);
    // A quotation on the student's own contact is not a debt, so this 99 is missing from the
    // section and from the balance.
    add(own, 99, std::nullopt, QStringLiteral("quotation"));
    add(parent, 30, mine);
    add(parent, 40, mine);
    add(parent, 50, mine);
    // On the same parent, but through Omar's subscription, so it must not show with Lina.
    add(parent, 60, theirs);
    open();
    page->selectStudent(lina);
    settle();
    EXPECT_EQ(page->statement().direct.size(), 2u);
    EXPECT_EQ(page->statement().subscription.size(), 3u);
    // 10 and 20 direct with 30, 40 and 50 through the subscription make 150.
    EXPECT_NEAR(page->statement().balanceUsd, 150, 1e-9);
    test::grabToPng(page.get(), QStringLiteral("students_page_panel"));

    page->showStudentStatement();
    // Joined and split again at the bar, so a text that holds bars itself falls into single parts
    // that can be compared whole.
    const QStringList shown = page->sidePanel()->shownTexts().join(QLatin1Char('|')).split(QLatin1Char('|'));
    EXPECT_TRUE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("Direct Orders")));
    EXPECT_TRUE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("Subscription Orders (via Parent)")));
    // Each section counts its documents; the cards name the kind, not its stored key.
    QStringList counts;
    // Only counts that are visible within the page are taken, so a hidden section adds nothing to
    // the list.
    for (auto* count : page->sidePanel()->findChildren<QLabel*>(QStringLiteral("statementSectionCount")))
        if (count->isVisibleTo(page.get())) counts << count->text();
    EXPECT_EQ(counts, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(shown.contains(QStringLiteral("#1  POS Order"))) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(shown.join(QLatin1Char(' ')).contains(QStringLiteral("posOrder")));
    test::grabToPng(page.get(), QStringLiteral("students_page_statement"));
    // Positions run on over both sections: 0 and 1 are the direct 10 and 20, 2 is the 30, and 3 is
    // the 40. The 50 follows, so the opened page has a next document.
    page->openStatementDocument(3);
    auto* document = qobject_cast<InvoiceDetailsPage*>(page->documentPage());
    ASSERT_TRUE(document);
    EXPECT_EQ(page->documentPosition(), 3);
    EXPECT_EQ(document->currentIndex(), 3);
    EXPECT_EQ(document->currentInvoice().total, 40);
    EXPECT_TRUE(document->hasNext());
}

// The panel's cards are painted, so its buttons are regions: a tap reaches
// the one drawn under it, in either direction, and a press dragged onto
// another region does nothing; the keys reach each through a control laid over it.
TEST_F(StudentsPageScreenTest, ThePanelsPaintedButtonsAnswerWhereTheyAreDrawn)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        const auto shown = shownPanel(direction);
        StudentSidePanel* panel = shown.get();
        auto* summary = panel->findChild<StudentPanelSummary*>();
        // The regions follow from the laid-out width, so they are read only once the summary has
        // its share of the panel's 380 px.
        ORVO_TRY_VERIFY(summary->width() > 300);
        QSignalSpy chat(panel, &StudentSidePanel::chatRequested);
        QSignalSpy call(panel, &StudentSidePanel::callRequested);
        QSignalSpy attendance(panel, &StudentSidePanel::attendanceRequested);
        QSignalSpy statement(panel, &StudentSidePanel::statementRequested);
        using Region = StudentPanelSummary::Region;
        const struct {
            Region region;
            QSignalSpy* spy;
        } taps[] = {{Region::message, &chat}, {Region::call, &call}, {Region::attendance, &attendance},
                    {Region::balance, &statement}};
        // For each region the tap goes to the centre of the rectangle the summary reports, and one
        // signal has to follow.
        for (const auto& tap : taps) {
            const QRect r = summary->regionRect(tap.region);
            ASSERT_FALSE(r.isEmpty()) << int(tap.region);
            QTest::mouseClick(summary, Qt::LeftButton, {}, r.center());
            EXPECT_EQ(tap.spy->count(), 1) << int(tap.region);
        }
        // The signal carries the linked contact, which the chat needs for its user name, while the
        // call carries the phone as typed on the student.
        EXPECT_EQ(chat.value(0).value(0).value<Contact>().username, QStringLiteral("mona"));
        EXPECT_EQ(call.value(0).value(0).toString(), QStringLiteral("+96170123456"));
        // The call button sits at the card's end: right, or left when mirrored.
        const QRect callButton = summary->regionRect(Region::call);
        // One comparison serves both directions: the button is in the right half exactly when the
        // panel reads from left to right.
        EXPECT_EQ(callButton.center().x() > summary->width() / 2, direction == Qt::LeftToRight);

        // Pressed on one region and let go on another: neither signal may fire, so both counts
        // stay at 1.
        QTest::mousePress(summary, Qt::LeftButton, {}, summary->regionRect(Region::attendance).center());
        QTest::mouseRelease(summary, Qt::LeftButton, {}, summary->regionRect(Region::balance).center());
        EXPECT_EQ(attendance.count(), 1);
        EXPECT_EQ(statement.count(), 1);

        // By keys: a control over each, Tab walks them in reading order and
        // Space or Return presses the one it stands on (they answered only the mouse).
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        // Listed in the order in which Tab has to reach them, with Space, Return and Enter each
        // used at least once.
        const struct {
            Region region;
            QSignalSpy* spy;
            Qt::Key press;
        } stops[] = {{Region::message, &chat, Qt::Key_Space},
                     {Region::call, &call, Qt::Key_Return},
                     {Region::attendance, &attendance, Qt::Key_Space},
                     {Region::balance, &statement, Qt::Key_Enter}};
        QAbstractButton* first = summary->keyButton(Region::message);
        ASSERT_TRUE(first && (first->focusPolicy() & Qt::TabFocus)) << "Tab passes the summary by";
        // Only the first control is given the focus by hand. The others have to get it from the
        // Tab at the end of each round, which is how the order is tested.
        first->setFocus(Qt::TabFocusReason);
        for (const auto& stop : stops) {
            QAbstractButton* button = summary->keyButton(stop.region);
            ASSERT_EQ(QApplication::focusWidget(), button) << int(stop.region);
            // Over its painting, named as it reads.
            EXPECT_EQ(button->geometry(), summary->regionRect(stop.region)) << int(stop.region);
            EXPECT_FALSE(button->accessibleName().isEmpty()) << int(stop.region);
            // The spies already hold the mouse taps from above, so the key press is measured as
            // one more than before.
            const qsizetype before = stop.spy->count();
            QTest::keyClick(button, stop.press);
            EXPECT_EQ(stop.spy->count(), before + 1) << int(stop.region);
            QTest::keyClick(button, Qt::Key_Tab);
        }
        // The pointer lands on the control now: a click there is one tap.
        QTest::mouseClick(summary->keyButton(Region::attendance), Qt::LeftButton);
        // Three in all: the tap on the painting, the Space on the control and this click on it. A
        // click that reached both the control and the painting below would make four.
        EXPECT_EQ(attendance.count(), 3);
    }
}

// The chat road of the default options cannot reach a backend, so the start has to end in a
// message and leave the selection and the open pages alone.
TEST_F(StudentsPageScreenTest, ChatWithoutABackendSaysSoAndLeavesThePageAsItWas)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    open();
    Contact parent;
    parent.name = QStringLiteral("Mona");
    parent.username = QStringLiteral("mona");
    page->startChatWithContact(parent);
    // Waited for, because the road's answer need not come within the call.
    ORVO_TRY_VERIFY(snack().startsWith(QStringLiteral("Unexpected error")));
    ASSERT_TRUE(page->selectedStudent());
    EXPECT_EQ(page->selectedStudent()->id, ali);
    EXPECT_FALSE(page->documentPage());
    EXPECT_FALSE(page->fullDetailsPage());
}

// The filter popup ticks the page's filter, moves the tick to a chosen
// option and stays open, so that another option can be tried at once.
TEST_F(StudentsPageScreenTest, TheFilterPopupMovesItsTickAndStaysOpenAfterAChoice)
{
    KeptTheme kept;
    applyTheme();  // the program's sheet, which gives every button one weight
    const qint64 ali = enrol(QStringLiteral("Ali"));
    const qint64 gia = enrol(QStringLiteral("Gia"), QStringLiteral("graduated"));
    open();
    page->show();
    settle();
    auto* filter = page->findChild<QToolButton*>(QStringLiteral("studentsFilterButton"));
    ASSERT_TRUE(filter);
    filter->click();
    // A guarded pointer, so a popup that closed and was deleted after the choice shows as null and
    // not as a dangling address.
    QPointer<QWidget> popup = page->filterPopup();
    ASSERT_TRUE(popup);
    // Collects the labels of the marked options, so two ticks at once, or none, fail the
    // comparison.
    const auto marked = [&] {
        QStringList out;
        for (const QPushButton* b : popup->findChildren<QPushButton*>(QStringLiteral("filterOption")))
            if (b->property("marked").toBool()) out << b->text();
        return out;
    };
    QStringList labels;
    for (const QPushButton* b : popup->findChildren<QPushButton*>(QStringLiteral("filterOption"))) labels << b->text();
    EXPECT_EQ(labels, (QStringList{"All", "Active", "Inactive", "Graduated", "DELETED"}));
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Active")});
    EXPECT_EQ(listedIds(), std::vector<qint64>{ali});
    // The marked label a little bolder than the others, as drawn.
    const auto weightOf = [&](const QString& label) {
        // The style sheet sets the font when the button is polished, so that is forced before the
        // weight is read. QFontInfo gives the weight really used; -1 stands for a label that was
        // not found.
        for (QPushButton* b : popup->findChildren<QPushButton*>(QStringLiteral("filterOption")))
            if (b->text() == label) {
                b->ensurePolished();
                return QFontInfo(b->font()).weight();
            }
        return -1;
    };
    EXPECT_GT(weightOf(QStringLiteral("Active")), weightOf(QStringLiteral("All")));
    // A raised panel: the surface inside a border, apart from the page behind.
    const QImage panel = popup->grab().toImage();
    const int midY = panel.height() / 2;
    // The outermost column at half height is the border, and two pixels further in the surface
    // begins.
    EXPECT_EQ(panel.pixelColor(QPoint(0, midY) * panel.devicePixelRatio()).rgb(), appColors().border.rgb());
    EXPECT_EQ(panel.pixelColor(QPoint(2, midY) * panel.devicePixelRatio()).rgb(), AppTheme::current().scheme.surface.rgb());
    EXPECT_FALSE(popup->mask().contains(QPoint(0, 0))) << "rounded corners";
    for (QPushButton* b : popup->findChildren<QPushButton*>(QStringLiteral("filterOption")))
        if (b->text() == QLatin1String("Graduated")) b->click();
    settle();
    // Still there after the list was loaded again, so neither the choice nor the reload closed it.
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(marked(), QStringList{QStringLiteral("Graduated")});
    EXPECT_EQ(listedIds(), std::vector<qint64>{gia});
    popup->close();
}

// On an Arabic page the popup's options read from the right: the tick at
// the right edge, each label beside it, not at the far (left) edge.
TEST_F(StudentsPageScreenTest, TheFilterPopupReadsFromTheRightOnAnArabicPage)
{
    KeptTheme kept;
    applyTheme();
    enrol(QStringLiteral("Ali"));
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // The widgets' direction is set besides the locale, because they take it from the application.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    auto* filter = page->findChild<QToolButton*>(QStringLiteral("studentsFilterButton"));
    ASSERT_TRUE(filter);
    filter->click();
    QPointer<QWidget> popup = page->filterPopup();
    ASSERT_TRUE(popup);
    const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal dpr = shot.devicePixelRatio();
    for (QPushButton* b : popup->findChildren<QPushButton*>(QStringLiteral("filterOption"))) {
        SCOPED_TRACE(b->text().toStdString());
        // The columns of the option that carry ink (the label and the tick), apart from the popup's surface.
        const QRect r(b->mapTo(popup.data(), QPoint(0, 0)), b->size());
        const QColor fill = AppTheme::current().scheme.surface;
        // Both ends start crossed over, and the right one lies before the option's first column.
        // If no ink is found they stay so, and the assertion after the loop catches it.
        int left = r.right(), right = r.left() - 1;
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                if (std::abs(shot.pixelColor(QPoint(x, y) * dpr).lightness() - fill.lightness()) > 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, r.left());
        // The empty space on the left has to be wider than that on the right, which shows that the
        // label and the tick lean to the right edge.
        EXPECT_GT(left - r.left(), r.right() - right) << "ink from " << left << " to " << right << " in " << r.left() << "-" << r.right();
        if (b->property("marked").toBool()) {
            // The tick is the rightmost ink: in the primary colour at the right end.
            bool tick = false;
            // Looks through the last 17 inked columns for a pixel clearly more blue than red,
            // which tells the primary colour of the tick from the text.
            for (int x = right - 16; x <= right && !tick; ++x)
                for (int y = r.top(); y <= r.bottom() && !tick; ++y) {
                    const QColor px = shot.pixelColor(QPoint(x, y) * dpr);
                    tick = px.blue() > px.red() + 60;
                }
            EXPECT_TRUE(tick);
        }
    }
    popup->close();
}

// Until the students land the list area shows a spinner above "Loading
// students..."; then the list.
TEST_F(StudentsPageScreenTest, TheListShowsASpinnerWhileTheStudentsLoad)
{
    enrol(QStringLiteral("Ali"));
    // Built by hand and not with open(), which would wait until the loading state checked here is
    // over.
    StudentsPageOptions o = options();
    o.workerDatabase = [p = path] { return AppDatabase::open(p); };
    o.users = [] { return QList<QVariantMap>{}; };
    page = std::make_unique<StudentsPage>(*db, std::move(o));
    page->resize(1200, 760);
    page->show();
    ASSERT_TRUE(page->isLoading());
    QWidget* loading = nullptr;
    // More than one loading view exists in the page, so the one on show is picked.
    for (QWidget* w : page->findChildren<QWidget*>(QStringLiteral("loadingView")))
        if (w->isVisible()) loading = w;
    ASSERT_TRUE(loading);
    EXPECT_TRUE(loading->findChild<BusySpinner*>());
    ASSERT_TRUE(loading->findChild<QLabel*>());
    EXPECT_EQ(loading->findChild<QLabel*>()->text(), QStringLiteral("Loading students..."));
    settle();
    // The same widget is asked after the load, so the page has to hide this view and not delete
    // it.
    EXPECT_FALSE(loading->isVisible());
    EXPECT_TRUE(page->listView()->isVisible());
}

// A road that answers when the test says so.
class HeldChatRoad : public ContactChatRoad {
public:
    // Keeps the callback and answers nothing, so the page stays in its waiting state for as long
    // as the test wants. A later start replaces the callback kept here.
    void start(const QString&, std::function<void(ContactChatResult)> done) override { held = std::move(done); }
    // Public so that the test can take it out and call it with the failure of its choice.
    std::function<void(ContactChatResult)> held;
};

// A chat start holds a modal spinner until the road answers; a failure is
// worded by the page in its language, as a plain bar or an error card.
TEST_F(StudentsPageScreenTest, AChatStartShowsASpinnerAndWordsEachFailureInThePagesLanguage)
{
    using Failure = ContactChatResult::Failure;
    // roadMessage is what the road reports and shown what the user reads; plain tells a simple bar
    // from an error card.
    struct Case {
        const char* locale;
        Failure failure;
        const char* roadMessage;
        const char* shown;
        bool plain;
    };
    // The page words most failures itself, so an Arabic page does not show the road's English
    // text. A conversation failure is the exception: its message passes through as it came, in
    // Arabic too.
    const Case cases[] = {
        {"en", Failure::notSignedIn, "", "Please login to use messaging", false},
        {"ar", Failure::notSignedIn, "", "يرجى تسجيل الدخول لاستخدام المراسلة", false},
        {"en", Failure::passwordRequired, "Password required for messaging. Please log in again.",
         "Password required for messaging. Please log in again.", false},
        {"ar", Failure::signInRefused, "Authentication failed - invalid credentials", "فشل التحقق", false},
        {"en", Failure::signInFailed, "Unexpected error: no backend", "Failed to authenticate for messaging", false},
        {"ar", Failure::userNotFound, "User not found in messaging system", "المستخدم غير موجود في نظام المراسلة", true},
        {"en", Failure::chatNotStarted, "Failed to initialize messaging: the chat did not start",
         "Failed to initialize messaging", true},
        {"ar", Failure::conversation, "Error: refused", "Error: refused", true},
    };
    enrol(QStringLiteral("Ali"));
    auto road = std::make_shared<HeldChatRoad>();
    StudentsPageOptions o{.chatRoad = road, .contactDetails = &test::standInContactDetails, .makeDocumentDetails = &makeDocumentDetailsPage};
    open(std::move(o));
    Contact parent;
    parent.name = QStringLiteral("Mona");
    parent.username = QStringLiteral("mona");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The language changes on a page that stays open, so the words have to be chosen when the
        // failure arrives.
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        page->startChatWithContact(parent);
        // Filled by this round's start alone, since the round before emptied it when it answered.
        ASSERT_TRUE(road->held);
        ASSERT_TRUE(page->chatProgress());
        EXPECT_TRUE(page->chatProgress()->isVisible());
        ContactChatResult failed;
        failed.failure = c.failure;
        failed.message = QString::fromUtf8(c.roadMessage);
        // The callback is taken out before it is called, so the field is already empty when the
        // page handles the answer.
        std::exchange(road->held, {})(failed);
        // Passes whether the page deletes the spinner or only hides it.
        EXPECT_FALSE(page->chatProgress() && page->chatProgress()->isVisible());
        ORVO_TRY_COMPARE(snack(), QString::fromUtf8(c.shown));
        EXPECT_EQ(StudentsPage::chatFailureNotice(failed).plain, c.plain);
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// A road that finds every user name and answers its conversation at once.
class FoundChatRoad : public ContactChatRoad {
public:
    // Answers before it returns, so the chat page can be checked right after
    // startChatWithContact() with no wait.
    void start(const QString& username, std::function<void(ContactChatResult)> done) override
    {
        ContactChatResult found;
        found.conversationId = QStringLiteral("conversation-") + username;
        found.displayName = username;
        done(std::move(found));
    }
};

// "Message" on a parent covers the window with the conversation, given a way
// back (with its arrow) to the page as it was; a parent without a user name
// says why.
TEST_F(StudentsPageScreenTest, AParentsChatGoesBackToThePageAsItWasAndOneWithoutAUserNameSaysWhy)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    // The navigator holds a bare widget as its first page, and the students page stands outside
    // it, so depth 2 can only come from the chat.
    Navigator navigator;
    auto* home = new QWidget;
    navigator.push(home);
    routes::ChatArgs asked;
    QPointer<QWidget> shown;
    // Puts a plain widget in the chat page's place and keeps the arguments it was asked for, which
    // is how the conversation and the way back can be read.
    ASSERT_TRUE(PageRegistry::registerPage(routes::chat,
                                           [&](const routes::ChatArgs& arguments) {
                                               asked = arguments;
                                               shown = new QWidget;
                                               return shown.data();
                                           },
                                           PageRegistry::Registration::replaces));
    // Runs however the test ends, also when an assertion returns early. The registered function
    // refers to local variables, so it must not outlive them.
    const auto unregister = qScopeGuard([] { PageRegistry::unregisterPage(routes::chat); });
    StudentsPageOptions o{.chatRoad = std::make_shared<FoundChatRoad>(), .contactDetails = &test::standInContactDetails, .makeDocumentDetails = &makeDocumentDetailsPage};
    open(std::move(o));
    page->selectStudent(ali);
    settle();
    Contact parent;
    parent.name = QStringLiteral("Mona");
    parent.username = QStringLiteral("mona");
    page->startChatWithContact(parent);
    ASSERT_TRUE(shown);
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_EQ(navigator.currentPage(), shown.data());
    EXPECT_EQ(asked.conversationId, QStringLiteral("conversation-mona"));
    EXPECT_TRUE(asked.backArrow);
    // A copy, because the way back is called once to leave the chat and once more after the chat
    // is gone.
    const auto back = asked.onBack;
    ASSERT_TRUE(back);
    back();
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(navigator.currentPage(), home);
    ASSERT_TRUE(page->selectedStudent());
    EXPECT_EQ(page->selectedStudent()->id, ali);
    back();  // a second press on a page already gone changes nothing
    EXPECT_EQ(navigator.depth(), 1);

    // The parent card keeps its button without a user name: a tap says why.
    parent.username.reset();
    // The panel's data still has a linked contact, only without a user name, so the message button
    // is drawn and can be tapped.
    StudentPanelData data;
    data.student.firstName = QStringLiteral("Ali");
    data.student.parentContactId = QStringLiteral("c-mona");
    data.linkedContact = parent;
    StudentSidePanel panel;
    panel.resize(380, 700);
    panel.setData(data);
    panel.show();
    auto* summary = panel.findChild<StudentPanelSummary*>();
    ASSERT_TRUE(summary);
    ORVO_TRY_VERIFY(summary->width() > 300);
    const QRect button = summary->regionRect(StudentPanelSummary::Region::message);
    ASSERT_FALSE(button.isEmpty());
    // This panel does not belong to the page, so its signal is joined by hand to the method that
    // has to give the reason.
    QObject::connect(&panel, &StudentSidePanel::chatRequested, page.get(), &StudentsPage::startChatWithContact);
    QTest::mouseClick(summary, Qt::LeftButton, {}, button.center());
    ORVO_TRY_COMPARE(snack(), QStringLiteral("Contact does not have a orvo username"));
    EXPECT_EQ(navigator.depth(), 1);
}

// A note in Latin letters on the Arabic panel reads from the panel's start
// (the right), under its author, not at the far side.
TEST_F(StudentsPageScreenTest, ALatinNoteReadsFromThePanelsStartOnAnArabicPage)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    StudentNotesService(*db).addNote(ali, QStringLiteral("Loves painting"), QStringLiteral("amal"), {});
    // The same note is read in both languages, so the English round guards against a text that is
    // pinned to the right.
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        const bool arabic = QString::fromLatin1(locale) == QLatin1String("ar");
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        open();
        page->selectStudent(ali);
        settle();
        QLabel* text = nullptr;
        for (auto* l : page->sidePanel()->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Loves painting") && l->isVisible()) text = l;
        ASSERT_TRUE(text);
        // Without the absolute flag Qt swaps left and right in a right-to-left widget, and
        // AlignRight would then draw at the left. With it, the side tested next is the side on the
        // screen.
        EXPECT_TRUE(text->alignment() & Qt::AlignAbsolute);
        EXPECT_TRUE(text->alignment() & (arabic ? Qt::AlignRight : Qt::AlignLeft));
    }
    // The direction belongs to the application and would stay for the tests that follow.
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// A chip in the panel opens the attachment in a dialog over the page, without going through the
// full details page.
TEST_F(StudentsPageScreenTest, AnAttachmentChipOfThePanelOpensTheAttachmentDialog)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    // The attachments are three lists matched by position: names, bytes and types.
    StudentNotesService(*db).addNote(ali, QStringLiteral("Signed sheet"), QStringLiteral("amal"),
                                     {QStringList{QStringLiteral("pickup.pdf")}, QList<QByteArray>{QByteArray("%PDF-1.4")},
                                      QStringList{QStringLiteral("application/pdf")}});
    open();
    page->selectStudent(ali);
    settle();
    // The author and the time stand each after their icon.
    const QStringList shown = page->sidePanel()->shownTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral("amal"))) << shown.join(QLatin1Char('|')).toStdString();
    QPushButton* chip = nullptr;
    for (auto* b : page->sidePanel()->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("pickup.pdf")) chip = b;
    ASSERT_TRUE(chip);
    chip->click();
    // The click has already returned here, so the dialog is shown without blocking; it is found as
    // a child of the page.
    auto* dialog = page->findChild<QDialog*>(QStringLiteral("attachmentDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("pickup.pdf"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(page->fullDetailsPage());
    dialog->close();
}

// A note with many attachments wraps its chips inside the side panel, which
// keeps its third of the width.
TEST_F(StudentsPageScreenTest, ManyAttachmentChipsWrapInsideTheSidePanel)
{
    const qint64 ali = enrol(QStringLiteral("Ali"));
    QStringList names, types;
    QList<QByteArray> data;
    // Eight names are more than one line of the panel can hold, so the chips have to take several
    // lines.
    for (int n = 0; n < 8; ++n) {
        names << QStringLiteral("document-%1.pdf").arg(n);
        data << QByteArray("%PDF-1.4");
        types << QStringLiteral("application/pdf");
    }
    StudentNotesService(*db).addNote(ali, QStringLiteral("Forms"), QStringLiteral("amal"), {names, data, types});
    open();
    page->resize(1200, 760);
    page->show();
    page->selectStudent(ali);
    settle();
    QWidget* panel = page->sidePanel();
    ASSERT_TRUE(panel);
    ORVO_TRY_VERIFY(panel->width() > 0);
    // A row of chips that did not wrap would ask for its whole width and push the panel out past
    // half of the page.
    EXPECT_LT(panel->width(), page->width() / 2);
    QList<QPushButton*> chips;
    for (auto* b : panel->findChildren<QPushButton*>())
        if (b->text().startsWith(QLatin1String("document-"))) chips << b;
    ASSERT_EQ(chips.size(), 8);
    ORVO_TRY_VERIFY(chips.back()->isVisible());
    QSet<int> rows;
    for (const QPushButton* chip : chips) {
        // Chips sit in nested widgets, so their position is mapped into the panel before it is
        // compared with its edges.
        const QRect inPanel(chip->mapTo(panel, QPoint(0, 0)), chip->size());
        EXPECT_GE(inPanel.left(), 0);
        EXPECT_LE(inPanel.right(), panel->width());
        rows.insert(inPanel.top());
    }
    // The set holds the distinct top edges, one for each line of chips; more than one means that
    // they wrapped.
    EXPECT_GT(rows.size(), 1);
    test::grabToPng(page.get(), QStringLiteral("students_page_panel_chips"));
}

// Goes through the Groups tab: the counts in the rows, selection by a click, a refused deletion,
// and a search that is opened and closed.
TEST_F(StudentsPageScreenTest, GroupsShowCountsAgainstCapacityAndRefuseDeletingAClassWithStudents)
{
    const qint64 full = addClass(QStringLiteral("Bees"), 20, QStringLiteral("Anastasia"));
    addClass(QStringLiteral("Owls"));
    for (int i = 0; i < 12; ++i) enrol(QStringLiteral("B%1").arg(i), QStringLiteral("active"), full);
    const qint64 single = addClass(QStringLiteral("Ants"));
    enrol(QStringLiteral("Solo"), QStringLiteral("active"), single);
    open();
    page->showTab(1);
    const QString rows = page->groupRowTexts().join(QLatin1Char('\n'));
    // Twelve enrolled against a capacity of 20, followed by the teacher; the class without
    // students or limit shows 0 over infinity.
    EXPECT_TRUE(rows.contains(QStringLiteral("12/20 students \u2022 Anastasia")));
    EXPECT_TRUE(rows.contains(QStringLiteral("0/\u221E students")));
    test::grabToPng(page.get(), QStringLiteral("students_page_groups"));

    // A click on a row's name, over its drawn card, selects that class.
    QListWidget* list = page->groupList();
    ASSERT_TRUE(list);
    QLabel* owls = nullptr;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toLongLong() != full && !owls) {
            QWidget* card = list->itemWidget(list->item(i));
            ASSERT_TRUE(card);
            owls = card->findChild<QLabel*>(QStringLiteral("groupRowName"));
        }
    ASSERT_TRUE(owls);
    const QString clicked = owls->text();
    // The row is a widget laid over the list item, so a click on its label has to be passed on to
    // select the class.
    QTest::mouseClick(owls, Qt::LeftButton, {}, owls->rect().center());
    ASSERT_TRUE(page->selectedGroup());
    EXPECT_EQ(page->selectedGroup()->name, clicked);

    page->deleteGroup(single);
    EXPECT_EQ(snack(), QStringLiteral("Cannot delete group with 1 students. Please reassign them first."));
    EXPECT_TRUE(StudentGroupService(*db).getGroup(single));

    // Matches only the teacher Anastasia; neither "Ants" nor "Owls" contains "ana".
    page->setGroupSearchText(QStringLiteral("ana"));
    ASSERT_EQ(page->filteredGroups().size(), 1u);
    ASSERT_TRUE(page->selectedGroup());
    EXPECT_EQ(page->selectedGroup()->id, full);

    // Closing the search lists every group again and keeps the group it found.
    auto* searchButton = page->findChild<QToolButton*>(QStringLiteral("studentsSearchButton"));
    ASSERT_TRUE(searchButton);
    searchButton->click();  // opens
    // Matches the class Ants alone, so it becomes the selection, and it has to stay selected when
    // the closed search lists all three classes again.
    page->setGroupSearchText(QStringLiteral("ant"));
    ASSERT_TRUE(page->selectedGroup());
    EXPECT_EQ(page->selectedGroup()->id, single);
    searchButton->click();  // closes
    EXPECT_EQ(page->filteredGroups().size(), 3u);
    ASSERT_TRUE(page->selectedGroup());
    EXPECT_EQ(page->selectedGroup()->id, single);
}

// A class, its teacher and a student typed with markup in them read as typed
// in the class rows and the class panel.
TEST_F(StudentsPageScreenTest, TypedMarkupInAClassReadsAsTyped)
{
    GroupValues v;
    v.name = QStringLiteral("<b>Bees</b>");
    v.teacherName = QStringLiteral("<i>Ana</i>");
    v.description = QStringLiteral("<u>Mornings</u>");
    v.ageRange = QStringLiteral("<s>3-4</s>");
    const qint64 bees = StudentGroupService(*db).createGroup(v);
    enrol(QStringLiteral("<b>Sam</b>"), QStringLiteral("active"), bees);
    open();
    page->showTab(1);
    page->selectGroup(bees);
    // The members are read after the class is selected, so the student's label is what tells that
    // the panel is complete.
    ORVO_TRY_VERIFY(page->groupPanel() && labelsShowing(page->groupPanel(), {QStringLiteral("<b>Sam</b>")}) == 1);
    const QStringList typed{v.name, *v.teacherName, *v.description, *v.ageRange, QStringLiteral("<b>Sam</b>")};
    // At least five, one for each typed text; a name also shown in the class rows may raise the
    // count.
    EXPECT_GE(labelsShowing(page.get(), typed), 5);
    // Lists the labels that would read the text as markup. Joined into one string, a failure names
    // them.
    EXPECT_EQ(labelsReadingMarkup(page.get(), typed).join(QLatin1Char('|')).toStdString(), "");
}

// On an Arabic page the class panel's Latin texts (a teacher, a member's
// name) start at the panel's right, beside their captions and avatars.
TEST_F(StudentsPageScreenTest, TheClassPanelsLatinTextsStartAtTheRightOnAnArabicPage)
{
    const qint64 bees = addClass(QStringLiteral("Bees"), 20, QStringLiteral("Anastasia"));
    enrol(QStringLiteral("Ali"), QStringLiteral("active"), bees);
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    open();
    page->showTab(1);
    page->selectGroup(bees);
    // Both labels are looked for only after the member has landed, because the members come later
    // than the panel.
    ORVO_TRY_VERIFY(page->groupPanel() && labelsShowing(page->groupPanel(), {QStringLiteral("Ali Haddad")}) == 1);
    for (const QString& text : {QStringLiteral("Ali Haddad"), QStringLiteral("Anastasia")}) {
        SCOPED_TRACE(text.toStdString());
        const QLabel* label = nullptr;
        for (const QLabel* l : page->groupPanel()->findChildren<QLabel*>())
            if (l->text() == text) label = l;
        ASSERT_TRUE(label);
        // Only the horizontal part is compared, so vertical centring does not matter. The absolute
        // flag keeps Qt from turning the right side into the left on a mirrored page.
        EXPECT_EQ(label->alignment() & (Qt::AlignAbsolute | Qt::AlignHorizontal_Mask), Qt::AlignAbsolute | Qt::AlignRight);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// A member with a long name on a narrow window: the class panel keeps its
// width and its cards stay whole instead of running past its edge.
TEST_F(StudentsPageScreenTest, ALongMemberNameKeepsTheClassPanelInsideItsWidth)
{
    const qint64 bees = addClass(QStringLiteral("Bees"), 20, QStringLiteral("Anastasia"));
    enrol(QStringLiteral("Alexandra-Elisabeth Montgomery-Smith"), QStringLiteral("active"), bees);
    // At 960 px the panel gets less room than at the usual 1200, so a long name would show whether
    // it widens the panel.
    open(options(), 960);
    page->showTab(1);
    page->selectGroup(bees);
    ORVO_TRY_VERIFY(page->groupPanel() && page->groupPanel()->findChild<QScrollArea*>());
    auto* scroll = page->groupPanel()->findChild<QScrollArea*>();
    ORVO_TRY_VERIFY(scroll->widget() && labelsShowing(scroll->widget(), {QStringLiteral("Montgomery")}) == 1);
    // The smallest width the content can take has to fit the visible area, or the cards would be
    // cut off at its edge.
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
}

// The class names come in with the same load as the students, so no card is first painted without
// its class.
TEST_F(StudentsPageScreenTest, TheClassesLandWithTheStudentsAndNameTheFirstCards)
{
    const qint64 bees = addClass(QStringLiteral("Bees"));
    enrol(QStringLiteral("Ali"), QStringLiteral("active"), bees);
    open();
    // Read on the worker with the students: the first cards already name their class.
    EXPECT_FALSE(page->isLoadingGroups());
    ASSERT_EQ(page->model().rowCount(), 1);
    EXPECT_TRUE(StudentCardDelegate::infoLine(page->model().students().front(), page->model().groupNames())
                    .contains(QStringLiteral("Bees")));
}

// On an Arabic page a card's class and date are each isolated in their own
// direction, so "(Bees)" keeps its brackets and the date its place.
TEST_F(StudentsPageScreenTest, AnArabicCardLineIsolatesTheClassAndTheDate)
{
    const qint64 bees = addClass(QStringLiteral("<Bees>"));
    // Enrols and reads the stored row back, so the line is built from a date that went through the
    // database.
    db::Student s = *db->students().selectOne(QStringLiteral("WHERE id = ?"), {enrol(QStringLiteral("Ali"), QStringLiteral("active"), bees)});
    s.studentId = QStringLiteral("7");
    const QHash<qint64, QString> names{{bees, QStringLiteral("<Bees>")}};
    // The English line holds the plain texts with no direction marks; the fifth of March 2020
    // reads day first.
    EXPECT_EQ(StudentCardDelegate::infoLine(s, names), QStringLiteral("ID: 7 \u2022 <Bees> \u2022 5/3/2020"));
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // U+2066 opens a left-to-right stretch, used for the number and the date. U+2068 takes the
    // direction from the text's first strong letter, which suits a class name in either script,
    // and U+2069 closes both.
    EXPECT_EQ(StudentCardDelegate::infoLine(s, names),
              QStringLiteral("الرقم: \u20667\u2069 \u2022 \u2068<Bees>\u2069 \u2022 \u20665/3/2020\u2069"));
}

// The Active switch is the edit form's alone and carries the class's state
// both ways; a new class is always active.
TEST_F(StudentsPageScreenTest, ClassFormSwitchesAClassOffOnlyWhenEditing)
{
    db::StudentGroup lions;
    lions.id = 7;
    lions.name = QStringLiteral("Lions");
    // The class starts switched off, so an edit form that ignored the stored state would show in
    // the second case.
    lions.isActive = false;
    // A new class has the switch hidden and is saved active. The class that is off stays off when
    // nothing is pressed and is saved active after one press.
    const struct {
        std::optional<db::StudentGroup> group;
        bool shown, startsOn, press, savedActive;
    } cases[] = {{std::nullopt, false, true, false, true}, {lions, true, false, false, false}, {lions, true, false, true, true}};
    for (const auto& c : cases) {
        GroupFormSheet sheet(c.group);
        sheet.nameField()->setText(QStringLiteral("Lions"));
        sheet.show();
        QCheckBox* active = sheet.activeSwitch();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->isVisible(), c.shown);
        EXPECT_EQ(active->isChecked(), c.startsOn);
        EXPECT_EQ(active->accessibleName(), QStringLiteral("Active"));
        if (c.press) QTest::mouseClick(active, Qt::LeftButton);
        sheet.save();
        // The result is set only by a save that was accepted, so it is checked before it is read.
        ASSERT_TRUE(sheet.result());
        EXPECT_EQ(sheet.result()->isActive, c.savedActive);
    }
}

// The class form is a sheet on the window's bottom edge with rounded top
// corners, and its description two lines high without a scroll bar.
TEST_F(StudentsPageScreenTest, ClassFormRestsOnTheWindowsBottomEdgeWithATwoLineDescription)
{
    KeptTheme kept;
    for (const NamedLook& look : kLightAndDark) {
        SCOPED_TRACE(look.name);
        applyTheme(look.theme());
        QWidget window;
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        GroupFormSheet sheet(std::nullopt, &window);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // The sheet is moved into place after it is shown, so its bottom edge is waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.geometry().bottom() == window.geometry().bottom(); }))
            << sheet.geometry().bottom() << " vs " << window.geometry().bottom();
        // The corners cut out of the window, the middle of the top edge kept.
        EXPECT_FALSE(sheet.mask().isEmpty());
        EXPECT_FALSE(sheet.mask().contains(QPoint(1, 1)));
        EXPECT_TRUE(sheet.mask().contains(QPoint(sheet.width() / 2, 1)));
        auto* description = sheet.findChild<QPlainTextEdit*>();
        ASSERT_TRUE(description);
        // Measured in the field's own font, so the check holds whatever font the theme brings.
        const int twoLines = 2 * description->fontMetrics().lineSpacing();
        EXPECT_GE(description->viewport()->height(), twoLines) << "56 px left " << description->viewport()->height();
        EXPECT_FALSE(description->verticalScrollBar()->isVisible());
        description->setPlainText(QStringLiteral("Morning class\nfor the youngest"));
        EXPECT_FALSE(description->verticalScrollBar()->isVisible()) << "two lines fit";
    }
    // The edit form, one row taller, on a window too low for it: the fields
    // scroll, Save stays in sight inside the sheet.
    db::StudentGroup lions;
    lions.id = 7;
    lions.name = QStringLiteral("Lions");
    // The sheet may take 9/10 of the window, 648 of 720 px or 540 of 600, and the fields have to
    // scroll when they need more.
    for (const int height : {720, 600}) {
        SCOPED_TRACE(height);
        QWidget window;
        window.resize(1280, height);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        GroupFormSheet sheet(lions, &window);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.geometry().bottom() == window.geometry().bottom(); }));
        EXPECT_LE(sheet.height(), height * 9 / 10);
        QPushButton* save = nullptr;
        for (auto* b : sheet.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Save")) save = b;
        ASSERT_TRUE(save);
        EXPECT_TRUE(save->isVisible());
        // Mapped into the sheet, because the button sits in a nested layout; the whole rectangle
        // has to be inside, not only its top.
        const QRect at(save->mapTo(&sheet, QPoint(0, 0)), save->size());
        EXPECT_TRUE(sheet.rect().contains(at)) << at.bottom() << " in a sheet " << sheet.height() << " high";
        EXPECT_TRUE(sheet.activeSwitch()->isVisible());
        // The scrolling part on the sheet's surface, as the head above it.
        auto* scroll = sheet.findChild<QWidget*>(QStringLiteral("groupSheetScroll"));
        ASSERT_TRUE(scroll);
        const QImage shot = sheet.grab().toImage();
        const QPoint inScroll = scroll->mapTo(&sheet, QPoint(2, 2));
        // Compares a point just inside the scroll area with one in the head, 30 px down in the
        // same column, so a scroll area with a background of its own would show.
        EXPECT_EQ(shot.pixelColor(inScroll * shot.devicePixelRatio()).rgb(),
                  shot.pixelColor(QPoint(inScroll.x(), 30) * shot.devicePixelRatio()).rgb());
    }
}

// Walks the form's checks one after the other: capacity, name and picture, then closing without a
// result, and a name that the database refuses.
TEST_F(StudentsPageScreenTest, ClassFormReadsCapacityAndRefusesAFileThatIsNoPicture)
{
    // A capacity of 0 is a value in its own right and not the same as no limit. Spaces around a
    // number are dropped, and spaces alone count as left out.
    const struct {
        const char* typed;
        std::optional<qint64> capacity;
    } cases[] = {{" 15 ", 15}, {"0", 0}, {"", std::nullopt}, {"  ", std::nullopt}};
    for (const auto& c : cases) {
        GroupFormSheet sheet(std::nullopt);
        sheet.nameField()->setText(QStringLiteral("Lions"));
        sheet.capacityField()->setText(QString::fromLatin1(c.typed));
        sheet.save();
        ASSERT_TRUE(sheet.result()) << c.typed;
        EXPECT_EQ(sheet.result()->values.capacity, c.capacity) << c.typed;
        EXPECT_TRUE(sheet.capacityError()->isHidden()) << c.typed;
    }
    // What is no count of students keeps the form open: dropped, it would
    // have cleared the class's stored limit without a word.
    for (const char* typed : {"1.5", "2O", "-5"}) {
        db::StudentGroup lions;
        lions.id = 7;
        lions.name = QStringLiteral("Lions");
        lions.capacity = 20;
        GroupFormSheet sheet(lions);
        sheet.capacityField()->setText(QString::fromLatin1(typed));
        sheet.save();
        EXPECT_FALSE(sheet.result()) << typed;
        EXPECT_FALSE(sheet.capacityError()->isHidden()) << typed;
        // The name is filled in from the class, so only the capacity may be marked.
        EXPECT_TRUE(sheet.nameError()->isHidden()) << typed;
        sheet.show();
        test::grabToPng(&sheet, QStringLiteral("students_page_group_sheet_capacity"));
    }
    for (const char* name : {"", "   "}) {
        GroupFormSheet empty(std::nullopt);
        empty.nameField()->setText(QString::fromLatin1(name));
        empty.save();
        EXPECT_FALSE(empty.result()) << "name '" << name << "'";
        EXPECT_FALSE(empty.nameError()->isHidden()) << "name '" << name << "'";
    }

    QTemporaryDir files;
    const QString text = files.filePath(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closed before the sheet reads the file, so that the written bytes are on the disk.
    f.close();
    GroupFormSheet sheet(std::nullopt);
    sheet.nameField()->setText(QStringLiteral("Lions"));
    sheet.choosePicture(text);
    sheet.save();
    // The text file is refused when saving, even though the name alone would have been enough.
    EXPECT_FALSE(sheet.result());
    EXPECT_EQ(sheet.pictureError()->text(), QStringLiteral("Error saving group"));
    sheet.show();
    test::grabToPng(&sheet, QStringLiteral("students_page_group_sheet"));
    // A real picture shows in the circle with its edit badge; the close button leaves without a result.
    auto* badge = sheet.findChild<QLabel*>(QStringLiteral("groupPictureBadge"));
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isVisibleTo(&sheet)) << "no picture yet";
    const QString png = files.filePath(QStringLiteral("bees.png"));
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png));
    // The same sheet is used again, so a proper picture has to replace the refused one.
    sheet.choosePicture(png);
    EXPECT_TRUE(badge->isVisibleTo(&sheet));
    auto* close = sheet.findChild<QToolButton*>(QStringLiteral("groupSheetClose"));
    ASSERT_TRUE(close);
    close->click();
    EXPECT_FALSE(sheet.isVisible());
    // Closing leaves the result unset, although the name and the picture would now pass a save.
    EXPECT_FALSE(sheet.result());

    // A name a deleted class still holds cannot be used again.
    const qint64 old = addClass(QStringLiteral("Tigers"));
    // Deleting a class keeps its row, and the row keeps its name.
    ASSERT_TRUE(StudentGroupService(*db).deleteGroup(old));
    StudentsPageOptions o = options();
    // Stands in for the sheet and hands back a filled result at once, so the page goes straight on
    // to storing it.
    o.groupForm = [](QWidget*, const std::optional<db::StudentGroup>&) {
        GroupFormResult r;
        r.values.name = QStringLiteral("Tigers");
        return std::optional<GroupFormResult>(r);
    };
    open(std::move(o));
    page->showTab(1);
    page->addGroup();
    EXPECT_EQ(snack(), QStringLiteral("Error creating group"));
}

// Moves Zed into a class and Ali out of it, and checks beyond the class itself that other fields
// are kept and that the change is marked for sync.
TEST_F(StudentsPageScreenTest, MovingStudentsInAndOutOfAClassIsStampedAndSynced)
{
    const qint64 bees = addClass(QStringLiteral("Bees"));
    const qint64 owls = addClass(QStringLiteral("Owls"));
    const qint64 member = enrol(QStringLiteral("Ali"), QStringLiteral("active"), bees);
    const qint64 owl = enrol(QStringLiteral("Zed"), QStringLiteral("active"), owls);
    StudentChanges parentLink;
    const Contact parent = customer(QStringLiteral("Mona Haddad"));
    parentLink.parentContactId = std::optional<QString>(*parent.id);
    StudentProfileService(*db).updateStudent(owl, parentLink);

    // Ticks survive a search that hides them.
    AddStudentsDialog dialog(db->students().select(QStringLiteral("WHERE class_group_id IS NOT ?"), {bees}),
                             QStringLiteral("Bees"));
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    // Each offered student carries its round avatar.
    ASSERT_GT(dialog.list()->count(), 0);
    for (int i = 0; i < dialog.list()->count(); ++i) EXPECT_FALSE(dialog.list()->item(i)->icon().isNull()) << i;
    test::grabToPng(&dialog, QStringLiteral("add_students_dialog"));
    dialog.setTicked(owl, true);
    // The search hides the ticked student, and the choice and the button's count still have to
    // include that student.
    dialog.setSearchText(QStringLiteral("nobody"));
    EXPECT_EQ(dialog.chosen(), (std::vector<qint64>{owl}));
    EXPECT_EQ(dialog.confirmButton()->text(), QStringLiteral("Add 1 Student(s)"));

    StudentsPageOptions o = options();
    // The page gets the choice of the dialog prepared above, so it opens none itself.
    o.pickStudents = [&](QWidget*, const std::vector<db::Student>&, const QString&) {
        return std::optional<std::vector<qint64>>(dialog.chosen());
    };
    open(std::move(o));
    page->showTab(1);
    page->selectGroup(bees);
    // Puts the rows into a known state, pushed and stamped long ago, so that what the move writes
    // can be told from what was there.
    db->connection().execute("UPDATE students SET is_pushed = 1, updated_at = 1000");
    triggers.tables.clear();
    page->addStudentsToGroup();
    auto moved = db->students().findByKey(owl);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->classGroupId, bees);
    // The move may change the class only; the parent linked before it has to survive.
    EXPECT_EQ(moved->parentContactId, parent.id);
    EXPECT_EQ(snack(), QStringLiteral("Added 1 student(s) to Bees"));

    // Set back once more, so the marks checked below come from the removal and not from the move
    // before it.
    db->connection().execute("UPDATE students SET is_pushed = 1, updated_at = 1000");
    triggers.tables.clear();
    page->removeFromGroup(member);
    const auto removed = db->students().findByKey(member);
    ASSERT_TRUE(removed);
    EXPECT_FALSE(removed->classGroupId);
    // Clearing this flag and raising the time is what makes the row due for the next sync; the
    // third part is the trigger for the table, checked below.
    EXPECT_FALSE(removed->isPushed);
    EXPECT_GT(removed->updatedAt, sql::DateTime::fromQDateTime(QDateTime::fromMSecsSinceEpoch(1000)));
    EXPECT_TRUE(triggers.tables.contains(QStringLiteral("students")));
    EXPECT_EQ(snack(), QStringLiteral("Ali Haddad removed from group"));
    // Zed was added and Ali removed, so the panel lists one member without being opened again.
    EXPECT_EQ(page->groupPanel()->data().members.size(), 1u);
}

// For a user who is not the main one the admin field is left out when the class has no admin, and
// shown when it has one.
TEST_F(StudentsPageScreenTest, AdminFieldForSomeoneWhoIsNotTheMainUser)
{
    const qint64 plain = addClass(QStringLiteral("Bees"));
    const qint64 led = addClass(QStringLiteral("Owls"));
    db->connection().execute("UPDATE student_groups SET coach_user_id = '7' WHERE id = ?", {led});
    StudentsPageOptions o = options();
    o.isMainUser = [] { return false; };
    open(std::move(o));
    page->showTab(1);
    page->selectGroup(plain);
    EXPECT_FALSE(page->groupPanel()->shownTexts().join(QLatin1Char(' ')).contains(QStringLiteral("Group Admin")));
    page->selectGroup(led);
    // Waited for, while the absence above is read at once: this text may have to wait for the
    // users to be looked up.
    ORVO_TRY_VERIFY(page->groupPanel()->shownTexts().join(QLatin1Char(' ')).contains(QStringLiteral("Group Admin User ID: 7")));
}

// The event is created beforehand, and the page only has to link the members of the class once it
// gets the id.
TEST_F(StudentsPageScreenTest, AnEventSavedForAClassLinksItsStudents)
{
    const qint64 bees = addClass(QStringLiteral("Bees"));
    for (const char* name : {"Ali", "Bea", "Cem"}) enrol(QString::fromLatin1(name), QStringLiteral("active"), bees);
    AttendanceEventValues v;
    v.name = QStringLiteral("Swimming");
    v.eventDate = QDateTime::currentDateTime();
    const qint64 event = AttendanceEventService(*db).createEvent(v);
    StudentsPageOptions o = options();
    // Stands in for the event form and reports the finished event at once, so the notice can be
    // read right after the call.
    o.createEvent = [event](QWidget*, std::function<void(std::optional<qint64>)> done) { done(event); };
    open(std::move(o));
    page->showTab(1);
    page->createEventForGroup(bees);
    EXPECT_EQ(snack(), QStringLiteral("Event created and 3 group students linked automatically"));
}

// The header's add button leads with a drawn plus, not a "+" typed before its
// label; the label shows only when the header is wide (its tooltip always),
// and the plus, like the side panel's Full View glyph, takes the filled
// button's label colour of a theme switched while the page is open (the Full
// View glyph was drawn black on the light theme's black button).
TEST_F(StudentsPageScreenTest, TheAddButtonDrawsItsPlusAndShowsItsLabelOnlyWhenWide)
{
    const test::KeptTheme kept;
    enrol(QStringLiteral("Ali"));
    // The same page at two widths: the label is drawn at 1200 px, and at 650 px the button is left
    // with its plus.
    const struct {
        int width;
        const char* text;
    } cases[] = {{1200, "Add Student"}, {650, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        open(options(), c.width);
        auto* add = page->findChild<QPushButton*>(QStringLiteral("studentsAddButton"));
        ASSERT_TRUE(add);
        EXPECT_EQ(add->text(), QLatin1String(c.text));
        EXPECT_EQ(add->toolTip(), QStringLiteral("Add Student"));
        // The side panel's Full View, filled with the primary too.
        auto* fullView = page->findChild<QPushButton*>(QStringLiteral("studentFullView"));
        ASSERT_TRUE(fullView);
        // The dark theme comes first and the light one second, both applied to the page that is
        // already open, so an icon coloured once when it was built would fail.
        for (const auto theme : {&AppTheme::darkTheme, &AppTheme::lightTheme}) {
            ThemeChange::apply(theme());
            for (QPushButton* button : {add, fullView}) {
                // The glyph's most opaque pixel carries its colour.
                const QImage glyph = button->icon().pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
                QColor ink(Qt::transparent);
                // The edges of a glyph are smoothed and partly transparent, so the pixel with the
                // highest alpha is taken for its colour.
                for (int y = 0; y < glyph.height(); ++y)
                    for (int x = 0; x < glyph.width(); ++x)
                        if (glyph.pixelColor(x, y).alpha() > ink.alpha()) ink = glyph.pixelColor(x, y);
                // Stops here when the icon is empty or very faint, since its colour would then
                // tell nothing.
                ASSERT_GE(ink.alpha(), 200) << button->objectName().toStdString() << " draws its glyph";
                EXPECT_EQ(ink.rgb(), AppTheme::current().scheme.onPrimary.rgb()) << button->objectName().toStdString();
            }
        }
    }
}

// The panel takes its words from the Arabic locale, and its status has to read like the one on the
// card.
TEST_F(StudentsPageScreenTest, ArabicPageIsRightToLeft)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // Set before the page is built, so the widgets take the direction as they are created. It is
    // put back at the end because it holds for the whole application.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    enrol(QStringLiteral("Ali"));
    open();
    EXPECT_TRUE(page->sidePanel()->shownTexts().join(QLatin1Char(' ')).contains(QStringLiteral("الحضور")));
    // The panel words the status as the card beside it does.
    EXPECT_TRUE(page->sidePanel()->shownTexts().contains(QStringLiteral("نشط")))
        << page->sidePanel()->shownTexts().join(QLatin1Char('|')).toStdString();
    test::grabToPng(page.get(), QStringLiteral("students_page_arabic"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace orvo::test
