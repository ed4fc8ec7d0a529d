// The till at a counter, by keyboard alone, as the program's own composition
// makes it over a signed-in user's real business file, its receipts printed
// to a queue of the private CUPS server (the `cups` fixture): a scanned
// product, its quantity and discount typed, the customer picked, cash taken
// with change and the receipt printed, every key sent where the focus is;
// keys typed into the popups of the new-customer form never reach the cart;
// and the cash session closed by its button and by Return in Arabic with the
// dialog inside a 1024x600 screen.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/services/startup/injection_container.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/cash_session_controller.h"
#include "app/features/pos/widgets/cash_session_dialogs.h"
#include "app/features/pos/widgets/checkout_dialog.h"
#include "app/features/pos/widgets/checkout_payment_dialog.h"
#include "app/features/pos/widgets/cart_line_row.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/numpad.h"
#include "app/features/pos/widgets/product_grid.h"
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/settings/pages/pos_settings_page_state.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/models/money_settings.h"
#include "app/pages/home_controller.h"
#include "app/services/money/currency_service.h"
#include "app/services/printing/pdf_print_dialog.h"
#include "app/services/printing/print_fonts.h"
#include "app/services/printing/printer_service.h"
#include "app/services/printing/printing_bridge.h"
#include "app/startup/composition.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/language_change.h"
#include "app/widgets/navigator.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composed_till.h"
#include "tests/startup/composition_fixture.h"
#include "tests/support/print_test_tools.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace orvo {
namespace {

class TillKeyboardCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::useTestCups()) << "the cups fixture did not run";
        ASSERT_TRUE(dir.isValid());
        localData = std::make_unique<test::ScopedEnv>("LOCALAPPDATA", dir.path().toUtf8());
        AppLogger::resetForTesting();
        AppLogger::initialize();
        PrintFonts::setFontDir(QStringLiteral(ORVO_TEST_FONT_DIR));
        reinitializeDatabaseForUser(QStringLiteral("cashier"));
        CurrencyService::updateSettings(QStringLiteral("USD"), 1);
        test::composeOnce();
        auto tea = db::ProductsCompanion::insert(QString::fromLatin1(kTea), QStringLiteral("Saffron Tea"), 4, 1.5);
        tea.stockQty = 50;
        tea.displayStockQty = 50;
        tea.barcode = QStringLiteral("7001");
        (void)db().products().insert(tea);
        db().connection().exec("INSERT INTO contacts (id, name, phone_number, is_customer, is_vendor, updated_at)"
                               " VALUES ('c-rania', 'Rania Khoury', '+96170111222', 1, 0, 1)");
        PosSettingsPageState settings([]() -> AppDatabase& { return AppDatabase::getInstance(); });
        ASSERT_TRUE(settings.load());
        ASSERT_TRUE(settings.save().saved);
        db().connection().execute("UPDATE settings SET require_pos_session_before_selling = 0, tax_percentage = 10, tax_included = 0, "
                                  "payment_methods = '[\"Cash\",\"Card\"]'",
                                  {});
        QString url;
        for (const SystemPrinter& p : PrintingBridge::listPrinters())
            if (p.name == QLatin1String(kQueue)) url = p.url;
        ASSERT_FALSE(url.isEmpty()) << "no receipt queue on the private server";
        PrinterService::instance().setDefaultPrinter({url, QString::fromLatin1(kQueue)});
        const QStringList before = jobs();
        earlierJobs = QSet<QString>(before.begin(), before.end());
    }
    void TearDown() override
    {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        delete holder.release();
        test::settleCompositionLoads();
        AppDatabase::closeDatabase();
        MoneySettings::resetForTesting();
        AppLogger::resetForTesting();
        localData.reset();
    }

    static AppDatabase& db() { return AppDatabase::getInstance(); }
    static QString text(const char* sql)
    {
        const auto value = db().connection().queryValue(sql, {});
        if (!value || value->isNull()) return {};
        return value->type() == sql::SqlValue::Type::text ? value->text() : value->toDebugString();
    }
    static QStringList jobs()
    {
        const QDir folder(test::cupsQueueOutput(QString::fromLatin1(kQueue)) + QStringLiteral(".jobs"));
        return folder.entryList({QStringLiteral("*.prn")}, QDir::Files);
    }
    // The text of the job printed since the test began that names `number`
    // (another test may print to the same queue meanwhile).
    QString jobNaming(const QString& number)
    {
        const QDir folder(test::cupsQueueOutput(QString::fromLatin1(kQueue)) + QStringLiteral(".jobs"));
        QString found;
        const auto look = [&] {
            for (const QString& job : jobs()) {
                if (earlierJobs.contains(job)) continue;
                QFile file(folder.filePath(job));
                const QString text = file.open(QIODevice::ReadOnly) ? test::pdfText(file.readAll()) : QString();
                if (text.contains(number)) found = text;
            }
            return !found.isEmpty();
        };
        EXPECT_TRUE(QTest::qWaitFor(look, 120000)) << "no receipt of " << number.toStdString() << " printed";
        return found;
    }

    // The till shown in its own active window, the keys going where its focus is.
    TillPage* makeTill()
    {
        TillPage* till = test::showComposedTill(holder, home);
        if (!till) return nullptr;
        QApplication::setActiveWindow(holder.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(holder.get()));
        return till;
    }
    // Where the keyboard focus is now. The offscreen platform has no window
    // manager to hand the activation back to the till once a dialog over it
    // closes: the till's window is activated again, as a desktop does.
    QWidget* keyTarget()
    {
        const auto target = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        };
        if (!target() && holder) holder->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return target() != nullptr; }, 5000)) << "no window takes the keys";
        return target();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (QWidget* target = keyTarget()) QTest::keyClick(target, key, modifiers);
    }
    void type(const QString& keys)
    {
        for (const QChar c : keys)
            if (QWidget* target = keyTarget()) QTest::keyClick(target, c.toLatin1());
    }
    template <class Dialog>
    static Dialog* waitFor(TillPage& till)
    {
        Dialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = till.findChild<Dialog*>()) && found->isVisible(); }, 10000));
        if (!found) return nullptr;
        EXPECT_TRUE(QTest::qWaitForWindowActive(found));
        // The focus comes as the dialog's window is activated, on a busy machine a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return found->isAncestorOf(QApplication::focusWidget()); }, 5000));
        return found;
    }
    static const CartItem& onlyLine(TillPage& till)
    {
        EXPECT_EQ(till.tabs().activeCart().size(), 1u);
        return *till.tabs().activeCart().front();
    }

    static constexpr char kTea[] = "product-tea";
    static constexpr char kQueue[] = "orvo_receipts";

    QTemporaryDir dir;
    test::TempPreferences preferences;
    std::unique_ptr<test::ScopedEnv> localData;
    HomeController home{&Composition::readHomeFeatureFlags};
    std::unique_ptr<Navigator> holder;
    QSet<QString> earlierJobs;
};

TEST_F(TillKeyboardCompositionTest, AWholeSaleByKeyboardAlonePrintsItsReceiptAndTellsTheChange)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    // F1: the till's keys, closed again by Escape.
    press(Qt::Key_F1);
    QDialog* help = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        help = till->findChild<QDialog*>(QStringLiteral("tillKeysHelp"));
        return help && help->isVisible();
    }, 5000));
    EXPECT_GE(help->findChildren<QLabel*>(QStringLiteral("tillKey")).size(), 10);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isAncestorOf(QApplication::focusWidget()); }, 5000));
    QPointer<QDialog> shown(help);
    press(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 5000));
    // The scanner's burst, then quantity 3 and a 10 % line discount on the scanned line.
    type(QStringLiteral("7001"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->tabs().activeCart().size() == 1; }, 5000)) << "the scan added nothing";
    press(Qt::Key_Q);
    type(QStringLiteral("3"));
    press(Qt::Key_D);
    type(QStringLiteral("10"));
    press(Qt::Key_Escape);
    EXPECT_EQ(onlyLine(*till).quantity, 3);
    EXPECT_EQ(onlyLine(*till).discountPercent.value_or(0.0), 10.0);

    // F2: the customer, found by the first letters of her name and taken with Enter.
    press(Qt::Key_F2);
    ASSERT_TRUE(waitFor<CustomerSelectionDialog>(*till));
    type(QStringLiteral("Rania"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->tabs().active()->customer.has_value(); }, 5000));
    EXPECT_EQ(till->tabs().active()->customer->id, QStringLiteral("c-rania"));

    // F12: the checkout; Ctrl+Enter prints and completes; the cash typed and Enter.
    press(Qt::Key_F12);
    ASSERT_TRUE(waitFor<CheckoutDialog>(*till));
    press(Qt::Key_Return, Qt::ControlModifier);
    CheckoutPaymentDialog* payment = waitFor<CheckoutPaymentDialog>(*till);
    ASSERT_TRUE(payment);
    EXPECT_NEAR(payment->total(), 11.88, 1e-9) << "3 x 4.00 less 10 %, with 10 % tax";
    type(QStringLiteral("20"));
    EXPECT_EQ(payment->findChild<QLabel*>(QStringLiteral("changeDue"))->text(), QStringLiteral("Change: $8.12"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text("SELECT order_number FROM invoices").isEmpty(); }, 30000));
    EXPECT_EQ(text("SELECT customer_id FROM invoices"), QStringLiteral("c-rania"));
    EXPECT_EQ(text("SELECT quantity || ' ' || discount_percent FROM invoice_lines"), QStringLiteral("3 10.0"));
    const QString receipt = jobNaming(text("SELECT order_number FROM invoices"));
    EXPECT_TRUE(receipt.contains(QStringLiteral("$11.88"))) << receipt.toStdString();
    EXPECT_TRUE(till->tabs().activeCart().empty());
}

// Products chosen from the tiles by keys: Tab reaches the grid on its first
// tile, the arrows move the marked tile (mirrored in Arabic) and Return or
// Space add it; the number pad's keys and the cart's lines read as named
// buttons and list items; after the payment of that sale the keys are back
// on the grid with no window activated by hand, and the next cart's
// quantity is typed; the search's Return adds its first match.
TEST_F(TillKeyboardCompositionTest, TilesAreChosenByKeysAndTheKeysComeBackAfterThePayment)
{
    auto mint = db::ProductsCompanion::insert(QStringLiteral("product-mint"), QStringLiteral("Mint Tea"), 3, 1.0);
    mint.stockQty = 50;
    mint.displayStockQty = 50;
    (void)db().products().insert(mint);
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    auto* grid = till->findChild<ProductGridView*>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model() && grid->model()->rowCount() >= 2; }, 10000));
    const auto tileName = [&](int row) { return grid->model()->index(row, 0).data(Qt::DisplayRole).toString(); };
    const auto lineOf = [&](const QString& name) -> const CartItem* {
        for (const auto& line : till->tabs().activeCart())
            if (line->product.name == name) return line.get();
        return nullptr;
    };
    for (int step = 0; step < 80 && !grid->hasFocus(); ++step) press(Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus()) << "Tab never reaches the tiles";
    EXPECT_EQ(grid->currentIndex().row(), 0);
    const struct {
        Qt::LayoutDirection direction;
        Qt::Key next, back;
    } directions[]{{Qt::LeftToRight, Qt::Key_Right, Qt::Key_Left}, {Qt::RightToLeft, Qt::Key_Left, Qt::Key_Right}};
    for (const auto& d : directions) {
        grid->setLayoutDirection(d.direction);
        QTest::keyClick(grid, d.next);
        EXPECT_EQ(grid->currentIndex().row(), 1) << "direction " << d.direction;
        QTest::keyClick(grid, d.back);
        EXPECT_EQ(grid->currentIndex().row(), 0) << "direction " << d.direction;
    }
    grid->setLayoutDirection(Qt::LeftToRight);
    press(Qt::Key_Return);
    press(Qt::Key_Right);
    press(Qt::Key_Space);
    press(Qt::Key_Home);
    press(Qt::Key_Return);
    ASSERT_EQ(till->tabs().activeCart().size(), 2u);
    ASSERT_TRUE(lineOf(tileName(0)) && lineOf(tileName(1)));
    EXPECT_EQ(lineOf(tileName(0))->quantity, 2);
    EXPECT_EQ(lineOf(tileName(1))->quantity, 1);

    // The lines as list items, the number pad's keys as buttons, each named.
    const QList<CartLineRow*> rows = till->findChildren<CartLineRow*>();
    ASSERT_EQ(rows.size(), 2);
    for (CartLineRow* row : rows) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->role(), QAccessible::ListItem);
        const QString name = face->text(QAccessible::Name);
        EXPECT_TRUE(name.contains(QStringLiteral("quantity")) && name.contains(QStringLiteral("price $")) &&
                    name.contains(QStringLiteral("total $")))
            << name.toStdString();
    }
    const CartLineRow* saffron = *std::find_if(rows.begin(), rows.end(), [](CartLineRow* row) {
        return row->accessibleName().startsWith(QStringLiteral("Saffron Tea"));
    });
    const int saffronCount = lineOf(QStringLiteral("Saffron Tea"))->quantity;
    EXPECT_TRUE(saffron->accessibleName().contains(
        QStringLiteral("quantity %1, price $4.00, total $%2.00").arg(saffronCount).arg(4 * saffronCount)))
        << saffron->accessibleName().toStdString();
    press(Qt::Key_Q);
    Numpad* pad = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pad = till->findChild<Numpad*>()) && pad->isVisible(); }, 5000));
    QAccessibleInterface* padFace = QAccessible::queryAccessibleInterface(pad);
    ASSERT_TRUE(padFace);
    QStringList keys;
    for (int i = 0; i < padFace->childCount(); ++i) {
        EXPECT_EQ(padFace->child(i)->role(), QAccessible::Button);
        keys << padFace->child(i)->text(QAccessible::Name);
    }
    for (const char* key : {"1", "0", "Backspace", "Quantity", "Price", "Discount", "Decimal point", "Change sign"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key << " in " << keys.join(QLatin1Char(',')).toStdString();
    press(Qt::Key_Escape);

    // The sale paid by keys; the keys return to the grid by the program alone.
    press(Qt::Key_F12);
    ASSERT_TRUE(waitFor<CheckoutDialog>(*till));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor<CheckoutPaymentDialog>(*till));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text("SELECT order_number FROM invoices").isEmpty(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus() && QApplication::activeWindow() == holder.get(); }, 5000))
        << "the keys are on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(till->tabs().activeCart().size(), 1u);
    press(Qt::Key_Q);
    type(QStringLiteral("3"));
    press(Qt::Key_Escape);
    EXPECT_EQ(till->tabs().activeCart().front()->quantity, 3);

    // Ctrl+F, a few letters, Return: the first match joins the cart.
    press(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("Mint"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->model()->rowCount() == 1; }, 5000));
    const int before = lineOf(QStringLiteral("Mint Tea")) ? lineOf(QStringLiteral("Mint Tea"))->quantity : 0;
    press(Qt::Key_Return);
    ASSERT_TRUE(lineOf(QStringLiteral("Mint Tea")));
    EXPECT_EQ(lineOf(QStringLiteral("Mint Tea"))->quantity, before + 1);
}

// Digits typed into each popup list of the new-customer form (its choice
// lists and any completer) stay in that list: the open cart line behind the
// dialog keeps its discount.
TEST_F(TillKeyboardCompositionTest, KeysTypedIntoThePopupsOfTheCustomerFormNeverReachTheCart)
{
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    till->addToCart(*till->catalogue().productById(QString::fromLatin1(kTea)));
    press(Qt::Key_D);
    type(QStringLiteral("10"));
    // Typed keys pass the scanner's wait once no burst follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return onlyLine(*till).discountPercent.value_or(0.0) == 10.0; }, 5000))
        << "the line editor is not open";

    press(Qt::Key_F2);
    auto* dialog = waitFor<CustomerSelectionDialog>(*till);
    ASSERT_TRUE(dialog);
    dialog->openAddForm();
    QList<QWidget*> popups;
    for (QComboBox* combo : dialog->findChildren<QComboBox*>())
        if (combo->isVisible()) popups << combo;
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) popups << completer->widget();
    ASSERT_FALSE(popups.isEmpty());
    for (QWidget* field : popups) {
        SCOPED_TRACE(field->objectName().toStdString());
        if (auto* combo = qobject_cast<QComboBox*>(field)) {
            combo->showPopup();
        } else {
            field->setFocus();
            qobject_cast<QLineEdit*>(field)->completer()->complete();
        }
        QWidget* popup = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, 5000));
        for (const char digit : {'2', '5', '0'})
            QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, digit);
        EXPECT_EQ(onlyLine(*till).discountPercent.value_or(0.0), 10.0);
        EXPECT_EQ(onlyLine(*till).quantity, 1);
        popup->close();
        QCoreApplication::processEvents();
    }
    dialog->reject();
}

// At 1024x600 in Arabic the close dialog stands inside the screen with its
// three buttons in sight, and Return in the counted cash closes the session.
TEST_F(TillKeyboardCompositionTest, TheCashSessionClosesInArabicOnASmallScreenByReturn)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    announceLanguageChange();
    TillPage* till = makeTill();
    ASSERT_TRUE(till);
    CashSessionController& cash = till->cashSessions();
    auto* start = cash.showOpenSessionDialog();
    ASSERT_TRUE(start);
    start->balanceField()->setText(QStringLiteral("50"));
    start->accept();
    ASSERT_TRUE(cash.openSession());
    const QString session = cash.openSession()->id;
    // Enough movements that the figures scroll.
    for (int i = 0; i < 12; ++i)
        db().connection().execute("INSERT INTO pos_session_movements (id, pos_session_id, type, amount, reason, created_at)"
                                  " VALUES (?, ?, 'cash_in', 1, 'float top-up', ?)",
                                  {QStringLiteral("m%1").arg(i), session, QDateTime::currentSecsSinceEpoch()});

    auto* closing = cash.closeSession();
    ASSERT_TRUE(closing);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(closing));
    const QSize room(1024 - 8, 600 - 40);
    DialogScreenFit::fit(closing, room);
    QCoreApplication::processEvents();
    EXPECT_LE(closing->height(), room.height());
    for (QPushButton* button : {closing->closeButton(), closing->printButton(),
                                closing->findChild<QPushButton*>(QStringLiteral("cashDialogCancel"))}) {
        SCOPED_TRACE(button->text().toStdString());
        const QRect at(button->mapTo(closing, QPoint(0, 0)), button->size());
        EXPECT_TRUE(closing->rect().contains(at)) << "below the dialog's edge";
    }
    EXPECT_EQ(closing->closeButton()->text(), QString::fromUtf8("إغلاق الجلسة"));
    closing->actualField()->setFocus();
    closing->actualField()->setText(QStringLiteral("62"));
    QTest::keyClick(closing->actualField(), Qt::Key_Return);
    EXPECT_TRUE(db().posSessions().findByKey(session)->closedAt) << "Return did not close the session";
    if (auto* after = cash.closedSummary()) after->accept();
}

}  // namespace
}  // namespace orvo
