// The preparation printers page over a real business file and the private
// CUPS server: the form's starting values, the comma-joined category filter
// and its parsing, the display order, clearing a system printer, soft
// deletes left for the sync, test prints through the print dialog, and grabs
// of the list and the form in both languages.
#include "app/data/app_database.h"
#include "app/features/settings/pages/preparation_printer_form_dialog.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/features/settings/pages/preparation_printers_page.h"
#include "app/l10n/app_localizations.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/printing_bridge.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/core/feature_test_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orvo::test {
namespace {

// Fixture for one page over a business file seeded with products and the test print server.
// insert() and row() go straight to the database, so tests can prepare rows and check stored ones
// without the page, while form() opens the page's own dialog.
class PreparationPrintersPageTest : public FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        applyTheme();
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on to look
        // for queues that are not there.
        ASSERT_TRUE(useTestCups()) << "the cups fixture did not run";
        // The form offers the categories found on products. These five cover its special cases: a
        // lower-case name for the sort order, one with a comma, which a comma-joined filter cannot
        // hold, and one with "&", which Qt reads as a shortcut mark in button texts.
        execute("INSERT INTO products (id, name, price, cost, category_name) VALUES "
                "('p1', 'Tea', 1, 1, 'Drinks'), ('p2', 'Beer', 1, 1, 'Bar'), ('p3', 'Soup', 1, 1, 'kitchen'), "
                "('p4', 'Wrap', 1, 1, 'Hot, cold'), ('p5', 'Tart', 1, 1, 'Sweets & Cakes')");
    }
    void TearDown() override
    {
        page.reset();
        // A test's handler captures that test's locals by reference, so it must be gone before
        // another test can print.
        PdfPrintDialog::setHandler({});
        QCoreApplication::processEvents();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        FeatureTest::TearDown();
    }
    // Sets the locale first and drops the old page before building the next. Tests that connected
    // to the old page's signals have to connect again, because those connections end with it.
    PreparationPrintersPage& open(const char* locale = "en")
    {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        page.reset();
        page = std::make_unique<PreparationPrintersPage>(test::settingsServices());
        page->resize(700, 500);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    PreparationPrinterFormDialog* form(const std::optional<db::PreparationPrinter>& existing = std::nullopt)
    {
        // Remembers the dialog that stood before, so that the wait ends on a new one and not on a
        // leftover. QPointer turns null by itself if the old dialog is deleted meanwhile; if there
        // was none, the first dialog to appear will do.
        QPointer<PreparationPrinterFormDialog> before = page->formDialog();
        page->addOrEdit(existing);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a timeout the result may be null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->formDialog() && page->formDialog() != before; }, 30000));
        return page->formDialog();
    }
    // Stores a row as if it had already been synced. A null filter means all categories, and a
    // null url leaves the printer unset, so that the print dialog is used.
    static void insert(const char* id, const char* name, const char* filter, int order, const char* url = nullptr)
    {
        auto row = db::PreparationPrintersCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(name));
        row.categoryFilter = filter ? std::optional<QString>(QString::fromUtf8(filter)) : std::nullopt;
        row.displayOrder = order;
        if (url) row.systemPrinterUrl = std::optional<QString>(QString::fromUtf8(url));
        // Starts as pushed, so a later false shows that the page's own write marked the row for
        // the sync.
        row.isPushed = true;
        AppDatabase::getInstance().preparationPrinters().insert(row);
    }
    // Reads the row afresh on each call. The id must exist, since the result is dereferenced
    // unchecked. Soft-deleted rows are found too, which the delete test relies on.
    static db::PreparationPrinter row(const char* id)
    {
        return *AppDatabase::getInstance().preparationPrinters().findByKey(QString::fromLatin1(id));
    }
    // Asks the test server for the queue's url. The result is empty when the queue is not listed,
    // so the caller checks it before use.
    static QString receiptsUrl()
    {
        for (const SystemPrinter& p : PrintingBridge::listPrinters()) {
            if (p.name == QLatin1String("orvo_receipts")) return p.url;
        }
        return {};
    }

    std::unique_ptr<PreparationPrintersPage> page;
};

// Goes through a new form from its defaults to the stored row. One printer exists beforehand,
// which is why the suggested display order is 1.
TEST_F(PreparationPrintersPageTest, ANewPrinterStartsFromTheDefaultsAndStoresTheChosenCategoriesInOrder)
{
    insert("a", "Kitchen", nullptr, 0);
    open();
    PreparationPrinterFormDialog* dialog = form();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add printer"));
    EXPECT_EQ(dialog->paperWidth(), 80);
    EXPECT_TRUE(dialog->paperButton(80)->isChecked());
    EXPECT_TRUE(dialog->autoPrintBox()->isChecked());
    EXPECT_TRUE(dialog->allCategoriesBox()->isChecked());
    EXPECT_EQ(dialog->printerBox()->currentText(), QStringLiteral("Show print dialog"));
    EXPECT_EQ(dialog->orderField()->text(), QStringLiteral("1"));  // the number listed
    // Sorted by character code; the name holding a comma is not offered but named.
    QStringList offered;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>(QStringLiteral("categoryBox"))) offered << shownText(box);
    // Capitals come before small letters by character code, so "kitchen" stands behind "Sweets &
    // Cakes" although k precedes S in the alphabet.
    EXPECT_EQ(offered, (QStringList{"Bar", "Drinks", "Sweets & Cakes", "kitchen"})) << "names shown as typed";
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("commaCategoriesNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().endsWith(QStringLiteral("Hot, cold")));
    // The form is taller than its room: its last line is reached by scrolling, and the bar shows it
    // once the scroll area has laid out its bars (a turn of the event loop after it is shown).
    auto* scroll = dialog->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(scroll, nullptr);
    ORVO_TRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    // The bottom of the last line, in the coordinates of the scrolled content. It must lie within
    // that content, and the content must fit the view plus the bar's travel: 700 pixels of content
    // in a 500 pixel view need a maximum of at least 200.
    const int noteBottom = note->mapTo(scroll->widget(), QPoint(0, note->height())).y();
    EXPECT_LE(noteBottom, scroll->widget()->height());
    EXPECT_LE(scroll->widget()->height(), scroll->viewport()->height() + scroll->verticalScrollBar()->maximum());
    grabToPng(dialog, QStringLiteral("preparation_printer_form_en"));

    // Saving with a blank name keeps the dialog open.
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->nameField()->setText(QStringLiteral("  Bar  "));
    // Ticked in the opposite order to the list, so that the stored "Drinks,Bar" proves the order
    // of the clicks is kept and not the sorted one.
    dialog->categoryBox(QStringLiteral("Drinks"))->click();
    dialog->categoryBox(QStringLiteral("Bar"))->click();
    QCheckBox* sweets = dialog->categoryBox(QStringLiteral("Sweets & Cakes"));
    ASSERT_NE(sweets, nullptr);
    sweets->click();
    EXPECT_TRUE(sweets->isChecked()) << "a name with '&' stays ticked";
    // Unticked again, so that this category does not end up in the stored filter checked below.
    sweets->click();
    EXPECT_FALSE(dialog->allCategoriesBox()->isChecked());
    // Text that is not a number is stored as order 0. It does not block the save, and it does not
    // fall back to the suggested 1.
    dialog->orderField()->setText(QStringLiteral("x"));
    dialog->paperButton(58)->click();
    dialog->autoPrintBox()->click();
    dialog->saveButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(page->printers().size(), 2u);
    // Both printers have display order 0 by now, so the new one is picked by its name and not by
    // its position.
    const db::PreparationPrinter& bar = page->printers()[0].name == QLatin1String("Bar") ? page->printers()[0]
                                                                                        : page->printers()[1];
    EXPECT_EQ(bar.categoryFilter, QStringLiteral("Drinks,Bar"));
    EXPECT_EQ(bar.displayOrder, 0);
    EXPECT_EQ(bar.paperWidth, 58);
    EXPECT_FALSE(bar.autoPrint);
    EXPECT_FALSE(bar.systemPrinterUrl.has_value());
    EXPECT_FALSE(bar.isPushed);
    EXPECT_EQ(bar.id.size(), 36);
    // With auto-print off the middle part is empty, and the separators on both sides of it remain.
    EXPECT_TRUE(page->subtitles().contains(QStringLiteral("58 mm •  • Drinks,Bar")));
    EXPECT_TRUE(page->subtitles().contains(QStringLiteral("80 mm • Auto-print on new order • All categories")));
}

// The filter " Drinks , ,Bar " splits at its commas into three parts: two are trimmed to Drinks
// and Bar, and the blank one is dropped. Saving without an edit already writes the clean form
// back.
TEST_F(PreparationPrintersPageTest, AStoredFilterIsParsedAndStoredCleanAndNoneTickedStoresNull)
{
    insert("a", "Bar", " Drinks , ,Bar ", 3);
    open();
    PreparationPrinterFormDialog* dialog = form(row("a"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Edit printer"));
    EXPECT_EQ(dialog->orderField()->text(), QStringLiteral("3"));
    EXPECT_TRUE(dialog->categoryBox(QStringLiteral("Drinks"))->isChecked());
    EXPECT_TRUE(dialog->categoryBox(QStringLiteral("Bar"))->isChecked());
    EXPECT_FALSE(dialog->categoryBox(QStringLiteral("kitchen"))->isChecked());
    dialog->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(row("a").categoryFilter, QStringLiteral("Drinks,Bar"));
    EXPECT_FALSE(row("a").isPushed);

    dialog = form(row("a"));
    // Taking away the last tick turns "all categories" on by itself. That state is stored as null,
    // not as an empty string.
    dialog->categoryBox(QStringLiteral("Drinks"))->click();
    dialog->categoryBox(QStringLiteral("Bar"))->click();
    EXPECT_TRUE(dialog->allCategoriesBox()->isChecked());
    dialog->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row("a").categoryFilter.has_value());
}

// Two rows show the two directions: an explicit switch to the print dialog has to erase the stored
// url, while a mere save must not erase the url of a queue the server does not list at present.
TEST_F(PreparationPrintersPageTest, ChoosingThePrintDialogClearsAStoredPrinterAndAGoneOneStaysShown)
{
    const QString url = receiptsUrl();
    ASSERT_FALSE(url.isEmpty());
    insert("a", "Bar", nullptr, 0, url.toUtf8().constData());
    insert("b", "Grill", nullptr, 1, "ipp://127.0.0.1:1/printers/gone");
    open();
    PreparationPrinterFormDialog* dialog = form(row("a"));
    EXPECT_EQ(dialog->printerBox()->currentText(), QStringLiteral("orvo_receipts"));
    // Entry 0 is "Show print dialog", the choice that stands for no stored printer.
    dialog->printerBox()->setCurrentIndex(0);
    dialog->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row("a").systemPrinterUrl.has_value());

    dialog = form(row("b"));
    // The missing queue still gets an entry of its own, selected and showing its url. That is what
    // lets an untouched save write the same url back.
    EXPECT_EQ(dialog->printerBox()->currentText(), QStringLiteral("Not available: ipp://127.0.0.1:1/printers/gone"));
    dialog->saveButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(row("b").systemPrinterUrl, QStringLiteral("ipp://127.0.0.1:1/printers/gone"));
}

TEST_F(PreparationPrintersPageTest, CategoriesThatCannotBeReadAreNamedAndNoFormOpens)
{
    open();
    // With the table renamed, the query for the categories fails, and that stops the form before
    // it opens.
    execute("ALTER TABLE products RENAME TO products_away");
    // Called directly and not through form(), which would wait 30 seconds for a dialog that must
    // not come.
    page->addOrEdit();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->formDialog(), nullptr);
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith(QStringLiteral("Error: ")))
        << EnhancedSnackBar::current()->message().toStdString();
    // Gives the table its name back, so that the file is whole again for whatever runs after this
    // test.
    execute("ALTER TABLE products_away RENAME TO products");
}

// A printer's name and its categories are typed text: one that looks like
// markup reads as typed on its card and in the delete question.
TEST_F(PreparationPrintersPageTest, NamesThatLookLikeMarkupAreShownAsTyped)
{
    insert("a", "<b>Bar</b>", "<i>Hot</i>", 0);
    open();
    // RichText is drawn as markup in any case. AutoText is Qt's default and decides by a look at
    // the text, so a name such as "<b>Bar</b>" would pass for markup there. A plain-text label is
    // not affected.
    const auto drawnAsMarkup = [](Qt::TextFormat format, const QString& text) {
        return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    };
    // Counting the matching labels keeps the loop from passing without having found any: one holds
    // the name, the other the category filter.
    int seen = 0;
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->text().contains(QStringLiteral("<b>Bar</b>")) && !label->text().contains(QStringLiteral("<i>Hot</i>")))
            continue;
        ++seen;
        EXPECT_FALSE(drawnAsMarkup(label->textFormat(), label->text())) << label->text().toStdString();
    }
    EXPECT_EQ(seen, 2) << "the name and the subtitle";
    page->deletePrinter(row("a"));
    ASSERT_NE(page->deleteDialog(), nullptr);
    EXPECT_FALSE(drawnAsMarkup(page->deleteDialog()->textFormat(), page->deleteDialog()->text()));
    page->deleteDialog()->reject();

    // A category that cannot be chosen is named in the form's note, as typed.
    execute("INSERT INTO products (id, name, price, cost, category_name) VALUES ('p6', 'Pie', 1, 1, '<b>Sweet, sour</b>')");
    // The product above was added after the page was opened. It shows up because the categories
    // are read when a form opens.
    PreparationPrinterFormDialog* dialog = form();
    ASSERT_NE(dialog, nullptr);
    auto* note = dialog->findChild<QLabel*>(QStringLiteral("commaCategoriesNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("<b>Sweet, sour</b>")));
    EXPECT_FALSE(drawnAsMarkup(note->textFormat(), note->text()));
    dialog->reject();
}

// Asks twice about the same printer: rejecting leaves the row as it was, confirming marks it
// deleted. The row stays in the table with a deletion time and not pushed, so that the sync can
// pass the deletion on, while the page's list leaves it out.
TEST_F(PreparationPrintersPageTest, DeletingAsksThenSoftDeletesForTheSync)
{
    insert("a", "Bar", nullptr, 0);
    insert("b", "Grill", nullptr, 1);
    open();
    page->deletePrinter(row("a"));
    ASSERT_NE(page->deleteDialog(), nullptr);
    EXPECT_EQ(page->deleteDialog()->text(), QStringLiteral("Delete printer \"Bar\"?"));
    {
        // Only the answer that deletes is filled; Cancel stands on the question's surface.
        QMessageBox* box = page->deleteDialog();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cancelDelete"));
        auto* yes = box->findChild<QPushButton*>(QStringLiteral("confirmDelete"));
        ASSERT_TRUE(cancel && yes);
        const QImage drawn = box->grab().toImage();
        // Samples 4 pixels in from the button's left edge at half height, which is inside the
        // button but short of its centred text. Pixel (2, 2) of the box serves as the colour of
        // the surface.
        const auto fill = [&](QPushButton* b) { return QColor(drawn.pixel(b->mapTo(box, QPoint(4, b->height() / 2)))).name(); };
        EXPECT_EQ(fill(cancel), QColor(drawn.pixel(2, 2)).name());
        EXPECT_NE(fill(yes), QColor(drawn.pixel(2, 2)).name());
    }
    page->deleteDialog()->reject();
    QCoreApplication::processEvents();
    EXPECT_FALSE(row("a").deletedAt.has_value());

    page->deletePrinter(row("a"));
    page->deleteDialog()->findChild<QPushButton*>(QStringLiteral("confirmDelete"))->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(row("a").deletedAt.has_value());
    EXPECT_FALSE(row("a").isPushed);
    ASSERT_EQ(page->printers().size(), 1u);
    EXPECT_EQ(page->printers()[0].name, QStringLiteral("Grill"));
}

// Prints for real up to the dialog, which a handler replaces: it notes the job name and answers
// with a file to write. The first part checks the job names and the PDF's text, the later ones the
// message shown when writing fails, in both languages.
TEST_F(PreparationPrintersPageTest, ATestPrintOfAFilteredPrinterGoesThroughTheDialogWithTheSampleLine)
{
    insert("a", "Bar", "Drinks,Bar", 0);
    insert("b", "../Gone", nullptr, 1, "ipp://127.0.0.1:1/printers/gone");  // a name that is no file name
    open();
    QTemporaryDir out;
    QStringList jobs;
    // Stands in for the user's answer. The output goes to a temporary folder under the job's own
    // name, so a name with path parts left in it would not end up as a plain file there.
    PdfPrintDialog::setHandler([&](const QString& job, const QSizeF&) {
        jobs << job;
        return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, out.filePath(job)});
    });
    for (const char* id : {"a", "b"}) {
        // Takes over the reported result, so a failed print leaves it false and the wait below
        // runs out instead of passing.
        bool finished = false;
        auto connection = QObject::connect(page.get(), &PreparationPrintersPage::testPrintFinished,
                                           [&](bool ok) { finished = ok; });
        page->testPrint(row(id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000)) << id;
        // The lambda refers to a variable of this pass of the loop, so the connection must not
        // outlive it.
        QObject::disconnect(connection);
    }
    // The dots and the slash of "../Gone" each become an underscore. With the one that ends the
    // prefix, that makes four in a row.
    EXPECT_EQ(jobs, (QStringList{"prep_test_Bar.pdf", "prep_test____Gone.pdf"}));
    QFile file(out.filePath(QStringLiteral("prep_test_Bar.pdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = pdfText(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Sample item"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Test table"))) << text.toStdString();

    // A print that cannot be handed over is named.
    PdfPrintDialog::setHandler([&](const QString& job, const QSizeF&) {
        // The folder does not exist, so the file cannot be created and the print fails after the
        // dialog has given its answer.
        return std::optional<PdfPrintDialog::Choice>(PdfPrintDialog::Choice{{}, out.filePath(QStringLiteral("no/such/") + job)});
    });
    // Optional, because failure is the expected result here: a plain bool could not tell "reported
    // false" from "not reported yet".
    std::optional<bool> outcome;
    QObject::connect(page.get(), &PreparationPrintersPage::testPrintFinished, [&](bool ok) { outcome = ok; });
    page->testPrint(row("a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    EXPECT_EQ(outcome, false);
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith(QStringLiteral("Test print failed: ")))
        << EnhancedSnackBar::current()->message().toStdString();

    // On an Arabic page the failure is told in Arabic.
    open("ar");
    outcome.reset();
    // Connected again because open() has built another page. The handler with the missing folder
    // is still set, so this print fails the same way.
    QObject::connect(page.get(), &PreparationPrintersPage::testPrintFinished, [&](bool ok) { outcome = ok; });
    page->testPrint(row("a"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith(QStringLiteral("فشلت الطباعة التجريبية: ")))
        << EnhancedSnackBar::current()->message().toStdString();
}

// The ink of a widget as drawn: the mean x of its pixels that stand out from
// the ground, and the middle of their span (an arrow's mean leans to its head).
struct Ink {
    double meanX = 0;
    double middle = 0;
};

// Measures where a widget's drawing lies, in logical pixels. Take an arrow with five pixels in
// column 4 and one in each of columns 5 to 8: the mean is 46 / 9, about 5.1, and the middle is 6.
// A mean left of the middle means that the head is on the left.
Ink inkOf(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    // The corner pixel is taken as the background, so the widget must not draw anything there.
    const QColor ground = shot.pixelColor(0, 0);
    const qreal ratio = shot.devicePixelRatio();
    Ink ink;
    long sum = 0, count = 0;
    int first = shot.width(), last = -1;
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            const QColor c = shot.pixelColor(x, y);
            // Faint edge shades are skipped: a pixel counts from a lightness difference of 60 on
            // Qt's scale of 0 to 255.
            if (std::abs(c.lightness() - ground.lightness()) < 60) continue;
            sum += x;
            ++count;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    // Dividing by the device pixel ratio makes the figures comparable with widget widths on scaled
    // screens. Without any ink the mean is -1, outside the widget, and the division by zero is
    // avoided.
    ink.meanX = count > 0 ? double(sum) / count / ratio : -1;
    ink.middle = (first + last) / 2.0 / ratio;
    return ink;
}

// In Arabic the page reads from the right: the back arrow points right, the
// cards' names and lines start at the right and a line reads from the paper
// width on (both started at the left, the line reading "80 mm" last); the add
// button floats at the list's bottom end corner in either direction.
TEST_F(PreparationPrintersPageTest, ThePageReadsFromItsReadingSideAndTheAddButtonFloatsAtTheEnd)
{
    insert("a", "Bar", "Drinks,Bar", 0);
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        const bool rtl = std::string(locale) == "ar";
        // The direction is set on the application before the page is built, in step with the
        // locale. It is put back to left-to-right further down in each pass.
        QGuiApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        open(locale);
        auto* back = page->findChild<QWidget*>(QStringLiteral("backButton"));
        ASSERT_NE(back, nullptr);
        const Ink arrow = inkOf(back);
        if (rtl) EXPECT_GT(arrow.meanX, arrow.middle) << "the arrow's head on the right";
        else EXPECT_LT(arrow.meanX, arrow.middle) << "the arrow's head on the left";

        auto* card = page->findChild<QFrame*>(QStringLiteral("preparationPrinterCard"));
        ASSERT_NE(card, nullptr);
        // Each of the card's buttons names itself.
        for (const auto& [button, tip] : {std::pair{"testPrintButton", rtl ? "طباعة تجريبية" : "Test print"},
                                          std::pair{"editPrinterButton", rtl ? "تعديل الطابعة" : "Edit printer"},
                                          std::pair{"deletePrinterButton", rtl ? "حذف" : "Delete"}}) {
            auto* found = card->findChild<QWidget*>(QLatin1String(button));
            ASSERT_NE(found, nullptr) << button;
            EXPECT_EQ(found->toolTip(), QString::fromUtf8(tip)) << button;
        }
        auto* line = card->findChild<QLabel*>(QStringLiteral("printerSubtitle"));
        ASSERT_NE(line, nullptr);
        // The ink must lie in the half where reading starts. This can tell the sides apart because
        // a label wider than its text leaves the other half empty.
        for (QLabel* label : card->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->text().toStdString());
            const Ink text = inkOf(label);
            if (rtl) EXPECT_GT(text.meanX, label->width() / 2.0);
            else EXPECT_LT(text.meanX, label->width() / 2.0);
        }
        // Where the line's parts are drawn, as Qt lays the text out.
        QTextLayout layout(line->text(), line->font());
        layout.beginLayout();
        QTextLine laid = layout.createLine();
        layout.endLayout();
        // cursorToX gives the drawn position of a character, which in a right-to-left line differs
        // from its order in the string. So the checks compare what the reader sees.
        const qreal width = laid.cursorToX(int(line->text().indexOf(QStringLiteral("80"))));
        const qreal filter = laid.cursorToX(int(line->text().indexOf(QStringLiteral("Drinks"))));
        if (rtl) EXPECT_GT(width, filter) << "the width first, at the right";
        else EXPECT_LT(width, filter);
        EXPECT_LT(width, laid.cursorToX(int(line->text().indexOf(QStringLiteral("mm"))))) << "\"80 mm\", not \"mm 80\"";

        auto* add = page->findChild<QPushButton*>(QStringLiteral("addPrinterButton"));
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(add->isVisible());
        const QRect at = add->geometry();
        // QRect::bottom() is top + height - 1, so a gap of 16 pixels comes out as 17. The same
        // holds for right(), whereas left() has no such offset and is compared with 16.
        EXPECT_NEAR(page->height() - at.bottom(), 17, 2) << "at the bottom";
        if (rtl) EXPECT_NEAR(at.left(), 16, 2);
        else EXPECT_NEAR(page->width() - at.right(), 17, 2);
        page->resize(900, 640);
        EXPECT_NEAR(page->height() - add->geometry().bottom(), 17, 2) << "follows the page's size";
        add->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->formDialog() != nullptr; }, 30000));
        PreparationPrinterFormDialog* dialog = page->formDialog();
        ASSERT_NE(dialog, nullptr);
        // The paper widths read "58 mm" and "80 mm" on either page, the
        // number first: laid out as Qt lays out the buttons' text.
        int widths = 0;
        for (auto* radio : dialog->findChildren<QRadioButton*>()) {
            if (!radio->property("paperWidthMm").isValid()) continue;
            ++widths;
            const QString shown = radio->text();
            QTextLayout widthLayout(shown, radio->font());
            QTextOption option;
            // The text direction follows the radio button's own, so that the line is laid out as
            // the button would show it. With the default option the order of number and unit could
            // come out differently.
            option.setTextDirection(radio->layoutDirection());
            widthLayout.setTextOption(option);
            widthLayout.beginLayout();
            QTextLine widthLine = widthLayout.createLine();
            widthLayout.endLayout();
            const qreal number = widthLine.cursorToX(int(shown.indexOf(QString::number(radio->property("paperWidthMm").toInt()))));
            const qreal unit = widthLine.cursorToX(int(shown.indexOf(QStringLiteral("mm"))));
            EXPECT_LT(number, unit) << shown.toStdString() << ": the unit before the number";
        }
        EXPECT_EQ(widths, 2);
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);

        // Cancel is a text button beside the filled Save.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->nameField()->hasFocus(); })) << "the name field has the focus";
        const QImage shot = dialog->grab().toImage();
        // Reads a pixel near the left edge of a button. The point is scaled by the device pixel
        // ratio, because the picture is in device pixels while the widget's coordinates are
        // logical.
        const auto inside = [&](QPushButton* b) {
            const QPoint p = b->mapTo(dialog, QPoint(4, b->height() / 2)) * shot.devicePixelRatio();
            return shot.pixelColor(p).rgb();
        };
        const QRgb ground = dialog->palette().color(QPalette::Window).rgb();
        EXPECT_EQ(inside(dialog->cancelButton()), ground) << "Cancel has no fill";
        EXPECT_NE(inside(dialog->saveButton()), ground) << "Save is filled";
        // The note on categories that cannot be chosen speaks the page's language.
        auto* note = dialog->findChild<QLabel*>(QStringLiteral("commaCategoriesNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text().startsWith(QStringLiteral("Categories")), !rtl) << note->text().toStdString();
        dialog->reject();
    }
}

// The list, its empty state and the form read under the light and the dark
// theme in both languages: no text too faint or cut, no field squeezed.
TEST_F(PreparationPrintersPageTest, TheListAndTheFormReadUnderTheLightAndTheDarkTheme)
{
    const AppLookGuard look;
    const std::pair<const char*, ThemeData> themes[] = {{"light", AppTheme::oceanBlueTheme()},
                                                       {"dark", AppTheme::darkTheme()}};
    for (const auto& [name, theme] : themes) {
        applyTheme(theme);
        for (const char* locale : {"en", "ar"}) {
            SCOPED_TRACE(std::string(name) + " " + locale);
            // Really removes the rows, where the page's own delete would keep them. This brings
            // the empty state back, and the ids a and b can be inserted again in the next pass.
            execute("DELETE FROM preparation_printers");
            open(locale);
            QStringList findings = unreadableTexts(page.get());
            EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
            insert("a", "Bar", "Drinks,Bar", 0);
            insert("b", "Kitchen", nullptr, 1);
            // The rows were written past the page, so it has to be told to read them.
            page->load();
            QCoreApplication::processEvents();
            findings = unreadableTexts(page.get());
            EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
            grabToPng(page.get(), QStringLiteral("preparation_printers_%1_%2").arg(QLatin1String(name), QLatin1String(locale)));
            PreparationPrinterFormDialog* dialog = form(row("a"));
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QCoreApplication::processEvents();
            findings = unreadableTexts(dialog) + clippedFields(dialog);
            // The program's start-up filter keeps the wheel from unfocused boxes; not installed here.
            findings.removeIf([](const QString& finding) { return finding.endsWith(QLatin1String("turns under the wheel")); });
            EXPECT_TRUE(findings.isEmpty()) << findings.join('\n').toStdString();
            // The scrolled fields stand on the dialog's own surface, not on a panel of the page's colour.
            auto* scroll = dialog->findChild<QScrollArea*>();
            ASSERT_TRUE(scroll && scroll->widget());
            const QImage drawn = dialog->grab().toImage();
            // Takes the dialog's own colour at its left edge, and for comparison a point just
            // under the top of the scrolled content, 2 pixels down, above the first field.
            const QColor surface(drawn.pixel(2, drawn.height() / 2));
            const QPoint inBody = scroll->widget()->mapTo(dialog, QPoint(scroll->widget()->width() / 2, 2));
            EXPECT_EQ(QColor(drawn.pixel(inBody)).name(), surface.name());
            grabToPng(dialog, QStringLiteral("preparation_printer_form_%1_%2").arg(QLatin1String(name), QLatin1String(locale)));
            dialog->reject();
        }
    }
}

// Takes the pictures of the empty list, the filled list and the edit form for each language. On
// the way it checks that the empty text shows and that the delete question is asked in Arabic.
TEST_F(PreparationPrintersPageTest, GrabsOfTheListAndTheFormInBothLanguages)
{
    for (const char* locale : {"en", "ar"}) {
        execute("DELETE FROM preparation_printers");
        open(locale);
        auto* empty = page->findChild<QLabel*>(QStringLiteral("emptyText"));
        ASSERT_NE(empty, nullptr);
        EXPECT_TRUE(empty->isVisible());
        grabToPng(page.get(), QStringLiteral("preparation_printers_empty_") + QString::fromLatin1(locale));
        insert("a", "Bar", "Drinks,Bar", 0);
        insert("b", "Kitchen", nullptr, 1);
        page->load();
        QCoreApplication::processEvents();
        grabToPng(page.get(), QStringLiteral("preparation_printers_") + QString::fromLatin1(locale));
        PreparationPrinterFormDialog* dialog = form(row("a"));
        QCoreApplication::processEvents();
        grabToPng(dialog, QStringLiteral("preparation_printer_form_edit_") + QString::fromLatin1(locale));
        if (std::string(locale) == "ar") {
            page->deletePrinter(row("a"));
            EXPECT_EQ(page->deleteDialog()->text(), QStringLiteral("حذف الطابعة \"Bar\"؟"));
            page->deleteDialog()->reject();
        }
        // Closes the form before the next pass replaces the page it was opened from.
        dialog->reject();
    }
}

}  // namespace
}  // namespace orvo::test
