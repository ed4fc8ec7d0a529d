// The calibration session form's layout in both directions (status beside
// the session date shown as the cards show it, nothing scrolling sideways),
// and the performance tabs and form read in Arabic on an Arabic program.
#include "app/features/hr/pages/calibration_session_dialog.h"
#include "app/features/hr/pages/calibration_sessions_page.h"
#include "app/features/hr/pages/feedback_page.h"
#include "app/features/hr/pages/goals_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/pages/reviews_page.h"
#include "app/features/hr/services/calibration_service.h"
#include "app/features/hr/pages/payroll_export_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "base/sqlite/connection.h"
#include "tests/features/hr/talent/talent_fixture.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Opens performance pages and form dialogs as real widgets and checks their layout, texts and
// opening size. The pages load in the background, so a helper shows them and waits before a card
// is read. Language, layout direction, font and style sheet belong to the whole program, so a test
// sets them before building a widget and puts them back afterwards. Screens are also saved as
// pictures on the way.
class PerformanceScreens : public test::TalentFixture {
public:
    // Takes ownership of the raw page at once, so it is freed when the caller drops the result.
    // EXPECT is used for the wait because ASSERT needs a function that returns nothing.
    std::unique_ptr<HrRecordPage> open(HrRecordPage* raw, Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        std::unique_ptr<HrRecordPage> page(raw);
        page->setLayoutDirection(direction);
        page->resize(900, 560);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
        return page;
    }
};

// Arabic and right to left as the program sets them; back to English
// whatever a case does.
struct ArabicProgram {
    // Must exist before the widgets under test are built, so that they pick up the language and
    // direction from the start.
    ArabicProgram()
    {
        AppLocalizations::setActiveLocale(QStringLiteral("ar"));
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    }
    // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit Arabic.
    // It sets fixed English values, not those found before.
    ~ArabicProgram()
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST_F(PerformanceScreens, TheSessionFormSetsStatusBesideTheDate)
{
    addCycle("c1", "Spring Round", daysFromNow(-10));
    for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // No session is handed in, so the dialog opens as the form for a new one.
        CalibrationSessionDialog dialog(context(), std::nullopt);
        dialog.setLayoutDirection(direction);
        dialog.show();
        // Positions and widths are read after the window is exposed, once the layout has placed
        // the fields.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Brings positions into the dialog's own coordinates; the fields may have different
        // parents, and pos() would be relative to those.
        const auto at = [&dialog](const QWidget* w) { return w->mapTo(&dialog, QPoint(0, 0)); };
        const auto* status = dialog.findChild<QWidget*>(QStringLiteral("sessionStatus"));
        const auto* date = dialog.findChild<QDateEdit*>(QStringLiteral("sessionDate"));
        const auto* name = dialog.findChild<QWidget*>(QStringLiteral("sessionName"));
        // findChild gives null for an unknown name, so this stops the test before the pointers are
        // used.
        ASSERT_TRUE(status && date && name);
        EXPECT_EQ(at(status).y(), at(date).y()) << "side by side";
        // One comparison serves both directions: status must lie left of the date in a
        // left-to-right layout and must not in the mirrored one.
        EXPECT_EQ(at(status).x() < at(date).x(), direction == Qt::LeftToRight) << "status first in reading order";
        EXPECT_GT(at(status).y(), at(name).y());
        EXPECT_GT(date->width(), 150) << "the date reads whole";
        // Seven days after the opening moment, as the session cards show dates.
        EXPECT_EQ(date->text(), QLocale(QLocale::English).toString(daysFromNow(7).toQDateTime().date(), "MMM d, yyyy"));
        for (const auto* area : dialog.findChildren<QScrollArea*>())
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        // A name for each direction keeps the second picture from replacing the first.
        test::grabToPng(&dialog, direction == Qt::LeftToRight ? QStringLiteral("hr_calibration_dialog_pairs")
                                                              : QStringLiteral("hr_calibration_dialog_pairs_rtl"));
    }
}

TEST_F(PerformanceScreens, TheTabsAndTheSessionFormReadInArabic)
{
    // Declared first and therefore destroyed last, after the dialog and pages built under it.
    const ArabicProgram arabic;
    addEmployee("e1", "Haddad");
    addGoal("g1", "e1", "Ship", daysFromNow(-5));
    // An English description inside an Arabic card gives the mixed line whose order the first case
    // checks.
    db->connection().execute("UPDATE goals SET description = 'All ledgers reconciled'");
    addCycle("c1", "Spring Round", daysFromNow(-30));
    addReview("r1", "e1", "c1", daysFromNow(-2), std::nullopt, "in_progress");
    addEmployee("g2", "Giver");
    addFeedback("f1", "e1", "g2", "Great demo", daysFromNow(-1), true, true);
    CalibrationSession session;
    session.reviewCycleId = "c1";
    session.name = "Q2";
    // A fixed day, unlike the dates counted from now, so the calibration card can be compared with
    // a written Arabic date.
    session.sessionDate = sql::DateTime::fromLocal(2026, 3, 5);
    session.status = "in_progress";
    (void)CalibrationService(context()).createCalibrationSession(session);

    struct Case {
        const char* tab;
        // A plain function pointer to the page's factory. The page it returns passes straight into
        // open(), which owns it from there.
        HrRecordPage* (*make)(const HrServiceContext&);
        QString badge;
        QString inCard;  // a part of the title or subtitle
    };
    // Three badges are expected in Arabic, while the feedback badge is expected as PRAISE in Latin
    // capitals.
    const Case cases[] = {
        // The progress leads; the stored English text closes the line, held apart by marks.
        {"goals", &makeGoalsPage, "نشط", "\u200F  ·  \u200FAll ledgers reconciled"},
        {"reviews", &makeReviewsPage, "قيد التنفيذ", "تاريخ التقييم: غير متوفر"},
        {"feedback", &makeFeedbackPage, "PRAISE", "مجهول"},
        {"calibration", &makeCalibrationSessionsPage, "قيد التنفيذ", "5 مارس، 2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // The table checks a fragment anywhere in the card; for goals the progress must also come
        // first, so the start of the subtitle is tested apart.
        if (std::string(c.tab) == "goals") {
            auto goals = open(c.make(context()), Qt::RightToLeft);
            EXPECT_TRUE(goals->listModel()->cardAt(0).subtitle.startsWith(QStringLiteral("0% مكتمل")));
        }
        // An Arabic program lays its pages right to left from the start.
        auto page = open(c.make(context()), Qt::RightToLeft);
        // A single card is required before card 0 is read, which also shows that the page found
        // the row stored for it.
        ASSERT_EQ(page->listModel()->rowCount(), 1);
        const HrCard card = page->listModel()->cardAt(0);
        EXPECT_EQ(card.badge, c.badge);
        // Title and subtitle are joined because the fragment may stand in either, depending on the
        // page.
        EXPECT_TRUE((card.title + card.subtitle).contains(c.inCard)) << (card.title + card.subtitle).toStdString();
        test::grabToPng(page.get(), QStringLiteral("hr_%1_page_arabic").arg(QLatin1String(c.tab)));
    }

    auto sessions = open(makeCalibrationSessionsPage(context()));
    // Asks for the tooltip at the middle of the button's drawn area, so the button's place and its
    // text are checked together.
    EXPECT_EQ(sessions->toolTipAt(sessions->buttonRect(0, HrCardAction::complete).center()), "تعليم كمكتملة");
    QStringList asked;
    // Replaces the confirmation with one that records what it was asked and answers no, so no
    // dialog waits for a click and the session is not confirmed for deletion.
    sessions->setConfirm([&](QWidget*, const QString& title, const QString& text) {
        asked << title << text;
        return false;
    });
    sessions->activate(0, HrCardAction::remove);
    EXPECT_EQ(asked, (QStringList{"حذف جلسة المعايرة", "هل أنت متأكد أنك تريد حذف \"Q2\"؟"}));
    // A search text that matches no session empties the list and brings up the page's message for
    // that state.
    sessions->setValues(HrPageValues{QStringLiteral("nothing like it")});
    EXPECT_EQ(sessions->emptyTexts().value(0), "لم يتم العثور على جلسات معايرة");

    CalibrationSessionDialog dialog(context(), std::nullopt);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("hrDialogTitle"))->text(), "إضافة جلسة معايرة");
    EXPECT_EQ(dialog.actionButton()->text(), "إضافة");
    EXPECT_EQ(dialog.cancelButton()->text(), "إلغاء");
    // The name was left empty, so submitting must put an Arabic message on that field.
    dialog.submit();
    EXPECT_EQ(dialog.fieldError("sessionName"), "يرجى إدخال اسم الجلسة");
    const auto* status = dialog.findChild<HrChoiceField*>(QStringLiteral("sessionStatus"));
    ASSERT_TRUE(status);
    // A new session starts as scheduled, shown here by its Arabic label.
    EXPECT_EQ(status->currentText(), "مجدولة");
    dialog.resize(600, 460);
    test::grabToPng(&dialog, QStringLiteral("hr_calibration_dialog_arabic"));
}

// People forms under the program's font and style sheet, in both languages:
// the size chosen at opening is the one the form asks for once shown (the
// first picker and a text area measured short until then), so a form that
// fits shows without a scroll bar.
TEST_F(PerformanceScreens, FormsOpenAtTheSizeTheyAskForInEitherLanguage)
{
    // Font and palette are shared by the whole program, so they are kept here and put back at the
    // end. The forms must be measured with the real font and style sheet, as both change the
    // height a form asks for.
    const QFont savedFont = QApplication::font();
    const QPalette savedPalette = QApplication::palette();
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(AppTheme::current().palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    addCycle("c1", "Spring Round", daysFromNow(-10));
    for (const bool arabic : {false, true}) {
        // Filled in the second pass only; leaving the loop body ends it and restores English.
        std::optional<ArabicProgram> language;
        if (arabic) language.emplace();
        // Factories instead of finished dialogs, so each form is built in its turn, after the
        // language is set.
        const std::pair<const char*, std::function<std::unique_ptr<HrFormDialog>()>> forms[] = {
            {"payroll export", [&] { return std::make_unique<PayrollExportDialog>(context(), std::nullopt); }},
            {"calibration session", [&] { return std::make_unique<CalibrationSessionDialog>(context(), std::nullopt); }},
        };
        for (const auto& [name, make] : forms) {
            SCOPED_TRACE(std::string(name) + (arabic ? " in Arabic" : " in English"));
            const auto dialog = make();
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            // A window is opened at two thirds of the screen at most.
            const int cap = dialog->screen()->availableGeometry().height() * 2 / 3;
            const int asked = dialog->sizeHint().height();
            // On a screen with 900 usable pixels the cap is 600: a form asking for 500 opens at
            // 500, and one asking for 700 opens at 600.
            EXPECT_EQ(dialog->height(), std::min(asked, cap));
            // A form cut at the cap may scroll, so scroll bars are ruled out only where the whole
            // form fits.
            if (asked <= cap) {
                for (const auto* area : dialog->findChildren<QScrollArea*>())
                    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
            }
            // Uses the first word of the form's name, giving for example
            // hr_form_opening_payroll_ar.
            test::grabToPng(dialog.get(), QStringLiteral("hr_form_opening_%1_%2")
                                              .arg(QString::fromLatin1(name).split(' ').front(),
                                                   arabic ? QStringLiteral("ar") : QStringLiteral("en")));
        }
    }
    // Clears the style sheet before the saved palette and font return, so later tests run without
    // this test's styling.
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
}

}  // namespace
