// The return dialogs under the program's own theme, light and dark, and the
// search in English and Arabic: every label and button reads whole (contrast,
// nothing cut), also once a line is chosen and the create button is live.
#include "app/data/data_service/document_reader.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/documents/services/return_service.h"
#include "app/features/documents/widgets/original_invoice_search_dialog.h"
#include "app/features/documents/widgets/return_refund_dialog.h"
#include "app/features/documents/widgets/unreferenced_return_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/theme/readable_tone.h"
#include "tests/support/app_look_guard.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <map>
#include <optional>

namespace orvo {
namespace {

// Shows the return dialogs on stored documents and judges them by grabbed pixels as well as by
// widget state. Each test applies theme and language before it builds a dialog, then waits until
// the window is exposed, and for the search until it has loaded, before it measures. Where a test
// loops over looks and languages, problems are gathered as strings naming the combination and
// checked once at the end, so one run reports them together. Theme, locale and layout direction
// belong to the whole process; the look guard, TearDown, PageLanguage and a scope guard bracket
// the changes.
class ReturnDialogsReadability : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        // The guard is created before a test applies its theme and dropped in TearDown, so it
        // spans the whole test body.
        look_.emplace();
        // Tax is added on top of the price here, at 11%, which gives the refund dialog a tax row
        // and the "11.0%" that the Arabic test reads in its caption.
        MoneySettings::update([](MoneySettings& m) {
            m.taxIncluded = false;
            m.taxPercentage = 11.0;
        });
        warehouse = WarehouseQueries(*db).getDefaultWarehouse().id;
        product = addProductRow(QStringLiteral("tea"), 10.0);
        // No test sells more than 5 units in all, so 50 in stock leaves plenty.
        StockQueries(*db).setDisplayStock(product, warehouse, 50);
    }
    // Runs even when an ASSERT has left the test early, so Arabic doesn't leak into the next test.
    // The order is the reverse of SetUp: the look goes before the base fixture. Layout direction
    // is not reset here; whoever changes it puts it back.
    void TearDown() override
    {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        look_.reset();
        DataServiceFixture::TearDown();
    }
    // A sale of 4 tea, one of them already returned, with an order discount.
    Invoice partlyReturnedSale()
    {
        InvoiceOptions options;
        options.warehouseId = warehouse;
        // This shows up as "5.0%" in the order discount's caption.
        options.orderDiscountPercent = 5.0;
        // The last argument is the line's own discount in percent, shown on its card as "-10.0%".
        InvoiceLine l = line(product, 4, 10.0, 10.0);
        l.product.name = QStringLiteral("Tea");
        l.historicalTaxPercentage = 11.0;
        const qint64 id = ds().documents().addInvoice(QDateTime(QDate(2025, 3, 5), QTime(10, 0)), customer(), {l},
                                                      OrderType::salesOrder, PaymentStatus::paid, options);
        // This copy is read before the return exists and serves only to build it. The sale is
        // loaded again at the end for the caller; with 1 of 4 units back, 3 are left, enough for
        // the 2 that the tests choose.
        const Invoice sale = *DocumentReader(*db).loadInvoiceWithPayments(id);
        ReturnService::createReturn(*db, sale, std::nullopt, ReturnService::buildReturnLines(sale, {{product, 1}}),
                                    OrderType::salesReturn);
        return *DocumentReader(*db).loadInvoiceWithPayments(id);
    }
    // Saves a screenshot, then gathers unreadable texts and clipped fields, each prefixed with the
    // shot's name so that a message leads to its picture. An empty list means the window passed.
    static QStringList findings(QWidget* window, const QString& shot)
    {
        QStringList all;
        test::grabToPng(window, shot);
        // Findings are left out by the exact words they end in, so this text has to stay in step
        // with the helper that writes them.
        for (const QString& finding : test::unreadableTexts(window))
            if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
        for (const QString& finding : test::clippedFields(window)) all << shot + QStringLiteral(": ") + finding;
        return all;
    }
    std::optional<test::AppLookGuard> look_;
    QString warehouse;
    QString product;
};

const auto& kLooks = orvo::test::kLightAndDark;

// A page's language as the program runs it: in Arabic the whole application
// right to left, put back to left to right when the case ends.
struct PageLanguage {
    // The direction is set on the application, so windows built afterwards take it up. An object
    // of this type therefore has to be declared before the dialog it is meant for, which also
    // means it is destroyed after it.
    explicit PageLanguage(bool arabic) : arabic(arabic)
    {
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    // Only the direction goes back here. The locale keeps its last value until the test or
    // TearDown sets English.
    ~PageLanguage() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    // A copy would reset the direction a second time, when it ends, perhaps while the first is
    // still in use.
    PageLanguage(const PageLanguage&) = delete;
    PageLanguage& operator=(const PageLanguage&) = delete;
    // Gives the look's name, a space, then "ar" or "en". Messages use it as it is; file names swap
    // the space for an underscore.
    [[nodiscard]] QString where(const char* look) const
    {
        return QStringLiteral("%1 %2").arg(QLatin1String(look), QLatin1String(arabic ? "ar" : "en"));
    }
    const bool arabic;
};

TEST_F(ReturnDialogsReadability, ReturnDialogReadsWholeBeforeAndAfterAChoice)
{
    const Invoice sale = partlyReturnedSale();
    QStringList all;
    for (const auto& look : kLooks) {
        // The theme goes on before the dialog is built, and each look gets a new dialog, so no
        // colours or chosen quantity carry over from the look before.
        test::applyTheme(look.theme());
        ReturnRefundDialog dialog(*db, sale, std::nullopt);
        dialog.resize(600, 640);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        all << findings(&dialog, QStringLiteral("return_refund_%1_empty").arg(QLatin1String(look.name)));
        dialog.setReturnQuantity(product, 2);
        // Without a live button the second shot would only repeat the empty state, so the test
        // stops here.
        ASSERT_TRUE(dialog.createButton()->isEnabled());
        all << findings(&dialog, QStringLiteral("return_refund_%1_chosen").arg(QLatin1String(look.name)));
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// In Arabic on a 1024x600 screen: the dialog speaks Arabic, reads whole, and
// its create button stays where it was when a line is chosen.
TEST_F(ReturnDialogsReadability, ReturnDialogInArabicOnASmallScreen)
{
    const Invoice sale = partlyReturnedSale();
    test::applyTheme(AppTheme::oceanBlueTheme());
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    // A plain widget plays the small screen as the dialog's parent. It must be declared before the
    // dialog: locals are destroyed in reverse order, so the dialog goes first and the parent never
    // tries to delete an object on the stack.
    QWidget screen;
    screen.resize(1024, 600);
    screen.show();
    ReturnRefundDialog dialog(*db, sale, std::nullopt, &screen);
    dialog.resize(600, 560);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.windowTitle().startsWith(QString::fromUtf8("إرجاع"))) << dialog.windowTitle().toStdString();
    QStringList english;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        // Four Latin letters in a row count as an English word. The expression is static so that
        // it is built once for the loop.
        static const QRegularExpression words(QStringLiteral("[A-Za-z]{4,}"));
        // Names and money keep their own letters; the dialog's own words are Arabic.
        QString text = label->text();
        text.remove(QStringLiteral("Tea"));
        text.remove(QStringLiteral("USD"));
        // Hidden labels don't count, as nobody reads them. The full text is reported, not the
        // trimmed copy that was searched.
        if (label->isVisible() && words.match(text).hasMatch()) english << label->text();
    }
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('|')).toStdString();
    QStringList all = findings(&dialog, QStringLiteral("return_refund_ar_1024x600_empty"));
    // Mapped to the dialog and not to the button's own parent, so a shift of any container in
    // between shows as well.
    const QPoint before = dialog.createButton()->mapTo(&dialog, QPoint(0, 0));
    const int width = dialog.createButton()->width();
    dialog.setReturnQuantity(product, 2);
    // Layout changes caused by the choice are carried out by the event loop; comparing before it
    // has run would measure the old positions.
    QCoreApplication::processEvents();
    ASSERT_TRUE(dialog.createButton()->isEnabled());
    EXPECT_TRUE(dialog.createButton()->text().startsWith(QString::fromUtf8("إنشاء"))) << dialog.createButton()->text().toStdString();
    EXPECT_EQ(dialog.createButton()->mapTo(&dialog, QPoint(0, 0)), before) << "the button moved under the pointer";
    EXPECT_EQ(dialog.createButton()->width(), width);
    all << findings(&dialog, QStringLiteral("return_refund_ar_1024x600_chosen"));
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// Where a label's text is drawn inside it: the pixels apart from its most
// frequent colour (the background) that stand out against it.
QRect inkOf(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    std::map<QRgb, int> counts;
    // Counts how often each colour occurs. Alpha is forced to opaque, so that pixels of the same
    // colour fall under one key.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    // Needs at least one counted pixel to have a maximum, so the caller first checks that the
    // label is visible. It also relies on the background filling more pixels than any single text
    // colour.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) { return l.second < r.second; })->first;
    QRect ink;
    // Unites the pixels into one bounding box. A contrast under 2.0 is passed over, which keeps
    // the faint edges of smoothed letters out. With no ink at all the box stays empty, and the
    // caller checks for that.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test::contrastRatio(image.pixel(x, y) | 0xFF000000u, background) >= 2.0) ink |= QRect(x, y, 1, 1);
    return ink;
}

// In Arabic the dialog's number and rates read as written, and its amounts
// stand at the rows' far end from their captions. Before, the title read
// "E9BC-O002#", the tax "(%11.0)", a line's discount "(%10.0-)", and every
// amount sat at the right beside its caption, its figures keeping it there
// by their own direction.
TEST_F(ReturnDialogsReadability, ArabicFiguresReadWholeAtTheRowsEnd)
{
    const Invoice sale = partlyReturnedSale();
    test::applyTheme(AppTheme::oceanBlueTheme());
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Restores the direction also when an ASSERT below returns early.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    ReturnRefundDialog dialog(*db, sale, std::nullopt);
    dialog.resize(600, 640);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.setReturnQuantity(product, 2);
    QCoreApplication::processEvents();
    // Wraps a figure in the Unicode marks for a left-to-right isolate (U+2066) and its end
    // (U+2069). Without them the surrounding Arabic would move signs such as "#", "%" and "-" to
    // the other side of the digits.
    const auto isolated = [](const QString& figure) { return QChar(0x2066) + figure + QChar(0x2069); };

    QStringList titles;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text().startsWith(QString::fromUtf8("إرجاع / استرداد"))) titles << label->text();
    // Comparing whole lists checks two things at once: exactly one label carries the title, and
    // its text is right to the last mark.
    EXPECT_EQ(titles, QStringList{QString::fromUtf8("إرجاع / استرداد \u2014 الفاتورة ") + isolated("#" + sale.number())});
    EXPECT_EQ(dialog.totalsLabel(QStringLiteral("taxCaption"))->text(),
              QString::fromUtf8("الضريبة (") + isolated(QStringLiteral("11.0%")) + QStringLiteral(")"));
    EXPECT_EQ(dialog.totalsLabel(QStringLiteral("discountCaption"))->text(),
              QString::fromUtf8("خصم الطلب (") + isolated(QStringLiteral("5.0%")) + QStringLiteral(")"));

    // The sale has a single line, so the first card is the one with the 10% discount.
    EXPECT_TRUE(dialog.lineCards().front().details->text().contains(
        QStringLiteral("(") + isolated(QStringLiteral("-10.0%")) + QStringLiteral(")")))
        << dialog.lineCards().front().details->text().toStdString();

    for (const char* key : {"subtotal", "discount", "tax", "total"}) {
        SCOPED_TRACE(key);
        QLabel* value = dialog.totalsLabel(QString::fromLatin1(key));
        ASSERT_TRUE(value && value->isVisible());
        const QRect ink = inkOf(value);
        ASSERT_FALSE(ink.isEmpty());
        // In a right-to-left row the far end is the left, so the ink has to end within the label's
        // left third: in a label 300 px wide, before x = 100.
        EXPECT_LT(ink.right(), value->width() / 3) << "drawn at " << ink.left() << ".." << ink.right() << " of "
                                                   << value->width();
    }
}

// At the size it opens in, the first choice neither grows the dialog nor
// moves Create under the pointer, though it brings the tax and the paid-back
// rows (an original paid in part); and a line's "All" looks disabled once
// every unit is chosen. Before, Create went 38 px down and "All" kept its
// live colours.
TEST_F(ReturnDialogsReadability, AChoiceKeepsCreateInPlaceAndAllShowsWhenItIsOff)
{
    InvoiceOptions options;
    options.warehouseId = warehouse;
    // The sale is 50.0 before tax and only 20.0 is paid, which is what brings up the paid-back row
    // once units are chosen.
    options.amountPaid = 20.0;
    InvoiceLine l = line(product, 5, 10.0);
    l.product.name = QStringLiteral("Tea");
    l.historicalTaxPercentage = 11.0;
    const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), customer(), {l},
                                                  OrderType::salesOrder, PaymentStatus::partiallyPaid, options);
    const Invoice original = *DocumentReader(*db).loadInvoiceWithPayments(id);
    for (const auto& look : kLooks) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        ReturnRefundDialog dialog(*db, original, std::nullopt);
        // There is no resize before this, unlike in the tests above, because the size the dialog
        // opens in is what is being tested.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QPoint before = dialog.createButton()->mapTo(&dialog, QPoint(0, 0));
        const QSize size = dialog.size();
        dialog.setReturnQuantity(product, 3);
        // Newly shown rows post layout requests. They are delivered first, then the remaining
        // events, so that a late growth or shift would have happened before the comparison.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The two rows must really have appeared; if they stayed hidden, an unchanged size would
        // prove nothing.
        ASSERT_FALSE(dialog.totalsLabel(QStringLiteral("givenBack"))->isHidden());
        ASSERT_FALSE(dialog.totalsLabel(QStringLiteral("tax"))->isHidden());
        EXPECT_EQ(dialog.size(), size);
        EXPECT_EQ(dialog.createButton()->mapTo(&dialog, QPoint(0, 0)), before) << "the button moved under the pointer";

        QPushButton* all = dialog.lineCards().front().all;
        // With 3 of 5 units chosen there is still something left for "All" to add, so this is its
        // live state.
        ASSERT_TRUE(all->isEnabled());
        // The word's contrast inside the border, away from the rounded corners,
        // as the dialog shows it (the button's own fill is see-through).
        const auto wordContrast = [&] {
            // Cuts 6 px from every side: a button of 60 x 32 leaves a word area of 48 x 20. The
            // area is in the dialog's coordinates because the dialog is what gets grabbed.
            const QRect word(all->mapTo(&dialog, QPoint(6, 6)), all->size() - QSize(12, 12));
            return test::textContrast(dialog.grab(word).toImage(), QRect(QPoint(0, 0), word.size()));
        };
        const double live = wordContrast();
        dialog.setReturnQuantity(product, 5);
        ASSERT_FALSE(all->isEnabled());
        const double off = wordContrast();
        // Disabled has to lose more than a quarter of the live contrast: with a live value of 8.0
        // it must come in under 6.0. A ratio is used so that one rule fits both themes.
        EXPECT_LT(off, live * 0.75) << "live " << live << ", disabled " << off;
    }
}

TEST_F(ReturnDialogsReadability, SearchDialogRowsAndButtonReadInBothLanguages)
{
    // The returned sale isn't needed here, only its row in the database, which the search lists
    // with a partly returned status.
    partlyReturnedSale();
    QStringList all;
    for (const auto& look : kLooks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
            OriginalInvoiceSearchDialog dialog(*db, true, std::nullopt, nullptr);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // Rows arrive after the window does, so being exposed isn't enough; a shot taken
            // earlier could miss them.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isLoading(); }, 10000));
            const QString shot = QStringLiteral("return_search_%1_%2")
                                     .arg(QLatin1String(look.name), arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            all << findings(&dialog, shot);
            // The status badge is painted by the row, not a label: find its fill and read it.
            QListWidget* list = dialog.findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The badge colour is laid over the list's base colour to get the shade that ends up
            // on screen. It is the warning tone, as the only sale is partly returned.
            const QColor fill = toneOver(appColors().warningBackground, list->palette().color(QPalette::Base));
            QRect badge;
            for (int y = 0; y < rows.height(); ++y)
                for (int x = 0; x < rows.width(); ++x) {
                    const QColor c = rows.pixelColor(x, y);
                    // Sums the differences of the three channels and lets small rounding pass:
                    // (200, 180, 120) against (202, 179, 121) differs by 4 and counts as badge.
                    if (std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green()) + std::abs(c.blue() - fill.blue()) <= 6)
                        badge |= QRect(x, y, 1, 1);
                }
            // An empty rectangle leaves no area to measure contrast in, so the test stops instead
            // of reading on.
            ASSERT_FALSE(badge.isEmpty()) << shot.toStdString() << ": no status badge painted";
            const double contrast = test::textContrast(rows, badge);
            if (contrast < 4.5) all << shot + QStringLiteral(": status badge contrast %1").arg(contrast, 0, 'f', 2);
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// The rules above the way to a return without original and above the refund
// total are drawn in the theme's divider colour (the toolkit's line was black,
// lost on the dark page); the unreferenced dialog keeps to its 550 px and its
// Cancel is a text button beside the one filled create button, in both
// languages and themes.
TEST_F(ReturnDialogsReadability, DividersTakeTheThemeAndTheUnreferencedDialogKeepsItsWidth)
{
    const Invoice sale = partlyReturnedSale();
    // Colours count as equal up to a summed difference of 12: (30, 30, 30) and (34, 34, 34) still
    // match, (35, 34, 34) no longer does.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    QStringList all;
    for (const auto& look : kLooks) {
        test::applyTheme(look.theme());
        // Read after applyTheme, since the expected colour changes with the look.
        const QColor rule = appColors().divider;
        for (const bool arabic : {false, true}) {
            LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
            const QString where = QStringLiteral("%1 %2").arg(QLatin1String(look.name), QLatin1String(arabic ? "ar" : "en"));
            // Notes a missing or wrongly coloured rule and goes on. The return leaves only this
            // lambda, so the other dialogs are still checked.
            const auto readRule = [&](QWidget* dialog, const char* name) {
                auto* line = dialog->findChild<QFrame*>(QString::fromLatin1(name));
                if (!line || !line->isVisible()) {
                    all << where + QStringLiteral(": no %1").arg(QLatin1String(name));
                    return;
                }
                const QImage image = dialog->grab().toImage();
                // On a high-density screen the grab has more pixels than the widget has units. A
                // dialog 600 wide grabbed at 1200 px gives 2.0, and its middle at x = 300 is read
                // at pixel 600.
                const qreal scale = image.width() / qreal(dialog->width());
                const QPoint at = line->mapTo(dialog, QPoint(line->width() / 2, 0));
                const QColor drawn = image.pixelColor(int(at.x() * scale), int(at.y() * scale));
                if (!near(drawn, rule))
                    all << where + QStringLiteral(": %1 drawn %2, not the divider colour %3")
                                       .arg(QLatin1String(name), drawn.name(), rule.name());
            };
            {
                // The inner blocks end each dialog before the next one opens.
                OriginalInvoiceSearchDialog search(*db, true, std::nullopt, nullptr);
                search.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&search));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !search.isLoading(); }, 10000));
                readRule(&search, "unreferencedDivider");
            }
            {
                ReturnRefundDialog refund(*db, sale, std::nullopt);
                refund.resize(600, 640);
                refund.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&refund));
                readRule(&refund, "totalsDivider");
            }
            UnreferencedReturnDialog unreferenced(*db, std::nullopt, {});
            unreferenced.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&unreferenced));
            if (unreferenced.width() > 550)
                all << where + QStringLiteral(": the unreferenced dialog %1 px wide").arg(unreferenced.width());
            {
                // The chosen products' area stands on the dialog's colour, not on a panel of its own.
                auto* area = unreferenced.findChild<QScrollArea*>();
                const QImage shown = unreferenced.grab().toImage();
                const qreal k = shown.width() / qreal(unreferenced.width());
                // Sampled 4 px from the left edge at half height, in the dialog's margin, to stand
                // for its own background.
                const QColor dialogColour = shown.pixelColor(int(4 * k), int(unreferenced.height() / 2 * k));
                const QPoint inside = area ? area->mapTo(&unreferenced, QPoint(8, 8)) : QPoint();
                // A missing area is tested first, so the pixel at the made-up point (0, 0) is
                // never taken for a result.
                if (!area || !near(shown.pixelColor(int(inside.x() * k), int(inside.y() * k)), dialogColour))
                    all << where + QStringLiteral(": the chosen products' area on %1, the dialog %2")
                                       .arg(area ? shown.pixelColor(int(inside.x() * k), int(inside.y() * k)).name()
                                                 : QStringLiteral("none"),
                                            dialogColour.name());
            }
            auto* cancel = unreferenced.findChild<QPushButton*>(QStringLiteral("unreferencedCancel"));
            if (!cancel) {
                all << where + QStringLiteral(": no Cancel");
                // The checks below need the button. Going on to the next language also skips this
                // combination's screenshot.
                continue;
            }
            const QImage drawn = unreferenced.grab().toImage();
            const qreal scale = drawn.width() / qreal(unreferenced.width());
            const auto pixel = [&](QPoint at) { return drawn.pixelColor(int(at.x() * scale), int(at.y() * scale)); };
            // Compares a point 3 px inside the button's left edge with one 3 px outside it. A text
            // button has no fill, so both show the dialog's background.
            const QColor inside = pixel(cancel->mapTo(&unreferenced, QPoint(3, cancel->height() / 2)));
            const QColor behind = pixel(cancel->mapTo(&unreferenced, QPoint(-3, cancel->height() / 2)));
            if (!near(inside, behind))
                all << where + QStringLiteral(": Cancel filled %1 on the dialog's %2").arg(inside.name(), behind.name());
            // The text is copied first because replace() changes the string it is called on, and
            // where is const.
            test::grabToPng(&unreferenced, QStringLiteral("unreferenced_return_%1").arg(QString(where).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// A found product shows its name at the row's start and its price at the far
// end (the price followed the name at a tab's distance), in a bordered list.
TEST_F(ReturnDialogsReadability, UnreferencedSearchRowsEndInTheirPriceInABorderedList)
{
    QStringList all;
    for (const auto& look : kLooks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            // Declared ahead of the dialog, so the direction is set when the dialog is built and
            // goes back only after it is gone.
            const PageLanguage language(arabic);
            const QString where = language.where(look.name);
            UnreferencedReturnDialog dialog(*db, std::nullopt, {});
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            dialog.setSearchText(QStringLiteral("te"));
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("unreferencedResults"));
            // "te" matches the one product the fixture adds, "tea", so exactly one row is due.
            ASSERT_TRUE(list && list->count() == 1) << where.toStdString();
            // A list can hold its item before it is laid out. The row's rectangle is used for
            // pixel positions below, so the test waits until it has a height.
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && list->visualItemRect(list->item(0)).height() > 0; }))
                << where.toStdString();
            const QImage rows = list->viewport()->grab().toImage();
            const qreal scale = rows.width() / qreal(list->viewport()->width());
            const QRect row = list->visualItemRect(list->item(0));
            // Taken 2 px in from the row's top left corner, ahead of any text, as the colour that
            // ink is measured against.
            const QColor back = rows.pixelColor(int(2 * scale), int((row.top() + 2) * scale));
            int first = -1, last = -1;
            // Walks column by column and leaves a column at its first inked pixel, so first and
            // last end up as the outermost columns with ink. A difference under 150 is too faint
            // to count.
            for (int x = 0; x < rows.width(); ++x)
                for (int y = int(row.top() * scale); y < int(row.bottom() * scale); ++y) {
                    const QColor p = rows.pixelColor(x, y);
                    if (std::abs(p.red() - back.red()) + std::abs(p.green() - back.green()) + std::abs(p.blue() - back.blue()) < 150)
                        continue;
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            // Ink must begin in the first eighth and reach into the last: in a row of 400 px, from
            // 50 or less to 350 or more. Testing both ends suits both languages, whichever side
            // the name is on. A row without ink leaves first at -1 and is reported too.
            if (first < 0 || first > rows.width() / 8 || last < rows.width() * 7 / 8)
                all << where + QStringLiteral(": the row's ink from %1 to %2 of %3 px, not end to end")
                                   .arg(first).arg(last).arg(rows.width());
            const QImage drawn = dialog.grab().toImage();
            const qreal ds = drawn.width() / qreal(dialog.width());
            // The middle of the list's top edge, clear of its corners, is where the border is
            // read.
            const QPoint edge = list->mapTo(&dialog, QPoint(list->width() / 2, 0));
            const QColor frame = drawn.pixelColor(int(edge.x() * ds), int(edge.y() * ds));
            const QColor border = appColors().border;
            if (std::abs(frame.red() - border.red()) + std::abs(frame.green() - border.green()) + std::abs(frame.blue() - border.blue()) > 12)
                all << where + QStringLiteral(": the list's edge %1, not the border colour %2").arg(frame.name(), border.name());
            test::grabToPng(&dialog, QStringLiteral("unreferenced_search_%1").arg(QString(where).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// The search's rows as each language reads them: in Arabic the title and the
// type line stand at the right, the amount at the left (the painter mirrored
// the row's left and right once more, so the Arabic row read as the English
// and its badge covered the number); a fully returned document's badge is in
// the success colours in both languages (the Arabic one was told by its words).
TEST_F(ReturnDialogsReadability, SearchRowsStandOnTheirLanguagesSideWithTheStatusColours)
{
    partlyReturnedSale();
    {
        // A second sale, one day later, with its only unit returned. It gives the list a fully
        // returned row above the partly returned one.
        InvoiceOptions options;
        options.warehouseId = warehouse;
        InvoiceLine l = line(product, 1, 10.0, 10.0);
        l.product.name = QStringLiteral("Tea");
        const qint64 id = ds().documents().addInvoice(QDateTime(QDate(2025, 3, 6), QTime(10, 0)), customer(), {l},
                                                      OrderType::salesOrder, PaymentStatus::paid, options);
        const Invoice sale = *DocumentReader(*db).loadInvoiceWithPayments(id);
        ReturnService::createReturn(*db, sale, std::nullopt, ReturnService::buildReturnLines(sale, {{product, 1}}),
                                    OrderType::salesReturn);
    }
    // The tolerance is passed in because smoothed text varies far more (40) than a flat badge fill
    // (6).
    const auto near = [](const QColor& a, const QColor& b, int within) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= within;
    };
    QStringList all;
    for (const auto& look : kLooks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            const PageLanguage language(arabic);
            const QString where = language.where(look.name);
            OriginalInvoiceSearchDialog dialog(*db, false, std::nullopt, nullptr);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isLoading(); }, 10000));
            QListWidget* list = dialog.findChild<QListWidget*>();
            // Both rows are needed, as the loop below reads items 0 and 1 without asking again.
            ASSERT_TRUE(list && list->count() == 2) << where.toStdString();
            const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal scale = rows.width() / qreal(list->viewport()->width());
            const QColor base = list->palette().color(QPalette::Base);
            for (int row = 0; row < 2; ++row) {
                const QRect r = list->visualItemRect(list->item(row));
                const bool full = row == 0;  // newest first: the fully returned sale of 6 March
                // The type line: the lower third, in the secondary text colour.
                double sum = 0;
                int count = 0, badge = 0;
                const QColor fill = toneOver(full ? appColors().successBackground : appColors().warningBackground, base);
                for (int y = int((r.top() + r.height() * 2 / 3) * scale); y < int(r.bottom() * scale); ++y)
                    for (int x = 0; x < rows.width(); ++x)
                        if (near(rows.pixelColor(x, y), appColors().textSecondary, 40)
                            && !near(appColors().textSecondary, base, 40)) {
                            sum += x;
                            ++count;
                        }
                // The badge is looked for over the whole row, as only its colour matters here and
                // not its place.
                for (int y = int(r.top() * scale); y < int(r.bottom() * scale); ++y)
                    for (int x = 0; x < rows.width(); ++x)
                        if (near(rows.pixelColor(x, y), fill, 6)) ++badge;
                // The mean column of the text as a share of the width: a mean of 480 in 600 px
                // gives 0.80, right for Arabic and wrong for English. With no text found it is -1,
                // and count == 0 reports the row in either language.
                const double centre = count ? sum / count / rows.width() : -1;
                if (count == 0 || (arabic ? centre < 0.5 : centre > 0.5))
                    all << where + QStringLiteral(": row %1's type line centred at %2 of the row").arg(row).arg(centre, 0, 'f', 2);
                // Asking for 20 pixels keeps a few chance matches from passing as a badge.
                if (badge < 20)
                    all << where + QStringLiteral(": row %1 has no %2 badge").arg(row).arg(full ? "success" : "warning");
            }
            test::grabToPng(&dialog, QStringLiteral("return_search_sides_%1").arg(QString(where).replace(QLatin1Char(' '), QLatin1Char('_'))));
        }
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
