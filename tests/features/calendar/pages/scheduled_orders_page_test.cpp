// The scheduled orders page offscreen on a real business file: the loaded
// list, the details panel, the filter popup and multi-select in English and
// Arabic (grabbed when ORVO_SCREENSHOTS is set); a quick second completion
// stores one document; bulk completion asks about the actionable orders only
// and names failures in the error colour.
#include "base/sqlite/connection.h"
#include "app/features/calendar/pages/scheduled_order_card_delegate.h"
#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/pages/scheduled_orders_page.h"
#include "app/features/calendar/pages/scheduled_orders_prompts.h"
#include "app/widgets/payment_method_dialog.h"
#include "app/data/app_database.h"
#include "app/features/pos/services/receipt.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/features/pos/services/scheduled_order_completion_service.h"
#include "app/l10n/app_localizations.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/theme/theme_style_sheet.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/english_left.h"
#include "tests/support/line_breaks.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/temp_env.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QLabel>
#include <QDialog>
#include <QTimer>
#include <QTimeEdit>
#include <QCalendarWidget>
#include <QToolButton>
#include <QPointer>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTest>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvo {
namespace {

// Answers every question at once, as told, and keeps what was asked.
class ScriptedPrompts : public ScheduledOrdersPrompts {
public:
    void paymentMethod(QWidget* parent, bool offerPayLater, Answer<QString> answer) override
    {
        payLaterOffered = offerPayLater;
        if (realPaymentDialog) return ScheduledOrdersPrompts::paymentMethod(parent, offerPayLater, std::move(answer));
        answer(method);
    }
    void confirm(QWidget*, const Confirmation& q, std::function<void(int)> answer) override
    {
        asked.push_back(q.message);
        details.push_back(q.detail);
        answer(confirmAnswer);
    }
    void dateTime(QWidget*, const QDateTime&, Answer<QDateTime> answer) override { answer(when); }
    void noteText(QWidget*, const QString&, const QString&, const QString&, const QString&, Answer<QString> answer) override
    {
        answer(note);
    }
    QFuture<bool> printReceipt(const Receipt& receipt) override
    {
        ++printed;
        printedNumbers.push_back(receipt.receiptNumber.value_or(QString()));
        return QtFuture::makeReadyFuture(true);
    }

    std::optional<QString> method = QStringLiteral("Cash");
    bool realPaymentDialog = false;  // ask with the program's own dialog
    int confirmAnswer = 1;
    std::optional<QDateTime> when;
    std::optional<QString> note;
    bool payLaterOffered = false;
    int printed = 0;
    std::vector<QString> printedNumbers;
    std::vector<QString> asked;
    std::vector<QString> details;
};

class ScheduledOrdersPageTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        tea.id = addProductRow(QStringLiteral("tea"), 4.5, QStringLiteral("T-1"), 20);
        tea.name = QStringLiteral("tea");
        tea.price = 4.5;
        cake.id = addProductRow(QStringLiteral("cake"), 12, std::nullopt, 20);
        cake.name = QStringLiteral("cake");
        cake.price = 12;
        prompts = std::make_shared<ScriptedPrompts>();
    }
    void TearDown() override
    {
        page.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        DataServiceFixture::TearDown();
    }
    qint64 store(const QString& name, const QDateTime& when, OrderType type = OrderType::posOrder,
                 std::optional<QString> note = std::nullopt)
    {
        Contact who;
        who.name = name;
        who.phoneNumber = QStringLiteral("+961 3 123 %1").arg(++contacts, 3, 10, QLatin1Char('0'));
        who.id = ds().contacts().addContact(who);
        OrderEvent o;
        o.title = QStringLiteral("%1 #%2 - %3")
                      .arg(type == OrderType::salesOrder      ? QStringLiteral("Sales Order")
                           : type == OrderType::purchaseOrder ? QStringLiteral("Purchase Order")
                                                              : QStringLiteral("POS Order"))
                      .arg(++number, 3, 10, QLatin1Char('0'))
                      .arg(name);
        o.dateTime = when;
        o.items = {CartItem::make(tea, 2), CartItem::make(cake, 1)};
        o.items[0]->discountPercent = 10.0;
        o.items[1]->notes = QStringLiteral("no nuts");
        o.customer = who;
        o.orderType = type;
        o.notes = note;
        o.orderDiscountPercent = 5;
        return CalendarService(*db).addOrderEvent(o).id;
    }
    void open()
    {
        ScheduledOrdersPageOptions options{.openSessionId = [this] { return openSession; },
                                           .onOrdersChanged = [this] {
                                               ++ordersChanged;
                                               return QtFuture::makeReadyFuture();
                                           }};
        options.prompts = prompts;
        page = std::make_unique<ScheduledOrdersPage>(*db, options);
        page->resize(1280, 760);
        page->show();
        waitLoaded();
    }
    void waitLoaded() { EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 20000)); }
    void reloadAndWait()
    {
        page->reload();
        waitLoaded();
    }
    const OrderEvent& listed(qint64 id) const
    {
        for (const OrderEvent& o : page->proxy().orders())
            if (o.id == QString::number(id)) return o;
        throw std::runtime_error("not listed");
    }
    qint64 documents() const { return scalar("SELECT COUNT(*) FROM invoices"); }
    void grab(const QString& name)
    {
        QApplication::processEvents();
        test::grabToPng(page.get(), name);
    }
    void seed()
    {
        const QDateTime now = QDateTime::currentDateTime();
        first = store(QStringLiteral("Sara Haddad"), now.addSecs(-3 * 3600), OrderType::salesOrder, QStringLiteral("Call before delivery"));
        (void)store(QStringLiteral("Omar"), now.addSecs(2 * 3600));
        (void)store(QStringLiteral("Lina"), now.addDays(1));
        (void)store(QStringLiteral("Karim"), now.addDays(3), OrderType::salesOrder);
    }

    Product tea, cake;
    int number = 0;
    int contacts = 0;
    qint64 first = 0;
    std::shared_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<ScheduledOrdersPage> page;
    int ordersChanged = 0;
    std::optional<QString> openSession;
};

TEST_F(ScheduledOrdersPageTest, ListPanelPopupAndMultiSelectInBothLanguages)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        AppLocalizations::setActiveLocale(language);
        number = 0;
        db->connection().execute("DELETE FROM order_events");
        seed();
        open();
        EXPECT_EQ(page->proxy().filtered().size(), 4u);
        grab(QStringLiteral("scheduled_orders_list_") + language);
        page->openOrder(listed(first));
        grab(QStringLiteral("scheduled_orders_panel_") + language);
        page->closePanel();
        page->showFilterPopup();
        QApplication::processEvents();
        if (QWidget* popup = page->findChild<QWidget*>(QStringLiteral("filterPopup"))) {
            test::grabToPng(popup, QStringLiteral("scheduled_orders_popup_") + language);
            popup->close();
        }
        // Scrolled under its first card, the day's header stays pinned on top.
        page->resize(1280, 420);
        QApplication::processEvents();
        page->listView()->verticalScrollBar()->setValue(150);
        QApplication::processEvents();
        const QWidget* pinned = page->findChild<QWidget*>(QStringLiteral("pinnedGroupHeader"));
        ASSERT_NE(pinned, nullptr);
        EXPECT_TRUE(pinned->isVisible());
        grab(QStringLiteral("scheduled_orders_pinned_") + language);
        page->listView()->verticalScrollBar()->setValue(0);
        page->resize(1280, 760);
        page->enterMultiSelectMode(QString::number(first));
        page->selectAllVisible();
        grab(QStringLiteral("scheduled_orders_multiselect_") + language);
        page.reset();
    }
}

// Each card button names its action on hover, in the screen's language; a
// cancelled order's Print says why it is off.
TEST_F(ScheduledOrdersPageTest, CardButtonsNameTheirActionOnHover)
{
    struct Case {
        const char* language;
        bool cancelled;
        QStringList tips;  // left to right
    };
    const Case cases[] = {
        {"en", false, {"Print", "Complete", "Postpone", "Cancel"}},
        {"en", true, {"Cannot print cancelled"}},
        {"ar", false, {"إلغاء", "تأجيل", "إكمال", "طباعة"}},
        {"ar", true, {"لا يمكن طباعة الملغى"}},
    };
    for (const Case& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        number = 0;
        db->connection().execute("DELETE FROM order_events");
        first = store(QStringLiteral("Sara Haddad"), QDateTime::currentDateTime().addSecs(3600));
        open();
        QListView* list = page->listView();
        auto* delegate = qobject_cast<ScheduledOrderCardDelegate*>(list->itemDelegate());
        ASSERT_NE(delegate, nullptr);
        QModelIndex card;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (const OrderEvent* o = page->proxy().orderAt(index); o && o->id == QString::number(first)) card = index;
        }
        ASSERT_TRUE(card.isValid()) << c.language;
        OrderEvent order = listed(first);
        order.isCancelled = c.cancelled;
        const QRect rect = list->visualRect(card);
        QStringList tips;
        QPoint hover;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            for (int y = rect.top(); y <= rect.bottom(); y += 2) {
                const QString tip = delegate->buttonTipAt(order, rect, {x, y});
                if (tip.isEmpty()) continue;
                if (tips.isEmpty() || tips.last() != tip) tips << tip;
                if (hover.isNull()) hover = {x, y};
                break;
            }
        }
        EXPECT_EQ(tips, c.tips) << c.language << (c.cancelled ? " cancelled" : "");
        if (c.cancelled) continue;
        // A hover over the live list shows the tooltip of the button under the pointer.
        QHelpEvent help(QEvent::ToolTip, hover, list->viewport()->mapToGlobal(hover));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::text() == c.tips.first(); }, 5000))
            << c.language << ": " << QToolTip::text().toStdString();
        QToolTip::hideText();
        page.reset();
    }
}

// WCAG's relative luminance and the contrast of two colours (1 to 21).
double scheduledLuminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double scheduledContrast(QRgb a, QRgb b)
{
    const double la = scheduledLuminance(a), lb = scheduledLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Under the application's own style sheet (blue buttons, white text) the
// grouping chip ("by date") is readable: its text stands out from its fill by
// at least the 4.5 contrast asked of body text (blue text on the style's blue
// button measured 1.05).
TEST_F(ScheduledOrdersPageTest, TheGroupingChipsTextStandsOutFromItsFill)
{
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    seed();
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        AppLocalizations::setActiveLocale(language);
        open();
        EXPECT_EQ(page->proxy().groupingKey(), QStringLiteral("date"));
        QApplication::processEvents();
        auto* chip = page->findChild<QPushButton*>(QStringLiteral("groupingChip"));
        ASSERT_TRUE(chip);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chip->isVisible() && chip->width() > 40; }, 5000));
        EXPECT_TRUE(chip->text().startsWith(language == QLatin1String("en") ? QStringLiteral("by date")
                                                                            : QStringLiteral("حسب التاريخ")));
        QImage image(chip->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.drawPixmap(0, 0, chip->grab());
        }
        // The fill is the colour most of the chip's middle row has; the text
        // is the pixel of the text's band furthest from it.
        QMap<QRgb, int> seen;
        const int mid = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) ++seen[image.pixel(x, mid)];
        QRgb fill = seen.firstKey();
        for (auto it = seen.begin(); it != seen.end(); ++it)
            if (it.value() > seen.value(fill)) fill = it.key();
        double best = 1.0;
        for (int y = mid - 4; y <= mid + 4; ++y)
            for (int x = 14; x < image.width() - 14; ++x) best = std::max(best, scheduledContrast(fill, image.pixel(x, y)));
        std::printf("grouping chip: fill %s, text contrast %.2f\n", qPrintable(QColor(fill).name()), best);
        EXPECT_GE(best, 4.5) << "fill " << QColor(fill).name().toStdString();
        page.reset();
    }
    qApp->setStyleSheet(QString());
}

// Under the application's style sheet only the chosen status chip is filled:
// the others lie on the page's own ground (the style's blue button fill made
// every chip look chosen).
TEST_F(ScheduledOrdersPageTest, OnlyTheChosenStatusChipIsFilledUnderTheProgramStyle)
{
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    seed();
    open();
    QApplication::processEvents();
    for (const char* name : {"chip_open", "chip_overdue", "chip_complete", "chip_cancelled", "chip_all"}) {
        auto* chip = page->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(chip) << name;
        ASSERT_TRUE(QTest::qWaitFor([&] { return chip->isVisible() && chip->width() > 40; }, 5000));
        QImage image(chip->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.drawPixmap(0, 0, chip->grab());
        }
        QMap<QRgb, int> seen;
        const int mid = image.height() / 2;
        for (int x = 0; x < image.width(); ++x) ++seen[image.pixel(x, mid)];
        QRgb fill = seen.firstKey();
        for (auto it = seen.begin(); it != seen.end(); ++it)
            if (it.value() > seen.value(fill)) fill = it.key();
        const bool chosen = qstrcmp(name, "chip_open") == 0;
        EXPECT_EQ(QColor(fill) == Qt::white, !chosen) << name << " fill " << QColor(fill).name().toStdString();
    }
    qApp->setStyleSheet(QString());
}

// While loading the page shows only its spinner and text; the header and the
// chips come back with the orders.
TEST_F(ScheduledOrdersPageTest, ALoadShowsOnlyTheLoadingView)
{
    seed();
    open();
    const auto shown = [&](const char* name) { return page->findChild<QWidget*>(QString::fromLatin1(name))->isVisible(); };
    EXPECT_FALSE(shown("loadingView"));
    EXPECT_TRUE(shown("headerRow"));
    EXPECT_TRUE(shown("chipRow"));
    page->reload();
    EXPECT_TRUE(shown("loadingView"));
    EXPECT_TRUE(shown("loadingIndicator"));
    EXPECT_FALSE(shown("headerRow"));
    EXPECT_FALSE(shown("chipRow"));
    EXPECT_FALSE(shown("scheduledOrdersList"));
    waitLoaded();
    EXPECT_FALSE(shown("loadingView"));
    EXPECT_TRUE(shown("headerRow"));
    EXPECT_TRUE(shown("chipRow"));
}

// Each status chip shows its icon, label and count, and the chosen one is
// filled with its own colour; postponing in bulk wears the Cancelled chip's
// colour, apart from the cancel button's red.
TEST_F(ScheduledOrdersPageTest, ChipsShowIconLabelCountAndPostponeWearsTheCancelledColour)
{
    seed();
    open();
    const struct {
        const char* key;
        const char* text;
        int count;
    } chips[] = {{"open", "○ Open  4", 4}, {"overdue", "⚠ Overdue  1", 1}, {"complete", "✓ Complete  0", 0},
                 {"cancelled", "⊘ Cancelled  0", 0}, {"all", "☰ All  4", 4}};
    for (const auto& c : chips) {
        const QString key = QString::fromLatin1(c.key);
        auto* chip = page->findChild<QPushButton*>(QStringLiteral("chip_") + key);
        ASSERT_NE(chip, nullptr) << c.key;
        EXPECT_EQ(chip->text(), QString::fromUtf8(c.text));
        chip->click();
        QApplication::processEvents();
        chip = page->findChild<QPushButton*>(QStringLiteral("chip_") + key);
        EXPECT_TRUE(chip->styleSheet().contains(ScheduledOrdersPage::chipColor(key).name())) << c.key;
        EXPECT_EQ(int(page->proxy().filtered().size()), c.count) << c.key;
    }
    page->findChild<QPushButton*>(QStringLiteral("chip_open"))->click();
    page->enterMultiSelectMode(QString::number(first));
    QApplication::processEvents();
    auto* postpone = page->findChild<QToolButton*>(QStringLiteral("bulkPostpone"));
    auto* cancel = page->findChild<QToolButton*>(QStringLiteral("bulkCancel"));
    ASSERT_NE(postpone, nullptr);
    ASSERT_NE(cancel, nullptr);
    const QString cancelled = ScheduledOrdersPage::chipColor(QStringLiteral("cancelled")).name();
    EXPECT_TRUE(postpone->styleSheet().startsWith(QStringLiteral("color: ") + cancelled));
    EXPECT_FALSE(cancel->styleSheet().startsWith(QStringLiteral("color: ") + cancelled));
}

// The bulk buttons and Select All are drawn icons in their colours: the
// stopwatch character lost its top in its circle, and the ballot boxes stood
// as small grey text.
TEST_F(ScheduledOrdersPageTest, TheBulkButtonsAndSelectAllAreDrawnIconsInTheirColours)
{
    seed();
    open();
    page->enterMultiSelectMode(QString::number(first));
    QApplication::processEvents();
    // The strongest ink of an icon: its most opaque pixel's colour.
    const auto ink = [](const QIcon& icon, int size) {
        const QImage image = icon.pixmap(size, size).toImage();
        QColor best(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > best.alpha()) best = image.pixelColor(x, y);
        return best;
    };
    const struct {
        const char* name;
        QColor colour;
    } buttons[] = {{"bulkComplete", scheduled_palette::success()},
                   {"bulkPostpone", ScheduledOrdersPage::chipColor(QStringLiteral("cancelled"))},
                   {"bulkCancel", scheduled_palette::error()}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        auto* button = page->findChild<QToolButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->text().isEmpty());
        ASSERT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(14, 14));
        const QColor drawn = ink(button->icon(), 14);
        EXPECT_GT(drawn.alpha(), 200);
        EXPECT_LT(std::abs(drawn.red() - b.colour.red()) + std::abs(drawn.green() - b.colour.green()) +
                      std::abs(drawn.blue() - b.colour.blue()),
                  12)
            << drawn.name().toStdString() << " for " << b.colour.name().toStdString();
    }
    auto* selectAll = page->findChild<QToolButton*>(QStringLiteral("selectAll"));
    ASSERT_NE(selectAll, nullptr);
    EXPECT_TRUE(selectAll->text().isEmpty());
    ASSERT_FALSE(selectAll->icon().isNull());
    const QImage selectIcon = selectAll->icon().pixmap(22, 22).toImage();
    selectAll->click();
    QApplication::processEvents();
    EXPECT_EQ(selectAll->toolTip(), QStringLiteral("Deselect All"));
    EXPECT_NE(selectAll->icon().pixmap(22, 22).toImage(), selectIcon) << "the deselect icon once all are chosen";
}

// A note saved for an order removed meanwhile (on another device, say) is
// told as an error; nothing escapes and the panel keeps what it showed.
TEST_F(ScheduledOrdersPageTest, ANoteForAnOrderGoneMeanwhileIsAnErrorNotACrash)
{
    seed();
    open();
    const OrderEvent order = listed(first);
    prompts->note = QStringLiteral("ring twice");
    const struct {
        const char* what;
        std::function<void()> edit;
    } edits[] = {{"order note", [&] { page->editOrderNote(order); }},
                 {"item note", [&] { page->editItemNote(order, 0); }}};
    EXPECT_EQ(db->connection().execute("DELETE FROM order_events WHERE id = ?", {first}), 1);
    for (const auto& e : edits) {
        page->openOrder(order);
        QSignalSpy messages(page.get(), &ScheduledOrdersPage::messageShown);
        EXPECT_NO_THROW(e.edit()) << e.what;
        ASSERT_EQ(messages.size(), 1) << e.what;
        EXPECT_TRUE(messages[0][0].toString().startsWith(QStringLiteral("Error saving note"))) << e.what;
        EXPECT_EQ(messages[0][1].value<QColor>(), scheduled_palette::error()) << e.what;
        ASSERT_TRUE(page->selectedOrder().has_value());
        EXPECT_EQ(page->selectedOrder()->id, order.id) << e.what;
        EXPECT_FALSE(page->isLoading()) << e.what;
    }
}

// Postponing one order: a new time on its own day reschedules it in place, a
// new day moves it to a follow-up order; a dismissed picker asks nothing more
// and writes nothing.
TEST_F(ScheduledOrdersPageTest, PostponingReschedulesOnTheSameDayAndMovesToAnother)
{
    const QDateTime due(QDate::currentDate().addDays(2), QTime(18, 0));
    const struct {
        const char* what;
        std::optional<QDateTime> when;
        const char* question;  // empty: nothing asked
        const char* message;
        size_t orders;
    } cases[] = {
        {"same day", QDateTime(due.date(), QTime(10, 15)), "reschedule", "rescheduled to", 1},
        {"another day", QDateTime(due.date().addDays(3), QTime(9, 0)), "to a different day", "New order ID:", 2},
        {"dismissed", std::nullopt, "", "", 1},
    };
    for (const auto& c : cases) {
        db->connection().execute("DELETE FROM order_events");
        const qint64 id = store(QStringLiteral("Nadia"), due);
        open();
        prompts->asked.clear();
        prompts->when = c.when;
        QSignalSpy messages(page.get(), &ScheduledOrdersPage::messageShown);
        page->postponeOrder(listed(id));
        if (!c.when) {
            EXPECT_TRUE(prompts->asked.empty()) << c.what;
            reloadAndWait();
            EXPECT_EQ(listed(id).dateTime, due) << c.what;
            EXPECT_FALSE(listed(id).isPostponed) << c.what;
        } else {
            ASSERT_EQ(prompts->asked.size(), 1u) << c.what;
            EXPECT_TRUE(prompts->asked[0].contains(QLatin1String(c.question))) << c.what;
            ASSERT_TRUE(QTest::qWaitFor([&] { return messages.size() == 1; }, 20000)) << c.what;
            EXPECT_TRUE(messages[0][0].toString().contains(QLatin1String(c.message))) << c.what;
            // The new order is named by its id, not by the marker the move leaves on the old one.
            EXPECT_FALSE(messages[0][0].toString().contains(QLatin1String("_POSTPONED_"))) << c.what;
            if (c.orders == 2)
                EXPECT_TRUE(messages[0][0].toString().endsWith(
                    QStringLiteral("New order ID: %1").arg(*CalendarService(*db).followUpOf(id))))
                    << messages[0][0].toString().toStdString();
            EXPECT_EQ(messages[0][1].value<QColor>(), scheduled_palette::info()) << c.what;
            const bool atNewTime = std::any_of(page->proxy().orders().begin(), page->proxy().orders().end(),
                                               [&](const OrderEvent& o) { return o.dateTime == *c.when && !o.isPostponed; });
            EXPECT_TRUE(atNewTime) << c.what;
        }
        EXPECT_EQ(page->proxy().orders().size(), c.orders) << c.what;
        page.reset();
    }
}

TEST_F(ScheduledOrdersPageTest, AQuickSecondCompletionStoresOneDocument)
{
    seed();
    open();
    const OrderEvent order = listed(first);
    page->completeOrder(order);
    page->completeOrder(order);  // before the reload ends
    EXPECT_TRUE(prompts->payLaterOffered) << "a sales order offers Pay Later";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 20000));
    EXPECT_EQ(documents(), 1);
    // What depends on stock (the till) hears of the completion.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ordersChanged >= 1; }, 20000));
    reloadAndWait();
    page->completeOrder(listed(first));  // now completed: refused by the service
    EXPECT_EQ(documents(), 1);
    EXPECT_TRUE(listed(first).isCompleted);
}

// Completing asks with the till's payment method dialog over the page: the
// business's methods with Pay Later for a sales order only, its cash method
// chosen first whatever its case, the chosen name going on to the
// confirmation; a cancelled dialog asks nothing more and stores nothing.
TEST_F(ScheduledOrdersPageTest, CompletionAsksWithThePaymentMethodDialog)
{
    QTemporaryDir local;
    test::ScopedEnv env("LOCALAPPDATA", local.path().toUtf8());
    AppDatabase::reinitializeForUser(QStringLiteral("scheduled"));
    AppDatabase::getInstance().connection().exec("INSERT INTO settings (payment_methods) VALUES ('[\"Card\",\"CASH\"]')");
    seed();
    const qint64 pos = first + 1;
    prompts->realPaymentDialog = true;
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        AppLocalizations::setActiveLocale(language);
        open();
        const auto shownDialog = [&]() -> PaymentMethodDialog* {
            for (auto* dialog : page->findChildren<PaymentMethodDialog*>())
                if (dialog->isVisible()) return dialog;
            return nullptr;
        };
        const auto rows = [](const PaymentMethodDialog* dialog) {
            QStringList texts;
            for (auto* radio : dialog->findChildren<QRadioButton*>(QStringLiteral("paymentMethodOption")))
                texts << radio->text() + (radio->isChecked() ? QStringLiteral("*") : QString());
            return texts;
        };
        const bool en = language == QLatin1String("en");

        page->completeOrder(listed(pos));
        PaymentMethodDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }, 10000));
        EXPECT_EQ(rows(dialog), (QStringList{"Card", "CASH*"}));
        EXPECT_EQ(dialog->windowTitle(), en ? QStringLiteral("Select Payment Method") : QStringLiteral("اختر طريقة الدفع"));
        QApplication::processEvents();
        test::grabToPng(dialog, QStringLiteral("scheduled_orders_payment_") + language);
        dialog->findChild<QPushButton*>(QStringLiteral("paymentMethodCancel"))->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownDialog() == nullptr; }, 10000));
        EXPECT_TRUE(prompts->asked.empty());

        page->completeOrder(listed(first));
        ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = shownDialog()) != nullptr; }, 10000));
        EXPECT_EQ(rows(dialog), (QStringList{"Card", "CASH*", "Pay Later"}));
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("paymentMethodConfirm"));
        EXPECT_EQ(confirm->text(), en ? QStringLiteral("Select") : QStringLiteral("اختيار"));
        prompts->confirmAnswer = 0;
        confirm->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts->details.empty(); }, 10000));
        EXPECT_EQ(prompts->details.back(), (en ? QStringLiteral("Payment Method: %1") : QStringLiteral("طريقة الدفع: %1"))
                                               .arg(QStringLiteral("CASH")));
        prompts->asked.clear();
        prompts->details.clear();
        page.reset();
    }
    EXPECT_EQ(documents(), 0);
    AppDatabase::closeDatabase();
}

TEST_F(ScheduledOrdersPageTest, ACompletionIsASaleOfTheCashSessionOpenWhenItIsMade)
{
    seed();
    open();
    // Opened after the page was made: the completion still finds it.
    db->connection().execute("INSERT INTO pos_sessions (id, opened_at, opening_balance) VALUES (?, ?, 0)",
                             {QStringLiteral("s-day"), sql::DateTime::currentDateTime()});
    openSession = QStringLiteral("s-day");
    page->completeOrder(listed(first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return documents() == 1 && !page->isLoading(); }, 20000));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE pos_session_id = ?", {QStringLiteral("s-day")}), 1);
}

TEST_F(ScheduledOrdersPageTest, BulkCompletionAsksAboutActionableOrdersAndNamesFailures)
{
    seed();
    (void)ScheduledOrderCompletionService(*db).complete(first, QStringLiteral("Cash"));
    // The second selected order cannot complete: it has no items left.
    db->connection().execute("UPDATE order_events SET items = '[]' WHERE id = ?", {first + 1});
    open();
    page->setStatusKey(QStringLiteral("all"));
    QString message;
    QColor colour;
    QObject::connect(page.get(), &ScheduledOrdersPage::messageShown, page.get(), [&](const QString& text, const QColor& c) {
        message = text;
        colour = c;
    });
    page->enterMultiSelectMode();
    for (qint64 id : {first, first + 1, first + 2}) page->toggleOrderSelection(QString::number(id));
    EXPECT_EQ(page->selectedActionableOrders().size(), 2u);
    page->bulkComplete();
    ASSERT_FALSE(prompts->asked.empty());
    EXPECT_EQ(prompts->asked.back(), QStringLiteral("Complete 2 orders? Invoices will be created and inventory updated."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20000));
    EXPECT_EQ(message, QStringLiteral("1 order completed successfully · 1 order failed"));
    EXPECT_EQ(colour, scheduled_palette::error());
    EXPECT_FALSE(page->isMultiSelectMode());
    EXPECT_EQ(documents(), 2);
}

// The Arabic completion notice opens with the order type's Latin label; it still
// reads as an Arabic sentence from the right (it was laid out from the left,
// its closing mark at the start of the second line).
TEST_F(ScheduledOrdersPageTest, TheArabicCompletionNoticeReadsFromTheRight)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const qint64 id = store(QStringLiteral("Sara"), QDateTime::currentDateTime().addDays(1));
    open();
    QString message;
    QObject::connect(page.get(), &ScheduledOrdersPage::messageShown, page.get(),
                     [&](const QString& text, const QColor&) { message = text; });
    page->completeOrder(listed(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20000));
    EXPECT_TRUE(message.contains(QStringLiteral("تم إكماله بنجاح")));
    EXPECT_TRUE(message.isRightToLeft()) << "laid out from the left: " << message.toStdString();
}

// An order cancelled on another till arrives by a sync pull: the page lists it
// as cancelled without being reloaded by hand, the list staying where it was
// scrolled (it stayed open with Complete on, which only answered "Error
// completing order").
TEST_F(ScheduledOrdersPageTest, AnOrderChangedElsewhereIsListedAsItIsNow)
{
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 12; ++i) (void)store(QStringLiteral("Guest %1").arg(i), now.addDays(1 + i));
    const qint64 id = store(QStringLiteral("Sara"), now.addDays(2));
    open();
    page->resize(1280, 420);
    QApplication::processEvents();
    ASSERT_TRUE(listed(id).isPending());
    QScrollBar* bar = page->listView()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    // The write a pull makes on this device's file, as the sync engine announces it.
    CalendarService(*db).markOrderAsCancelled(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed(id).isCancelled; }, 20000)) << "still listed as open";
    EXPECT_EQ(page->proxy().countFor(QStringLiteral("cancelled")), 1);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), scrolled) << "the list jumped back to its top";
}

TEST_F(ScheduledOrdersPageTest, APurchaseOrderIncreasesStockInItsTextsAndPrintsOnRequest)
{
    const qint64 id = store(QStringLiteral("Supplier"), QDateTime::currentDateTime().addDays(1), OrderType::purchaseOrder);
    open();
    QString message;
    QObject::connect(page.get(), &ScheduledOrdersPage::messageShown, page.get(),
                     [&](const QString& text, const QColor&) { message = text; });
    prompts->confirmAnswer = 2;  // Print & Complete
    page->completeOrder(listed(id));
    EXPECT_FALSE(prompts->payLaterOffered);
    ASSERT_FALSE(prompts->asked.empty());
    EXPECT_TRUE(prompts->asked.back().contains(QStringLiteral("scheduled purchase order \"Purchase Order #001\"")));
    EXPECT_TRUE(prompts->asked.back().contains(QStringLiteral("and increase inventory.")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20000));
    EXPECT_EQ(prompts->printed, 1);
    EXPECT_EQ(message, QStringLiteral("Receipt printed and Purchase Order \"Purchase Order #001\" completed successfully! "
                                      "Invoice created and inventory increased."));
}

// The completion notice names the order by its title, whose number (a
// device's "FB0B-P001") is not split at its hyphen when the notice wraps.
TEST_F(ScheduledOrdersPageTest, TheCompletionNoticeKeepsTheOrdersNumberWhole)
{
    const qint64 id = store(QStringLiteral("Supplier"), QDateTime::currentDateTime().addDays(1), OrderType::purchaseOrder);
    db->connection().execute("UPDATE order_events SET title = 'Purchase Order #FB0B-P001 - Supplier' WHERE id = ?", {id});
    open();
    QString message;
    QObject::connect(page.get(), &ScheduledOrdersPage::messageShown, page.get(),
                     [&](const QString& text, const QColor&) { message = text; });
    prompts->confirmAnswer = 1;  // Complete
    page->completeOrder(listed(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20000));
    EXPECT_TRUE(QString(message).remove(QChar(0x2060)).startsWith(
        QStringLiteral("Purchase Order \"Purchase Order #FB0B-P001\" completed successfully!")))
        << message.toStdString();
    EXPECT_FALSE(test::breaksEnglishNumberAtHyphen(message, QStringLiteral("FB0B-")));
}

TEST_F(ScheduledOrdersPageTest, PrintAndCompletePrintsTheStoredNumberAndNothingWhenRefused)
{
    const qint64 id = store(QStringLiteral("Supplier"), QDateTime::currentDateTime().addDays(1), OrderType::purchaseOrder);
    const qint64 other = store(QStringLiteral("Other"), QDateTime::currentDateTime().addDays(1), OrderType::purchaseOrder);
    open();
    QString message;
    QColor colour;
    QObject::connect(page.get(), &ScheduledOrdersPage::messageShown, page.get(), [&](const QString& text, const QColor& c) {
        message = text;
        colour = c;
    });
    prompts->confirmAnswer = 2;  // Print & Complete
    page->completeOrder(listed(id));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20000));
    ASSERT_EQ(prompts->printedNumbers.size(), 1u);
    const auto stored = db->connection().queryValue("SELECT order_number FROM invoices ORDER BY id DESC LIMIT 1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(prompts->printedNumbers[0], stored->text());

    // Completed elsewhere meanwhile: the page's stale card is refused and prints nothing.
    const OrderEvent stale = listed(other);
    (void)ScheduledOrderCompletionService(*db).complete(other, QStringLiteral("Cash"));
    message.clear();
    page->completeOrder(stale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message.isEmpty(); }, 20000));
    EXPECT_EQ(prompts->printed, 1);
    EXPECT_EQ(colour, scheduled_palette::error());
}

// The panel's head shows the status as its own chip with the badge's word, its
// sections lead with their icons; an
// item line shows its quantity and, when discounted, its percent as chips; the
// summary's total amount is in the primary colour like its label.
TEST_F(ScheduledOrdersPageTest, ThePanelShowsTheStatusChipLineChipsAndAPrimaryTotal)
{
    struct Case {
        const char* language;
        int hoursAhead;
        const char* state;  // "", "completed" or "cancelled"
        const char* badge;
    };
    const Case cases[] = {
        {"en", -3, "", "OVERDUE"},     {"en", 3, "", "PENDING"},         {"en", -3, "completed", "DONE"},
        {"en", 3, "cancelled", "CANCELLED"}, {"ar", -3, "", "متأخر"}, {"ar", 3, "completed", "مكتمل"},
    };
    for (const Case& c : cases) {
        const QString what = QStringLiteral("%1 %2 %3").arg(QLatin1String(c.language), QString::number(c.hoursAhead), QLatin1String(c.state));
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        db->connection().execute("DELETE FROM order_events");
        const qint64 id = store(QStringLiteral("Sara Haddad"), QDateTime::currentDateTime().addSecs(c.hoursAhead * 3600));
        if (QLatin1String(c.state) == QLatin1String("completed")) CalendarService(*db).markOrderAsCompleted(id);
        if (QLatin1String(c.state) == QLatin1String("cancelled")) CalendarService(*db).markOrderAsCancelled(id);
        open();
        page->openOrder(listed(id));
        QApplication::processEvents();
        const auto* badge = page->findChild<QLabel*>(QStringLiteral("statusBadgeText"));
        ASSERT_NE(badge, nullptr) << what.toStdString();
        EXPECT_EQ(badge->text(), QString::fromUtf8(c.badge)) << what.toStdString();
        // schedule, total, items, summary and note each lead with their icon
        EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("sectionIcon")).size(), 5) << what.toStdString();
        const auto* title = page->findChild<QLabel*>(QStringLiteral("panelTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->text().contains(QString::fromUtf8(c.badge))) << what.toStdString();
        // tea 2 at 10 % off, cake 1 without a discount
        QStringList quantities, discounts;
        for (const QLabel* l : page->findChildren<QLabel*>(QStringLiteral("quantityChip"))) quantities << l->text();
        for (const QLabel* l : page->findChildren<QLabel*>(QStringLiteral("discountChip"))) discounts << l->text();
        EXPECT_EQ(quantities, (QStringList{QStringLiteral("×2"), QStringLiteral("×1")})) << what.toStdString();
        EXPECT_EQ(discounts, QStringList{QStringLiteral("-10%")}) << what.toStdString();
        const QString total = CurrencyService::formatMainCurrency(page->proxy().grandTotal(listed(id)));
        const QLabel* shownTotal = nullptr;
        for (const QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == total && l->styleSheet().contains(QLatin1String("font-weight: 700"))) shownTotal = l;
        ASSERT_NE(shownTotal, nullptr) << what.toStdString();
        EXPECT_EQ(shownTotal->palette().color(QPalette::WindowText), scheduled_palette::primary()) << what.toStdString();
        page.reset();
    }
}

// The customer chip of the panel opens the stored customer: name, position,
// phone and address, "-" for what the order did not keep; it only shows.
TEST_F(ScheduledOrdersPageTest, TheCustomerChipOpensTheStoredCustomerWithDashesForWhatIsMissing)
{
    struct Case {
        const char* language;
        std::optional<QString> address;
        QStringList labels;  // position, phone, address
        QString name = QStringLiteral("Sara Haddad");
    };
    const Case cases[] = {
        {"en", QStringLiteral("Hamra Street 12"), {"Position", "Phone", "Address"}},
        {"en", std::nullopt, {"Position", "Phone", "Address"}},
        {"ar", std::nullopt, {"المنصب", "الهاتف", "العنوان"}},
        {"en", std::nullopt, {"Position", "Phone", "Address"}, QStringLiteral("Sara & Sons")},
    };
    for (const Case& c : cases) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.language));
        db->connection().execute("DELETE FROM order_events");
        Contact who;
        who.name = c.name;
        who.phoneNumber = QStringLiteral("+961 3 456 %1").arg(++contacts, 3, 10, QLatin1Char('0'));
        who.address = c.address;
        who.id = ds().contacts().addContact(who);
        OrderEvent o;
        o.title = QStringLiteral("POS Order #001 - ") + c.name;
        o.dateTime = QDateTime::currentDateTime().addSecs(3600);
        o.items = {CartItem::make(tea, 1)};
        o.customer = who;
        const qint64 id = CalendarService(*db).addOrderEvent(o).id;
        const qint64 rowsBefore = scalar("SELECT COUNT(*) FROM order_events");
        open();
        page->openOrder(listed(id));
        QApplication::processEvents();
        auto* chip = page->findChild<QPushButton*>(QStringLiteral("customerChip"));
        ASSERT_NE(chip, nullptr);
        QString onChip = test::shownText(chip);
        onChip.remove(QChar(0x2068));  // isolated in its own direction on the Arabic page
        onChip.remove(QChar(0x2069));
        EXPECT_EQ(onChip, c.name) << "the name as typed";
        chip->click();
        QDialog* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = page->findChild<QDialog*>(QStringLiteral("scheduledOrderCustomerDialog"));
            return dialog && dialog->isVisible();
        }, 5000)) << c.language;
        const auto text = [&](const char* name) { return dialog->findChild<QLabel*>(QString::fromLatin1(name))->text(); };
        EXPECT_EQ(text("customerName"), c.name);
        EXPECT_EQ(text("customerPosition"), QStringLiteral("-"));
        EXPECT_EQ(text("customerPhone"), *who.phoneNumber);
        EXPECT_EQ(text("customerAddress"), c.address.value_or(QStringLiteral("-"))) << c.language;
        // Each value starts where its caption does: from the right on the Arabic card, whatever its script
        // (a Latin phone or "-" sat at the far left under right-hand captions).
        const bool ar = QByteArray(c.language) == "ar";
        for (const char* value : {"customerPosition", "customerPhone", "customerAddress"}) {
            QLabel* shownValue = dialog->findChild<QLabel*>(QString::fromLatin1(value));
            const QImage image = shownValue->grab().toImage();
            const QColor ground = image.pixelColor(image.width() / 2, 0);
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != ground) left = std::min(left, x), right = std::max(right, x);
            ASSERT_GE(right, 0) << value;
            const int fromStart = ar ? image.width() - 1 - right : left;
            EXPECT_LE(fromStart, 6) << value << " in " << c.language << ": its text starts away from its caption's side";
        }
        QStringList shown;
        for (const QLabel* l : dialog->findChildren<QLabel*>()) shown << l->text();
        for (const QString& label : c.labels) EXPECT_TRUE(shown.contains(label)) << label.toStdString();
        const QPointer<QDialog> guard(dialog);
        dialog->findChild<QToolButton*>(QStringLiteral("closeCustomer"))->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM order_events"), rowsBefore);
        page.reset();
    }
}

// Names, notes and addresses typed with markup in them read as typed wherever
// the page shows them in a label: the panel, the customer's card, the note
// prompt's heading and a confirmation's detail (they showed as bold, italics
// or an image box).
TEST_F(ScheduledOrdersPageTest, TypedMarkupReadsAsTypedInThePanelDialogsAndPrompts)
{
    const QString product = QStringLiteral("<b>Tea</b> & milk");
    const QString itemNote = QStringLiteral("<i>no</i> sugar");
    const QString orderNote = QStringLiteral("<u>Ring</u> twice");
    const QString name = QStringLiteral("<b>Sara</b>");
    const QString address = QStringLiteral("<img src=\"x.png\"> Hamra 12");
    Product marked = tea;
    marked.name = product;
    Contact who;
    who.name = name;
    who.address = address;
    who.id = ds().contacts().addContact(who);
    OrderEvent o;
    o.title = QStringLiteral("POS Order #001 - ") + name;
    o.dateTime = QDateTime::currentDateTime().addSecs(3600);
    o.items = {CartItem::make(marked, 1)};
    o.items[0]->notes = itemNote;
    o.customer = who;
    o.notes = orderNote;
    const qint64 id = CalendarService(*db).addOrderEvent(o).id;
    open();
    page->openOrder(listed(id));
    QApplication::processEvents();
    const auto shownIn = [](const QWidget* root) {
        QStringList shown;
        for (const QLabel* l : root->findChildren<QLabel*>()) shown << test::shownText(l);
        return shown;
    };
    const QStringList panel = shownIn(page.get());
    for (const QString& typed : {product, itemNote, orderNote}) EXPECT_TRUE(panel.contains(typed)) << typed.toStdString();

    page->findChild<QPushButton*>(QStringLiteral("customerChip"))->click();
    QDialog* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        card = page->findChild<QDialog*>(QStringLiteral("scheduledOrderCustomerDialog"));
        return card && card->isVisible();
    }, 5000));
    const QStringList customer = shownIn(card);
    EXPECT_TRUE(customer.contains(name));
    EXPECT_TRUE(customer.contains(address));
    card->close();

    // The program's own prompts, read while they are open.
    struct Prompt {
        const char* name;
        std::function<void(QWidget*)> ask;
        QString typed;
    };
    ScheduledOrdersPrompts::Confirmation q;
    q.title = QStringLiteral("Complete Scheduled Order");
    q.message = QStringLiteral("Are you sure?");
    q.detail = QStringLiteral("Payment Method: <b>Card</b>");
    q.cancelLabel = QStringLiteral("Cancel");
    q.confirmLabel = QStringLiteral("Complete Order");
    q.confirmColor = QColor(0x4CAF50);
    const Prompt prompts[] = {
        {"item note heading",
         [&](QWidget* parent) {
             ScheduledOrdersPrompts().noteText(parent, QStringLiteral("Item Note"), product, QStringLiteral("hint"), QString(),
                                               [](std::optional<QString>) {});
         },
         product},
        {"confirmation detail", [&](QWidget* parent) { ScheduledOrdersPrompts().confirm(parent, q, [](int) {}); }, q.detail},
    };
    for (const Prompt& c : prompts) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.show();
        QStringList shown;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            look.stop();
            shown = shownIn(dialog);
            dialog->reject();
        });
        look.start();
        c.ask(&parent);
        EXPECT_TRUE(shown.contains(c.typed)) << shown.join(QLatin1Char('|')).toStdString();
    }
}

// On the Arabic page a Latin name or note that opens or ends with a bracket
// or a sign reads as typed: its marks stay in their places instead of moving
// to the far end, mirrored ("(VIP) Sara" read "VIP) Sara)"). Each is drawn as
// one left-to-right run on the card and on the panel's customer chip.
TEST_F(ScheduledOrdersPageTest, LatinNamesAndNotesKeepTheirMarksOnTheArabicCard)
{
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    const QString name = QStringLiteral("(VIP) Sara");
    const QString note = QStringLiteral("<call> first!");
    Contact who;
    who.name = name;
    who.id = ds().contacts().addContact(who);
    OrderEvent o;
    o.title = QStringLiteral("POS Order #001 - ") + name;
    o.dateTime = QDateTime::currentDateTime().addSecs(3600);
    o.items = {CartItem::make(tea, 1)};
    o.customer = who;
    o.notes = note;
    const qint64 id = CalendarService(*db).addOrderEvent(o).id;
    open();
    const auto oneRun = [](const QStringList& runs, const QString& text) {
        return std::any_of(runs.begin(), runs.end(), [&](QString run) {
            run.remove(QChar(0x2068));
            run.remove(QChar(0x2069));
            return run.contains(text);
        });
    };
    QApplication::processEvents();
    // Drawn as the page draws them, from the right.
    const auto paintedRtl = [](QWidget* widget) {
        test::detail::TextRecordingDevice device(widget->size());
        QPainter painter(&device);
        painter.setLayoutDirection(Qt::RightToLeft);
        widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        return device.texts();
    };
    const QStringList card = paintedRtl(page->listView()->viewport());
    for (const QString& typed : {name, note})
        EXPECT_TRUE(oneRun(card, typed)) << typed.toStdString() << " drawn as " << card.join(QLatin1Char('|')).toStdString();
    page->openOrder(listed(id));
    QApplication::processEvents();
    auto* chip = page->findChild<QPushButton*>(QStringLiteral("customerChip"));
    ASSERT_NE(chip, nullptr);
    const QStringList onChip = paintedRtl(chip);
    EXPECT_TRUE(oneRun(onChip, name)) << onChip.join(QLatin1Char('|')).toStdString();
}

// The note dialogs of the program: the order's field is three lines high,
// an item's (headed by its product) two; Save gives the text back.
TEST_F(ScheduledOrdersPageTest, TheItemNoteFieldIsTwoLinesAndTheOrderNoteThree)
{
    struct Case {
        QString heading;
        int lines;
    };
    const Case cases[] = {{QString(), 3}, {QStringLiteral("tea"), 2}};
    QWidget parent;
    for (const Case& c : cases) {
        int height = 0, lineSpacing = 0;
        QTimer::singleShot(0, &parent, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* field = dialog->findChild<QPlainTextEdit*>(QStringLiteral("noteField"));
            ASSERT_NE(field, nullptr);
            height = field->height();
            lineSpacing = field->fontMetrics().lineSpacing();
            field->setPlainText(QStringLiteral("no onions"));
            dialog->accept();
        });
        std::optional<QString> answer;
        ScheduledOrdersPrompts().noteText(&parent, QStringLiteral("Item Note"), c.heading, QStringLiteral("hint"), QString(),
                                          [&](std::optional<QString> text) { answer = text; });
        EXPECT_EQ(height, lineSpacing * c.lines + 16) << c.lines;
        EXPECT_EQ(answer, std::optional<QString>(QStringLiteral("no onions")));
    }
}

// Through multi-select the header says what is in force: Deselect All leaves
// the counter at none with Select All and no bulk buttons (they stayed at
// "4 / 4" with the buttons shown), and a search open before the selection is
// shown again after it (the list stayed narrowed under a hidden field).
TEST_F(ScheduledOrdersPageTest, TheHeaderFollowsDeselectAllAndASearchOutlivesTheSelection)
{
    seed();
    open();
    auto* toggle = page->findChild<QPushButton*>(QStringLiteral("multiSelectToggle"));
    auto* selectAll = page->findChild<QToolButton*>(QStringLiteral("selectAll"));
    ASSERT_TRUE(toggle && selectAll);
    toggle->click();
    selectAll->click();
    QApplication::processEvents();
    EXPECT_EQ(toggle->text(), QStringLiteral("4 / 4"));
    EXPECT_EQ(selectAll->toolTip(), QStringLiteral("Deselect All"));
    EXPECT_NE(page->findChild<QToolButton*>(QStringLiteral("bulkComplete")), nullptr);
    selectAll->click();
    QApplication::processEvents();
    EXPECT_TRUE(page->isMultiSelectMode()) << "the mode stays on";
    EXPECT_TRUE(page->selectedOrderIds().isEmpty());
    EXPECT_EQ(toggle->text(), QStringLiteral("0 / 4"));
    EXPECT_EQ(selectAll->toolTip(), QStringLiteral("Select All"));
    EXPECT_EQ(page->findChild<QToolButton*>(QStringLiteral("bulkComplete")), nullptr);
    toggle->click();

    auto* field = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
    page->findChild<QToolButton*>(QStringLiteral("searchToggle"))->click();
    QTest::keyClicks(field, QStringLiteral("lina"));
    ASSERT_EQ(page->proxy().filtered().size(), 1u);
    toggle->click();
    EXPECT_TRUE(field->isHidden()) << "hidden while selecting";
    toggle->click();
    ASSERT_FALSE(page->isMultiSelectMode());
    EXPECT_FALSE(field->isHidden()) << "the search narrowing the list is shown with it";
    EXPECT_EQ(field->text(), QStringLiteral("lina"));
    EXPECT_EQ(page->proxy().filtered().size(), 1u);
}

// The header's controls: the search opens, narrows and on closing lists all
// again; the popup stays open for a sort choice and closes for Refresh; a
// status chip ends multi-select; the grouping chip's close ends the grouping.
TEST_F(ScheduledOrdersPageTest, HeaderSearchPopupChipsAndSelection)
{
    seed();
    open();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* toggle = page->findChild<QToolButton*>(QStringLiteral("searchToggle"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(field->isHidden());
    toggle->click();
    EXPECT_FALSE(field->isHidden());
    EXPECT_EQ(toggle->toolTip(), "Close Search");
    QTest::keyClicks(field, QStringLiteral("lina"));
    EXPECT_EQ(page->proxy().filtered().size(), 1u);
    toggle->click();
    EXPECT_TRUE(field->isHidden());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(page->proxy().filtered().size(), 4u);
    EXPECT_EQ(toggle->toolTip(), "Search");

    page->showFilterPopup();
    QPointer<QWidget> popup = page->findChild<QWidget*>(QStringLiteral("filterPopup"));
    ASSERT_TRUE(popup);
    const auto optionNamed = [&](const QString& text) -> QPushButton* {
        for (QPushButton* b : popup->findChildren<QPushButton*>())
            if (b->text().trimmed().endsWith(text) && b->isVisible()) return b;
        return nullptr;
    };
    QPushButton* total = optionNamed(QStringLiteral("Total"));
    ASSERT_NE(total, nullptr);
    total->click();
    QApplication::processEvents();
    EXPECT_EQ(page->proxy().sortKey(), "total");
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible()) << "a sort choice keeps the popup open";
    ASSERT_NE(optionNamed(QStringLiteral("Total")), nullptr);
    EXPECT_TRUE(optionNamed(QStringLiteral("Total"))->text().startsWith(QStringLiteral("✓")));
    QToolButton* refresh = nullptr;
    for (QToolButton* b : popup->findChildren<QToolButton*>())
        if (b->toolTip() == QLatin1String("Refresh")) refresh = b;
    ASSERT_NE(refresh, nullptr);
    QSignalSpy reloaded(page.get(), &ScheduledOrdersPage::loaded);
    refresh->click();
    EXPECT_TRUE(reloaded.wait(20000));
    EXPECT_TRUE(!popup || !popup->isVisible()) << "Refresh closes the popup";

    page->enterMultiSelectMode(QString::number(first));
    ASSERT_TRUE(page->isMultiSelectMode());
    page->findChild<QPushButton*>(QStringLiteral("chip_all"))->click();
    EXPECT_FALSE(page->isMultiSelectMode());
    EXPECT_TRUE(page->selectedOrderIds().isEmpty());
    EXPECT_EQ(page->proxy().statusKey(), "all");

    ASSERT_EQ(page->proxy().groupingKey(), "date");
    page->findChild<QPushButton*>(QStringLiteral("groupingChip"))->click();
    EXPECT_EQ(page->proxy().groupingKey(), "none");
    QApplication::processEvents();
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("groupingChip")), nullptr);
}

// A cancelled order's Print is off: a click on it does nothing (it opened the
// details as a click on the card did); a click beside it opens them.
TEST_F(ScheduledOrdersPageTest, AClickOnADisabledButtonIsNoCardClick)
{
    first = store(QStringLiteral("Sara Haddad"), QDateTime::currentDateTime().addSecs(3600));
    db->connection().execute("UPDATE order_events SET is_cancelled = 1 WHERE id = ?", {first});
    open();
    page->setStatusKey(QStringLiteral("cancelled"));
    QListView* list = page->listView();
    auto* delegate = qobject_cast<ScheduledOrderCardDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QModelIndex card;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (page->proxy().orderAt(list->model()->index(row, 0))) card = list->model()->index(row, 0);
    ASSERT_TRUE(card.isValid());
    const QRect rect = list->visualRect(card);
    QPoint print;
    for (int x = rect.left(); x <= rect.right() && print.isNull(); ++x)
        for (int y = rect.top(); y <= rect.bottom() && print.isNull(); y += 2)
            if (!delegate->buttonTipAt(listed(first), rect, {x, y}).isEmpty()) print = {x, y};
    ASSERT_FALSE(print.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, print);
    EXPECT_FALSE(page->selectedOrder().has_value());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_TRUE(page->selectedOrder().has_value());
}

// A narrow page: the status chips scroll sideways instead of holding the
// page wider than its window.
TEST_F(ScheduledOrdersPageTest, NarrowChipsScrollSideways)
{
    seed();
    for (const char* language : {"en", "ar"}) {
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        open();
        page->enterMultiSelectMode(QString::number(first));
        QApplication::processEvents();
        EXPECT_LE(page->minimumSizeHint().width(), 480) << language;
        page->resize(480, 700);
        QApplication::processEvents();
        EXPECT_EQ(page->width(), 480);
        grab(QStringLiteral("scheduled_orders_narrow_") + QLatin1String(language));
        // The last bulk button is reached by scrolling the strip.
        auto* strip = page->findChild<QScrollArea*>(QStringLiteral("chipStrip"));
        ASSERT_NE(strip, nullptr);
        EXPECT_GT(strip->horizontalScrollBar()->maximum(), 0) << language;
        QWidget* last = page->findChild<QWidget*>(QStringLiteral("bulkCancel"));
        ASSERT_NE(last, nullptr);
        // Scrolled to its end (the left one in Arabic), the strip shows it.
        strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        const QRect shown(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(strip->viewport()->rect().contains(shown))
            << language << " " << shown.x() << "," << shown.y() << " in " << strip->viewport()->width() << "x"
            << strip->viewport()->height() << " bar " << strip->horizontalScrollBar()->value();
        page.reset();
    }
}

// The postpone picker is worded in the page's language, its buttons without the
// platform's icons ("OK" and "Cancel" stayed English on an Arabic page), and its
// month arrows are the program's chevrons rather than the toolkit's green arrows.
TEST(ScheduledOrdersPromptsTest, ThePostponePickerSpeaksThePagesLanguage)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        SCOPED_TRACE(language.toStdString());
        AppLocalizations::setActiveLocale(language);
        const bool ar = language == QLatin1String("ar");
        // The program's Arabic locale, whose own digits are Eastern.
        QLocale::setDefault(ar ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        QWidget parent;
        parent.setLayoutDirection(ar ? Qt::RightToLeft : Qt::LeftToRight);
        parent.show();
        QStringList labels;
        int withIcons = 0;
        bool chevrons = false;
        QString yearText, timeText;
        Qt::DayOfWeek firstDay = Qt::Sunday;
        bool timeLeftToRight = false;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->findChild<QCalendarWidget*>()) return;
            look.stop();
            for (auto* button : dialog->findChildren<QPushButton*>()) {
                labels << button->text();
                withIcons += button->icon().isNull() ? 0 : 1;
            }
            // Western digits, as the page's own dates: the day buttons and the year read 2027, not ٢٠٢٧.
            if (auto* year = dialog->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"))) yearText = year->text();
            if (auto* calendar = dialog->findChild<QCalendarWidget*>()) firstDay = calendar->firstDayOfWeek();
            if (auto* time = dialog->findChild<QTimeEdit*>()) {
                timeText = time->text();
                timeLeftToRight = time->layoutDirection() == Qt::LeftToRight;  // else 21:46 shows as 46:21
            }
            auto* previous = dialog->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth"));
            auto* next = dialog->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
            // Outward chevrons in the bar's ink: left then right, the other way round from right to left.
            const auto drawn = [](QToolButton* b) { return b->icon().cacheKey(); };
            const auto chevron = [](char16_t glyph) {
                return MaterialIcons::icon(glyph, AppTheme::current().scheme.onPrimary, 20).cacheKey();
            };
            chevrons = previous && next && drawn(previous) == chevron(ar ? 0xe5cc : 0xe5cb) &&
                       drawn(next) == chevron(ar ? 0xe5cb : 0xe5cc);
            dialog->reject();
        });
        look.start();
        std::optional<QDateTime> picked = QDateTime::currentDateTime();
        ScheduledOrdersPrompts().dateTime(&parent, QDateTime(QDate::currentDate().addDays(1), QTime(21, 46)),
                                          [&](std::optional<QDateTime> when) { picked = when; });
        EXPECT_FALSE(picked.has_value());
        labels.sort();
        EXPECT_EQ(labels, ar ? QStringList({QStringLiteral("إلغاء"), QStringLiteral("حسناً")})
                             : QStringList({QStringLiteral("Cancel"), QStringLiteral("OK")}));
        EXPECT_EQ(withIcons, 0);
        EXPECT_TRUE(chevrons) << language.toStdString();
        EXPECT_EQ(yearText, QString::number(QDate::currentDate().addDays(1).year()));
        EXPECT_EQ(firstDay, Qt::Monday);
        EXPECT_EQ(timeText, QStringLiteral("21:46"));
        EXPECT_TRUE(timeLeftToRight);
    }
    QLocale::setDefault(QLocale(QLocale::English));
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// The note and the reschedule prompts ask before Escape drops what was typed
// or moved; untouched, Escape closes at once.
TEST(ScheduledOrdersPromptsTest, EscapeAsksBeforeDroppingATypedNoteOrAMovedTime)
{
    struct Case {
        const char* name;
        std::function<void(QDialog*)> edit;  // none: left as it opened
        bool asks;
    };
    const auto typeNote = [](QDialog* d) { d->findChild<QPlainTextEdit*>(QStringLiteral("noteField"))->setPlainText("x"); };
    const auto moveTime = [](QDialog* d) { d->findChild<QTimeEdit*>()->setTime(QTime(9, 15)); };
    const Case cases[] = {{"note typed", typeNote, true}, {"note untouched", {}, false},
                          {"time moved", moveTime, true}, {"time untouched", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool note = QByteArray(c.name).startsWith("note");
        QWidget parent;
        parent.show();
        bool asked = false, stayedOpen = false;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == parent.window() || qobject_cast<QMessageBox*>(dialog)) return;
            look.stop();
            if (c.edit) c.edit(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
            auto* question = dialog->findChild<QMessageBox*>(QStringLiteral("discardEditsQuestion"));
            asked = question != nullptr;
            stayedOpen = dialog->isVisible();
            if (question) question->findChild<QAbstractButton*>(QStringLiteral("discard"))->click();
        });
        look.start();
        bool answered = false, empty = false;
        if (note)
            ScheduledOrdersPrompts().noteText(&parent, QStringLiteral("Note"), QString(), QStringLiteral("hint"), QString(),
                                              [&](std::optional<QString> t) {
                answered = true;
                empty = !t;
            });
        else
            ScheduledOrdersPrompts().dateTime(&parent, QDateTime(QDate::currentDate().addDays(1), QTime(21, 46)),
                                              [&](std::optional<QDateTime> t) {
                answered = true;
                empty = !t;
            });
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(stayedOpen, c.asks) << "Escape closed over a typed edit, or stayed open over none";
        EXPECT_TRUE(answered && empty) << "a dismissed prompt answers nothing";
    }
}

// An Arabic question wraps with its words whole: the last letter of a line
// (the tail of "يوم") is not cut off at the label's edge.
TEST(ScheduledOrdersPromptsTest, AnArabicQuestionKeepsTheTailsOfItsLetters)
{
    const test::AppLookGuard look;
    test::applyTheme(AppTheme::lightTheme());
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QWidget parent;
    parent.setLayoutDirection(Qt::RightToLeft);
    parent.show();
    ScheduledOrdersPrompts::Confirmation q;
    q.title = QStringLiteral("تأجيل الطلب");
    q.message = QStringLiteral("هل أنت متأكد من تأجيل \"POS Order #AB68-001\" إلى يوم مختلف؟");
    q.detail = QStringLiteral("سيتم إنشاء طلب جديد وتمييز الأصلي كمؤجل");
    q.cancelLabel = QStringLiteral("إلغاء");
    q.confirmLabel = QStringLiteral("تأجيل");
    q.confirmColor = AppTheme::current().colors.warning;
    QStringList cut;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        const QImage image = dialog->grab().toImage();
        const qreal dpr = image.devicePixelRatio();
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->wordWrap()) continue;
            const QRect r = label->geometry();
            const QColor ground = image.pixelColor(int((r.center().x()) * dpr), int((r.top() + 1) * dpr));
            // Ink in a label's outermost columns is a letter cut by its edge.
            for (const int x : {r.left(), r.right()})
                for (int y = r.top(); y <= r.bottom(); ++y) {
                    const QColor c = image.pixelColor(int(x * dpr), int(y * dpr));
                    if (std::abs(c.lightness() - ground.lightness()) > 60) {
                        cut << label->text();
                        y = r.bottom();
                    }
                }
        }
        dialog->reject();
    });
    poll.start();
    ScheduledOrdersPrompts().confirm(&parent, q, [](int) {});
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('|')).toStdString();
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

// A confirmation's way back ("Keep Order", "Cancel") is a text button beside the
// coloured action; it was filled in the primary, taller and darker than the action.
TEST(ScheduledOrdersPromptsTest, TheConfirmationsWayBackIsATextButton)
{
    const test::AppLookGuard look;
    test::applyTheme(AppTheme::lightTheme());
    QWidget parent;
    parent.show();
    ScheduledOrdersPrompts::Confirmation q;
    q.title = QStringLiteral("Cancel Scheduled Order");
    q.message = QStringLiteral("Are you sure?");
    q.cancelLabel = QStringLiteral("Keep Order");
    q.confirmLabel = QStringLiteral("Cancel Order");
    q.confirmColor = AppTheme::current().colors.warning;
    std::optional<QColor> back, behind;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == q.cancelLabel) {
                const QImage image = dialog->grab().toImage();
                const qreal dpr = image.devicePixelRatio();
                const QPoint at = button->mapTo(dialog, QPoint(2, button->height() / 2));
                back = image.pixelColor(int(at.x() * dpr), int(at.y() * dpr));
                behind = image.pixelColor(int((at.x() - 6) * dpr), int(at.y() * dpr));
            }
        dialog->reject();
    });
    poll.start();
    int answer = -1;
    ScheduledOrdersPrompts().confirm(&parent, q, [&](int a) { answer = a; });
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(back && behind);
    EXPECT_EQ(*back, *behind) << "the way back is drawn on the dialog's own fill";
}

}  // namespace
}  // namespace orvo
