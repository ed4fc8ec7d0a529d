// The history of cash sessions on a real business file: filters, the cards'
// figures and discrepancies, and the details of open and closed sessions.
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/notification_card.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using orvo::PosSessionsView;
using Filter = orvo::PosSessionsView::Filter;

// Puts rows straight into the database with SQL, so each test knows the stored figures exactly and
// can compare them with what the cards and dialogs print. Nothing here notifies a view: rows must
// go in before the view is built, or be followed by reload().
class PosSessionsViewTest : public orvo::test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        orvo::test::applyTheme();
    }
    // A session counts as closed as soon as either balance is passed. A missing balance or note is
    // stored as NULL, while a note of "" goes in as an empty string, a difference the details test
    // relies on.
    void addSession(const char* id, int day, double opening, std::optional<double> expected = std::nullopt,
                    std::optional<double> actual = std::nullopt, const char* notes = nullptr)
    {
        // The hours are fixed at 09:07 to 17:30 local time, so the day alone decides the order of
        // the history and the closing time the tests look for.
        const auto opened = orvo::sql::DateTime::fromLocal(2025, 3, day, 9, 7, 0);
        const bool closed = expected || actual;
        db->connection().execute(
            "INSERT INTO pos_sessions (id, user_id, opened_at, closed_at, opening_balance, expected_closing_balance, "
            "actual_closing_balance, notes) VALUES (?, 'amal', ?, ?, ?, ?, ?, ?)",
            {id, opened,
             closed ? orvo::sql::SqlValue(orvo::sql::DateTime::fromLocal(2025, 3, day, 17, 30, 0)) : orvo::sql::SqlValue(),
             opening, expected ? orvo::sql::SqlValue(*expected) : orvo::sql::SqlValue(),
             actual ? orvo::sql::SqlValue(*actual) : orvo::sql::SqlValue(),
             notes ? orvo::sql::SqlValue(QString::fromUtf8(notes)) : orvo::sql::SqlValue()});
    }
    // The type goes in as given, which lets a test store a cancelled order or a credit note
    // without running the flow that would create it.
    void addDocument(const char* session, const char* type, double total)
    {
        const QString walkIn = *ds().contacts().getOrCreateWalkInCustomer().id;
        // A sale of those days was stored paid; a return unpaid, its refund not kept.
        const bool sale = QLatin1String(type).startsWith(QLatin1String("posOrder"));
        // The date is 0, far outside the session's hours, so the documents belong to their session
        // through pos_session_id and not through their time. With no tax, subtotal and total are
        // equal.
        db->connection().execute("INSERT INTO invoices (date, customer_id, subtotal, tax, total, order_type, "
                                 "pos_session_id, payment_status) VALUES (0, ?, ?, 0, ?, ?, ?, ?)",
                                 {walkIn, total, total, type, session,
                                  sale ? QStringLiteral("paid") : QStringLiteral("unpaid")});
    }
    // The amount is stored as passed, and the callers pass it positive for cash out too; the
    // direction lies in the type alone.
    void addMovement(const char* id, const char* session, const char* type, double amount, const char* reason = nullptr)
    {
        db->connection().execute("INSERT INTO pos_session_movements (id, pos_session_id, type, amount, reason) "
                                 "VALUES (?, ?, ?, ?, ?)",
                                 {id, session, type, amount,
                                  reason ? orvo::sql::SqlValue(QString::fromUtf8(reason)) : orvo::sql::SqlValue()});
    }
    // Closed short (95 of 100), closed over (105 of 100), closed even, and one open.
    void addHistory()
    {
        addSession("short", 1, 50, 100, 95, "counted twice");
        addSession("over", 2, 50, 100, 105);
        addSession("even", 3, 10, 40, 40, "");
        // With neither balance given, closed_at stays NULL, and that is what makes this session
        // open. It is also on the latest day, so it must come first in the list.
        addSession("open", 4, 20);
        // Sales come to 30 + 12 = 42 over two orders, with the cancelled 99 left out. The return
        // of 12 and the credit note of 8 make 20 in returns.
        addDocument("open", "posOrder", 30);
        addDocument("open", "posOrder", 12);
        addDocument("open", "posOrder_CANCELLED", 99);
        addDocument("open", "salesReturn", 12);
        addDocument("open", "creditNote", 8);
        addMovement("m1", "open", "cash_in", 15, "float");
        addMovement("m2", "open", "cash_out", 5);
        // A type that is neither cash_in nor cash_out, to show that such a movement is listed in
        // the details without changing the cash figures.
        addMovement("m3", "open", "tip", 7);
    }
    static QString labelText(PosSessionsView& view, const char* name)
    {
        return view.findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
};

TEST_F(PosSessionsViewTest, FiltersKeepEachCardWithItsOwnFigures)
{
    {
        PosSessionsView empty(*db);
        for (Filter f : {Filter::all, Filter::open, Filter::closed}) {
            empty.setFilter(f);
            EXPECT_TRUE(empty.cards().empty());
            // isHidden() and not isVisible(): this view is never shown, so isVisible() would be
            // false for the label whatever the view had decided.
            EXPECT_FALSE(empty.emptyLabel()->isHidden());
        }
        EXPECT_EQ(empty.emptyLabel()->text(), QStringLiteral("No sessions found"));
    }
    // One closed session makes the table non-empty, so the empty list under the open filter below
    // comes from the filter and not from a lack of rows.
    addSession("closed-only", 1, 50, 100, 100);
    PosSessionsView view(*db);
    // Clicking the chip instead of calling setFilter() also checks that the chip is wired to the
    // filter.
    view.filterChip(Filter::open)->click();
    EXPECT_EQ(view.filter(), Filter::open);
    EXPECT_TRUE(view.cards().empty());
    EXPECT_FALSE(view.emptyLabel()->isHidden());

    addHistory();
    // The new rows were written behind the view's back, so it has to read the table again before
    // the counts hold: one session from before plus the four of the history.
    view.reload();
    view.filterChip(Filter::all)->click();
    // Fatal on a mismatch, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(view.cards().size(), 5u);
    EXPECT_EQ(view.cards().front()->session().id, QStringLiteral("open")) << "newest first";
    EXPECT_TRUE(view.emptyLabel()->isHidden());
    view.setFilter(Filter::closed);
    EXPECT_EQ(view.cards().size(), 4u);
    view.setFilter(Filter::open);
    ASSERT_EQ(view.cards().size(), 1u);
    // Fetched after the last change of filter, so the checks below do not depend on a card
    // outliving a rebuild of the list.
    const auto* open = view.cards().front();
    EXPECT_EQ(open->statValue(QStringLiteral("Sales")), QStringLiteral("$42.00")) << "cancelled orders are not sales";
    EXPECT_EQ(open->statValue(QStringLiteral("Orders")), QStringLiteral("2"));
    // statValue() gives an empty string for a figure the card does not carry, and an open session
    // has no closing balance yet.
    EXPECT_TRUE(open->statValue(QStringLiteral("Closing Balance")).isEmpty());
    EXPECT_TRUE(open->findChild<QLabel*>(QStringLiteral("posSessionRange"))->text().endsWith(QStringLiteral(" - Now")));
}

TEST_F(PosSessionsViewTest, CardsShowTheDiscrepancyAgainstTheStoredExpectedBalance)
{
    addHistory();
    PosSessionsView view(*db);
    view.setFilter(Filter::closed);
    // Keyed by session id, so the checks do not depend on the order of the cards. The pointers
    // still belong to the view, and the filter stays as it is while they are in use.
    std::map<QString, const orvo::PosSessionsViewCard*> byId;
    for (const auto* card : view.cards()) byId[card->session().id] = card;
    // Actual minus expected: 95 - 100 = -5 for a short till, with the minus before the currency
    // sign. An excess, 105 - 100, is printed without a plus.
    EXPECT_EQ(byId["short"]->statValue(QStringLiteral("Discrepancy")), QStringLiteral("-$5.00"));
    EXPECT_EQ(byId["over"]->statValue(QStringLiteral("Discrepancy")), QStringLiteral("$5.00"));
    // 40 counted against 40 expected is no discrepancy at all: the card leaves the figure out
    // instead of showing $0.00.
    EXPECT_FALSE(byId["even"]->discrepancy());
    EXPECT_TRUE(byId["even"]->statValue(QStringLiteral("Discrepancy")).isEmpty());
    // The closing balance on the card is the counted 105, not the expected 100.
    EXPECT_EQ(byId["over"]->statValue(QStringLiteral("Closing Balance")), QStringLiteral("$105.00"));
    EXPECT_TRUE(byId["over"]->findChild<QLabel*>(QStringLiteral("posSessionRange"))->text().endsWith(QStringLiteral("17:30")));
}

TEST_F(PosSessionsViewTest, DetailsOfAnOpenAndAClosedSession)
{
    addHistory();
    PosSessionsView view(*db);
    view.resize(760, 620);
    view.show();
    orvo::test::grabToPng(&view, QStringLiteral("pos_sessions_all"));

    // showDetails() returns while the dialog is still open, so the test can read its rows and must
    // close it itself with accept().
    auto* open = view.showDetails(*db->posSessions().findByKey(QStringLiteral("open")));
    ASSERT_TRUE(open);
    // The label carries the number of documents, so the lookup checks the count as well as the
    // sum: a return of 12 and a credit note of 8.
    EXPECT_EQ(open->rowValue(QStringLiteral("Returns (2)")), QStringLiteral("$20.00"));
    EXPECT_EQ(open->rowValue(QStringLiteral("Cash refunds")), QStringLiteral("-$20.00")) << "returns stored without a refund method";
    EXPECT_EQ(open->rowValue(QStringLiteral("Cash In")), QStringLiteral("+$15.00"));
    EXPECT_EQ(open->rowValue(QStringLiteral("Cash Out")), QStringLiteral("-$5.00")) << "the tip counts nowhere";
    // 20 + 15 - 5 + 42 - 20
    EXPECT_EQ(open->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$52.00"));
    // Rows that make sense only after closing are absent, not blank.
    EXPECT_FALSE(open->hasRow(QStringLiteral("Actual closing balance")));
    EXPECT_FALSE(open->hasRow(QStringLiteral("Closed at")));
    EXPECT_EQ(open->movementRowCount(), 3) << "every movement is listed";
    // The title's mark: the till's point-of-sale glyph while open, a receipt once closed.
    const auto markIs = [](QDialog* dialog, char16_t glyph) {
        using namespace orvo;
        auto* mark = dialog->findChild<QLabel*>(QStringLiteral("sessionDialogMark"));
        // Compares rendered pixels, so glyph, primary colour and the size of 24 must all match. A
        // missing mark gives false instead of a crash.
        return mark && mark->pixmap().toImage() ==
                           MaterialIcons::icon(glyph, AppTheme::current().scheme.primary, 24).pixmap(24, 24).toImage();
    };
    EXPECT_TRUE(markIs(open, orvo::till_icon::pointOfSale)) << "an open session's details";
    orvo::test::grabToPng(open, QStringLiteral("pos_session_details_open"));
    open->accept();

    auto* closed = view.showDetails(*db->posSessions().findByKey(QStringLiteral("short")));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->rowValue(QStringLiteral("Closed at")), QStringLiteral("Mar 01, 2025 17:30"));
    EXPECT_EQ(closed->rowValue(QStringLiteral("Expected closing balance")), QStringLiteral("$100.00")) << "as stored";
    EXPECT_EQ(closed->rowValue(QStringLiteral("Actual closing balance")), QStringLiteral("$95.00"));
    // Against the expected balance shown (stored 100), as on the card; not the
    // balance computed now (opening 50, nothing else), which read 45.00.
    EXPECT_EQ(closed->rowValue(QStringLiteral("Discrepancy")), QStringLiteral("-$5.00"));
    // This session has no returns, and the row is dropped instead of being shown with a count of
    // zero.
    EXPECT_FALSE(closed->hasRow(QStringLiteral("Returns (0)")));
    EXPECT_TRUE(closed->findChild<QLabel*>(QStringLiteral("posSessionNotes")));
    EXPECT_TRUE(markIs(closed, orvo::till_icon::receipt)) << "a closed session's details";
    orvo::test::grabToPng(closed, QStringLiteral("pos_session_details_closed"));
    closed->accept();

    // Its note was stored as "" and not NULL, so this covers the empty text that a check for NULL
    // alone would let through.
    auto* even = view.showDetails(*db->posSessions().findByKey(QStringLiteral("even")));
    EXPECT_FALSE(even->findChild<QLabel*>(QStringLiteral("posSessionNotes"))) << "an empty note is not shown";
    even->accept();
}

TEST_F(PosSessionsViewTest, OnlyAClosedSessionPrintsItsSummaryAndAFailedPrintIsTold)
{
    addHistory();
    PosSessionsView view(*db);
    view.show();
    std::vector<QString> jobs;
    bool fail = false;
    // Stands in for the real printer: it records the job name and answers at once with a finished
    // future. It captures by reference, so setting fail later changes the outcome without
    // installing another printer.
    view.setPrinter([&](const QByteArray& pdf, const QString& job) {
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        jobs.push_back(job);
        // The failure travels as an exception inside the future, and its text, "queue gone", is
        // what the message to the user must end with.
        if (fail) return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(std::runtime_error("queue gone")));
        return QtFuture::makeReadyFuture(true);
    });
    struct Case {
        const char* session;
        bool offered;
    };
    for (const Case& c : {Case{"open", false}, Case{"short", true}, Case{"even", true}}) {
        auto* details = view.showDetails(*db->posSessions().findByKey(QString::fromLatin1(c.session)));
        ASSERT_TRUE(details) << c.session;
        EXPECT_EQ(details->printButton()->isVisible(), c.offered) << c.session;
        if (c.offered) {
            // Counting before and after the click proves that one click sends exactly one job, and
            // that the job has reached the printer by the time the click returns.
            const std::size_t before = jobs.size();
            QTest::mouseClick(details->printButton(), Qt::LeftButton);
            ASSERT_EQ(jobs.size(), before + 1) << c.session;
            EXPECT_EQ(jobs.back(), QStringLiteral("session-summary-") + QString::fromLatin1(c.session));
        }
        details->accept();
    }
    fail = true;
    auto* details = view.showDetails(*db->posSessions().findByKey(QStringLiteral("over")));
    ASSERT_TRUE(details);
    QTest::mouseClick(details->printButton(), Qt::LeftButton);
    // The message may appear only after events have run, so the test polls for up to ten seconds.
    // There may be no current card yet, hence the null check.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const orvo::NotificationCard* card = orvo::EnhancedSnackBar::current();
        return card && card->message() == QStringLiteral("Print failed: queue gone");
    }, 10000)) << "the failure is told over the details";
    details->accept();
}

TEST_F(PosSessionsViewTest, ArabicHistory)
{
    addHistory();
    // Both the texts and the locale service are switched before the view is built, so its labels
    // and layout direction are Arabic from the start.
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    orvo::LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    PosSessionsView view(*db);
    view.resize(760, 620);
    view.show();
    EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(view.filterChip(Filter::closed)->text(), QString::fromUtf8("مغلقة"));
    orvo::test::grabToPng(&view, QStringLiteral("pos_sessions_ar"));
    // A closed session's figures in Arabic, right to left, the count and its gap included.
    auto* closed = view.showDetails(*db->posSessions().findByKey(QStringLiteral("short")));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->layoutDirection(), Qt::RightToLeft);
    // The label is translated, but the amount keeps its Western digits, leading minus and dollar
    // sign.
    EXPECT_EQ(closed->rowValue(QString::fromUtf8("الفرق")), QStringLiteral("-$5.00"));
    // The cash refunds row is present even though this session has no returns, unlike the returns
    // row itself.
    EXPECT_TRUE(closed->hasRow(QString::fromUtf8("المبالغ المستردة نقدًا")));
    orvo::test::grabToPng(closed, QStringLiteral("pos_session_details_closed_ar"));
    closed->accept();
    // The locale is shared by the whole process, so it goes back to English for the tests that
    // look up rows by their English labels.
    orvo::LocaleService::instance().setLocale(QStringLiteral("en"), false);
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

}  // namespace

namespace {

// The history and a closed session's details as a manager meets them, light
// and dark, English and Arabic: every text reads whole against what is behind it.
TEST_F(PosSessionsViewTest, HistoryAndDetailsReadInBothThemesAndLanguages)
{
    orvo::test::AppLookGuard look;
    addHistory();
    const struct {
        orvo::ThemeData (*theme)();
        const char* name;
    } themes[] = {{&orvo::AppTheme::oceanBlueTheme, "light"}, {&orvo::AppTheme::darkTheme, "dark"}};
    // Findings from all windows are gathered and checked once at the end, so one run reports each
    // unreadable text instead of stopping at the first.
    QStringList all;
    const auto findings = [&all](QWidget* window, const QString& shot) {
        // Waits until the window is really on screen, so that the picture and the text check work
        // on a window that has been laid out.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window)) << shot.toStdString();
        orvo::test::grabToPng(window, shot);
        for (const QString& finding : orvo::test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
    };
    for (const auto& theme : themes) {
        for (const char* language : {"en", "ar"}) {
            // Theme and language are set before the view is built, and each pass builds a new one,
            // so nothing carries over from the previous combination.
            orvo::test::applyTheme(theme.theme());
            orvo::AppLocalizations::setActiveLocale(QString::fromLatin1(language));
            orvo::LocaleService::instance().setLocale(QString::fromLatin1(language), false);
            // Names the combination, such as light_en, in the screenshots and in the findings. Two
            // themes, two languages and three windows each give twelve pictures.
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(theme.name), QLatin1String(language));
            PosSessionsView view(*db);
            view.resize(760, 620);
            view.show();
            findings(&view, QStringLiteral("pos_sessions_read_") + suffix);
            // One closed and one open session, since their dialogs differ in rows, mark and print
            // button.
            for (const char* session : {"short", "open"}) {
                auto* details = view.showDetails(*db->posSessions().findByKey(QString::fromLatin1(session)));
                ASSERT_TRUE(details);
                findings(details, QStringLiteral("pos_session_details_read_%1_").arg(QLatin1String(session)) + suffix);
                details->accept();
            }
        }
    }
    orvo::LocaleService::instance().setLocale(QStringLiteral("en"), false);
    orvo::AppLocalizations::setActiveLocale(QStringLiteral("en"));
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
