// The unreferenced return dialog on a real business file: when it may
// create, the product search, prices in the main currency, and the stored
// credit note.
#include "app/features/documents/widgets/unreferenced_return_dialog.h"
#include "app/l10n/locale_service.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace orvo {
namespace {

// Drives the return dialog through its own methods and through real key events, against a database
// from the fixture, then checks the widgets or the rows left in invoices. Each test adds its
// products before it builds the dialog, and passes in a picker function that answers in place of a
// person choosing a customer. The usual path is customer, reason, products, then submit, which
// writes one credit note and makes its id available through createdReturnId. The picker reads the
// buyer that SetUp stores, so the two have to agree on the id.
class UnreferencedReturnDialogTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        buyer = customer(QStringLiteral("Nour"));
    }
    // The returned function captures the fixture and reads buyer when it is called, so it must not
    // outlive the test. It looks the buyer up by id in the list the dialog hands over: a buyer
    // missing from that list gives nullopt, and the dialog is left without a customer.
    UnreferencedReturnDialog::CustomerPicker pickBuyer()
    {
        return [this](QWidget*, const std::vector<Contact>& contacts) -> std::optional<Contact> {
            for (const Contact& c : contacts) {
                if (c.id == buyer.id) return c;
            }
            return std::nullopt;
        };
    }
    Contact buyer;
};

TEST_F(UnreferencedReturnDialogTest, CreatesOnlyWithCustomerReasonAndProducts)
{
    const QString tea = addProductRow(QStringLiteral("tea"), 3.0, QStringLiteral("629100"), 7);
    UnreferencedReturnDialog dialog(*db, std::nullopt, pickBuyer());
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    dialog.chooseCustomer();
    ASSERT_TRUE(dialog.selectedCustomer().has_value());
    // Blanks go in before the product is added, so that once customer and product are both there
    // the reason alone can hold the button back.
    dialog.setReason(QStringLiteral("   "));
    dialog.setSearchText(QStringLiteral("6291"));  // by barcode
    ASSERT_EQ(dialog.searchResultTexts().size(), 1);
    dialog.addSearchResult(0);
    EXPECT_TRUE(dialog.searchResultTexts().isEmpty());
    EXPECT_FALSE(dialog.createButton()->isEnabled());  // a reason of blanks
    dialog.setReason(QStringLiteral("  Lost receipt "));
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    // Emptying the reason disables the button again, so the condition is evaluated on later edits
    // too and not just once.
    dialog.setReason(QString());
    EXPECT_FALSE(dialog.createButton()->isEnabled());
    dialog.setReason(QStringLiteral("  Lost receipt "));

    // Upper case finds the lower-case name. Adding a product already chosen raises its quantity
    // from 1 to 2 instead of starting a second row.
    dialog.setSearchText(QStringLiteral("TE"));
    dialog.addSearchResult(0);
    EXPECT_EQ(dialog.quantity(tea), 2);
    // The argument is the new quantity, not a step: 2 becomes 1, which leaves 3.00 plus 0.30 tax
    // to refund.
    dialog.updateQuantity(tea, 1);
    EXPECT_EQ(dialog.quantity(tea), 1);
    // Tax on top (10 %), as the stored credit note totals it.
    EXPECT_EQ(dialog.refundTotalLabel()->text(), QStringLiteral("Refund Total: USD 3.30"));
    dialog.resize(550, 600);
    test::grabToPng(&dialog, QStringLiteral("unreferenced_return_dialog"));

    // Has to be an ASSERT: the next line dereferences the created id, which is present only after
    // a successful submit.
    ASSERT_TRUE(dialog.submit()) << dialog.error().value_or(QString()).toStdString();
    const qint64 id = *dialog.createdReturnId();
    // The reason was typed with blanks around it and is stored trimmed, in the invoice's
    // cancellation_reason column.
    EXPECT_EQ(db->connection().queryValue("SELECT cancellation_reason FROM invoices WHERE id = ?", {id})->text(),
              QStringLiteral("Lost receipt"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE id = ? AND order_type = 'creditNote'", {id}), 1);
}

// A till user's keys alone: Enter on the customer opens the picker and
// leads on to the reason; Tab to the products; a scan takes the product of
// that barcode, a name its first match; Enter on the empty search creates.
TEST_F(UnreferencedReturnDialogTest, KeysAloneTakeCustomerReasonProductsAndCreate)
{
    // The cup is added first and its barcode begins with the tea's, so taking the first partial
    // barcode match could pick the wrong product.
    addProductRow(QStringLiteral("cup"), 1.0, QStringLiteral("6291001"));
    const QString tea = addProductRow(QStringLiteral("tea"), 3.0, QStringLiteral("629100"));
    int picked = 0;
    // Wraps the usual picker to count its calls, which shows that one Enter opens it exactly once.
    UnreferencedReturnDialog dialog(*db, std::nullopt, [&](QWidget* parent, const std::vector<Contact>& contacts) {
        ++picked;
        return pickBuyer()(parent, contacts);
    });
    dialog.show();
    // Without an active window focusWidget() may be null, and the key events below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    const auto focused = [] { return QApplication::focusWidget(); };
    ASSERT_TRUE(qobject_cast<QPushButton*>(focused())) << "the dialog opens on the customer";
    QTest::keyClick(focused(), Qt::Key_Return);
    EXPECT_EQ(picked, 1);
    ASSERT_TRUE(dialog.selectedCustomer().has_value());
    ASSERT_TRUE(qobject_cast<QPlainTextEdit*>(focused())) << "the reason is asked next";
    QTest::keyClicks(focused(), QStringLiteral("Lost receipt"));
    QTest::keyClick(focused(), Qt::Key_Tab);
    auto* search = qobject_cast<QLineEdit*>(focused());
    ASSERT_TRUE(search) << "Tab leaves the reason for the product search";
    // A QPlainTextEdit by default takes Tab as a character, so the text is compared to show that
    // none was inserted.
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>()->toPlainText(), QStringLiteral("Lost receipt"));

    // Enter with nothing chosen creates nothing.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // The cup's code also holds the tea's digits: the scan is the tea.
    QTest::keyClicks(search, QStringLiteral("629100"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(dialog.quantity(tea), 1);
    // The search empties after each product taken. The next scan then starts fresh, and Enter on
    // the empty field can mean create.
    EXPECT_TRUE(search->text().isEmpty());
    QTest::keyClicks(search, QStringLiteral("te"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(dialog.quantity(tea), 2);
    EXPECT_EQ(dialog.quantity(QStringLiteral("p-cup")), 0);
    // Nothing matches: nothing added, the text kept to mend.
    QTest::keyClicks(search, QStringLiteral("zzz"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), QStringLiteral("zzz"));
    // Leftover text would make the next Enter another search instead of the creation.
    search->clear();

    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_TRUE(dialog.createdReturnId().has_value()) << dialog.error().value_or(QString()).toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Reads four columns as one text. Two teas at 3.00 make 6.00, plus 0.60 tax is 6.60, and
    // amount_paid equals the total.
    EXPECT_EQ(db->connection()
                  .queryValue("SELECT printf('%s %.2f %.2f %s', order_type, total, amount_paid, payment_method) "
                              "FROM invoices WHERE id = ?",
                              {*dialog.createdReturnId()})
                  ->text(),
              QStringLiteral("creditNote 6.60 6.60 ") + dialog.refundMethodBox()->currentText());
}

TEST_F(UnreferencedReturnDialogTest, RefusedWriteKeepsEverythingChosen)
{
    const QString tea = addProductRow(QStringLiteral("tea"), 3.0);
    // A cash session the file does not hold: the store refuses the note.
    UnreferencedReturnDialog dialog(*db, QStringLiteral("no-such-session"), pickBuyer());
    dialog.chooseCustomer();
    dialog.setReason(QStringLiteral("Lost receipt"));
    dialog.addProduct(ds().products().loadProducts().front());
    // Three differs from the 1 that adding gives, so a quantity reset by the failed submit would
    // show up below.
    dialog.updateQuantity(tea, 3);

    EXPECT_FALSE(dialog.submit());
    ASSERT_TRUE(dialog.error().has_value());
    EXPECT_FALSE(dialog.error()->isEmpty());
    EXPECT_EQ(dialog.quantity(tea), 3);
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    // Counts invoices of every type, so a partly written note would be noticed as well.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices"), 0);
}

TEST_F(UnreferencedReturnDialogTest, MinusAtOneRemovesTheRow)
{
    const QString tea = addProductRow(QStringLiteral("tea"), 3.0);
    UnreferencedReturnDialog dialog(*db, std::nullopt, pickBuyer());
    dialog.setSearchText(QStringLiteral("tea"));
    dialog.addSearchResult(0);
    // Passes 0, which drops the product; quantity() also answers 0 for a product that is not
    // chosen.
    dialog.updateQuantity(tea, dialog.quantity(tea) - 1);
    EXPECT_EQ(dialog.quantity(tea), 0);
    EXPECT_DOUBLE_EQ(dialog.refundTotal(), 0.0);
}

TEST_F(UnreferencedReturnDialogTest, SearchOffersTwentyActiveProductsInCatalogueOrder)
{
    // Names run from item00 to item24, padded to two digits so that text order and number order
    // agree.
    for (int i = 0; i < 25; ++i) addProductRow(QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0')), 1.0);
    // Leaves 24 active matches, still above the limit of 20, and takes out the one that would
    // otherwise come first.
    db->connection().execute("UPDATE products SET is_active = 0 WHERE name = 'item00'");
    UnreferencedReturnDialog dialog(*db, std::nullopt, pickBuyer());
    dialog.setSearchText(QStringLiteral("item"));
    const QStringList rows = dialog.searchResultTexts();
    ASSERT_EQ(rows.size(), 20);
    EXPECT_TRUE(rows.front().startsWith(QStringLiteral("item01")));
    for (const QString& row : rows) EXPECT_FALSE(row.startsWith(QStringLiteral("item00")));
}

TEST_F(UnreferencedReturnDialogTest, PricesAreShownInTheMainCurrency)
{
    // Product prices are held in USD and multiplied by the rate: 2.00 x 90000 is 180000.00, and
    // with tax 198000.00.
    const struct {
        const char* currency;
        double rate;
        const char* row;
        const char* total;  // with the 10 % tax on top
    } cases[] = {{"LBP", 90000.0, "pen\tLBP 180000.00", "LBP 198000.00"}, {"USD", 1.0, "pen\tUSD 2.00", "USD 2.20"}};
    addProductRow(QStringLiteral("pen"), 2.0);
    for (const auto& c : cases) {
        MoneySettings::update([&](MoneySettings& m) {
            m.mainCurrency = QString::fromLatin1(c.currency);
            m.exchangeRate = c.rate;
        });
        // A new dialog for each case, built after the settings change, so no text from the
        // previous currency remains.
        UnreferencedReturnDialog dialog(*db, std::nullopt, pickBuyer());
        dialog.setSearchText(QStringLiteral("pen"));
        ASSERT_EQ(dialog.searchResultTexts().size(), 1) << c.currency;
        EXPECT_EQ(dialog.searchResultTexts().front(), QString::fromLatin1(c.row));
        dialog.addSearchResult(0);
        EXPECT_EQ(dialog.refundTotalLabel()->text(),
                  QStringLiteral("Refund Total: ") + QString::fromLatin1(c.total));
    }
}

TEST_F(UnreferencedReturnDialogTest, ArabicRunsRightToLeftWithItsOwnTexts)
{
    const QString tea = addProductRow(QStringLiteral("tea"), 3.0, QStringLiteral("629100"), 7);
    // Set before the dialog is built, so that its title, texts and direction are made in Arabic.
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    UnreferencedReturnDialog dialog(*db, std::nullopt, pickBuyer());
    EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("مرتجع بدون مرجع"));
    dialog.chooseCustomer();
    dialog.setReason(QStringLiteral("إيصال مفقود"));
    dialog.setSearchText(QStringLiteral("te"));
    dialog.addSearchResult(0);
    EXPECT_EQ(dialog.quantity(tea), 1);
    EXPECT_TRUE(dialog.refundTotalLabel()->text().startsWith(QStringLiteral("إجمالي الاسترداد")))
        << dialog.refundTotalLabel()->text().toStdString();
    EXPECT_TRUE(dialog.createButton()->isEnabled());
    dialog.resize(550, 600);
    test::grabToPng(&dialog, QStringLiteral("unreferenced_return_dialog_ar"));
    // The locale service is shared by the whole process, and other tests compare English texts.
    // The checks above are EXPECTs, which continue after a failure, so a failed one does not skip
    // this reset.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo
