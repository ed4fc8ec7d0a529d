// The cart sidebar built offscreen as the till builds it: every change goes
// out through a callback and comes back as new inputs. The line editor keeps
// its line across redraws, keys reach the line, the order button follows the
// placing rule and drops a lapsed time, and the + and - buttons. Grabs the
// panel in English and Arabic when ORVO_SCREENSHOTS names a folder.
#include "app/core/user_session.h"
#include "app/features/pos/widgets/cart_line_editor.h"
#include "app/features/pos/widgets/cart_line_note_dialog.h"
#include "app/features/pos/widgets/cart_line_row.h"
#include "app/features/pos/widgets/cart_order_actions.h"
#include "app/features/pos/widgets/cart_sidebar.h"
#include "app/features/pos/widgets/cart_sidebar_order_button.h"
#include "app/features/pos/widgets/numpad.h"
#include "app/features/pos/widgets/pos_content.h"
#include "app/l10n/app_localizations.h"
#include "app/models/money_settings.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/theme_change.h"
#include "tests/support/drawn_order.h"
#include "tests/support/english_left.h"
#include "tests/support/readability.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"
#include "tests/support/try_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QEnterEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

Product sidebarProduct(const char* id, const char* name, double price)
{
    Product p;
    p.id = QString::fromLatin1(id);
    p.name = QString::fromUtf8(name);
    p.price = price;
    p.cost = price / 2;
    return p;
}

// The till's part: holds the tab and hands the panel its inputs after each change.
struct SidebarTill {
    CartSidebar sidebar;
    CartLines cart;
    std::optional<Contact> customer;
    OrderType type = OrderType::posOrder;
    std::optional<QDateTime> scheduled;
    std::optional<double> orderDiscount;
    std::optional<db::PosSession> session;
    bool returns = false;
    bool startSession = false;
    QStringList calls;

    SidebarTill()
    {
        sidebar.resize(380, 720);
        cart.push_back(CartItem::make(sidebarProduct("tea", "Mint tea", 3.5), 2));
        auto pizza = CartItem::make(sidebarProduct("pizza", "Pizza Margherita", 10.0), 1,
                                    {SelectedAttributeOption{QStringLiteral("l"), QStringLiteral("Large"), 2.0}});
        pizza->discountPercent = 10.0;
        pizza->notes = QStringLiteral("No olives");
        cart.push_back(pizza);
        cart.push_back(CartItem::make(sidebarProduct("cake", "Chocolate cake", 4.25), 1));
        redraw();
    }

    // Draws the panel `width` wide at the start of `till` (a 600-high window)
    // and shows it; true once the window is on screen.
    [[nodiscard]] bool shownIn(QWidget& till, int width)
    {
        redraw();
        sidebar.setParent(&till);
        sidebar.setGeometry(0, 0, width, 600);
        till.show();
        const bool exposed = QTest::qWaitForWindowExposed(&till, 30000);
        QApplication::processEvents();
        return exposed;
    }
    void redraw()
    {
        CartSidebarInputs in;
        in.cart = cart;
        for (const auto& l : cart) in.total += l->lineTotal();
        in.customer = customer;
        in.orderType = type;
        in.scheduledTime = scheduled;
        in.orderDiscountPercent = orderDiscount;
        in.session = session;
        in.onOrderTypeChanged = [this](OrderType t) {
            type = t;
            redraw();
        };
        in.onChangeItemQuantity = [this](const CartLine& l, int q) {
            calls << QStringLiteral("quantity %1").arg(q);
            l->quantity = q;
            redraw();
        };
        in.onRemoveFromCart = [this](const CartLine& l) {
            calls << QStringLiteral("remove one");
            std::erase(cart, l);
            redraw();
        };
        in.onRemoveItemCompletely = in.onRemoveFromCart;
        in.onChangeItemDiscount = [this](const CartLine& l, std::optional<double> d) {
            l->discountPercent = d;
            redraw();
        };
        in.onScheduledTimeChanged = [this](std::optional<QDateTime> t) {
            calls << (t ? QStringLiteral("schedule") : QStringLiteral("schedule cleared"));
            scheduled = t;
            redraw();
        };
        in.onCheckout = [this] { calls << (scheduled ? QStringLiteral("checkout scheduled") : QStringLiteral("checkout")); };
        in.onQuickCheckout = [this] { calls << QStringLiteral("quick"); };
        if (startSession) in.onStartSession = [this] { calls << QStringLiteral("start session"); };
        in.enablePosReturns = returns;
        if (returns) in.onOpenReturnFromPos = [this] { calls << QStringLiteral("return"); };
        sidebar.setInputs(std::move(in));
    }
};

void pressKeys(CartSidebar& sidebar, std::initializer_list<int> keys)
{
    ulong t = 10'000;
    for (const int key : keys) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        event.setTimestamp(t += 200);
        EXPECT_TRUE(sidebar.handleKey(event)) << key;
    }
}

class CartSidebarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::applyTheme();
        UserSession::begin(QStringLiteral("cashier"));
    }
    void TearDown() override
    {
        UserSession::end();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

}  // namespace

TEST_F(CartSidebarTest, LineEditorKeysReachTheLineAcrossRedraws)
{
    SidebarTill till;
    EXPECT_FALSE(till.sidebar.isLineEditorOpen());
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier);
    EXPECT_FALSE(till.sidebar.handleKey(idle));  // no editor: the key is not the panel's

    const CartLine tea = till.cart.front();
    const auto rowsBefore = till.sidebar.lineRows();
    till.sidebar.toggleLine(tea);
    ASSERT_TRUE(till.sidebar.isLineEditorOpen());
    CartLineEditor* editor = till.sidebar.lineEditor();
    // Asked ahead of shortcuts: the editor's keys are claimed, nothing changes yet.
    QKeyEvent claim(QEvent::ShortcutOverride, Qt::Key_P, Qt::ControlModifier);
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(till.sidebar.handleKey(claim));
    EXPECT_FALSE(till.sidebar.handleKey(other));
    EXPECT_EQ(editor->state().mode(), CartLineEditorState::Mode::quantity);
    pressKeys(till.sidebar, {Qt::Key_Q, Qt::Key_1, Qt::Key_2});
    EXPECT_EQ(tea->quantity, 12);
    EXPECT_EQ(till.sidebar.lineEditor(), editor);  // the same editor through every redraw
    EXPECT_EQ(till.calls.join(','), "quantity 1,quantity 12");
    EXPECT_EQ(till.sidebar.lineRows(), rowsBefore);  // rows are kept by line, not rebuilt per redraw

    // The numpad's keys do the same as the keyboard's.
    Numpad* pad = editor->numpad();
    pad->resize(240, pad->heightForWidth(240));
    QTest::mouseClick(pad, Qt::LeftButton, {}, pad->keyRect(QStringLiteral("backspace")).center());
    EXPECT_EQ(tea->quantity, 1);

    // Tapping the line again closes the editor; removing the line drops it too.
    till.sidebar.toggleLine(tea);
    EXPECT_FALSE(till.sidebar.isLineEditorOpen());
    till.sidebar.toggleLine(tea);
    std::erase(till.cart, tea);
    till.redraw();
    EXPECT_FALSE(till.sidebar.isLineEditorOpen());
    QKeyEvent after(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier);
    EXPECT_FALSE(till.sidebar.handleKey(after));
}

// A line discount's chip reads with its places, as the order discount does.
TEST_F(CartSidebarTest, ALineDiscountChipShowsItsPlaces)
{
    SidebarTill till;
    const struct {
        double percent;
        const char* chip;
    } cases[] = {{12.5, "-12.5%"}, {0.25, "-0.25%"}, {100.0 / 3.0, "-33.33%"}, {100, "-100%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        till.cart[1]->discountPercent = c.percent;
        till.redraw();
        const CartLineRow* pizza = till.sidebar.lineRows()[1];
        EXPECT_EQ(pizza->discountChipText(), QString::fromLatin1(c.chip));
        EXPECT_TRUE(pizza->priceText().contains(QStringLiteral(" %1 ").arg(QString::fromLatin1(c.chip))))
            << pizza->priceText().toStdString();
    }
}

TEST_F(CartSidebarTest, PlusAndMinusButtonsOfALine)
{
    SidebarTill till;
    till.sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
    const auto rows = till.sidebar.lineRows();
    ASSERT_EQ(rows.size(), 3u);
    CartLineRow* cake = rows[2];
    const CartLine cakeLine = cake->line();
    QTest::mouseClick(cake, Qt::LeftButton, {}, cake->partRect(CartLineRow::Part::plus).center());
    EXPECT_EQ(cakeLine->quantity, 2);
    QTest::mouseClick(cake, Qt::LeftButton, {}, cake->partRect(CartLineRow::Part::minus).center());
    EXPECT_EQ(cakeLine->quantity, 1);
    // At quantity 1 the "-" takes the line away.
    QTest::mouseClick(cake, Qt::LeftButton, {}, cake->partRect(CartLineRow::Part::minus).center());
    EXPECT_EQ(till.cart.size(), 2u);
    EXPECT_EQ(till.calls.join(','), "quantity 2,quantity 1,remove one");
}

// A long cart (50 lines) scrolled to its middle: the + and - of a line in
// view change that line and leave the list where it was, so the next press
// lands on the same row; a line taken away does not send the list back to
// its top or end.
TEST_F(CartSidebarTest, ALongCartStaysUnderThePointerWhileItsLinesChange)
{
    SidebarTill till;
    till.cart.clear();
    for (int i = 0; i < 50; ++i) {
        const QByteArray id = "p" + QByteArray::number(i);
        const QByteArray name = "Product " + QByteArray::number(i);
        till.cart.push_back(CartItem::make(sidebarProduct(id.constData(), name.constData(), 2.0 + i), 1));
    }
    till.redraw();
    till.sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
    auto* list = till.sidebar.findChild<QScrollArea*>(QStringLiteral("cartLines"));
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 5000));
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    const int scrolled = bar->value();
    // The first row wholly in view.
    const auto inView = [&] {
        for (CartLineRow* row : till.sidebar.lineRows()) {
            const QRect onList(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
            if (list->viewport()->rect().contains(onList)) return row;
        }
        return static_cast<CartLineRow*>(nullptr);
    };
    CartLineRow* row = inView();
    ASSERT_NE(row, nullptr);
    const CartLine line = row->line();
    const QPoint where = row->mapTo(list->viewport(), row->partRect(CartLineRow::Part::plus).center());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->partRect(CartLineRow::Part::plus).center());
    QApplication::processEvents();
    EXPECT_EQ(line->quantity, 2);
    EXPECT_EQ(bar->value(), scrolled) << "the list stays where it was";
    CartLineRow* under = qobject_cast<CartLineRow*>(list->viewport()->childAt(where));
    if (!under && list->viewport()->childAt(where)) under = list->viewport()->childAt(where)->findChild<CartLineRow*>();
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->line(), line) << "the same line is under the pointer";
    QTest::mouseClick(row, Qt::LeftButton, {}, row->partRect(CartLineRow::Part::minus).center());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->partRect(CartLineRow::Part::minus).center());
    QApplication::processEvents();
    EXPECT_EQ(till.cart.size(), 49u) << "the line is taken away at quantity 1";
    EXPECT_GT(bar->value(), 0) << "not back at the top";
    EXPECT_LT(bar->value(), bar->maximum()) << "not sent to the end";
}

// The + and - of each line are stops of the keys of their own, named in the
// page's language, in reading order (the + at the line's end, mirrored right
// to left); Space presses them, and the keys stay on the line's button
// through the redraw, or go to the next line when the press removed theirs.
TEST_F(CartSidebarTest, ThePlusAndMinusOfEachLineAreTabStopsInReadingOrder)
{
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
        const char* plus;
        const char* minus;
    };
    for (const Case& c : {Case{"en", Qt::LeftToRight, "Add one Mint tea", "Remove one Mint tea"},
                          Case{"ar", Qt::RightToLeft, "إضافة واحد من Mint tea", "إزالة واحد من Mint tea"}}) {
        SCOPED_TRACE(c.locale);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QApplication::setLayoutDirection(c.direction);
        SidebarTill till;
        till.sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
        const auto rows = till.sidebar.lineRows();
        ASSERT_EQ(rows.size(), 3u);
        CartLineRow* tea = rows[0];
        QAbstractButton* plus = tea->plusButton();
        EXPECT_EQ(plus->accessibleName(), QString::fromUtf8(c.plus));
        EXPECT_EQ(tea->minusButton()->accessibleName(), QString::fromUtf8(c.minus));
        EXPECT_EQ(plus->toolTip(), plus->accessibleName());
        EXPECT_EQ(plus->geometry(), tea->partRect(CartLineRow::Part::plus));
        // The + stands at the line's end: right in English, left in Arabic.
        EXPECT_EQ(plus->geometry().center().x() > tea->width() / 2, c.direction == Qt::LeftToRight);
        EXPECT_TRUE((plus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus);

        plus->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> order{plus, tea->minusButton(), rows[1]->plusButton(), rows[1]->minusButton()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(till.sidebar.focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(till.sidebar.focusWidget(), order[i]) << i;
        }
        QTest::keyClick(till.sidebar.focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(till.sidebar.focusWidget(), order[2]);

        // Space on a focused +: one more, the keys still on that +.
        plus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(plus, Qt::Key_Space);
        EXPECT_EQ(tea->line()->quantity, 3);
        EXPECT_EQ(till.sidebar.focusWidget(), tea->plusButton());
        // The cake's - at quantity 1 removes its line: the keys go to the - of the line before, not to nothing.
        QAbstractButton* cakeMinus = rows[2]->minusButton();
        cakeMinus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cakeMinus, Qt::Key_Space);
        ASSERT_EQ(till.cart.size(), 2u);
        QWidget* now = till.sidebar.focusWidget();
        ASSERT_TRUE(now);
        EXPECT_TRUE(now->isVisible());
        EXPECT_EQ(now, till.sidebar.lineRows().back()->minusButton());
    }
}

TEST_F(CartSidebarTest, OrderButtonFollowsThePlacingRuleAndDropsALapsedTime)
{
    SidebarTill till;
    CartSidebarOrderButton* button = till.sidebar.orderButton();
    till.type = OrderType::salesOrder;
    till.redraw();
    EXPECT_FALSE(till.sidebar.banner()->isHidden());
    EXPECT_EQ(till.sidebar.banner()->text().contains(QStringLiteral("Customer required for sales orders")), true);
    till.sidebar.placeOrder();
    EXPECT_TRUE(till.calls.isEmpty());  // disabled: nothing goes out

    Contact c;
    c.name = QStringLiteral("Nadia Haddad");
    till.customer = c;
    till.scheduled = QDateTime::currentDateTime().addSecs(7200);
    till.redraw();
    EXPECT_TRUE(till.sidebar.banner()->isHidden());
    till.sidebar.placeOrder();
    EXPECT_EQ(till.calls.join(','), "checkout scheduled");

    // A time that has passed: the order goes out now and the time is dropped first.
    till.calls.clear();
    till.type = OrderType::posOrder;
    till.customer.reset();
    till.scheduled = QDateTime::currentDateTime().addSecs(-60);
    till.redraw();
    EXPECT_TRUE(till.sidebar.banner()->isHidden());
    till.sidebar.quickOrder();
    EXPECT_EQ(till.calls.join(','), "schedule cleared,quick");
    EXPECT_FALSE(till.scheduled.has_value());
    (void)button;
}

// The order actions by keys: Space on the plus opens the menu with the focus
// on its first entry, Tab walks its entries, Escape closes it and gives the
// focus back to the plus. The menu sat last in the window's Tab order.
TEST_F(CartSidebarTest, TheOrderActionsMenuIsWalkedByKeys)
{
    SidebarTill till;
    till.sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
    auto* actions = till.sidebar.findChild<CartOrderActions*>();
    ASSERT_TRUE(actions);
    // Made anew at each change; the one before waits hidden for its deletion.
    const auto plus = [&]() -> QToolButton* {
        for (QToolButton* b : actions->findChildren<QToolButton*>(QStringLiteral("orderActionsTrigger")))
            if (!b->isHidden()) return b;
        return nullptr;
    };
    ASSERT_TRUE(plus());
    plus()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plus(), Qt::Key_Space);
    ASSERT_TRUE(actions->isMenuOpen());
    QWidget* focused = till.sidebar.focusWidget();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), QStringLiteral("orderActionsAddNote"));
    QTest::keyClick(focused, Qt::Key_Tab);
    ASSERT_TRUE(till.sidebar.focusWidget());
    EXPECT_EQ(till.sidebar.focusWidget()->objectName(), QStringLiteral("orderActionsSchedule"));
    QTest::keyClick(till.sidebar.focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(till.sidebar.focusWidget());
    EXPECT_EQ(till.sidebar.focusWidget()->objectName(), QStringLiteral("orderActionsDiscount"));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(till.sidebar.handleKey(escape));
    EXPECT_FALSE(actions->isMenuOpen());
    EXPECT_EQ(till.sidebar.focusWidget(), plus()) << "the keys go back to the plus";
}

// The order actions' pills read in either theme: the dark theme's light
// tones took white words at under 2:1.
TEST_F(CartSidebarTest, TheOrderActionsReadInBothThemes)
{
    const test::KeptTheme kept;
    for (const auto& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        SidebarTill till;
        till.sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
        auto* actions = till.sidebar.findChild<CartOrderActions*>();
        ASSERT_TRUE(actions);
        actions->setMenuOpen(true);
        const auto entries = till.sidebar.window()->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^orderActions")));
        ASSERT_EQ(entries.size(), 3);
        for (QPushButton* entry : entries) {
            SCOPED_TRACE(entry->objectName().toStdString());
            const QString sheet = entry->styleSheet();
            const QRegularExpression fill(QStringLiteral("background-color: (#[0-9a-fA-F]{6})"));
            const QRegularExpression ink(QStringLiteral("[^-]color: (#?\\w+)"));
            const auto f = fill.match(sheet), i = ink.match(sheet);
            ASSERT_TRUE(f.hasMatch() && i.hasMatch()) << sheet.toStdString();
            EXPECT_GE(toneContrast(QColor(f.captured(1)), QColor(i.captured(1))), 4.5) << sheet.toStdString();
        }
        actions->setMenuOpen(false);
    }
}

// Enter on "Remove Scheduled Time" as it opens keeps the time; Remove takes it away.
TEST_F(CartSidebarTest, EnterOnRemoveScheduledTimeKeepsTheTime)
{
    SidebarTill till;
    till.sidebar.show();
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Remove");
        till.calls.clear();
        till.scheduled = QDateTime::currentDateTime().addSecs(7200);
        till.redraw();
        auto* actions = till.sidebar.findChild<CartOrderActions*>();
        ASSERT_TRUE(actions);
        ASSERT_TRUE(actions->isTimeActive());
        actions->startSchedule();
        QMessageBox* box = nullptr;
        ORVO_TRY_VERIFY_WITH_TIMEOUT((box = till.sidebar.findChild<QMessageBox*>(QStringLiteral("removeScheduledTimeBox"))) &&
                                         box->isVisible(),
                                     5000);
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->findChild<QAbstractButton*>(QStringLiteral("removeScheduledTime"))->click();
        ORVO_TRY_VERIFY_WITH_TIMEOUT(!till.sidebar.findChild<QMessageBox*>(QStringLiteral("removeScheduledTimeBox")), 5000);
        EXPECT_EQ(till.scheduled.has_value(), enter);
        EXPECT_EQ(till.calls.join(','), enter ? QString() : QStringLiteral("schedule cleared"));
    }
}

// A line's unit price ("x ($3.50)/unit") reads on its row in every theme:
// the darkened grey was near-black on the dark theme's row (about 1.3:1).
TEST_F(CartSidebarTest, ALinesUnitPriceReadsOnItsRowInEveryTheme)
{
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        SCOPED_TRACE(appThemeOptionName(theme.option).toStdString());
        test::applyTheme(theme);
        SidebarTill till;
        till.sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
        const auto rows = till.sidebar.lineRows();
        ASSERT_FALSE(rows.empty());
        CartLineRow* tea = rows[0];
        EXPECT_GE(toneContrast(tea->pricingColor(), tea->tint()), 4.5);
    }
    test::applyTheme();
}

TEST_F(CartSidebarTest, GrabsInEnglishAndArabic)
{
    MoneySettings::update([](MoneySettings& m) { m.taxPercentage = 11.0; });
    for (const char* locale : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        for (const int width : {420, 270}) {
            SidebarTill till;
            till.sidebar.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            till.orderDiscount = 5.0;
            Contact c;
            c.name = rtl ? QString::fromUtf8("نادية حداد") : QStringLiteral("Nadia Haddad");
            till.customer = c;
            till.redraw();
            till.sidebar.resize(width, 760);
            till.sidebar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
            till.sidebar.toggleLine(till.cart[1]);
            QApplication::processEvents();
            EXPECT_TRUE(till.sidebar.isLineEditorOpen());
            if (width == 420) {
                auto* chooser = till.sidebar.findChild<QToolButton*>(QStringLiteral("cartOrderTypeChooser"));
                ASSERT_TRUE(chooser);
                EXPECT_EQ(chooser->text(), rtl ? QString::fromUtf8("طلب نقطة البيع") : QStringLiteral("POS Order"))
                    << "the order type in the page's language";
            }
            test::grabToPng(&till.sidebar, QStringLiteral("cart_sidebar_%1_%2").arg(QString::fromLatin1(locale)).arg(width));
        }
    }
}

TEST_F(CartSidebarTest, TheHeaderKeepsTheCustomerFieldsWordsWhole)
{
    // The till places the panel by hand at 30 % of its width, so no minimum
    // size protects the header: beside an open session the order-type
    // chooser's label is cut first, and "Select Customer" keeps its words.
    for (const char* locale : {"en", "ar"}) {
        const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QWidget till;
        till.resize(1200, 720);
        SidebarTill panel;
        db::PosSession session;
        session.id = QStringLiteral("s1");
        session.openedAt = sql::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-65 * 60));
        panel.session = session;
        panel.redraw();
        panel.sidebar.setParent(&till);
        panel.sidebar.setGeometry(0, 0, 360, 720);
        till.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till, 30000));
        QApplication::processEvents();
        auto* customer = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
        auto* chooser = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartOrderTypeChooser"));
        auto* chip = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartSessionChip"));
        ASSERT_TRUE(customer && chooser && chip);
        EXPECT_TRUE(chip->isVisible());
        EXPECT_EQ(customer->text(), rtl ? QString::fromUtf8("اختر العميل") : QStringLiteral("Select Customer"));
        EXPECT_GE(customer->width(), customer->sizeHint().width()) << locale << ": the field's words are cut";
        EXPECT_LT(chooser->width(), chooser->sizeHint().width()) << locale << ": the chooser gives up its room first";
        EXPECT_EQ(chooser->toolTip(), chooser->text()) << "its whole label stays at hand";
        test::grabToPng(&till, QStringLiteral("cart_sidebar_header_%1").arg(QString::fromLatin1(locale)));
        panel.sidebar.setParent(nullptr);
    }
}

TEST_F(CartSidebarTest, AtTheSmallestWindowTheHeaderCutsNoChip)
{
    // A 1024 px window less the navigation rail: the till gives the panel a
    // compact header, where the chooser is its type's glyph and the other
    // chips keep their short words whole.
    const int width = POSContent::sidebarWidthFor(1024 - 56);
    ASSERT_LT(width, 280 + 24) << "the header is compact at this size";
    struct Case {
        const char* locale;
        bool openSession;
        bool withCustomer;
        bool purchaseWithNewCost = false;  // "save all costs" joins the row
    };
    for (const Case c : {Case{"en", false, false}, Case{"en", true, false}, Case{"en", true, true}, Case{"ar", false, false},
                         Case{"ar", true, false}, Case{"ar", true, true}, Case{"en", true, true, true},
                         Case{"ar", true, true, true}}) {
        const bool rtl = QString::fromLatin1(c.locale) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const std::string where = std::string(c.locale) + (c.openSession ? ", open session" : ", no session")
                                  + (c.withCustomer ? ", a customer" : "") + (c.purchaseWithNewCost ? ", a new cost" : "");
        QWidget till;
        till.resize(1024, 600);
        SidebarTill panel;
        panel.startSession = true;
        if (c.openSession) {
            db::PosSession session;
            session.id = QStringLiteral("s1");
            session.openedAt = sql::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-65 * 60));
            panel.session = session;
        }
        if (c.withCustomer) {
            Contact rania;
            rania.id = QStringLiteral("rania");
            rania.name = QStringLiteral("Rania Haddad");
            panel.customer = rania;
        }
        if (c.purchaseWithNewCost) {
            panel.type = OrderType::purchaseOrder;
            panel.cart[0]->overridePrice = 1.0;
        }
        ASSERT_TRUE(panel.shownIn(till, width));
        std::vector<const char*> chips{"cartSessionChip", "cartCustomerField", "cartOrderTypeChooser"};
        if (c.purchaseWithNewCost) chips.push_back("cartSaveAllCosts");
        for (const char* name : chips) {
            auto* chip = panel.sidebar.findChild<QToolButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(chip) << name;
            ASSERT_TRUE(chip->isVisible()) << where << ": " << name;
            EXPECT_GE(chip->width(), chip->sizeHint().width())
                << where << ": " << name << " '" << chip->text().toStdString() << "' is drawn cut";
            EXPECT_TRUE(panel.sidebar.rect().contains(chip->geometry())) << where << ": " << name << " leaves the panel";
        }
        auto* chooser = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartOrderTypeChooser"));
        EXPECT_TRUE(chooser->text().isEmpty()) << where << ": the compact chooser is its glyph alone";
        EXPECT_EQ(chooser->iconSize(), QSize(18, 18)) << where;
        if (!c.purchaseWithNewCost)
            EXPECT_EQ(chooser->toolTip(), rtl ? QString::fromUtf8("طلب نقطة البيع") : QStringLiteral("POS Order")) << where;
        EXPECT_EQ(chooser->accessibleName(), chooser->toolTip()) << where;
        test::grabToPng(&till, QStringLiteral("cart_sidebar_smallest_%1_%2_%3_%4")
                                   .arg(QString::fromLatin1(c.locale))
                                   .arg(c.openSession)
                                   .arg(c.withCustomer)
                                   .arg(c.purchaseWithNewCost));
        panel.sidebar.setParent(nullptr);
    }
}

TEST_F(CartSidebarTest, TheChosenCustomersFieldIsTintedWithTheThemesPrimary)
{
    // 12 % of the primary on a light panel, 20 % on a dark one, at either
    // header width.
    test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        const ThemeData theme = look.theme();
        test::applyTheme(theme);
        const double share = theme.isDark() ? 0.20 : 0.12;
        for (const int width : {POSContent::sidebarWidthFor(1024 - 56), 380}) {
            const std::string where = std::string(look.name) + " at " + std::to_string(width);
            QWidget till;
            till.resize(1024, 600);
            SidebarTill panel;
            Contact rania;
            rania.id = QStringLiteral("rania");
            rania.name = QStringLiteral("Rania Haddad");
            panel.customer = rania;
            ASSERT_TRUE(panel.shownIn(till, width));
            auto* field = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
            ASSERT_TRUE(field && field->isVisible()) << where;
            const QImage shot = panel.sidebar.grab().toImage();
            const QRect box = field->geometry();
            // Above the words, and beside the field where the panel shows.
            const QColor inside = shot.pixelColor(box.center().x(), box.top() + 4);
            const QColor behind = shot.pixelColor(box.left() - 4, box.top() + 4);
            const QColor primary = theme.scheme.primary;
            const auto mixed = [&](int under, int over) { return under + (over - under) * share; };
            EXPECT_NEAR(inside.red(), mixed(behind.red(), primary.red()), 3) << where;
            EXPECT_NEAR(inside.green(), mixed(behind.green(), primary.green()), 3) << where;
            EXPECT_NEAR(inside.blue(), mixed(behind.blue(), primary.blue()), 3) << where;
            test::grabToPng(&till, QStringLiteral("cart_sidebar_customer_tint_%1_%2").arg(QString::fromLatin1(look.name)).arg(width));
            panel.sidebar.setParent(nullptr);
        }
    }
}

TEST_F(CartSidebarTest, TheMutedWordsOfTheEmptyFieldsReadInEitherLook)
{
    // Muted, but text: the words of the empty customer field and of the open
    // line's "Add note..." (not only the icons beside them) stand out from
    // the panel at 4.5:1 in the light and the dark theme, in either
    // direction and at either header width; so does the open line's price
    // on its row as painted (a little of the highlight over the panel).
    test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        test::applyTheme(look.theme());
        for (const char* locale : {"en", "ar"}) {
            const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
            AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
            QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
            for (const int width : {POSContent::sidebarWidthFor(1024 - 56), 380}) {
                const std::string where = std::string(look.name) + " " + locale + " at " + std::to_string(width);
                QWidget till;
                till.resize(1024, 600);
                SidebarTill panel;
                ASSERT_TRUE(panel.shownIn(till, width));
                auto* field = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
                ASSERT_TRUE(field && field->isVisible()) << where;
                ASSERT_FALSE(field->text().isEmpty()) << where;
                panel.sidebar.toggleLine(panel.cart.front());
                QApplication::processEvents();
                auto* note = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartLineNoteChip"));
                ASSERT_TRUE(note && note->isVisible()) << where;
                const QImage shot = panel.sidebar.grab().toImage().convertToFormat(QImage::Format_RGB32);
                for (const QToolButton* button : {field, note}) {
                    // The button less its border and the icon on its leading side.
                    const int icon = 4 + button->iconSize().width() + 2;
                    QRect words(button->mapTo(&panel.sidebar, QPoint(0, 0)), button->size());
                    words.adjust(3, 3, -3, -3);
                    if (rtl)
                        words.setRight(words.right() - icon);
                    else
                        words.setLeft(words.left() + icon);
                    words = QRect(words.topLeft() * shot.devicePixelRatio(), words.size() * shot.devicePixelRatio());
                    EXPECT_GE(test::textContrast(shot, words), 4.5) << where << ": '" << button->text().toStdString() << "'";
                }
                const CartLineRow* row = panel.sidebar.lineRows().front();
                // Just inside the row's top edge, where nothing but its fill is painted.
                const QColor painted =
                    shot.pixelColor(row->mapTo(&panel.sidebar, QPoint(row->width() / 2, 2)) * shot.devicePixelRatio());
                EXPECT_GE(test::contrastRatio(row->pricingColor().rgb(), painted.rgb()), 4.5)
                    << where << ": the price " << row->pricingColor().name().toStdString() << " on "
                    << painted.name().toStdString();
                test::grabToPng(&till, QStringLiteral("cart_sidebar_no_customer_%1_%2_%3")
                                           .arg(QString::fromLatin1(look.name), QString::fromLatin1(locale))
                                           .arg(width));
                panel.sidebar.setParent(nullptr);
            }
        }
    }
}

TEST_F(CartSidebarTest, TheChosenCustomersAvatarIsTheirPictureInACircleOrAPersonOnALightDisc)
{
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "PNG"));
    const QColor primary = AppTheme::current().scheme.primary;
    for (const bool withPicture : {false, true}) {
        for (const int width : {POSContent::sidebarWidthFor(1024 - 56), 380}) {
            const std::string where = std::string(withPicture ? "a picture" : "no picture") + " at " + std::to_string(width);
            SidebarTill panel;
            Contact rania;
            rania.id = QStringLiteral("rania");
            rania.name = QStringLiteral("Rania Haddad");
            if (withPicture) rania.image = png;
            panel.customer = rania;
            panel.sidebar.resize(width, 600);
            panel.redraw();
            auto* field = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
            ASSERT_TRUE(field) << where;
            const int side = width < 280 + 24 ? 24 : 22;
            EXPECT_EQ(field->iconSize(), QSize(side, side)) << where;
            const QImage avatar = field->icon().pixmap(QSize(side, side), 1.0).toImage();
            ASSERT_EQ(avatar.size(), QSize(side, side)) << where;
            EXPECT_EQ(qAlpha(avatar.pixel(0, 0)), 0) << where << ": the corner is outside the circle";
            const QColor top = avatar.pixelColor(side / 2, 2);
            if (withPicture) {
                EXPECT_EQ(avatar.pixelColor(side / 2, side / 2), QColor(220, 30, 30)) << where;
                EXPECT_EQ(top, QColor(220, 30, 30)) << where << ": the picture fills the circle";
            } else {
                // The disc round the 14 px person is a light tint of the primary.
                EXPECT_GT(top.alpha(), 20) << where;
                EXPECT_LT(top.alpha(), 80) << where;
                EXPECT_NEAR(QColor(top.rgb()).hue(), primary.hue(), 4) << where;
            }
        }
    }
}

TEST_F(CartSidebarTest, TheLinesStandOnThePagesTintedColour)
{
    // The till paints a purchase order's page amber; the list of lines drew
    // a box of the window colour over it.
    struct TintedTill : QWidget {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(120, 80, 20)); }
    };
    test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        test::applyTheme(look.theme());
        TintedTill till;
        till.resize(1024, 600);
        SidebarTill panel;
        panel.type = OrderType::purchaseOrder;
        panel.redraw();
        panel.sidebar.setParent(&till);
        panel.sidebar.setGeometry(0, 0, POSContent::sidebarWidthFor(1024 - 56), 600);
        till.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till, 30000));
        QApplication::processEvents();
        auto* lines = panel.sidebar.findChild<QScrollArea*>(QStringLiteral("cartLines"));
        ASSERT_TRUE(lines && lines->isVisible()) << look.name;
        const QImage shot = till.grab().toImage();
        // Below the last line, where the list is empty.
        const QPoint empty = lines->mapTo(&till, QPoint(lines->width() / 2, lines->height() - 6));
        EXPECT_EQ(shot.pixelColor(empty), QColor(120, 80, 20)) << look.name;
        test::grabToPng(&till, QStringLiteral("cart_sidebar_tinted_%1").arg(QString::fromLatin1(look.name)));
        panel.sidebar.setParent(nullptr);
    }
}

TEST_F(CartSidebarTest, ACutNameEndsInItsEllipsisInEitherDirection)
{
    // Where the field's words are laid out: a Latin name cut on an Arabic
    // page keeps its ellipsis after its last letter, an Arabic one after its.
    struct Case {
        const char* locale;
        const char* name;
        bool nameRtl;
    };
    for (const Case c : {Case{"ar", "Rania Haddad Al-Khatib", false}, Case{"en", "Rania Haddad Al-Khatib", false},
                         Case{"ar", "رانيا حداد الخطيب", true}}) {
        const bool rtl = QString::fromLatin1(c.locale) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const std::string where = std::string(c.locale) + ", " + c.name;
        SidebarTill panel;
        Contact contact;
        contact.id = QStringLiteral("c1");
        contact.name = QString::fromUtf8(c.name);
        panel.customer = contact;
        panel.sidebar.resize(POSContent::sidebarWidthFor(1024 - 56), 600);
        panel.redraw();
        auto* field = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
        ASSERT_TRUE(field) << where;
        const QString shown = field->text();
        const int dots = shown.indexOf(QChar(0x2026));
        ASSERT_GT(dots, 0) << where << ": the name is cut at this width";
        QTextLayout layout(shown, field->font());
        QTextOption option;
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1000);
        layout.endLayout();
        // The ellipsis stands on the far side of the first letter, as the name reads
        // (glyphs compared: the marks that isolate the name have no place of their own).
        const qsizetype letter = shown.indexOf(QString::fromUtf8(c.name).left(1));
        const QList<QGlyphRun> letterRuns = layout.glyphRuns(int(letter), 1);
        const QList<QGlyphRun> dotRuns = layout.glyphRuns(dots, 1);
        ASSERT_FALSE(letterRuns.isEmpty() || dotRuns.isEmpty()) << where;
        const qreal first = letterRuns.front().boundingRect().center().x();
        const qreal afterDots = dotRuns.front().boundingRect().center().x();
        if (c.nameRtl)
            EXPECT_LT(afterDots, first) << where;
        else
            EXPECT_GT(afterDots, first) << where;
    }
}

TEST_F(CartSidebarTest, TheSessionMenuOpensUnderItsChipOnTheScreen)
{
    // The panel at the screen's start edge: on an Arabic page that is the
    // right edge, where the menu ran past the screen.
    for (const char* locale : {"en", "ar"}) {
        const bool rtl = QString::fromLatin1(locale) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget till;
        till.setGeometry(screen.left(), screen.top(), screen.width(), std::min(600, screen.height()));
        SidebarTill panel;
        db::PosSession session;
        session.id = QStringLiteral("s1");
        session.openedAt = sql::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-65 * 60));
        panel.session = session;
        panel.redraw();
        panel.sidebar.setParent(&till);
        const int width = POSContent::sidebarWidthFor(1024 - 56);
        panel.sidebar.setGeometry(rtl ? till.width() - width : 0, 0, width, till.height());
        till.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till, 30000));
        auto* chip = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartSessionChip"));
        ASSERT_TRUE(chip && chip->isVisible()) << locale;
        QTest::mousePress(chip, Qt::LeftButton, {}, chip->rect().center());
        QMenu* menu = panel.sidebar.findChild<QMenu*>(QStringLiteral("cartSessionMenu"));
        ASSERT_TRUE(menu) << locale;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 30000)) << locale;
        const QRect shown = menu->geometry();
        const QRect chipOnScreen(chip->mapToGlobal(QPoint(0, 0)), chip->size());
        EXPECT_TRUE(screen.contains(shown)) << locale << ": the menu leaves the screen";
        if (rtl)
            EXPECT_EQ(shown.right(), chipOnScreen.right()) << "it opens on the right, under the chip";
        else
            EXPECT_EQ(shown.left(), chipOnScreen.left()) << "it opens under the chip";
        menu->close();
        QTest::mouseRelease(chip, Qt::LeftButton, {}, chip->rect().center());
        panel.sidebar.setParent(nullptr);
    }
}

TEST_F(CartSidebarTest, AThemeSwitchedWhileTheTillIsOpenRedrawsTheCustomersAvatar)
{
    test::KeptTheme kept;
    test::applyTheme(AppTheme::lightTheme());
    SidebarTill panel;
    Contact rania;
    rania.id = QStringLiteral("rania");
    rania.name = QStringLiteral("Rania Haddad");
    panel.customer = rania;
    panel.sidebar.resize(POSContent::sidebarWidthFor(1024 - 56), 600);
    panel.redraw();
    auto* field = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
    ASSERT_TRUE(field);
    const auto disc = [field] {
        const QImage avatar = field->icon().pixmap(field->iconSize(), 1.0).toImage();
        return QColor(avatar.pixelColor(avatar.width() / 2, 2).rgb());
    };
    for (const ThemeData& theme : {AppTheme::darkTheme(), AppTheme::lightTheme()}) {
        ThemeChange::apply(theme);
        const QColor primary = theme.scheme.primary;
        const QColor shown = disc();
        EXPECT_NEAR(shown.red(), primary.red(), 8) << (theme.isDark() ? "dark" : "light");
        EXPECT_NEAR(shown.green(), primary.green(), 8) << (theme.isDark() ? "dark" : "light");
        EXPECT_NEAR(shown.blue(), primary.blue(), 8) << (theme.isDark() ? "dark" : "light");
    }
}

TEST_F(CartSidebarTest, TheHeaderMenusMarkTheCurrentTypeAndShowTheSessionActionsWithTheirIcons)
{
    struct Case {
        const char* locale;
        QStringList sessionActions;
        QString posOrder;
    };
    const Case cases[] = {
        {"en", {"Cash In", "Cash Out", "Close Session"}, QStringLiteral("POS Order")},
        {"ar", {QString::fromUtf8("إيداع نقدي"), QString::fromUtf8("صرف نقدي"), QString::fromUtf8("إغلاق الجلسة")},
         QString::fromUtf8("طلب نقطة البيع")},
    };
    for (const Case& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        const bool rtl = QString::fromLatin1(c.locale) == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        SidebarTill till;
        db::PosSession session;
        session.id = QStringLiteral("s1");
        session.openedAt = sql::DateTime::currentDateTime();
        till.session = session;
        till.redraw();
        till.sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
        const auto openMenu = [&](const char* chip, const char* menuName) -> QMenu* {
            till.sidebar.findChild<QToolButton*>(QString::fromLatin1(chip))->click();
            QMenu* menu = nullptr;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                menu = till.sidebar.findChild<QMenu*>(QString::fromLatin1(menuName));
                return menu && menu->isVisible();
            }, 10000)) << menuName;
            return menu;
        };

        QMenu* types = openMenu("cartOrderTypeChooser", "cartOrderTypeMenu");
        ASSERT_TRUE(types);
        QStringList marked;
        for (const QAction* a : types->actions())
            if (a->text().endsWith(QStringLiteral("\t✓"))) marked << a->text().section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(marked, QStringList{c.posOrder}) << c.locale << ": only the current type is checked";
        for (const QAction* a : types->actions()) EXPECT_FALSE(a->icon().isNull()) << "each type shows its colour";
        EXPECT_GE(types->width(), std::max(180, types->sizeHint().width())) << c.locale << ": rows are cut";
        test::grabToPng(types, QStringLiteral("cart_type_menu_%1").arg(QString::fromLatin1(c.locale)));
        types->close();

        QMenu* drawer = openMenu("cartSessionChip", "cartSessionMenu");
        ASSERT_TRUE(drawer);
        QStringList texts;
        for (const QAction* a : drawer->actions()) {
            texts << a->text();
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
        EXPECT_EQ(texts, c.sessionActions);
        test::grabToPng(drawer, QStringLiteral("cart_session_menu_%1").arg(QString::fromLatin1(c.locale)));
        drawer->close();
    }
}

// With returns on, the order-type menu ends in a divider and "Return /
// Refund", icon and words in the theme's error colour (the words had the
// other entries' ink), in both languages and themes; off, neither shows.
TEST_F(CartSidebarTest, TheReturnEntryFollowsTheSettingAndIsWrittenInTheErrorColour)
{
    test::KeptTheme kept;
    struct Case {
        const char* locale;
        const char* themeName;
        ThemeData theme;
        bool returns;
    };
    const Case cases[] = {
        {"en", "ocean", AppTheme::oceanBlueTheme(), true},
        {"ar", "dark", AppTheme::darkTheme(), true},
        {"en", "light", AppTheme::lightTheme(), true},
        {"en", "ocean", AppTheme::oceanBlueTheme(), false},
    };
    for (const Case& c : cases) {
        test::applyTheme(c.theme);
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        const bool rtl = QString::fromLatin1(c.locale) == QLatin1String("ar");
        QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QString where = QStringLiteral("%1 %2 returns %3")
                                  .arg(QString::fromLatin1(c.locale), QString::fromLatin1(c.themeName),
                                       QString::fromLatin1(c.returns ? "on" : "off"));
        SidebarTill till;
        till.returns = c.returns;
        till.redraw();
        till.sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
        till.sidebar.findChild<QToolButton*>(QStringLiteral("cartOrderTypeChooser"))->click();
        QMenu* menu = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            menu = till.sidebar.findChild<QMenu*>(QStringLiteral("cartOrderTypeMenu"));
            return menu && menu->isVisible();
        }, 10000)) << where.toStdString();
        const QList<QAction*> actions = menu->actions();
        const auto entry = std::find_if(actions.begin(), actions.end(),
                                        [](const QAction* a) { return a->text() == QLatin1String("Return / Refund"); });
        const bool divided = std::any_of(actions.begin(), actions.end(), [](const QAction* a) { return a->isSeparator(); });
        if (!c.returns) {
            EXPECT_EQ(entry, actions.end()) << where.toStdString();
            EXPECT_FALSE(divided) << where.toStdString();
            menu->close();
            continue;
        }
        ASSERT_NE(entry, actions.end()) << where.toStdString();
        ASSERT_EQ(*entry, actions.back()) << where.toStdString() << ": it closes the menu";
        EXPECT_TRUE(actions.at(actions.size() - 2)->isSeparator()) << where.toStdString();

        // Its words: the row's ink past the icon's column, read from the drawn menu.
        const QImage image = menu->grab().toImage();
        const QRect row = menu->actionGeometry(*entry);
        const QRect words = rtl ? row.adjusted(0, 0, -row.width() / 4, 0) : row.adjusted(row.width() / 4, 0, 0, 0);
        const QColor back = image.pixelColor(row.center().x(), row.top() + 2);
        const QColor error = c.theme.scheme.error;
        const QColor usual = menu->palette().color(QPalette::WindowText);
        int ink = 0, errorInk = 0, strongest = -1;
        QColor strongestInk;
        for (int y = words.top(); y <= words.bottom(); ++y)
            for (int x = words.left(); x <= words.right(); ++x) {
                const QColor p = image.pixelColor(x * image.width() / menu->width(), y * image.height() / menu->height());
                const auto off = [&](const QColor& o) {
                    return std::abs(p.red() - o.red()) + std::abs(p.green() - o.green()) + std::abs(p.blue() - o.blue());
                };
                if (off(back) < 120) continue;
                ++ink;
                if (off(back) > strongest) {
                    strongest = off(back);
                    strongestInk = p;
                }
                if (off(error) < off(usual)) ++errorInk;
            }
        EXPECT_GT(ink, 30) << where.toStdString() << ": the words are drawn";
        const int strongestOff = std::abs(strongestInk.red() - error.red()) + std::abs(strongestInk.green() - error.green())
                                 + std::abs(strongestInk.blue() - error.blue());
        EXPECT_LT(strongestOff, 60) << where.toStdString() << ": the words' full ink is " << strongestInk.name().toStdString()
                                    << ", not the error colour " << error.name().toStdString();
        EXPECT_GT(errorInk * 10, ink * 9) << where.toStdString() << ": the words in the error colour (" << errorInk << " of "
                                     << ink << ")";
        test::grabToPng(menu, QStringLiteral("cart_type_menu_returns_%1_%2").arg(QString::fromLatin1(c.locale), QString::fromLatin1(c.themeName)));
        (*entry)->trigger();
        EXPECT_EQ(till.calls, QStringList{QStringLiteral("return")}) << where.toStdString();
        menu->close();
    }
}

// A press on the session chip while the till redraws the panel (a sync's
// refresh): the menu comes with the press, so a release the redraw moved
// off the chip, or one that never reaches it, loses nothing; without an
// open session the chip still starts one on its click, once.
TEST_F(CartSidebarTest, ThePressOnTheSessionChipSurvivesARedrawBeforeItsRelease)
{
    SidebarTill till;
    int starts = 0;
    db::PosSession session;
    session.id = QStringLiteral("s1");
    session.openedAt = sql::DateTime::currentDateTime();
    till.session = session;
    till.redraw();
    till.sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar, 30000));
    auto* chip = till.sidebar.findChild<QToolButton*>(QStringLiteral("cartSessionChip"));
    ASSERT_TRUE(chip && chip->isVisible());
    const QPoint at = chip->rect().center();
    QTest::mousePress(chip, Qt::LeftButton, {}, at);
    till.redraw();
    till.sidebar.resize(till.sidebar.width() + 40, till.sidebar.height());  // laid out again
    QCoreApplication::processEvents();
    QMenu* menu = till.sidebar.findChild<QMenu*>(QStringLiteral("cartSessionMenu"));
    ASSERT_TRUE(menu && menu->isVisible()) << "the press opened no menu";
    menu->close();
    QTest::mouseRelease(chip, Qt::LeftButton, {}, at + QPoint(chip->width(), 0));
    EXPECT_FALSE(chip->isDown());

    // No session: the click opens the start, once.
    till.session.reset();
    till.redraw();
    CartSidebarInputs in = till.sidebar.inputs();
    in.onStartSession = [&starts] { ++starts; };
    till.sidebar.setInputs(std::move(in));
    ASSERT_TRUE(chip->isVisible());
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(till.sidebar.findChild<QMenu*>(QStringLiteral("cartSessionMenu")) &&
                 till.sidebar.findChild<QMenu*>(QStringLiteral("cartSessionMenu"))->isVisible());
}

TEST_F(CartSidebarTest, HeaderChipsThatOpenSomethingEndInADropDownArrowInTheirNormalForm)
{
    struct Case {
        int width;
        bool withCustomer;
        bool arrows;
    };
    for (const Case& c : {Case{380, false, true}, Case{380, true, true}, Case{250, true, false}}) {
        QWidget till;
        till.resize(1200, 720);
        SidebarTill panel;
        db::PosSession session;
        session.id = QStringLiteral("s1");
        session.openedAt = sql::DateTime::currentDateTime();
        panel.session = session;
        if (c.withCustomer) {
            Contact customer;
            customer.name = QStringLiteral("Nadia Haddad");
            panel.customer = customer;
        }
        panel.redraw();
        panel.sidebar.setParent(&till);
        panel.sidebar.setGeometry(0, 0, c.width, 720);
        till.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&till, 30000));
        QApplication::processEvents();
        const auto arrow = [&](const char* chip) {
            return panel.sidebar.findChild<QToolButton*>(QString::fromLatin1(chip))->property("dropArrow").toBool();
        };
        const std::string where = std::to_string(c.width) + (c.withCustomer ? " with a customer" : "");
        EXPECT_EQ(arrow("cartSessionChip"), c.arrows) << where;
        EXPECT_EQ(arrow("cartOrderTypeChooser"), c.arrows) << where;
        EXPECT_EQ(arrow("cartCustomerField"), c.arrows && c.withCustomer) << where << ": \"Select Customer\" has none";
        test::grabToPng(&till, QStringLiteral("cart_sidebar_arrows_%1_%2").arg(c.width).arg(c.withCustomer));
        panel.sidebar.setParent(nullptr);
    }
}

TEST_F(CartSidebarTest, LineNoteDialogTrimsClearsAndCancels)
{
    struct Case {
        std::optional<QString> before;
        const char* typed;  // nullptr: the text is left as it was
        const char* button;
        std::optional<QString> answer;
        bool answered;
    };
    const Case cases[] = {
        {std::nullopt, "  extra hot  ", "save", QStringLiteral("extra hot"), true},
        {QStringLiteral("old"), "   ", "save", std::nullopt, true},  // blanks are no note
        {QStringLiteral("old"), nullptr, "clear", std::nullopt, true},
        {QStringLiteral("old"), "new", "cancel", std::nullopt, false},
    };
    for (const Case& c : cases) {
        bool answered = false;
        std::optional<QString> answer = QStringLiteral("unset");
        auto* dialog = new CartLineNoteDialog(c.before, [&](const std::optional<QString>& note) {
            answered = true;
            answer = note;
        });
        if (c.typed) dialog->field()->setPlainText(QString::fromUtf8(c.typed));
        const QString button = QString::fromLatin1(c.button);
        if (button == QLatin1String("save")) dialog->save();
        else if (button == QLatin1String("clear")) dialog->clearNote();
        else dialog->reject();
        EXPECT_EQ(answered, c.answered) << c.button;
        if (c.answered) { EXPECT_EQ(answer, c.answer) << c.button; }
    }
}

// The cart by keyboard: Up and Down walk the lines (from the first or the
// last when none is open), Q opens the newest line in quantity, Delete
// removes the open line, Escape closes the "+" menu before the line; a
// grid with the focus keeps its own arrows.
TEST_F(CartSidebarTest, TheCartsKeysChooseEditAndRemoveLinesAndEscapeClosesWhatIsOnTop)
{
    SidebarTill till;
    till.sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&till.sidebar));
    const auto key = [&](int k) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        return till.sidebar.handleKey(event);
    };
    const auto open = [&]() -> CartLine {
        return till.sidebar.lineEditor() ? till.sidebar.lineEditor()->line() : CartLine();
    };
    const CartLine tea = till.cart[0], pizza = till.cart[1], cake = till.cart[2];
    struct Step {
        int key;
        bool taken;
        CartLine open;
    };
    const Step steps[] = {
        {Qt::Key_Escape, false, nullptr},  // nothing on top: not the cart's
        {Qt::Key_Down, true, tea},         {Qt::Key_Down, true, pizza}, {Qt::Key_Down, true, cake},
        {Qt::Key_Down, true, cake},        // stays on the last
        {Qt::Key_Up, true, pizza},         {Qt::Key_Escape, true, nullptr},
        {Qt::Key_Up, true, cake},          // from the last when none is open
        {Qt::Key_Escape, true, nullptr},   {Qt::Key_Q, true, cake},  // the newest line, in quantity
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key).toString().toStdString());
        EXPECT_EQ(key(s.key), s.taken);
        EXPECT_EQ(open(), s.open);
    }
    EXPECT_EQ(till.sidebar.lineEditor()->state().mode(), CartLineEditorState::Mode::quantity);
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(till.cart.size(), 2u);
    EXPECT_FALSE(till.sidebar.isLineEditorOpen());
    EXPECT_FALSE(key(Qt::Key_Delete)) << "no open line: nothing removed";
    EXPECT_EQ(till.cart.size(), 2u);

    // The "+" menu is closed by Escape before the open line.
    ASSERT_TRUE(key(Qt::Key_Down));
    auto* trigger = till.sidebar.findChild<QToolButton*>(QStringLiteral("orderActionsTrigger"));
    ASSERT_TRUE(trigger);
    trigger->click();
    auto* actions = till.sidebar.findChild<CartOrderActions*>();
    ASSERT_TRUE(actions && actions->isMenuOpen());
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(actions->isMenuOpen());
    EXPECT_TRUE(till.sidebar.isLineEditorOpen());
    EXPECT_TRUE(key(Qt::Key_Escape));
    EXPECT_FALSE(till.sidebar.isLineEditorOpen());

    // Tab reaches the order button; Enter there opens the checkout.
    CartSidebarOrderButton* order = till.sidebar.orderButton();
    EXPECT_TRUE(order->focusPolicy() & Qt::TabFocus);
    till.calls.clear();
    QTest::keyClick(order, Qt::Key_Return);
    EXPECT_EQ(till.calls, QStringList{QStringLiteral("checkout")});

    // A list with the focus moves its own current item.
    QListWidget grid;
    grid.addItems({QStringLiteral("a"), QStringLiteral("b")});
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    grid.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.hasFocus(); }, 5000));
    EXPECT_FALSE(key(Qt::Key_Down));
    EXPECT_FALSE(till.sidebar.isLineEditorOpen());
}

// In Arabic every amount of the bar reads as it is written, the tax after
// the discount's Arabic word as well as the discount itself.
TEST_F(CartSidebarTest, ArabicTotalsDrawEachAmountAsWritten)
{
    CartSidebarFigures f;
    f.lineDiscount = 1.2;
    f.orderDiscount = 1.1;
    f.taxes = 1.46;
    f.grandTotal = 22.41;
    MoneySettings money;
    money.showTaxes = true;
    const CartTotalsText text = CartTotalsText::of(f, money, true);
    const QString secondLine = text.discount + QString::fromUtf8(" • ") + text.tax;  // as the order button draws it
    struct Case {
        QString line;
        QString amount;
    };
    for (const Case& c : {Case{text.discount, QStringLiteral("-$2.30")}, Case{text.tax, QStringLiteral("$1.46")},
                          Case{secondLine, QStringLiteral("-$2.30")}, Case{secondLine, QStringLiteral("$1.46")}}) {
        EXPECT_TRUE(test::drawnAsWritten(c.line, c.amount)) << c.line.toStdString();
    }
    const CartTotalsText english = CartTotalsText::of(f, money, false);
    EXPECT_EQ(english.tax, QStringLiteral("$1.46 Tax")) << "no marks in English";
    EXPECT_EQ(english.discount, QStringLiteral("-$2.30 Discount"));

    // The first line of a business in pounds: each currency stays beside its
    // own figure ("403,000 LBP • $4.50"); the pound code had been drawn at the
    // far end, after the dollars.
    MoneySettings::update([](MoneySettings& m) {
        m.mainCurrency = QStringLiteral("LBP");
        m.exchangeRate = 89500;
    });
    CartSidebarFigures pounds;
    pounds.grandTotal = 402750;
    const CartTotalsText shown = CartTotalsText::of(pounds, MoneySettings::current(), true);
    const QString firstLine = shown.grandTotal + QString::fromUtf8(" • ") + shown.secondaryTotal;  // as the order button draws it
    for (const char* amount : {"403,000 LBP", "$4.50"})
        EXPECT_TRUE(test::drawnAsWritten(firstLine, QString::fromLatin1(amount))) << amount;
}

// On the Arabic till a Latin customer name or product name with markup signs
// reads as typed: plain text, drawn as one left-to-right run, so its brackets
// stay where they were typed (the "<" of "<i>Omar</i> & Sons" stood at the far
// end, mirrored) on the customer chip, on the cart's line and in its note.
TEST_F(CartSidebarTest, LatinNamesWithSignsReadAsTypedOnTheArabicTill)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QWidget till;  // before the panel, whose sidebar it holds while shown
    till.resize(1024, 600);
    SidebarTill panel;
    const QString customer = QStringLiteral("<i>Omar</i> & Sons");
    const QString product = QStringLiteral("<b>Tea</b> (hot)");
    Contact omar;
    omar.id = QStringLiteral("c1");
    omar.name = customer;
    panel.customer = omar;
    const QString note = QStringLiteral("(No ice) & <cold>");
    panel.cart = {CartItem::make(sidebarProduct("tea", "<b>Tea</b> (hot)", 3.5), 1)};
    panel.cart.front()->notes = note;
    ASSERT_TRUE(panel.shownIn(till, 420));
    // Drawn from the right, as the Arabic till draws; a text split into runs of
    // different directions had some of its signs moved.
    const auto painted = [](QWidget* widget) {
        test::detail::TextRecordingDevice device(widget->size());
        QPainter painter(&device);
        painter.setLayoutDirection(Qt::RightToLeft);
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return device.texts();
    };
    const auto oneRun = [](const QStringList& runs, const QString& text) {
        return std::any_of(runs.begin(), runs.end(), [&](const QString& run) { return run.contains(text); });
    };
    auto* chip = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartCustomerField"));
    ASSERT_TRUE(chip);
    const QStringList onChip = painted(chip);
    EXPECT_TRUE(oneRun(onChip, customer)) << onChip.join(QLatin1Char('|')).toStdString();
    const QList<CartLineRow*> rows = panel.sidebar.findChildren<CartLineRow*>();
    ASSERT_FALSE(rows.isEmpty());
    // Under the pointer a row paints itself directly, not from its cached picture.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(rows.front(), &enter);
    const QStringList onRow = painted(rows.front());
    EXPECT_TRUE(oneRun(onRow, product)) << onRow.join(QLatin1Char('|')).toStdString();
    // The open line's note, "&" and all.
    panel.sidebar.toggleLine(panel.cart.front());
    QApplication::processEvents();
    auto* noteChip = panel.sidebar.findChild<QToolButton*>(QStringLiteral("cartLineNoteChip"));
    ASSERT_TRUE(noteChip);
    const QStringList onNote = painted(noteChip);
    EXPECT_TRUE(oneRun(onNote, note)) << onNote.join(QLatin1Char('|')).toStdString();
}
