// The statement page and its dialog as a person sees them, in English and
// Arabic (ORVO_SCREENSHOTS), and saving from the page's menu.
#include "tests/features/statements/statement_page_fixture.h"
#include "tests/support/screenshot.h"

#include "app/features/statements/pages/date_range_selector_dialog.h"
#include "app/services/printing/file_opener.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"

#include <QDir>
#include <QPromise>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace orvo {
namespace {

// Runs both tests once per locale code, "en" and "ar", over the same four documents that SetUp
// stores. PageStates drives one page through its filters, widths and date ranges and grabs a
// picture at each stop, after first catching a separate page while its load is still pending.
// SavingFromTheMenu saves a PDF and then tries to print, reading the outcome of both from the
// statementFinished signal and the snack bar.
class StatementGrabsTest : public test::StatementPageFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        StatementPageFixture::SetUp();
        LocaleService::instance().setLocale(QString::fromLatin1(GetParam()), false);
        addDoc({.total = 100, .paid = 40, .date = QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                .status = QStringLiteral("partiallyPaid")});
        addDoc({.type = QStringLiteral("purchaseOrder"), .total = 300, .paid = 100,
                .date = QDateTime(QDate(2026, 3, 5), QTime(9, 0)), .status = QStringLiteral("partiallyPaid")});
        // Paid, so it is missing from the "unpaid" grab and appears once the filter is switched to
        // all documents, as does the cancelled order below.
        addDoc({.total = 50, .paid = 50, .date = QDateTime(QDate(2026, 2, 5), QTime(9, 0)),
                .status = QStringLiteral("paid")});
        addDoc({.type = QStringLiteral("salesOrder_CANCELLED"), .total = 70,
                .date = QDateTime(QDate(2026, 1, 5), QTime(9, 0))});
    }
    [[nodiscard]] QString name(const char* what) const
    {
        // For example "statement_loading_ar": with the locale in the name, the two runs do not
        // overwrite each other's pictures.
        return QStringLiteral("statement_%1_%2").arg(QString::fromLatin1(what), QString::fromLatin1(GetParam()));
    }
};

TEST_P(StatementGrabsTest, PageStates)
{
    // A promise that is started but has no result keeps its future unfinished, which holds the
    // page in its loading state for as long as the grab needs. The loader refers to this local, so
    // the promise has to outlive the page.
    QPromise<std::vector<Invoice>> never;
    never.start();
    ContactStatementSources pending{[&never] { return never.future(); }, {}};
    {
        ContactStatementPage loading(contact, [](const Invoice&, const std::vector<Invoice>&, int) {}, [] {}, pending);
        loading.resize(520, 560);
        loading.show();
        EXPECT_TRUE(loading.isLoading());
        test::grabToPng(&loading, name("loading"));
    }
    // The loading page was destroyed with its scope, so this late result changes nothing on
    // screen.
    never.addResult(std::vector<Invoice>{});
    never.finish();

    ContactStatementPage& p = open(520);
    EXPECT_EQ(p.layoutDirection(), QString::fromLatin1(GetParam()) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
    QApplication::processEvents();
    test::grabToPng(&p, name("unpaid"));
    p.setShowUnpaidOnly(false);
    // January to March 2026 covers the dates of all four stored documents, cancelled one included.
    p.setDateRange(QDate(2026, 1, 1), QDate(2026, 3, 31));
    QApplication::processEvents();
    test::grabToPng(&p, name("all_range"));
    p.resize(340, 560);
    QApplication::processEvents();
    EXPECT_EQ(p.findChild<QToolButton*>(QStringLiteral("unpaidChip"))->toolButtonStyle(), Qt::ToolButtonIconOnly);
    // The switch to icon-only chips can post a new layout, so events run once more before the
    // grab.
    QApplication::processEvents();
    test::grabToPng(&p, name("narrow"));
    p.resize(520, 560);
    // January 2025 lies a year before the earliest document, so the range leaves the list empty.
    p.setDateRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
    QApplication::processEvents();
    QApplication::processEvents();
    test::grabToPng(&p, name("empty"));

    p.showDateRangeSelector();
    DateRangeSelectorDialog* dialog = nullptr;
    // The search runs over all the page's dialogs of this type and takes a visible one, since a
    // hidden one could be among its children.
    for (auto* found : p.findChildren<DateRangeSelectorDialog*>())
        if (found->isVisible()) dialog = found;
    ASSERT_NE(dialog, nullptr);
    // The two picks fall in different months, so the grab shows a selection that crosses a month's
    // end.
    dialog->selectDay(QDate(2025, 3, 3));
    dialog->selectDay(QDate(2025, 4, 17));
    dialog->resize(720, 640);
    test::grabToPng(dialog, name("dialog"));
    dialog->cancelButton()->click();
}

TEST_P(StatementGrabsTest, SavingFromTheMenu)
{
    PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
    QStringList opened;
    // Stands in for opening the file: it notes the action and path and reports success, so no
    // outside program starts.
    FileOpener::setHandlerForTesting([&opened](FileOpener::Action action, const QString& path) {
        opened << QStringLiteral("%1:%2").arg(int(action)).arg(path);
        return true;
    });
    ContactStatementPage& p = open(520);
    QSignalSpy finished(&p, &ContactStatementPage::statementFinished);
    p.saveStatementAsPdf(dir.path());
    EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished.count() == 1; }, 30000));
    // An empty string in the signal means success; the failed print further down sends a text
    // instead.
    EXPECT_EQ(finished.at(0).at(0).toString(), QString());
    const QStringList files = QDir(dir.filePath(QStringLiteral("Orvo"))).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Statement_Rana_Haddad_")));
    ASSERT_EQ(opened.size(), 1);
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(),
              QString::fromLatin1(GetParam()) == QLatin1String("ar") ? QStringLiteral("تم حفظ الكشف بنجاح")
                                                                      : QStringLiteral("Statement saved successfully"));
    FileOpener::setHandlerForTesting({});

    // No print dialog on this machine: the failure reaches the page in English.
    PdfPrintDialog::setHandler({});
    // The spy still holds the signal from saving, so the print's own signal is the second, at
    // index 1.
    p.printStatement();
    EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished.count() == 2; }, 30000));
    EXPECT_FALSE(finished.at(1).at(0).toString().isEmpty());
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    // The English prefix is expected in the Arabic run too; the reason after it is left open.
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith(QStringLiteral("Error generating statement: ")));
}

INSTANTIATE_TEST_SUITE_P(Languages, StatementGrabsTest, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace orvo
