// The statement page and its date range dialog under the program's own
// theme, light and dark, in English and Arabic: every label and button reads
// whole (contrast, nothing cut).
#include "tests/support/app_look_guard.h"
#include "tests/features/statements/statement_page_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/order_card_contrast.h"
#include "tests/support/screenshot.h"

#include "app/features/statements/pages/date_range_selector_dialog.h"
#include "app/widgets/document_list/order_card_delegate.h"

#include <QAbstractItemView>

#include <QApplication>
#include <QTest>
#include <optional>

namespace orvo {
namespace {

// Holds two part-paid documents and one paid in full, so the unpaid view and the full view show
// different lists.
class StatementReadability : public test::StatementPageFixture {
protected:
    void SetUp() override
    {
        StatementPageFixture::SetUp();
        look_.emplace();
        addDoc({.total = 100, .paid = 40, .date = QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                .status = QStringLiteral("partiallyPaid")});
        addDoc({.type = QStringLiteral("purchaseOrder"), .total = 300, .paid = 100,
                .date = QDateTime(QDate(2026, 3, 5), QTime(9, 0)), .status = QStringLiteral("partiallyPaid")});
        addDoc({.total = 50, .paid = 50, .date = QDateTime(QDate(2026, 2, 5), QTime(9, 0)),
                .status = QStringLiteral("paid")});
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the look guard goes first, while what the base
        // fixture set up still stands.
        look_.reset();
        StatementPageFixture::TearDown();
    }
    // Each finding carries the name of its screenshot, so one failure message can tell theme,
    // language and screen apart. An empty list means nothing was found in this window.
    static QStringList findings(QWidget* window, const QString& shot)
    {
        QStringList all;
        test::grabToPng(window, shot);
        for (const QString& finding : test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        for (const QString& finding : test::clippedFields(window)) all << shot + QStringLiteral(": ") + finding;
        return all;
    }
    std::optional<test::AppLookGuard> look_;
};

TEST_F(StatementReadability, PageAndDialogReadInBothThemesAndLanguages)
{
    const auto& looks = orvo::test::kLightAndDark;
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        for (const char* language : {"en", "ar"}) {
            // Theme and language are both set before the page is opened, so every page is built
            // under the pair it is checked in.
            LocaleService::instance().setLocale(QString::fromLatin1(language), false);
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(look.name), QLatin1String(language));
            ContactStatementPage& p = open(560);
            QApplication::processEvents();
            all << findings(&p, QStringLiteral("statement_read_unpaid_") + suffix);
            p.setShowUnpaidOnly(false);
            // With the unpaid filter off, this range takes in all three documents, the paid one of
            // 5 February included.
            p.setDateRange(QDate(2026, 1, 1), QDate(2026, 3, 31));
            QApplication::processEvents();
            all << findings(&p, QStringLiteral("statement_read_range_") + suffix);

            p.showDateRangeSelector();
            DateRangeSelectorDialog* dialog = nullptr;
            for (auto* found : p.findChildren<DateRangeSelectorDialog*>())
                if (found->isVisible()) dialog = found;
            ASSERT_NE(dialog, nullptr);
            // The dialog starts from the page's range, 1 January to 31 March. The first tap moves
            // the start to 3 March, the second moves the end to 17 April, so the marked days run
            // across two months.
            dialog->selectDay(QDate(2026, 3, 3));
            dialog->selectDay(QDate(2026, 4, 17));
            dialog->resize(720, 640);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            all << findings(dialog, QStringLiteral("statement_read_dialog_") + suffix);
            dialog->cancelButton()->click();
            // This destroys the page, and the dialog with it as its child, so neither p nor dialog
            // may be used after this line.
            page.reset();
        }
    }
    // Checked after both loops, so one run lists the findings of all four combinations.
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}


// A card's status word is drawn on its badge in a shade that reads there: the
// grey "CREDITED" of a credit note once stood at 2.6:1 on the dark theme.
TEST_F(StatementReadability, ACardsStatusWordReadsInBothThemes)
{
    // Dated after the three documents of SetUp, which puts it in row 0, where the contrast is
    // measured.
    addDoc({.type = QStringLiteral("creditNote"), .total = 33, .date = QDateTime(QDate(2026, 3, 20), QTime(9, 0)),
            .number = QStringLiteral("2C9A-C001")});
    for (const auto& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        ContactStatementPage& p = open(560);
        p.setShowUnpaidOnly(false);
        ASSERT_FALSE(p.filteredInvoices().empty());
        const Invoice& note = p.filteredInvoices().front();  // the newest, first row
        ASSERT_EQ(note.rawOrderType, QStringLiteral("creditNote"));
        // 4.5:1 is the WCAG AA minimum for text of normal size. The row and the invoice passed
        // here must belong together, hence the type check above.
        EXPECT_GE(test::cardBadgeContrast(p.listView(), 0, note), 4.5);
        page.reset();
    }
}

}  // namespace
}  // namespace orvo
