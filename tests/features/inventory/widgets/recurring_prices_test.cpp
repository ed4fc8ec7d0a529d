// The recurring settings of a service on the product page: the switch, the
// save-first notice, and the plans table with its price dialog on a real file.
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/recurring_price_dialog.h"
#include "app/features/inventory/widgets/recurring_prices_table.h"
#include "app/features/inventory/widgets/recurring_settings_dialog.h"
#include "app/features/recurring/services/recurring_price_service.h"
#include "app/l10n/locale_service.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/toggle_switch.h"
#include "tests/support/drawn_order.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/try_wait.h"
#include "app/theme/readable_tone.h"

#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>

using namespace orvo;

namespace {

// Fixture for the tests here. It takes `db`, `open()` and `prompts` from the base page fixture and
// adds three kinds of helper: ones that write a service and its plans straight to the database,
// ones that open the page or its plans table and wait for the load, and ones that type into a
// dialog and read back what is shown. Tests store their rows first and open the page afterwards,
// so the first load already finds them.
class RecurringPricesTest : public orvo::test::ProductPageFixture {
protected:
    // Tax is set through static calls, so a rate of 11 from one test could reach the next. Each
    // test therefore starts from 0% and "not included", and a test about tax sets its own rate
    // before it builds a page, table or dialog.
    void SetUp() override
    {
        ProductPageFixture::SetUp();
        TaxService::updateTaxPercentage(0);
        TaxService::updateTaxIncluded(false);
    }
    // A notification card may still be up from a refused save, so it is closed before the base
    // takes the page fixture down. With no card showing, `current()` is null and nothing is done.
    void TearDown() override
    {
        if (NotificationCard* card = EnhancedSnackBar::current()) card->close();
        ProductPageFixture::TearDown();
    }

    // Adds a plain product row and then turns it into a recurring service by direct SQL, so the
    // test needs no trip through the editor. The returned id belongs to a saved product, which is
    // what makes the settings dialog show a plans table and not the save-first notice.
    QString storedService()
    {
        const QString id = addProductRow(QStringLiteral("Gym"), 0.0);
        db->connection().execute("UPDATE products SET type = 'service', is_recurring = 1 WHERE id = ?",
                                 {id});
        return id;
    }
    // Loads the product from the database as the page would get it. The result of `loadProduct` is
    // dereferenced at once, so the id must be that of a stored row.
    std::unique_ptr<ProductDetailsPage> openProduct(const QString& id, bool editing = false)
    {
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        options.startInEditMode = editing;
        return open(options);
    }
    // Opens the settings dialog and waits up to 30 seconds for the plans to load, since rows read
    // earlier would be missing. A function that returns a value can't use ASSERT, so a missing
    // table is reported and null is returned; callers check it with ASSERT_TRUE before use.
    RecurringPricesTable* openTable(ProductDetailsPage& page)
    {
        RecurringSettingsDialog* dialog = page.showRecurringSettings();
        RecurringPricesTable* table = dialog->pricesTable();
        EXPECT_TRUE(table);
        if (table) { EXPECT_TRUE(QTest::qWaitFor([table] { return !table->isLoading(); }, 30000)); }
        return table;
    }
    // Finds the open price dialog without a pointer from the code that opened it. `findChild`
    // looks at descendants and not at the widget itself, so the dialog must have a parent among
    // the top-level widgets or below one. A hidden dialog doesn't count, which keeps one that was
    // closed earlier from being taken for the new one. Null comes back after 30 seconds without a
    // match.
    static RecurringPriceDialog* priceDialog()
    {
        RecurringPriceDialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = w->findChild<RecurringPriceDialog*>(); d && d->isVisible()) found = d;
                return found != nullptr;
            },
            30000));
        return found;
    }
    // Replaces a field's text by key clicks, so validators and change handlers run as they do for
    // a user. Empty text just leaves the field cleared. A missing field ends this helper only:
    // ASSERT returns from the function it stands in, and the calling test goes on.
    static void fill(QWidget& dialog, const char* name, const QString& text)
    {
        auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(field) << name;
        field->clear();
        QTest::keyClicks(field, text);
    }
    // As a keyboard of any script types: a key event with its text for each character.
    static void type(QWidget& dialog, const char* name, const QString& text)
    {
        auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(field) << name;
        field->clear();
        for (const QChar c : text) {
            // Key code 0 with the character as the event's text: a line edit inserts the text and
            // needs no code. `QTest::keyClicks` turns each character into Latin-1 first, which
            // would lose an Arabic or Persian digit. `sendEvent` delivers at once and takes no
            // ownership, so the event can live on the stack.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // The message of the card now showing, or an empty string without one, so that a comparison
    // fails plainly where a null card would crash.
    static QString snack()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }
    // One column's texts from the top row down, which makes the table's order part of what is
    // compared. Each row must have an item in that column, as `item()` is dereferenced unchecked.
    static QStringList column(RecurringPricesTable& table, int c)
    {
        QStringList out;
        for (int r = 0; r < table.table()->rowCount(); ++r) out << table.table()->item(r, c)->text();
        return out;
    }
    // Stores a plan through the service, past the dialog and its checks, always on the "Standard"
    // list. Without a limit the plan is unlimited. Plans for one product need to differ in period
    // or limit, because the same period, list and limit count as a duplicate.
    QString addPlan(const QString& product, qint64 value, const char* unit, double price,
                    std::optional<qint64> limit = std::nullopt)
    {
        return RecurringPriceService(*db).addRecurringPrice(product, value, QString::fromLatin1(unit),
                                                            QStringLiteral("Standard"), price, std::nullopt, limit);
    }
};

TEST_F(RecurringPricesTest, TheSwitchEditsThePageAndANewServiceIsAskedToSaveFirst)
{
    // The product has no stored row and the page isn't told to edit, so the switch below has to
    // start editing itself.
    ProductDetailsOptions options;
    options.product.type = ProductType::service;
    auto page = open(options);
    ASSERT_FALSE(page->state().isEditing_);
    auto* chip = page->findChild<QToolButton*>(QStringLiteral("product_recurring_chip"));
    ASSERT_TRUE(chip->isVisibleTo(page.get()));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Recurring Product: Disabled"));

    RecurringSettingsDialog* dialog = page->showRecurringSettings();
    // One click on the switch has to reach the page in several places: it enters editing, marks
    // the service recurring, counts as an unsaved change, and changes the button and the chip. The
    // dialog stays open throughout.
    dialog->recurringSwitch()->click();
    EXPECT_TRUE(page->state().isEditing_);
    EXPECT_TRUE(page->state().isRecurring_);
    EXPECT_TRUE(page->hasUnsavedChanges());
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("product_save_or_edit"))->text(), QStringLiteral("Save"));
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Recurring Product: Enabled"));
    EXPECT_EQ(chip->findChild<QLabel*>(QStringLiteral("product_recurring_state"))->text(), QStringLiteral("Enabled"));
    // The chip's words have just changed. Its new size and its neighbours' places come with the
    // pending layout events, so these run before widths and positions are compared.
    QCoreApplication::processEvents();
    EXPECT_GE(chip->width(), chip->layout()->minimumSize().width()) << "the chip holds its caption and symbols";
    auto* actions = page->findChild<QToolButton*>(QStringLiteral("product_actions"));
    ASSERT_TRUE(actions);
    EXPECT_FALSE(chip->geometry().intersects(actions->geometry())) << "the chip pushes its neighbours aside";
    orvo::test::grabToPng(page.get(), QStringLiteral("recurring_chip_enabled"));
    // Recurring is on, but the service still isn't in the database, so there is no plans table and
    // the notice stands in its place.
    EXPECT_FALSE(dialog->pricesTable());
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("recurring_save_first")));
    // The program's switch, and the notice's 48-pixel save icon drawn, not a character in a line of text.
    EXPECT_TRUE(qobject_cast<ToggleSwitch*>(dialog->recurringSwitch()));
    auto* saveIcon = dialog->findChild<QLabel*>(QStringLiteral("recurring_save_icon"));
    ASSERT_TRUE(saveIcon);
    // The size is taken in device-independent pixels, so 48 by 48 also holds where the screen
    // scale makes the pixmap itself 96 by 96.
    EXPECT_EQ(saveIcon->pixmap().deviceIndependentSize().toSize(), QSize(48, 48));
    for (const QLabel* line : dialog->findChild<QWidget*>(QStringLiteral("recurring_save_first"))->findChildren<QLabel*>())
        EXPECT_FALSE(line->text().contains(QStringLiteral("\U0001F4BE"))) << line->text().toStdString();
    orvo::test::grabToPng(dialog, QStringLiteral("recurring_settings_unsaved"));
    dialog->accept();
}

// A new service shows the recurring chip with its caption and state whole,
// in both languages and both themes, before any save: opened as a recurring
// service (the Services page's "add") or made one by the type chip. The chip
// took its size while its words were still unpolished, and the Services
// page's new service read cut over two lines until it was saved.
TEST_F(RecurringPricesTest, TheRecurringChipOfANewServiceReadsWhole)
{
    // Language, layout direction and theme belong to the whole program, not to this page. The
    // guard puts them back even when an ASSERT leaves the test early; otherwise later tests would
    // look for English words on an Arabic page.
    const auto restore = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        orvo::test::applyTheme();
    });
    // Two looks, two languages and two ways to reach a recurring service make eight pages. The
    // trace names the combination, as the same checks would otherwise fail without saying where.
    for (const auto& look : orvo::test::kLightAndDark)
        for (const char* language : {"en", "ar"})
            for (const bool byTypeChip : {false, true}) {
        const QString where = QStringLiteral("%1 %2 %3")
                                  .arg(QLatin1String(look.name), QLatin1String(language),
                                       byTypeChip ? "by the type chip" : "opened as a recurring service");
        SCOPED_TRACE(where.toStdString());
        // Theme, language and direction are set before `open()`, so the page is built under them
        // and its first layout is the one measured.
        orvo::test::applyTheme(look.theme());
        LocaleService::instance().setLocale(QString::fromLatin1(language), false);
        QApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                         : Qt::LeftToRight);
        ProductDetailsOptions options;
        // The first way hands the page a service that is already recurring and in editing. The
        // other opens with default options and lets the type chip's prompt answer "service".
        if (!byTypeChip) {
            options.product.type = ProductType::service;
            options.product.isRecurring = true;
            options.product.isActive = true;
            options.startInEditMode = true;
        }
        // The answer must be in place before the chip is clicked, since the click asks for the
        // type. The ASSERT on the page's type below shows that it arrived.
        prompts->typeAnswer = ProductType::service;
        auto page = open(options);
        if (byTypeChip) page->findChild<QToolButton*>(QStringLiteral("product_type_chip"))->click();
        ASSERT_EQ(page->state().productType_, ProductType::service);
        auto* chip = page->findChild<QToolButton*>(QStringLiteral("product_recurring_chip"));
        ASSERT_TRUE(chip && chip->isVisibleTo(page.get()));
        QCoreApplication::processEvents();
        orvo::test::grabToPng(chip, QStringLiteral("recurring_chip_new_service_%1_%2_%3")
                                        .arg(QLatin1String(look.name), QLatin1String(language), byTypeChip ? "chip" : "add"));
        for (const char* name : {"product_recurring_caption", "product_recurring_state"}) {
            auto* words = chip->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_TRUE(words) << name;
            // A label's size hint is the width its text needs, so a narrower label cuts its words.
            // The height must hold at least one line of the font. `geometry()` is in the
            // coordinates of the label's parent, so comparing it with the chip's own rectangle
            // suits labels laid out directly in the chip.
            EXPECT_GE(words->width(), words->sizeHint().width()) << name << ": \"" << words->text().toStdString() << "\" cut";
            EXPECT_GE(words->height(), words->fontMetrics().height()) << name;
            EXPECT_TRUE(chip->rect().contains(words->geometry())) << name << " outside its chip";
        }
    }
}

// The product page's recurring dialogs read in every theme, both light ones
// and the dark, in English and Arabic: the settings with their plans, the
// save-first notice of a new service, and the price dialog.
TEST_F(RecurringPricesTest, TheRecurringDialogsReadInEveryTheme)
{
    const auto restore = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        orvo::test::applyTheme();
    });
    const QString id = storedService();
    // One plan gives the table a row 0, and with it the `edit_price_0` and `delete_price_0` marks
    // that the check looks for.
    addPlan(id, 1, "months", 30, 8);
    // Three looks in two languages give six rounds. Each checks three windows: the settings with a
    // plan, the price dialog and the save-first notice.
    const orvo::test::NamedLook looks[] = {orvo::test::kLightAndDark[0], {&AppTheme::lightTheme, "plain"},
                                           orvo::test::kLightAndDark[1]};
    // Findings from all rounds are gathered here and tested once at the end, so one unreadable
    // text in the first theme doesn't hide those in the others.
    QStringList all;
    // Checks one window: it saves a picture, collects the texts found unreadable, and then
    // measures the drawn marks, which a search for texts doesn't cover. Findings about the mouse
    // wheel are left out, as they don't concern reading.
    const auto check = [&all](QWidget* window, const QString& shot) {
        QCoreApplication::processEvents();
        orvo::test::grabToPng(window, shot);
        for (const QString& finding : orvo::test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        // The header's repeat mark and the rows' edit and delete marks: drawn, and as readable as words.
        const QImage drawn = window->grab().toImage();
        // Pixels of the picture for each logical pixel of the window. A window 800 wide that is
        // grabbed as 1600 gives 2, and the widget positions below are multiplied by it.
        const qreal k = drawn.width() / qreal(window->width());
        for (const char* name : {"recurring_settings_icon", "edit_price_0", "delete_price_0"}) {
            auto* mark = window->findChild<QWidget*>(QString::fromLatin1(name));
            // The same three names are tried on every window, so one that lacks a mark or hides it
            // is passed over and not reported.
            if (!mark || !mark->isVisible()) continue;
            const auto* button = qobject_cast<QToolButton*>(mark);
            if (button && (!button->text().isEmpty() || button->icon().isNull()))
                all << shot + QStringLiteral(": %1 is a typed mark '%2'").arg(QLatin1String(name), button->text());
            const QPoint centre = mark->mapTo(window, mark->rect().center());
            // An 18 by 18 logical square around the mark's centre, so a wide button's empty sides
            // stay out of the measurement. With a centre at (100, 50) and a scale of 2 it starts
            // at (182, 82) and is 36 pixels a side.
            const QRect glyph(int((centre.x() - 9) * k), int((centre.y() - 9) * k), int(18 * k), int(18 * k));
            const double contrast = orvo::test::textContrast(drawn, glyph);
            // 4.5:1 is the contrast WCAG asks for text of normal size, and the marks are held to
            // it as words are.
            if (contrast < 4.5) all << shot + QStringLiteral(": %1 at %2:1").arg(QLatin1String(name)).arg(contrast, 0, 'f', 2);
        }
    };
    for (const auto& look : looks)
        for (const char* language : {"en", "ar"}) {
            orvo::test::applyTheme(look.theme());
            LocaleService::instance().setLocale(QString::fromLatin1(language), false);
            QApplication::setLayoutDirection(QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft
                                                                                             : Qt::LeftToRight);
            const QString suffix = QStringLiteral("%1_%2").arg(QLatin1String(look.name), QLatin1String(language));
            {
                // The block ends this page's life before the new service's page opens. The price
                // dialog is closed before the settings dialog it was opened from.
                auto page = openProduct(id);
                RecurringPricesTable* table = openTable(*page);
                ASSERT_TRUE(table);
                auto* settings = table->window();
                check(settings, QStringLiteral("recurring_read_settings_") + suffix);
                table->addPrice();
                RecurringPriceDialog* price = priceDialog();
                ASSERT_TRUE(price);
                check(price, QStringLiteral("recurring_read_price_") + suffix);
                price->reject();
                qobject_cast<QDialog*>(settings)->reject();
            }
            // A service without a stored row, already recurring and in editing, so its settings
            // show the save-first notice.
            ProductDetailsOptions fresh;
            fresh.product.type = ProductType::service;
            fresh.product.isRecurring = true;
            fresh.startInEditMode = true;
            auto page = open(fresh);
            RecurringSettingsDialog* notice = page->showRecurringSettings();
            check(notice, QStringLiteral("recurring_read_save_first_") + suffix);
            notice->reject();
        }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecurringPricesTest, PlansListByPeriodWithTheirTaxLineAndTheSwitchOffKeepsThem)
{
    const QString id = storedService();
    addPlan(id, 1, "weeks", 30);
    addPlan(id, 1, "months", 100, 8);
    // The rate is set after the plans are stored and before the page opens. The stored price stays
    // 100, and the cell works out 100 plus 11%, which is 111, for its second line.
    TaxService::updateTaxPercentage(11);
    auto page = openProduct(id);
    EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("recurring_prices_badge"))->isVisibleTo(page.get()));
    RecurringPricesTable* table = openTable(*page);
    ASSERT_TRUE(table);
    // The weekly plan was stored first but is listed second, so the order comes from the list and
    // not from when a plan was added. The limits below follow the same order: 8 for the month,
    // none for the week.
    EXPECT_EQ(column(*table, 0), (QStringList{"1 month", "1 week"}));
    EXPECT_EQ(column(*table, 2)[0],
              CurrencyService::formatMainCurrency(100) + QStringLiteral("\n(") +
                  CurrencyService::formatMainCurrency(111) + QStringLiteral(" w/tax)"))
        << "the plan price as stored, never converted";
    EXPECT_EQ(column(*table, 3), (QStringList{"8", "Unlimited"}));
    EXPECT_EQ(column(*table, 4), (QStringList{"-", "-"}));
    // `taxLine` is static and reads the tax settings when called, so the other wording can be
    // tested without loading the table again.
    TaxService::updateTaxIncluded(true);
    EXPECT_EQ(RecurringPricesTable::taxLine(100), QStringLiteral("(incl. 11% tax)"));
    orvo::test::grabToPng(table->window(), QStringLiteral("recurring_settings_plans"));

    auto* dialog = qobject_cast<RecurringSettingsDialog*>(table->window());
    ASSERT_TRUE(dialog);
    dialog->recurringSwitch()->click();
    EXPECT_FALSE(dialog->pricesTable());
    // The plans are read from the database again, since the table that listed them is gone once
    // the switch is off.
    EXPECT_EQ(RecurringPriceService(*db).getRecurringPricesForProduct(id).size(), 2u);
    dialog->accept();
}

// On an Arabic page a plan's Latin period reads as written: its number
// first, not run to the far end ("month 1").
TEST_F(RecurringPricesTest, AnArabicTablesPeriodReadsNumberFirst)
{
    const QString id = storedService();
    addPlan(id, 1, "months", 100);
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    const auto back = qScopeGuard([] {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    });
    auto page = openProduct(id);
    RecurringPricesTable* table = openTable(*page);
    ASSERT_TRUE(table);
    // `value(0)` gives an empty string for an empty list where `[0]` would fail, so a table
    // without rows stops at the ASSERT below with a message. That ASSERT also ensures both
    // `indexOf` calls find their text, so neither index is -1.
    const QString period = column(*table, 0).value(0);
    ASSERT_TRUE(period.contains(QStringLiteral("1 month"))) << period.toStdString();
    // The left edge of each character when the text is laid out from right to left. The number
    // must lie left of the word, so its edge is the smaller one.
    const std::vector<qreal> left = orvo::test::leftEdgesRightToLeft(period, table->table()->font());
    EXPECT_LT(left[size_t(period.indexOf(QLatin1Char('1')))], left[size_t(period.indexOf(QStringLiteral("month")))]);
    qobject_cast<QDialog*>(table->window())->reject();
}

TEST_F(RecurringPricesTest, ThePriceDialogStaysOpenOnWhatItCannotStore)
{
    const QString id = storedService();
    // This plan (1 month, "Standard", unlimited) is what the last case below collides with.
    addPlan(id, 1, "months", 30);
    TaxService::updateTaxPercentage(11);
    auto page = openProduct(id);
    RecurringPricesTable* table = openTable(*page);
    ASSERT_TRUE(table);
    table->addPrice();
    EXPECT_TRUE(page->state().isEditing_) << "adding outside editing starts editing first";
    RecurringPriceDialog* dialog = priceDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("price_list"))->currentText(), QStringLiteral("Standard"));
    fill(*dialog, "plan_price", QStringLiteral("100"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("plan_tax_note"))->text(),
              QStringLiteral("With 11% tax: ") + CurrencyService::formatMainCurrency(111));
    orvo::test::grabToPng(dialog, QStringLiteral("recurring_price_dialog"));

    // One refused entry: what is typed as period and price, and the exact message expected.
    struct Case {
        const char* period;
        const char* price;
        const char* message;
    };
    // The cases run in one dialog, so each sets both fields again to clear what the last one left.
    // 1000 is one past the longest period, "1,234.5" is refused for its comma, and "1e12" reads as
    // a number but is too large. The last has valid values and fails on the plan stored above.
    for (const Case& c :
         {Case{"", "100", "Please enter a valid period value (1-999)"},
          Case{"1000", "100", "Please enter a valid period value (1-999)"},
          Case{"1", "abc", "Please enter a valid price"}, Case{"1", "1,234.5", "Please enter a valid price"},
          // The server keeps prices under a million million.
          Case{"1", "1e12", "Price is too large."},
          Case{"1", "100",
               "A recurring price for this product with the same period (1 months), price list (Standard), and "
               "session limit (unlimited sessions) already exists."}}) {
        fill(*dialog, "period_value", QString::fromLatin1(c.period));
        fill(*dialog, "plan_price", QString::fromLatin1(c.price));
        dialog->findChild<QPushButton*>(QStringLiteral("plan_save"))->click();
        EXPECT_TRUE(dialog->isVisible()) << c.period << " " << c.price;
        EXPECT_EQ(snack(), QString::fromUtf8(c.message));
    }
    // The period 1 and the price 100 remain from the last case. A limit of 8 alone makes the plan
    // differ from the stored one, so the same dialog now saves.
    fill(*dialog, "session_limit", QStringLiteral("8"));
    const QPointer<RecurringPriceDialog> guard(dialog);
    dialog->findChild<QPushButton*>(QStringLiteral("plan_save"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->prices().size() == 2; }, 30000));
    EXPECT_EQ(column(*table, 3), (QStringList{"Unlimited", "8"}));
}

// The period and the number of sessions read the digits an Arabic or Persian
// keyboard types, as the plan's price does.
TEST_F(RecurringPricesTest, ThePeriodAndSessionsReadArabicIndicAndPersianDigits)
{
    const QString id = storedService();
    auto page = openProduct(id);
    RecurringPricesTable* table = openTable(*page);
    ASSERT_TRUE(table);
    // The period and sessions as typed, followed by the numbers that must be stored for them.
    struct Case {
        const char* period;
        const char* sessions;
        qint64 periodValue;
        qint64 sessionLimit;
    };
    // Arabic-Indic digits, Persian digits, and a Latin period with Arabic-Indic sessions. The
    // three periods differ, so no plan is refused as a duplicate of an earlier one.
    const std::vector<Case> cases = {{"\u0662", "\u0661\u0660", 2, 10},
                                     {"\u06F3", "\u06F1\u06F2", 3, 12},
                                     {"4", "\u0665", 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodValue);
        table->addPrice();
        RecurringPriceDialog* dialog = priceDialog();
        ASSERT_TRUE(dialog);
        type(*dialog, "period_value", QString::fromUtf8(c.period));
        type(*dialog, "session_limit", QString::fromUtf8(c.sessions));
        fill(*dialog, "plan_price", QStringLiteral("50"));
        // The field keeps the digits as they were typed; the number they stand for is checked on
        // the stored plan at the end.
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("period_value"))->text(), QString::fromUtf8(c.period))
            << "typed digits dropped";
        // The table reloads some time after the save, so the count is taken before the click and
        // the wait is for one more. The next round then starts from a settled table. If nothing
        // arrives, the failure shows the notification's text.
        const std::size_t before = table->prices().size();
        dialog->findChild<QPushButton*>(QStringLiteral("plan_save"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return table->prices().size() == before + 1; }, 30000)) << snack().toStdString();
    }
    // Sorted because this test doesn't concern the table's order. A plan stored without a limit
    // would give 0 here and fail the comparison.
    std::vector<std::pair<qint64, qint64>> stored;
    for (const RecurringPrice& plan : table->prices()) stored.emplace_back(plan.periodValue, plan.sessionLimit.value_or(0));
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::pair<qint64, qint64>>{{2, 10}, {3, 12}, {4, 5}}));
}

TEST_F(RecurringPricesTest, AnEditClearsTheLimitAndARefusedEditStaysOpen)
{
    const QString id = storedService();
    addPlan(id, 1, "months", 30, 8);
    addPlan(id, 1, "weeks", 10);
    auto page = openProduct(id);
    RecurringPricesTable* table = openTable(*page);
    ASSERT_TRUE(table);
    // Row 0 is the monthly plan with its limit of 8. The page isn't editing yet, so this first
    // call only starts editing, and the second one below opens the dialog.
    table->editPrice(table->prices()[0]);
    EXPECT_TRUE(page->state().isEditing_);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->findChild<RecurringPriceDialog*>()) << "outside editing an edit only starts editing";

    table->editPrice(table->prices()[0]);
    RecurringPriceDialog* dialog = priceDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("plan_price"))->text(), QStringLiteral("30.0"));
    // Clearing the limit matters for the refusal too. With 8 sessions the plan would still differ
    // from the weekly one after the change of unit; without a limit both are one week, "Standard"
    // and unlimited.
    fill(*dialog, "session_limit", QString());
    // Into the weekly plan's period and list: refused, so the dialog stays.
    dialog->findChild<QComboBox*>(QStringLiteral("period_unit"))->setCurrentIndex(1);
    dialog->findChild<QPushButton*>(QStringLiteral("plan_save"))->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(snack().startsWith(QStringLiteral("Error saving price: ")));
    // Read from the database, so it shows that the refused edit wrote nothing, whatever the dialog
    // still displays.
    EXPECT_EQ(RecurringPriceService(*db).getRecurringPriceById(table->prices()[0].id)->periodUnit,
              QStringLiteral("months"));

    // Another unit takes the plan off the weekly plan's period, so the same dialog can save. Both
    // rows then read "Unlimited", which proves that the emptied field removed the stored limit of
    // 8.
    dialog->findChild<QComboBox*>(QStringLiteral("period_unit"))->setCurrentIndex(2);
    dialog->findChild<QPushButton*>(QStringLiteral("plan_save"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return column(*table, 3) == QStringList({"Unlimited", "Unlimited"}); }, 30000));
}

}  // namespace

// The table of a service without plans: a running bar until its first load,
// then the empty box under its price symbol, and an add button with its plus
// symbol rather than a typed one.
TEST_F(RecurringPricesTest, ABarRunsUntilThePlansArriveThenTheEmptyBoxShows)
{
    const QString gym = storedService();
    RecurringPricesTableInputs inputs;
    inputs.productId = gym;
    // The table stands alone here, without a page or settings dialog. It has to be shown, because
    // `isVisible()` is false for children of a hidden widget.
    RecurringPricesTable table(*db, inputs);
    table.resize(700, 400);
    table.show();
    auto* bar = table.findChild<QProgressBar*>(QStringLiteral("recurring_prices_loading"));
    auto* empty = table.findChild<QWidget*>(QStringLiteral("recurring_prices_empty"));
    ASSERT_TRUE(bar && empty);
    // The load finishes only once events run, so between `show()` and the wait below the bar can
    // be seen in its running state.
    ASSERT_TRUE(table.isLoading());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(empty->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&table] { return !table.isLoading(); }, 30000));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(empty->isVisible());
    auto* icon = empty->findChild<QLabel*>(QStringLiteral("recurring_prices_empty_icon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
    auto* add = table.findChild<QPushButton*>(QStringLiteral("add_recurring_price"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("Add Price"));
    EXPECT_FALSE(add->icon().isNull());
    // In a tall box the symbol and both lines stay together in the middle.
    auto* title = empty->findChild<QLabel*>(QStringLiteral("recurring_prices_empty_title"));
    auto* hint = empty->findChild<QLabel*>(QStringLiteral("recurring_prices_empty_hint"));
    ASSERT_TRUE(title && hint);
    // Makes sure the box has height to spare. In a low box the gaps measured next would be small
    // however the lines were laid out.
    EXPECT_GT(empty->height(), 250);
    EXPECT_LE(hint->geometry().top() - title->geometry().bottom(), 16) << "the hint drifts away from its title";
    EXPECT_LE(title->geometry().top() - icon->geometry().bottom(), 16) << "the words drift away from the symbol";
}

namespace {

// The width from the first to the last column of `band` holding ink.
int inkWidth(const QImage& image, const QRect& band, const QColor& background)
{
    // Goes through the columns from left to right: `first` stays at the first column with ink, and
    // `last` moves on to the latest. Gaps between letters count as width, so ink from column 12 to
    // 40 gives 29. The band must lie inside the image.
    int first = -1, last = -1;
    for (int x = band.left(); x <= band.right(); ++x)
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Ink is what differs from the background by 60 or more in lightness, on a scale of 0
            // to 255. The difference is absolute, so light text on a dark row counts as well,
            // while faint smoothed edges don't.
            if (std::abs(c.lightness() - background.lightness()) < 60) continue;
            if (first < 0) first = x;
            last = x;
            break;
        }
    // Both end columns belong to the width, hence the 1. A band without ink gives 0.
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

// The plans table's cells: an unlimited plan's sessions read as a small
// tinted chip (the rest of the cell keeps the row's colour), and a price's
// tax line reads muted under the price.
TEST_F(RecurringPricesTest, UnlimitedSessionsReadAsAChipAndTheTaxLineIsMuted)
{
    const test::KeptTheme kept;
    test::applyTheme(AppTheme::oceanBlueTheme());
    TaxService::updateTaxPercentage(11);
    const QString gym = storedService();
    addPlan(gym, 1, "months", 100);
    RecurringPricesTableInputs inputs;
    inputs.productId = gym;
    RecurringPricesTable table(*db, inputs);
    table.resize(900, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitFor([&table] { return !table.isLoading(); }, 30000));
    QTableWidget* rows = table.table();
    ASSERT_EQ(rows->rowCount(), 1);
    // A column wider than the chip leaves part of the cell uncovered, so its far corner can show
    // the row's colour.
    rows->setColumnWidth(3, 160);
    QCoreApplication::processEvents();
    // `visualRect` answers in the viewport's coordinates, so the viewport is grabbed and not the
    // whole table, whose headers would shift every point.
    const QImage shown = rows->viewport()->grab().toImage();
    orvo::test::grabToPng(rows, QStringLiteral("recurring_plans_cells"));
    const ThemeData& theme = AppTheme::current();
    const QRect sessions = rows->visualRect(rows->model()->index(0, 3));
    const QRect price = rows->visualRect(rows->model()->index(0, 2));
    // Two sample points near the right edge, clear of the contents: one in the sessions cell,
    // which would be tinted if the whole cell were filled, and one in the price cell for the plain
    // row colour.
    const QColor corner = shown.pixelColor(sessions.right() - 3, sessions.top() + 3);
    const QColor row = shown.pixelColor(price.right() - 2, price.top() + 2);
    // The tint is laid over the row's colour first, as that mix is what the picture holds where
    // the chip is drawn.
    const QColor tint = toneOver(theme.colors.infoBackground, row);
    // Equal within 6, summed over red, green and blue. (10, 20, 30) and (12, 22, 32) still match;
    // one more step in a channel and they don't.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 6;
    };
    EXPECT_TRUE(near(corner, row)) << "the whole cell is tinted, not a chip: " << corner.name().toStdString();
    bool tinted = false;
    // Walks along the cell's middle line through its first 40 pixels and stops at the first one in
    // the chip's colour. A single point could fall on a letter or on the margin.
    for (int x = sessions.left(); x < sessions.left() + 40 && !tinted; ++x)
        tinted = near(shown.pixelColor(x, sessions.center().y()), tint);
    EXPECT_TRUE(tinted) << "no chip at the cell's start";

    const QColor background = shown.pixelColor(price.right() - 2, price.top() + 2);
    const QString tax = RecurringPricesTable::taxLine(100);
    // The width the tax line would have in the table's own font, the measure for the two limits
    // below.
    const int fullWidth = QFontMetrics(rows->font()).horizontalAdvance(tax);
    // The lower half of the price cell, starting just under its middle and ending short of the
    // bottom edge, so neither the price above nor the line between rows counts as ink. In a cell
    // 48 high the band is 22 high.
    const int drawn = inkWidth(shown, QRect(price.left(), price.center().y() + 1, price.width(), price.height() / 2 - 2),
                               background);
    // More than half the full width shows that the line is there, and less than 93% that its font
    // is smaller. For a full width of 100 pixels, 51 to 92 pass.
    EXPECT_GT(drawn, fullWidth / 2) << "no tax line under the price";
    EXPECT_LT(drawn, fullWidth * 0.93) << "the tax line is as large as the price";
}

// The price dialog's notes and symbols: the sessions note under its box, the
// add-a-list entry with its plus symbol, and the tax note's symbol by whether
// prices include tax (an information symbol) or tax is added (a receipt).
TEST_F(RecurringPricesTest, ThePriceDialogShowsItsNotesAndSymbols)
{
    const QString gym = storedService();
    // Whether prices include tax, the symbol expected for it, and how the note must begin.
    struct Case {
        bool included;
        char16_t glyph;
        const char* note;
    };
    for (const Case& c : {Case{true, 0xe88e, "Price includes 11% tax"}, Case{false, 0xe8b0, "With 11% tax: "}}) {
        SCOPED_TRACE(c.note);
        // Tax is set before the dialog is made, so the dialog is built under the setting being
        // tested.
        TaxService::updateTaxPercentage(11);
        TaxService::updateTaxIncluded(c.included);
        // The dialog has no parent to delete it, so the scoped pointer does so at the end of each
        // round, also when an ASSERT leaves early.
        auto* dialog = new RecurringPriceDialog(*db, gym, {QStringLiteral("Standard")}, std::nullopt, nullptr);
        const QScopedPointer<RecurringPriceDialog> owned(dialog);
        dialog->show();
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("session_limit_note"));
        ASSERT_TRUE(note) << "the sessions note is no text under the box";
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QStringLiteral("Leave empty or set to 0 for unlimited sessions"));
        auto* lists = dialog->findChild<QComboBox*>(QStringLiteral("price_list"));
        // The entry that adds a list comes after the real price lists, so it is looked up from the
        // end.
        const int last = lists->count() - 1;
        EXPECT_EQ(lists->itemText(last), QStringLiteral("Add new price list..."));
        EXPECT_FALSE(lists->itemIcon(last).isNull()) << "no plus symbol";
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("plan_cancel"))->property("variant").toString(),
                  QStringLiteral("text"))
            << "Cancel is filled like Add";
        // The tax note belongs to a price, so one is typed before the note and its symbol are
        // read.
        fill(*dialog, "plan_price", QStringLiteral("100"));
        auto* icon = dialog->findChild<QLabel*>(QStringLiteral("plan_tax_icon"));
        ASSERT_TRUE(icon) << "the tax note carries no symbol";
        EXPECT_TRUE(icon->isVisible());
        // The expected symbol is drawn by the same function with the same colour, size and screen
        // scale, so the two pictures can be compared pixel by pixel.
        EXPECT_EQ(icon->pixmap().toImage(), MaterialIcons::pixmap(c.glyph, AppTheme::current().scheme.primary, 16,
                                                                  icon->devicePixelRatioF())
                                                .toImage());
        // Only the beginning is compared, because "With 11% tax: " is followed by the amount.
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("plan_tax_note"))->text().startsWith(QString::fromLatin1(c.note)));
        fill(*dialog, "plan_price", QString());
        EXPECT_FALSE(icon->isVisible()) << "the note's symbol stays without a price";
    }
}

// Deleting a plan asks first, under its title drawn inside the question.
TEST_F(RecurringPricesTest, TheDeleteQuestionCarriesItsTitle)
{
    const QString gym = storedService();
    addPlan(gym, 1, "months", 30);
    RecurringPricesTableInputs inputs;
    inputs.productId = gym;
    // The table stands in no page that could switch to editing, so it is given the editing state
    // from the start.
    inputs.isEditing = true;
    QWidget window;
    window.resize(800, 500);
    // The window owns the table and deletes it when the test ends. It is also where the question
    // is searched for below.
    auto* table = new RecurringPricesTable(*db, inputs, &window);
    table->resize(780, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([table] { return !table->isLoading(); }, 30000));
    ASSERT_EQ(table->prices().size(), 1u);
    table->deletePrice(table->prices()[0]);
    auto* question = window.findChild<QDialog*>(QStringLiteral("delete_price_dialog"));
    ASSERT_TRUE(question);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(question->isVisible(), 10000);
    // Collecting the labels' texts shows that the title is drawn inside the question; a title in
    // the window's frame alone would not be found here.
    QStringList texts;
    for (QLabel* l : question->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Delete Price Entry"))) << texts.join(QStringLiteral(" | ")).toStdString();
    // The plan is stored as 1 "months", and the question must word it in the singular.
    EXPECT_TRUE(texts.contains(QStringLiteral("Are you sure you want to delete the price for 1 month - Standard?")));
    // Turning the question down closes it without agreeing to the deletion.
    question->reject();
}
