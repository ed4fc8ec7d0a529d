// The point-of-sale page offscreen over a real business file, the private
// CUPS server and the real module switches: edits reach the hub, saves answer
// it, the payment chips, the returns card, the sample receipt, the receipt
// printer dialog, the preparation-printer switch, the currency fields, and
// grabs of every tab in both languages.
#include "app/features/core/feature_manager.h"
#include "app/features/settings/pages/pos_settings_page.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "tests/features/settings/settings_test_support.h"
#include "app/features/settings/widgets/currency_field_with_presets.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/pos_printer_dialog.h"
#include "app/features/settings/widgets/pos_receipt_preview.h"
#include "app/features/settings/widgets/settings_highlight_notifier.h"
#include "app/features/settings/widgets/settings_switch_row.h"
#include "app/data/repositories/local_settings_repository.h"
#include "app/l10n/app_localizations.h"
#include "app/models/money_settings.h"
#include "app/services/printing/printer_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/core/feature_test_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"
#include "app/theme/readable_tone.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace orvo::test {
namespace {

// Returns an empty string while no card is shown. Comparing that with an expected text then fails
// cleanly instead of dereferencing null. The tests also poll it inside qWaitFor and stream it into
// failure texts.
QString snackText()
{
    NotificationCard* card = EnhancedSnackBar::current();
    return card ? card->message() : QString();
}

// The colour behind most of a widget's face.
std::string mostFrequentColour(QWidget* widget)
{
    const QImage face = widget->grab().toImage();
    // Counts are kept per exact pixel value, so antialiased edge shades spread over many small
    // entries while a flat fill gathers in one. This separates a button's fill from the icon drawn
    // on it.
    QHash<QRgb, int> counts;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) ++counts[face.pixel(x, y)];
    }
    // Starts from a value that need not occur in the image: value() on a missing key yields 0
    // without inserting it, so the first counted colour replaces it. On a tie the colour met first
    // stays, and QHash promises no order.
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(most)) most = it.key();
    }
    // name() gives "#rrggbb" without alpha, the same form the callers take from the scheme's
    // primary colour, so the two compare as plain strings.
    return QColor(most).name().toStdString();
}

// Fixture that owns one page at a time together with the notifier and the change counter its
// context refers to. A test stores settings first if it needs particular ones, then calls open(),
// drives the widgets and reads back through save(), stored() or the page's state.
class PosSettingsPageTest : public FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        applyTheme();
    }
    // The page goes first, while the base fixture it was built on still stands, and queued events
    // run before anything else is undone. The locale and the money settings are process-wide, so
    // they are put back here; otherwise the next test would start in Arabic or with this test's
    // figures.
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        MoneySettings::resetForTesting();
        FeatureTest::TearDown();
    }
    // Sets the locale before the page is built, so that its texts are made in that language. The
    // counter is not reset here: a test that opens several pages keeps adding to the same total.
    // The database is not touched either, so a reopened page starts from what the earlier one
    // saved.
    PosSettingsPage& open(const char* locale = "en")
    {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        // Destroys the old page before the new one is made. Assigning straight away would build
        // the second page while the first was still alive, as make_unique runs before the old
        // pointer is released.
        page.reset();
        SettingsPageContext context;
        // The context borrows the notifier and captures this, so both have to outlive the page.
        context.highlightNotifier = &notifier;
        context.onSettingsChanged = [this] { ++changes; };
        page = std::make_unique<PosSettingsPage>(test::settingsServices(), context);
        page->resize(1100, 1900);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    // The hub's save: the answer it gets.
    std::optional<bool> save()
    {
        // Stays empty until the page answers, so a test comparing save() with true or false also
        // fails when no answer came. The lambda refers to this local, so the answer has to arrive
        // before saveSettings returns.
        std::optional<bool> answer;
        page->saveSettings([&](bool saved) { answer = saved; });
        return answer;
    }
    // Returns the payment chips on show, in child order, which lets the tests address them by
    // index. A chip that is hidden but still a child is left out. isVisible() also needs each
    // parent to be shown, so the tab holding the chips must be the current one.
    QList<QWidget*> chips() const
    {
        QList<QWidget*> shown;
        for (QWidget* chip : page->findChildren<QWidget*>(QStringLiteral("paymentChip"))) {
            if (chip->isVisible()) shown << chip;
        }
        return shown;
    }
    // Loads through a fresh repository, so the result shows what was stored and not what the page
    // holds in its state. value() expects the load to have succeeded.
    static AppSettings stored() { return LocalSettingsRepository().load().value(); }

    TempPreferences prefs;
    SettingsHighlightNotifier notifier;
    // Counts calls of onSettingsChanged over the whole test. Tests compare it with an exact figure
    // to show that an action reported one edit, or none.
    int changes = 0;
    // Declared last so that it is destroyed first: members go in reverse order, and the page's
    // context points at the notifier and the counter above.
    std::unique_ptr<PosSettingsPage> page;
};

// Walks one page through its save outcomes in turn: a stored edit, a value refused by validation,
// and a valid value the database refuses. After the last one the edit still has to count as
// unsaved, so the user can try again.
TEST_F(PosSettingsPageTest, EditsReachTheHubAndSavesAnswerIt)
{
    open();
    EXPECT_FALSE(page->hasUnsavedChanges());
    // The key lands behind the text already in the field, so one keystroke completes the rate and
    // must be reported exactly once.
    QTest::keyClicks(page->exchangeRateField(), QStringLiteral("5"));  // "1.05"
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(page->hasUnsavedChanges());
    EXPECT_EQ(save(), true);
    // Said once the disk confirmed the save.
    EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("POS settings saved"); }, 30000))
        << snackText().toStdString();
    EXPECT_FALSE(page->hasUnsavedChanges());
    EXPECT_EQ(stored().exchangeRate, 1.05);

    // Selecting first makes the typed digits replace the old figure instead of extending it. The
    // field itself takes 101; the range from 0 to 100 is checked when saving.
    page->taxField()->selectAll();
    QTest::keyClicks(page->taxField(), QStringLiteral("101"));
    EXPECT_EQ(save(), false);
    EXPECT_EQ(snackText(), QStringLiteral("Tax percentage must be a number from 0 to 100"));
    page->taxField()->selectAll();
    QTest::keyClicks(page->taxField(), QStringLiteral("12"));
    // The trigger aborts each UPDATE of the settings table. With 12 in the field validation
    // passes, so the refusal comes from the database and takes the other error path.
    execute("CREATE TRIGGER refuse_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    EXPECT_EQ(save(), false);
    EXPECT_EQ(snackText(), QStringLiteral("Error saving settings: Save settings failed"));
    EXPECT_TRUE(page->hasUnsavedChanges());
}

// Runs the same sequence of refusal, save, printer choice and failed save once per language, on
// one database. The second pass therefore starts from the tax of 12 that the first one stored. The
// printer's name and the inner "Save settings failed" stay as they are in both languages; the
// words around them change.
TEST_F(PosSettingsPageTest, EveryMessageSpeaksThePageLanguage)
{
    const struct {
        const char* locale;
        const char* refused;
        const char* saved;
        const char* failed;
        const char* printerSet;
        const char* printerCleared;
    } cases[] = {
        {"en", "Tax percentage must be a number from 0 to 100", "POS settings saved",
         "Error saving settings: Save settings failed", "Default printer set to: front_desk", "Default printer cleared"},
        {"ar", "يجب أن تكون نسبة الضريبة رقماً من 0 إلى 100", "تم حفظ إعدادات نقطة البيع",
         "خطأ في حفظ الإعدادات: Save settings failed", "تم تعيين الطابعة الافتراضية: front_desk",
         "تم مسح الطابعة الافتراضية"},
    };
    for (const auto& c : cases) {
        open(c.locale);
        page->taxField()->selectAll();
        QTest::keyClicks(page->taxField(), QStringLiteral("101"));
        EXPECT_EQ(save(), false) << c.locale;
        EXPECT_EQ(snackText(), QString::fromUtf8(c.refused));
        page->taxField()->selectAll();
        QTest::keyClicks(page->taxField(), QStringLiteral("12"));
        EXPECT_EQ(save(), true) << c.locale;
        // The success message comes later than the answer to save(), so it is polled for. The
        // other messages in this loop are compared at once, because they have to be up when the
        // call returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return snackText() == QString::fromUtf8(c.saved); }, 30000))
            << c.locale << ": " << snackText().toStdString();

        // Filled in by hand, without asking a print server: selectDefaultPrinter works from the
        // url and name it is given, and the message repeats the name.
        SystemPrinter printer;
        printer.url = QStringLiteral("ipp://localhost/printers/front_desk");
        printer.name = QStringLiteral("front_desk");
        page->selectDefaultPrinter(printer);
        EXPECT_EQ(snackText(), QString::fromUtf8(c.printerSet));
        page->clearDefaultPrinter();
        EXPECT_EQ(snackText(), QString::fromUtf8(c.printerCleared));

        page->taxField()->selectAll();
        // Uses 13 because 12 is what was just stored: the failing save needs a real change to
        // write.
        QTest::keyClicks(page->taxField(), QStringLiteral("13"));
        execute("CREATE TRIGGER refuse_settings BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        EXPECT_EQ(save(), false) << c.locale;
        EXPECT_EQ(snackText(), QString::fromUtf8(c.failed));
        // Without this the next language's successful save would be aborted too, and creating a
        // trigger of the same name again would fail.
        execute("DROP TRIGGER refuse_settings");
    }
}

// Follows the list of methods through a duplicate, an added method, a removal and a name with a
// tag in it. Both ways of adding are used, the Return key and the button.
TEST_F(PosSettingsPageTest, PaymentChipsKeepCashAndTheFieldAdds)
{
    AppSettings s;
    s.paymentMethods = {QStringLiteral("CASH"), QStringLiteral("Card")};
    ASSERT_TRUE(LocalSettingsRepository().save(s).isOk());
    open();
    ASSERT_EQ(chips().size(), 2);
    EXPECT_EQ(chips()[0]->findChild<QToolButton*>(QStringLiteral("removeChip")), nullptr);  // any case of cash
    ASSERT_NE(chips()[1]->findChild<QToolButton*>(QStringLiteral("removeChip")), nullptr);
    // Pills: a square chip drew its border through its corner.
    const QColor borders[] = {AppTheme::current().scheme.primary, AppTheme::current().colors.border};
    // Pixel (0, 0) lies outside a rounded outline, so it must not have the border's colour. The
    // two arrays run in step: the CASH chip at 0 is checked against the primary colour, the Card
    // chip at 1 against the plain border colour.
    for (int i = 0; i < 2; ++i) {
        QWidget* chip = chips()[i];
        EXPECT_GE(chip->height(), 28);
        EXPECT_NE(chip->grab().toImage().pixelColor(0, 0).rgb(), borders[i].rgb()) << i;
    }

    // Matches the stored CASH when case is ignored, so it counts as a duplicate: the field is
    // emptied, but no chip appears and no change is reported.
    QTest::keyClicks(page->newMethodField(), QStringLiteral("cash"));
    QTest::keyClick(page->newMethodField(), Qt::Key_Return);
    EXPECT_TRUE(page->newMethodField()->text().isEmpty());
    EXPECT_EQ(chips().size(), 2);
    EXPECT_EQ(changes, 0);

    // The spaces around the word are trimmed before it is added, so the chip is named "Visa".
    QTest::keyClicks(page->newMethodField(), QStringLiteral(" Visa "));
    page->findChild<QPushButton*>(QStringLiteral("addPaymentMethodButton"))->click();
    ASSERT_EQ(chips().size(), 3);
    EXPECT_EQ(chips()[2]->accessibleName(), QStringLiteral("Visa"));
    EXPECT_EQ(changes, 1);

    // Index 1 is Card. Once it is gone Visa moves from index 2 to 1. The events run first so that
    // the row has settled before the chips are counted again.
    chips()[1]->findChild<QToolButton*>(QStringLiteral("removeChip"))->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(chips().size(), 2);
    EXPECT_EQ(chips()[1]->accessibleName(), QStringLiteral("Visa"));

    // A method typed with a tag in it shows the tag: the chip never reads it as markup.
    QTest::keyClicks(page->newMethodField(), QStringLiteral("<b>Gift</b>"));
    QTest::keyClick(page->newMethodField(), Qt::Key_Return);
    ASSERT_EQ(chips().size(), 3);
    auto* label = chips()[2]->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Gift</b>"));
    EXPECT_TRUE(showsTextAsTyped(label));
}

// The second switch depends on the first in two ways: it is shown only while returns are on, and
// turning returns off also clears its value. Otherwise a hidden setting could stay on unseen.
TEST_F(PosSettingsPageTest, ReturnsCardShowsTheSecondSwitchOnlyWhileReturnsAreOn)
{
    open();
    SettingsSwitchRow* returns = page->switchRow(QStringLiteral("Enable POS Returns"));
    SettingsSwitchRow* unreferenced = page->switchRow(QStringLiteral("Allow Unreferenced Returns"));
    ASSERT_TRUE(returns && unreferenced);
    EXPECT_FALSE(unreferenced->isVisible());
    returns->toggle()->click();
    EXPECT_TRUE(returns->toggle()->isChecked());
    EXPECT_TRUE(unreferenced->isVisible());
    EXPECT_FALSE(unreferenced->toggle()->isChecked());
    // Turned on before returns go off, because the final check would prove nothing if the value
    // had been false all along.
    unreferenced->toggle()->click();
    returns->toggle()->click();
    EXPECT_FALSE(unreferenced->isVisible());
    EXPECT_FALSE(page->state().values().allowUnreferencedReturns);
}

// The stored names and logo must appear on the sample, while the stored tax must not. The figures
// are fixed: 10.00 + 30.00 + 8.50 = 48.50, ten percent of that is 4.85, and the total is 53.35.
// With the stored 20 percent the tax line would read 9.70.
TEST_F(PosSettingsPageTest, SampleReceiptIsFixedButForTheHead)
{
    AppSettings s;
    s.companyName = QStringLiteral("Cedar Shop");
    s.serverName = QStringLiteral("Rima");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QByteArray png;
    // Encodes the picture in memory: the buffer writes into png, so the bytes can be taken over
    // only after logo.save has run.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    s.logo = png;
    s.taxPercentage = 20;
    ASSERT_TRUE(LocalSettingsRepository().save(s).isOk());
    open();
    const QStringList expected = {"Cedar Shop",         "Server: Rima",        "Sample Item x1 | $10.00",
                                  "Another Item x2 | $30.00", "Third Item x1 | $8.50", "Subtotal | $48.50",
                                  "Tax (10%) | $4.85",  "Total | $53.35",      "Thank you for your purchase!",
                                  "by zibbo"};
    EXPECT_EQ(page->receiptPreview()->lines(), expected);
    EXPECT_TRUE(page->receiptPreview()->showsLogo());
}

// Takes the printer choice through its whole round: none set, chosen in the dialog, shown on the
// card, marked on reopening, and cleared. The choice is stored at once and outside the page's
// save, so neither the change counter nor the unsaved state may move.
TEST_F(PosSettingsPageTest, TheReceiptPrinterIsChosenFromThePrivateQueuesAndStoredAtOnce)
{
    ASSERT_TRUE(useTestCups()) << "the cups fixture did not run";
    open();
    auto* select = page->findChild<QPushButton*>(QStringLiteral("selectDefaultPrinter"));
    ASSERT_NE(select, nullptr);
    // The clear button does not exist while no printer is set. It is looked up again at the end,
    // when a default is stored.
    EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("clearDefaultPrinter")), nullptr);
    // Its printer icon is drawn in the primary colour: the button must not be filled with it.
    EXPECT_NE(mostFrequentColour(select), AppTheme::current().scheme.primary.name().toStdString());
    page->showPrinterSelectionDialog();
    // The dialog does not have to be there when the call returns, so the page is polled until it
    // hands one out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->printerDialog() != nullptr; }, 30000));
    PosPrinterDialog* dialog = page->printerDialog();
    QPushButton* receipts = nullptr;
    for (QPushButton* entry : dialog->entries()) {
        if (entry->accessibleName() == QLatin1String("orvo_receipts")) receipts = entry;
    }
    ASSERT_NE(receipts, nullptr);
    EXPECT_NE(receipts->findChild<QLabel*>(QStringLiteral("systemDefault")), nullptr);
    grabToPng(dialog, QStringLiteral("pos_printer_dialog"));
    EXPECT_NE(mostFrequentColour(dialog->refreshButton()), AppTheme::current().scheme.primary.name().toStdString())
        << "the refresh icon would not show";
    receipts->click();
    EXPECT_EQ(snackText(), QStringLiteral("Default printer set to: orvo_receipts"));
    EXPECT_EQ(PrinterService::instance().getDefaultPrinterName(), QStringLiteral("orvo_receipts"));
    EXPECT_FALSE(page->hasUnsavedChanges());
    EXPECT_EQ(changes, 0);
    // Lets the card catch up with the new default before its label is looked up by name.
    QCoreApplication::processEvents();
    auto* name = page->findChild<QLabel*>(QStringLiteral("defaultPrinterName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("orvo_receipts"));
    grabToPng(page->card(QStringLiteral("Receipt Settings")), QStringLiteral("pos_receipt_settings_with_printer"));

    // Reopened, the dialog marks the current one.
    page->findChild<QPushButton*>(QStringLiteral("changeDefaultPrinter"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->printerDialog() && page->printerDialog() != dialog; }, 30000));
    bool marked = false;
    for (QPushButton* entry : page->printerDialog()->entries()) {
        // Both conditions must hold for the same entry, so a mark on some other queue does not
        // count.
        marked = marked || (entry->accessibleName() == QLatin1String("orvo_receipts") && entry->property("current").toBool());
    }
    EXPECT_TRUE(marked);
    // Cancelling leaves the stored printer alone, which the next step needs: the clear button is
    // there only while a default is set.
    page->printerDialog()->cancelButton()->click();

    page->findChild<QToolButton*>(QStringLiteral("clearDefaultPrinter"))->click();
    EXPECT_EQ(snackText(), QStringLiteral("Default printer cleared"));
    EXPECT_FALSE(PrinterService::instance().getDefaultPrinterName().has_value());
    EXPECT_FALSE(page->hasUnsavedChanges());
}

// Checks the module itself through the feature manager and not just the look of the switch.
// Turning it on may take a while and is waited for; turning it off is checked directly after the
// click.
TEST_F(PosSettingsPageTest, ThePreparationPrinterSwitchStoresTheModule)
{
    open();
    SettingsSwitchRow* row = page->switchRow(QStringLiteral("Preparation Printer"));
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->toggle()->isChecked());
    row->toggle()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->toggle()->isEnabled(); }, 30000));
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_TRUE(manager().isFeatureEnabled(QStringLiteral("preparation_printer")));
    EXPECT_FALSE(page->hasUnsavedChanges());  // stored at once, no part of the save
    row->toggle()->click();
    EXPECT_FALSE(row->toggle()->isChecked());
    EXPECT_FALSE(manager().isFeatureEnabled(QStringLiteral("preparation_printer")));
}

// Pressed by keys, on and then off, the switch keeps them through its change
// (disabled while it ran, it handed them on for good).
TEST_F(PosSettingsPageTest, ThePreparationPrinterSwitchPressedByKeysKeepsThem)
{
    open();
    // hasFocus() is true only inside the active window, so without this the focus checks below
    // would fail whatever the switch did.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    SettingsSwitchRow* row = page->switchRow(QStringLiteral("Preparation Printer"));
    ASSERT_NE(row, nullptr);
    // The module starts switched off, so the first Space turns it on and the second turns it off
    // again; the loop value is the state expected after each press.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        row->toggle()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row->toggle(), Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->toggle()->isEnabled(); }, 30000));
        EXPECT_EQ(row->toggle()->isChecked(), on);
        EXPECT_TRUE(row->toggle()->hasFocus());
    }
}

// Tax Settings: the "%" stands inside the tax field at its trailing end (it
// stood outside the field), the typed figure clear of it; "Show Taxes" stands
// above its switch (it stood beside it), the pair beside the field.
TEST_F(PosSettingsPageTest, TheTaxFieldCarriesItsPercentAndShowTaxesStandsAboveItsSwitch)
{
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        open(locale);
        const bool rtl = page->layoutDirection() == Qt::RightToLeft;
        QLineEdit* field = page->taxField();
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->isRightToLeft(), rtl);
        for (QLabel* l : field->parentWidget()->findChildren<QLabel*>())
            EXPECT_NE(l->text(), QStringLiteral("%")) << "a \"%\" beside the field";
        field->clear();
        // The trailing quarter of the empty field carries the sign's ink.
        const QImage face = field->grab().toImage();
        // The centre of the emptied field serves as the background, since no typed text is left
        // there to hit.
        const QRgb ground = face.pixel(face.width() / 2, face.height() / 2);
        // Takes the quarter where a line of text ends, less 4 pixels for the frame. In a field 200
        // pixels wide that is columns 150 to 195 in English and 4 to 49 in Arabic.
        const int from = rtl ? 4 : face.width() * 3 / 4, to = rtl ? face.width() / 4 : face.width() - 4;
        int ink = 0;
        for (int y = 6; y < face.height() - 6; ++y)
            for (int x = from; x < to; ++x) ink += qGray(face.pixel(x, y)) != qGray(ground) ? 1 : 0;
        EXPECT_GT(ink, 6) << "no \"%\" at the field's trailing end";
        // The text margin on that side must be wider than the sign itself, or long figures would
        // run underneath it.
        const QMargins room = field->textMargins();
        EXPECT_GT(rtl ? room.left() : room.right(), field->fontMetrics().horizontalAdvance(QStringLiteral("%")));

        SettingsSwitchRow* show = page->switchRow(QString::fromUtf8(rtl ? "إظهار الضرائب" : "Show Taxes"));
        ASSERT_NE(show, nullptr);
        auto* title = show->findChild<QLabel*>(QStringLiteral("switchTitle"));
        ASSERT_NE(title, nullptr);
        // The three widgets have different parents, so their rectangles are mapped into the page's
        // coordinates before they are compared.
        const QRect t(title->mapTo(page.get(), QPoint()), title->size());
        const QRect s(show->toggle()->mapTo(page.get(), QPoint()), show->toggle()->size());
        const QRect f(field->mapTo(page.get(), QPoint()), field->size());
        EXPECT_LE(t.bottom(), s.top()) << "the title beside its switch";
        if (rtl) EXPECT_LT(s.right(), f.left()) << "the pair beside the field";
        else EXPECT_GT(s.left(), f.right()) << "the pair beside the field";
        // The switch stands under the title's start, not at the row's far end.
        if (rtl) EXPECT_GE(s.right(), t.right() - 2);
        else EXPECT_LE(s.left(), t.left() + 2);
    }
}

TEST_F(PosSettingsPageTest, ArabicPresetsOpenBelowTheFieldFromItsRightEdge)
{
    open("ar");
    // The currency fields are on the second tab. It is selected and laid out first, because the
    // menu is placed by the field's position on screen.
    page->selectTab(1);
    QCoreApplication::processEvents();
    CurrencyFieldWithPresets* usd = page->currencyField(QStringLiteral("usdRoundingIncrement"));
    ASSERT_NE(usd, nullptr);
    usd->showPresets();
    ASSERT_NE(usd->presetMenu(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return usd->presetMenu()->isVisible(); }, 30000));
    // A popup menu is a window of its own and its geometry() is in screen coordinates, so the
    // field is mapped to the same system.
    const QRect field(usd->mapToGlobal(QPoint(0, 0)), usd->size());
    const QRect menu = usd->presetMenu()->geometry();
    EXPECT_LE(std::abs(menu.right() - field.right()), 2) << "menu " << menu.left() << ".." << menu.right() << ", field "
                                                         << field.left() << ".." << field.right();
    EXPECT_GE(menu.top(), field.bottom());
    usd->presetMenu()->close();

    // The printer block's English lines stand at the Arabic card's reading start.
    const auto texts = page->findChildren<QLabel*>(QStringLiteral("printerBlockText"));
    ASSERT_EQ(texts.size(), 2);
    for (const QLabel* l : texts) {
        // In a right-to-left widget Qt mirrors a plain AlignRight to the left. AlignAbsolute
        // switches that off, so both flags are needed for text that stands at the right.
        EXPECT_EQ(l->alignment() & (Qt::AlignRight | Qt::AlignAbsolute), Qt::AlignRight | Qt::AlignAbsolute)
            << l->text().toStdString();
    }
}

// Covers the ways a value gets in: a preset, Return, and leaving the field. Each step checks the
// number in the page's state against the text in the field, since the two are updated at different
// moments.
TEST_F(PosSettingsPageTest, CurrencyFieldsReadTypedTextsAndPresets)
{
    open();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    page->selectTab(1);
    QCoreApplication::processEvents();
    CurrencyFieldWithPresets* usd = page->currencyField(QStringLiteral("usdRoundingIncrement"));
    CurrencyFieldWithPresets* places = page->currencyField(QStringLiteral("usdDecimalPlaces"));
    ASSERT_TRUE(usd && places);
    EXPECT_EQ(usd->lineEdit()->text(), QStringLiteral("$0.01"));

    usd->showPresets();
    ASSERT_NE(usd->presetMenu(), nullptr);
    // The fourth entry is the 0.25 preset. Triggering it must set the number in the state and the
    // formatted text together.
    usd->presetMenu()->actions().at(3)->trigger();
    EXPECT_EQ(usd->lineEdit()->text(), QStringLiteral("$0.25"));
    EXPECT_EQ(page->state().values().usdRoundingIncrement, 0.25);
    usd->presetMenu()->close();

    // Moving the focus is what makes the field left behind read its text, so the lambda waits
    // until the focus has really arrived. It activates the window again first, as an open menu may
    // have taken that over. A failed ASSERT in here leaves the lambda, not the test.
    const auto focus = [&](QWidget* field) {
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    };
    // Letters restore the value and report nothing.
    const int before = changes;
    focus(usd->lineEdit());
    usd->lineEdit()->setText(QStringLiteral("abc"));
    focus(places->lineEdit());
    EXPECT_EQ(usd->lineEdit()->text(), QStringLiteral("$0.25"));
    EXPECT_EQ(changes, before);

    // "$1,000" confirmed reads 1000; the focused field keeps its text.
    focus(usd->lineEdit());
    usd->lineEdit()->setText(QStringLiteral("$1,000"));
    QTest::keyClick(usd->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(page->state().values().usdRoundingIncrement, 1000);
    EXPECT_EQ(usd->lineEdit()->text(), QStringLiteral("$1,000"));
    // A new value read on leaving comes back formatted.
    usd->lineEdit()->setText(QStringLiteral("$2,000"));
    // Leaving the field reads the text and rewrites it in the field's own format, without the
    // thousands separator. Return, above, read the value but left the text alone.
    focus(places->lineEdit());
    EXPECT_EQ(page->state().values().usdRoundingIncrement, 2000);
    EXPECT_EQ(usd->lineEdit()->text(), QStringLiteral("$2000.0"));

    // A value refused by the save is named, not stored.
    focus(places->lineEdit());
    places->lineEdit()->setText(QStringLiteral("7"));
    QTest::keyClick(places->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(save(), false);
    EXPECT_EQ(snackText(), QStringLiteral("Decimal places must be from 0 to 6"));

    // Figures typed on an Arabic keyboard read as theirs; a huge whole
    // increment comes back as itself, not as a wrapped 64-bit integer.
    CurrencyFieldWithPresets* lbp = page->currencyField(QStringLiteral("lbpRoundingIncrement"));
    CurrencyFieldWithPresets* lbpPlaces = page->currencyField(QStringLiteral("lbpDecimalPlaces"));
    ASSERT_TRUE(lbp && lbpPlaces);
    focus(lbpPlaces->lineEdit());
    lbpPlaces->lineEdit()->setText(QStringLiteral("٢"));
    focus(lbp->lineEdit());
    EXPECT_EQ(page->state().values().lbpDecimalPlaces, 2);
    // Twenty nines exceed the 64-bit integer range, which ends near 1.8e19 even unsigned. As a
    // double the figure rounds to 1e20, because neighbouring doubles are 16384 apart at that size,
    // and it is shown as a 1 with twenty zeros.
    lbp->lineEdit()->setText(QStringLiteral("99999999999999999999"));
    focus(places->lineEdit());
    EXPECT_EQ(page->state().values().lbpRoundingIncrement, 1e20);
    EXPECT_EQ(lbp->lineEdit()->text(), QStringLiteral("100000000000000000000"));
}

TEST_F(PosSettingsPageTest, TabsAndGrabsInBothLanguages)
{
    const struct {
        const char* locale;
        const char* sessionsTab;
    } cases[] = {{"en", "POS Sessions"}, {"ar", "جلسات نقطة البيع"}};
    for (const auto& c : cases) {
        open(c.locale);
        EXPECT_EQ(page->currentTab(), 0);
        // The card keeps its English title in both languages; the tab does not.
        EXPECT_NE(page->card(QStringLiteral("POS Sessions")), nullptr) << c.locale;
        bool tabFound = false;
        for (QWidget* tab : page->tabBar()->findChildren<QWidget*>(QStringLiteral("posCardTab"))) {
            tabFound = tabFound || tab->accessibleName() == QString::fromUtf8(c.sessionsTab);
        }
        EXPECT_TRUE(tabFound) << c.locale;
        // The locale goes into each file name, so the second pass does not overwrite the pictures
        // of the first.
        const QString suffix = QString::fromLatin1(c.locale);
        grabToPng(page.get(), QStringLiteral("pos_settings_tab_settings_") + suffix);
        page->selectTab(1);
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->tabBar()->findChildren<QWidget*>(QStringLiteral("posCardTab")).at(1)->property("selected").toBool());
        grabToPng(page.get(), QStringLiteral("pos_settings_tab_currency_") + suffix);
        page->selectTab(2);
        QCoreApplication::processEvents();
        grabToPng(page.get(), QStringLiteral("pos_settings_tab_sessions_") + suffix);
    }
    // A search result on the first tab brings that tab back.
    notifier.highlightSection(QStringLiteral("إعدادات الضريبة"));
    // The loop ends on the Arabic page with the third tab open. That is why the section is named
    // in Arabic, and why landing on tab 0 proves a jump.
    EXPECT_EQ(page->currentTab(), 0);
}

// What a tab's label paints reads on the tab: its most contrasting pixel
// against the card colour behind it.
double labelContrast(QWidget* tab, const QColor& behind)
{
    QLabel* text = nullptr;
    for (QLabel* label : tab->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) text = label;
    }
    // A tab without any text scores 0 and so fails the caller's minimum instead of passing
    // unnoticed.
    if (!text) return 0;
    const QImage face = tab->grab(text->geometry()).toImage();
    double best = 0;
    for (int y = 0; y < face.height(); ++y) {
        // Antialiased edges blend into the background and score low. The highest value comes from
        // a pixel the stroke covers fully, which is the colour the text is really painted in.
        for (int x = 0; x < face.width(); ++x) best = std::max(best, toneContrast(QColor(face.pixel(x, y)), behind));
    }
    return best;
}

TEST_F(PosSettingsPageTest, TheSelectedTabReadsInItsAccentUnderEveryTheme)
{
    const struct {
        const char* name;
        ThemeData theme;
    } themes[] = {{"light", AppTheme::lightTheme()}, {"ocean", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    for (const auto& t : themes) {
        // The theme has to be in force before the page is built, and each theme gets a new page.
        applyTheme(t.theme);
        open();
        // Fetched once and used for all three selections, so changing tabs has to keep the same
        // tab widgets alive.
        const QList<QWidget*> tabs = page->tabBar()->findChildren<QWidget*>(QStringLiteral("posCardTab"));
        ASSERT_EQ(tabs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            page->selectTab(i);
            QCoreApplication::processEvents();
            EXPECT_GE(labelContrast(tabs.at(i), t.theme.cardColor), 4.5) << t.name << " tab " << i;
        }
    }
    applyTheme();
}

// The business's names come from the user (or another device): markup in
// them is shown as the characters typed, never drawn as markup.
TEST(PosReceiptPreviewHead, NamesAreShownAsTypedNotAsMarkup)
{
    const QString names[] = {QStringLiteral("<b>Cedar</b> & Sons"), QStringLiteral("<img src=\"logo.png\">Shop"),
                             QStringLiteral("<h1>Big</h1>")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The same name is given for two fields of the head, hence the two labels counted at the
        // end. That count also keeps the loop from passing without having compared anything.
        PosReceiptPreview preview({name, name, std::nullopt, QStringLiteral("Thanks")});
        int seen = 0;
        for (QLabel* label : preview.findChildren<QLabel*>()) {
            if (!label->text().contains(name)) continue;
            ++seen;
            // Laid out as the same characters in plain text are.
            QLabel plain(label->text());
            // With font and wrapping equal, the text format is the one thing left that can change
            // the size. Read as markup, "<h1>Big</h1>" would be measured as the word Big in
            // heading size and the hints would differ.
            plain.setFont(label->font());
            plain.setTextFormat(Qt::PlainText);
            plain.setWordWrap(label->wordWrap());
            EXPECT_EQ(label->sizeHint(), plain.sizeHint()) << label->text().toStdString();
        }
        EXPECT_EQ(seen, 2);
    }
}

}  // namespace
}  // namespace orvo::test
