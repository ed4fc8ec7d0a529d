// The expense dialog offscreen on a real business file: validation messages,
// what a save stores (trimmed texts, no blank notes, a fresh palette colour,
// the new id), one expense for a double click, the edit mode's amount text
// and id, the category list driven by text and keys, and the date and time
// steps in Western digits.
#include "app/core/preferences.h"
#include "app/features/expenses/services/expense_category_color_service.h"
#include "app/features/expenses/widgets/expense_category_field.h"
#include "app/features/expenses/widgets/expense_creation_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/notification_card.h"
#include "tests/features/expenses/expense_fixture.h"
#include "app/services/money/currency_service.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

namespace orvo {
namespace {

class ExpenseCreationDialogTest : public test::ExpenseFixture {
protected:
    void SetUp() override
    {
        ExpenseFixture::SetUp();
        MaterialIcons::ensureLoaded();
    }
    void TearDown() override
    {
        if (auto* card = EnhancedSnackBar::current()) card->dismiss();
        dialog.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        ExpenseFixture::TearDown();
    }
    void open(std::optional<Expense> editing = std::nullopt)
    {
        dialog = std::make_unique<ExpenseCreationDialog>(db(), when, std::move(editing));
        dialog->show();
        QCoreApplication::processEvents();  // the stored categories come in
    }
    void fill(const QString& title, const QString& amount, const QString& category = {}, const QString& notes = {})
    {
        dialog->titleField()->setText(title);
        dialog->amountField()->setText(amount);
        dialog->categoryField()->setText(category);
        dialog->notesField()->setText(notes);
    }

    const QDateTime when{QDate(2025, 3, 5), QTime(14, 7)};
    std::unique_ptr<ExpenseCreationDialog> dialog;
};

TEST_F(ExpenseCreationDialogTest, BadAmountsAndBlankTitlesAreRefusedWithTheirMessages)
{
    struct Case {
        const char* title;
        const char* amount;
        const char* titleError;
        const char* amountError;
    };
    const Case cases[] = {
        {"Taxi", "0", "", "Please enter a valid amount greater than 0"},
        {"Taxi", "-5", "", "Please enter a valid amount greater than 0"},
        {"Taxi", "abc", "", "Please enter a valid amount greater than 0"},
        {"Taxi", "inf", "", "Please enter a valid amount greater than 0"},
        // Beyond what a double holds to the cent: 123456789012345678 was stored as ...648.
        {"Taxi", "123456789012345678", "", "Amount is too large"},
        // Within a double's range but not to the cent: it was stored and shown as ...999.98.
        {"Taxi", "89999999999999.99", "", "Amount is too large"},
        {"Taxi", "10000000000000.01", "", "Amount is too large"},
        {"Taxi", "  ", "", "Please enter an amount"},
        {"   ", "12", "Please enter an expense title", ""},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        fill(QString::fromLatin1(c.title), QString::fromLatin1(c.amount));
        dialog->save();
        EXPECT_EQ(dialog->fieldError(QStringLiteral("title")), QLatin1String(c.titleError));
        EXPECT_EQ(dialog->fieldError(QStringLiteral("amount")), QLatin1String(c.amountError));
        ASSERT_NE(EnhancedSnackBar::current(), nullptr);
        EXPECT_EQ(EnhancedSnackBar::current()->message(),
                  QStringLiteral("Please fill in all required fields to create the expense."));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->saveButton()->isEnabled());
    }
    EXPECT_EQ(db().expenses().count(), 0);
    test::grabToPng(dialog.get(), QStringLiteral("expense_dialog_errors_en"));
}

// The card about missing fields stays until acted on, above the dialog's own
// buttons (a notice in a dialog never covers them); mending a refused field
// takes it away; an edit while no card shows changes nothing.
TEST_F(ExpenseCreationDialogTest, MendingARefusedFieldTakesTheCardOffTheSaveButton)
{
    open();
    fill(QStringLiteral("Taxi"), QStringLiteral("abc"));
    dialog->save();
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_NE(card, nullptr);
    const QRect button(dialog->saveButton()->mapTo(dialog.get(), QPoint(0, 0)), dialog->saveButton()->size());
    EXPECT_FALSE(QRect(card->restingPosition(), card->size()).intersects(button))
        << "the card covers the dialog's save button";
    dialog->amountField()->selectAll();
    QTest::keyClicks(dialog->amountField(), QStringLiteral("12.5"));
    EXPECT_EQ(EnhancedSnackBar::current(), nullptr);
    QTest::keyClicks(dialog->titleField(), QStringLiteral(" ride"));
    dialog->save();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_EQ(db().expenses().count(), 1);
}

TEST_F(ExpenseCreationDialogTest, ADoubleClickOnSaveStoresOneTrimmedExpenseWithAFreshColour)
{
    Preferences::setString(QString::fromLatin1(ExpenseCategoryColorService::kPreferenceKey),
                           QStringLiteral("{\"Rent\":4293227379}"));
    open();
    fill(QStringLiteral("  Lunch  "), QStringLiteral(" 250 "), QStringLiteral(" Snacks "), QStringLiteral("   "));
    dialog->descriptionField()->setPlainText(QStringLiteral(" with the team "));
    QTest::mouseDClick(dialog->saveButton(), Qt::LeftButton);
    dialog->saveButton()->click();
    ASSERT_EQ(db().expenses().count(), 1) << "one expense for a double click";
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "no second save once one ran";
    ASSERT_TRUE(dialog->result().has_value());
    const Expense& saved = *dialog->result();
    EXPECT_EQ(saved.id.size(), 36);
    EXPECT_EQ(saved.title, QStringLiteral("Lunch"));
    EXPECT_EQ(saved.description, QStringLiteral("with the team"));
    EXPECT_EQ(saved.category, QStringLiteral("Snacks"));
    EXPECT_DOUBLE_EQ(saved.amount, 250);
    EXPECT_FALSE(saved.notes.has_value());
    EXPECT_EQ(saved.dateTime, when);
    EXPECT_NE(saved.color, 0xFFE57373u) << "a colour no other category has";
    EXPECT_EQ(ExpenseCategoryColorService::storedColors().value(QStringLiteral("Snacks")), saved.color);
    const db::Expense row = db().expenses().findByKey(saved.id).value();
    EXPECT_FALSE(row.notes.has_value());
    EXPECT_EQ(row.title, QStringLiteral("Lunch"));
}

// A refused write keeps the dialog open with its input and names the failure
// in the dialog's language after its prefix.
TEST_F(ExpenseCreationDialogTest, AFailedSaveShowsItsPrefixInEitherLanguageAndKeepsTheInput)
{
    const struct {
        const char* locale;
        const char* prefix;
    } cases[] = {{"en", "Failed to save expense: "}, {"ar", "فشل حفظ المصروف: "}};
    for (const auto& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        CurrencyService::updateSettings(QStringLiteral("LBP"), 0);  // no rate: the write is refused
        open();
        fill(QStringLiteral("Rent"), QStringLiteral("250"));
        dialog->save();
        EXPECT_FALSE(dialog->result().has_value()) << c.locale;
        EXPECT_TRUE(dialog->isVisible()) << c.locale;
        EXPECT_TRUE(dialog->saveButton()->isEnabled()) << c.locale;
        EXPECT_EQ(dialog->titleField()->text(), QStringLiteral("Rent")) << c.locale;
        EXPECT_EQ(db().expenses().count(), 0) << c.locale;
        ASSERT_NE(EnhancedSnackBar::current(), nullptr) << c.locale;
        EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith(QString::fromUtf8(c.prefix)))
            << EnhancedSnackBar::current()->message().toStdString();
        EXPECT_TRUE(EnhancedSnackBar::current()->message().contains(QStringLiteral("exchange rate")));
        EnhancedSnackBar::current()->dismiss();
        dialog.reset();
    }
    CurrencyService::updateSettings(QStringLiteral("USD"), 89500);
}

// An amount is stored to the cent as typed: on an Arabic or Persian keyboard
// (its own digits and decimal mark), which was refused as not valid, and up
// to the largest amount taken.
TEST_F(ExpenseCreationDialogTest, AmountsAreStoredAsTypedInAnyDigitsUpToTheLargest)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"12.5", "12.50"},
        {"\u0661\u0662\u066B\u0665", "12.50"},  // Arabic-Indic digits, Arabic decimal separator
        {"\u0661\u0662.\u0665", "12.50"},        // Arabic-Indic digits, a point
        {"\u06F2\u06F5\u06F0", "250.00"},        // Persian digits
        {"9999999999999.99", "9999999999999.99"},
        {"10000000000000", "10000000000000.00"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        open();
        fill(QStringLiteral("Taxi"), typed);
        dialog->save();
        EXPECT_EQ(dialog->fieldError(QStringLiteral("amount")), QString());
        ASSERT_TRUE(dialog->result().has_value());
        const double stored = db().expenses().findByKey(dialog->result()->id)->amount;
        EXPECT_EQ(QString::number(stored, 'f', 2), QLatin1String(c.stored));
        EXPECT_EQ(QString::number(dialog->result()->amount, 'f', 2), QLatin1String(c.stored));
    }
}

TEST_F(ExpenseCreationDialogTest, EditModeShowsTheAmountWithADecimalAndKeepsTheId)
{
    Expense e = expense(QStringLiteral("Rent"), 250, when, QStringLiteral("Rent"));
    e.notes = QStringLiteral("March");
    e.id = ExpenseService::addExpense(db(), e);
    open(e);
    EXPECT_EQ(dialog->amountField()->text(), QStringLiteral("250.0"));
    EXPECT_EQ(dialog->notesField()->text(), QStringLiteral("March"));
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Edit Expense"));
    dialog->amountField()->setText(QStringLiteral("1000"));
    dialog->save();
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_EQ(dialog->result()->id, e.id);
    EXPECT_EQ(db().expenses().count(), 1);
    EXPECT_DOUBLE_EQ(db().expenses().findByKey(e.id)->amount, 1000);
    EXPECT_EQ(ExpenseCreationDialog::amountText(1000), QStringLiteral("1000.0"));
    EXPECT_EQ(ExpenseCreationDialog::amountText(12.5), QStringLiteral("12.5"));
}

TEST_F(ExpenseCreationDialogTest, TheCategoryListFiltersOffersCreationAndFollowsTheKeys)
{
    (void)ExpenseService::addExpense(db(), expense(QStringLiteral("Match"), 5, when, QStringLiteral("Football")));
    open();
    ExpenseCategoryField* field = dialog->categoryField();
    dialog->activateWindow();
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("foo"));
    EXPECT_EQ(field->picker().rows(), (QStringList{QStringLiteral("Food & Dining"), QStringLiteral("Football")}));
    EXPECT_TRUE(field->picker().offersCreate());
    EXPECT_TRUE(field->createRow()->text().endsWith(QStringLiteral("\"foo\"")));
    test::grabToPng(dialog.get(), QStringLiteral("expense_dialog_categories_en"));

    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("food & dining"));
    EXPECT_EQ(field->picker().rows(), QStringList{QStringLiteral("Food & Dining")});
    EXPECT_TRUE(field->picker().isEmphasised(0));
    EXPECT_FALSE(field->picker().offersCreate());

    field->setText(QString());  // every row, none highlighted
    const int rows = int(field->picker().rows().size());
    ASSERT_EQ(rows, 10);
    QTest::keyClick(field->lineEdit(), Qt::Key_Up);
    EXPECT_EQ(field->picker().highlighted(), rows - 1) << "up from none wraps to the last row";
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(field->picker().highlighted(), 0) << "down from the last row wraps to the first";
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("Business"));
    EXPECT_TRUE(dialog->isVisible()) << "Enter picks a category, it does not save";
    EXPECT_EQ(db().expenses().count(), 1);
}

TEST(ExpenseCategoryPickerTest, KeysWrapAndTheListScrollsTheHighlightIntoView)
{
    ExpenseCategoryPicker picker({QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")});
    EXPECT_EQ(picker.rows(), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(picker.enterChoice(), QStringLiteral("A")) << "Enter without a highlight takes the first row";
    picker.setHighlighted(-1);
    picker.moveUp();
    EXPECT_EQ(picker.highlighted(), 2);
    picker.moveDown();
    EXPECT_EQ(picker.highlighted(), 0);
    picker.create(QStringLiteral("  "));
    picker.create(QStringLiteral(" Tea "));
    EXPECT_EQ(picker.known().back(), QStringLiteral("Tea"));
    struct Case {
        int row, offset, target;
    };
    const Case cases[] = {{5, 0, 88}, {1, 0, 0}, {3, 200, 144}, {2, 50, 50}, {9, 100, 280}};
    for (const Case& c : cases) EXPECT_EQ(ExpenseCategoryPicker::scrollTarget(c.row, c.offset), c.target) << c.row;
}

// The currency code stands inside the amount's box at its end, in either
// language, and the typed figure stays clear of it.
TEST_F(ExpenseCreationDialogTest, TheCurrencyCodeStandsInsideTheAmountsBoxAtItsEnd)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool arabic = language == std::string("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        open();
        QLineEdit* amount = dialog->amountField();
        auto* suffix = amount->findChild<QLabel*>(QStringLiteral("amountSuffix"));
        ASSERT_NE(suffix, nullptr) << "the code is a part of the field";
        EXPECT_EQ(suffix->text(), CurrencyService::mainCurrency());
        EXPECT_TRUE(suffix->isVisible());
        EXPECT_TRUE(amount->rect().contains(suffix->geometry()));
        const bool atRight = suffix->geometry().center().x() > amount->width() / 2;
        EXPECT_EQ(atRight, !arabic);
        const QMargins margins = amount->textMargins();
        EXPECT_GE(arabic ? margins.left() : margins.right(), suffix->width());
        dialog.reset();
    }
}

TEST_F(ExpenseCreationDialogTest, ArabicGrab)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    open();
    EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("إضافة مصروف"));
    fill(QStringLiteral("غداء"), QStringLiteral("12.5"), QStringLiteral("Food & Dining"));
    test::grabToPng(dialog.get(), QStringLiteral("expense_dialog_ar"));
}

// The date and time steps read as the dialog writes its dates, in either
// language: Western digits, the time hours first (in Arabic the day step's
// calendar and the time box took the Eastern digits of the default locale,
// and the time box read right to left).
TEST_F(ExpenseCreationDialogTest, TheDateAndTimeStepsReadWithWesternDigits)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool arabic = QLatin1String(language) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        // The program's default locale in Arabic writes Eastern digits.
        QLocale::setDefault(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        open();
        QString dayDigits, timeText;
        Qt::LayoutDirection timeDirection = Qt::RightToLeft;
        int steps = 0;
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* step = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!step || step == dialog.get() || !step->isVisible()) return;
            if (auto* calendar = step->findChild<QCalendarWidget*>()) {
                dayDigits = calendar->locale().toString(25);
                step->accept();
            } else if (auto* time = step->findChild<QTimeEdit*>()) {
                timeText = time->text();
                timeDirection = time->layoutDirection();
                step->accept();
            } else {
                step->reject();
            }
            if (++steps >= 2) answer.stop();
        });
        answer.start();
        dialog->findChild<QPushButton*>(QStringLiteral("dateTimeButton"))->click();
        answer.stop();
        EXPECT_EQ(dayDigits.toStdString(), "25");
        EXPECT_EQ(timeText.toStdString(), "14:07");
        EXPECT_EQ(timeDirection, Qt::LeftToRight);
        dialog.reset();
    }
    QLocale::setDefault(QLocale(QLocale::English));
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

}  // namespace
}  // namespace orvo
namespace orvo {

// Under the program's theme the close button's × stands out from the ground
// behind it, in the header's foreground colour (as the title), in both languages.
TEST_F(ExpenseCreationDialogTest, TheCloseButtonReadsOnTheHeader)
{
    const QString sheet = qApp->styleSheet();
    const QPalette palette = QApplication::palette();
    test::applyTheme();
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        open();
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeDialog"));
        ASSERT_NE(close, nullptr);
        const QImage image = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect area(close->mapTo(dialog.get(), QPoint(0, 0)), close->size());
        // Ground behind the ×, beside it inside the button: the header's, not a raised button's fill.
        const QRgb ground = image.pixel(area.center() + QPoint(-14, 0));
        EXPECT_EQ(ground, image.pixel(area.topLeft() + QPoint(-2, area.height() / 2)))
            << "the close button paints no fill of its own";
        EXPECT_GE(test::textContrast(image, QRect(area.center() - QPoint(14, 14), QSize(29, 29))), 4.5);
        const QColor ink = close->parentWidget()->palette().color(QPalette::WindowText);
        EXPECT_GE(test::contrastRatio(ink.rgb(), ground), 4.5);
        test::grabToPng(dialog.get(), QStringLiteral("expense_dialog_close_%1").arg(QLatin1String(locale)));
        dialog.reset();
    }
    // The other tests here run on the look they started with.
    qApp->setStyleSheet(sheet);
    QApplication::setPalette(palette);
}

}  // namespace orvo
namespace orvo {

// By keyboard alone: Enter in a field saves, Enter on a focused button presses
// that button, and Escape closes at once only when nothing was typed; with
// edits it asks first, and "Continue Editing" keeps what was typed.
TEST_F(ExpenseCreationDialogTest, EnterSavesAndEscapeAsksBeforeDroppingEdits)
{
    open();
    fill(QStringLiteral("Taxi"), QStringLiteral("12"));
    QTest::keyClick(dialog->amountField(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "Enter in a field saves";
    EXPECT_EQ(db().expenses().count(), 1);

    open();
    fill(QStringLiteral("Bus"), QStringLiteral("3"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "Enter on Cancel cancels";
    EXPECT_EQ(db().expenses().count(), 1) << "Enter on Cancel saved nothing";

    open();
    QTest::keyClick(dialog->titleField(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible()) << "Escape closes an untouched dialog at once";

    const struct {
        const char* answer;
        bool staysOpen;
    } answers[] = {{"continueEditing", true}, {"discard", false}};
    for (const auto& c : answers) {
        SCOPED_TRACE(c.answer);
        open();
        QTest::keyClicks(dialog->titleField(), QStringLiteral("Lunch"));
        QTest::keyClick(dialog->titleField(), Qt::Key_Escape);
        ASSERT_TRUE(dialog->isVisible()) << "Escape with edits closed without asking";
        auto* box = dialog->findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        auto* button = box->findChild<QAbstractButton*>(QString::fromLatin1(c.answer));
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->isVisible(); }));
        EXPECT_EQ(dialog->isVisible(), c.staysOpen);
        if (c.staysOpen) EXPECT_EQ(dialog->titleField()->text(), QStringLiteral("Lunch"));
        EXPECT_FALSE(dialog->result().has_value());
        dialog.reset();
    }
    EXPECT_EQ(db().expenses().count(), 1);
}

}  // namespace orvo
