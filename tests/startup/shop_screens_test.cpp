// The shop's screens as the program composes them, in English and in Arabic
// (right to left), under the application's own style sheet, over a business
// file with a warehouse, a product, a vendor, a purchase and sales: what a
// screen shows reads (contrast, nothing cut) and the forms take what is typed
// and clicked. ORVO_SCREENSHOTS keeps each screen as a picture.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/documents/widgets/unreferenced_return_dialog.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/widgets/document_list/order_card_rules.h"
#include "app/widgets/document_list/order_card_delegate.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/purchases/widgets/receive_products_dialog.h"
#include "app/features/nursery/widgets/attendance_calendar_view.h"
#include "app/features/nursery/widgets/per_day_time_editor.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_controller.h"
#include "app/pages/home_drawer_navigation.h"
#include "app/pages/home_navigation_rail.h"
#include "app/pages/page_registry.h"
#include "app/startup/composition.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "base/sqlite/connection.h"
#include "tests/startup/composed_screens.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimeEdit>
#include <QDate>
#include <QLabel>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListView>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvo {
namespace {

// Composes the shop's screens over a small seeded business file and measures them as widgets or
// pixels instead of comparing stored pictures. Most tests give check() a builder and an inspector,
// sometimes with a step that prepares the screen. An inspector returns its findings as text, so an
// empty list is a pass and a failure prints the list. The rail, the drawer and the Arabic sales
// cards build and show their own windows, because they need the live widget or its grabbed image.
// Every test leans on the rows written by seed(), down to the ids, except where it deletes them.
class ShopScreens : public test::ComposedScreens {
protected:
    ShopScreens() : ComposedScreens(QStringLiteral("owner@example.com")) {}

    void seed() override
    {
        // One reading of the clock, in whole seconds, serves as both date and updated_at of the
        // three invoices, so they tie on time and nothing may rely on their order by date.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        auto& db = AppDatabase::getInstance().connection();
        // The stock figure stands in both products and warehouse_stock and has to agree: 40 in the
        // one warehouse, 40 in all. The vendor is no customer and the customer no vendor, so each
        // invoice below can name just one of them.
        db.exec("INSERT INTO warehouses (id, name, code, is_active, is_default) VALUES ('w-main', 'Main Store', 'MAIN', 1, 0);"
                "INSERT INTO products (id, barcode, name, price, cost, stock_qty, display_stock_qty) VALUES"
                " ('p-beans', '100200300', 'Coffee Beans', 12.5, 7, 40, 40);"
                "INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity)"
                " VALUES ('ws-1', 'w-main', 'p-beans', 40, 40);"
                "INSERT INTO contacts (id, name, phone_number, is_customer, is_vendor, updated_at) VALUES"
                " ('c-beans', 'Beans & Co Supply', '+96170123456', 0, 1, 1),"
                " ('c-rania', 'Rania Khoury', '+96170111222', 1, 0, 1);");
        // The first element spells out std::pair so that the bare braces after it take the same
        // type. Its members are plain char pointers, which is why the type is compared through a
        // string_view: == on the pointers would compare addresses. The purchase goes to the
        // vendor, the other two to the customer.
        for (const auto& [type, status] : {std::pair{"posOrder", "paid"}, {"salesOrder", "unpaid"}, {"purchaseOrder", "unpaid"}})
            db.execute("INSERT INTO invoices (date, subtotal, tax, total, order_type, payment_status, customer_id, updated_at)"
                       " VALUES (?, 25, 0, 25, ?, ?, ?, ?)",
                       {sql::SqlValue(now), sql::SqlValue(QString::fromLatin1(type)), sql::SqlValue(QString::fromLatin1(status)),
                        sql::SqlValue(QString::fromLatin1(type == std::string_view("purchaseOrder") ? "c-beans" : "c-rania")),
                        sql::SqlValue(now)});
    }

    // `make` builds the screen; it is shown at 1280x720 and 1024x600,
    // settled, grabbed as `name` in each language; `inspect` says what it
    // must show there.
public:
    QStringList check(const QString& name, const std::function<QWidget*()>& make, const Inspect& inspect,
                      const std::function<void(QWidget&)>& prepare = {})
    {
        // Findings come back as a list and nothing is asserted here, so a test can add up several
        // screens and report them all in one failure.
        return inEachLanguage(name, make, {QSize(1280, 720), QSize(1024, 600)}, inspect, prepare);
    }
};

// Where a text box draws its text: the line edit's contents less its margins.
QRect shopLineTextArea(const QLineEdit* edit)
{
    // QLineEdit keeps its own initStyleOption protected, so the option is filled by hand. The
    // frame width is not set by initFrom and has to follow hasFrame(), or a frameless box would be
    // measured as if it had a border.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    // Passing the edit itself lets the application's style sheet apply its padding for that
    // widget. Text margins set on the edit are not in the style's rectangle, so they come off
    // afterwards. Callers use the width and height, not the position.
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
}

// Text boxes that cut what they hold: a line (or the value of a spin box)
// lower than its glyphs, a spin box's value wider than its field, a text box
// with fewer than two lines of room.
QStringList shopCutFields(QWidget& screen)
{
    QStringList findings;
    const auto where = [&](const QWidget* w) {
        const QPoint at = w->mapTo(&screen, QPoint(0, 0));
        return QStringLiteral("%1 %2 at %3,%4").arg(QLatin1String(w->metaObject()->className()), w->objectName()).arg(at.x()).arg(at.y());
    };
    // The search goes down the whole tree, so it also finds the line edit inside each spin box,
    // date box and time box.
    for (QLineEdit* edit : screen.findChildren<QLineEdit*>()) {
        // isVisibleTo asks about the widget within the screen, so a box on a hidden tab is passed
        // over. One narrower than 4 pixels has no room for text at all and is not judged.
        if (!edit->isVisibleTo(&screen) || edit->width() < 4) continue;
        auto* spin = qobject_cast<QAbstractSpinBox*>(edit->parentWidget());
        // A spin box's inner edit carries Qt's own class and object name, so the finding names the
        // spin box, which a reader can look up.
        const QWidget* owner = spin ? static_cast<QWidget*>(spin) : edit;
        // An empty box draws its placeholder, so that is the text which has to fit.
        const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
        if (text.isEmpty()) continue;
        const QFontMetrics metrics(edit->font());
        const QRect area = shopLineTextArea(edit);
        // This is the height of the ink of this very text, not of a full line, so a box may be
        // lower than the font's line height and still pass. One pixel is forgiven: for ink of 14
        // pixels an area of 13 passes and one of 12 is a finding.
        const int tall = metrics.tightBoundingRect(text).height();
        if (area.height() + 1 < tall)
            findings << where(owner) + QStringLiteral(" '%1': cut vertically (%2 of %3 px)").arg(text).arg(area.height()).arg(tall);
        // Width is judged for spin boxes alone. A plain line edit scrolls sideways, so a long text
        // in it is no fault, while a number or a time has to be seen whole.
        if (spin && area.width() + 1 < metrics.horizontalAdvance(text))
            findings << where(owner) + QStringLiteral(" '%1': cut (%2 of %3 px)").arg(text).arg(area.width()).arg(metrics.horizontalAdvance(text));
    }
    for (QPlainTextEdit* edit : screen.findChildren<QPlainTextEdit*>()) {
        if (!edit->isVisibleTo(&screen)) continue;
        // The document margin lies above and below the text, so it counts twice: a viewport of 30
        // pixels with a margin of 4 leaves 22. The bar here is the height of one line.
        const int room = edit->viewport()->height() - 2 * int(edit->document()->documentMargin());
        if (room + 1 < edit->fontMetrics().height())
            findings << where(edit) + QStringLiteral(": room for %1 px of a %2 px line").arg(room).arg(edit->fontMetrics().height());
    }
    return findings;
}

// Buttons that show only an icon and say nowhere what they do (no text, no
// tooltip), in the order they are laid out.
QStringList shopUnnamedIcons(QWidget& screen)
{
    QStringList findings;
    for (QAbstractButton* button : screen.findChildren<QAbstractButton*>()) {
        // Checked by base class, so tool buttons, push buttons and check boxes all count once they
        // carry an icon. A label or tooltip made of spaces is trimmed away and names nothing.
        if (!button->isVisibleTo(&screen) || button->icon().isNull()) continue;
        if (!button->text().trimmed().isEmpty() || !button->toolTip().trimmed().isEmpty()) continue;
        const QPoint at = button->mapTo(&screen, QPoint(0, 0));
        findings << QStringLiteral("%1 %2 at %3,%4: an icon with no label or tooltip")
                        .arg(QLatin1String(button->metaObject()->className()), button->objectName()).arg(at.x()).arg(at.y());
    }
    return findings;
}

// The readability findings of the named widgets (all of the screen's when
// none is named), and its text boxes that cut their text.
ShopScreens::Inspect shopReads(QStringList names = {})
{
    // The names are captured by value because the inspector is run after this function has
    // returned. The language flag goes unused: the same rules hold in both.
    return [names](QWidget& screen, bool) {
        // Naming widgets narrows the check to their readability, and the cut-field check is then
        // left out altogether.
        QStringList findings = names.isEmpty() ? shopCutFields(screen) : QStringList();
        for (const QString& finding : test::unreadableTexts(&screen))
            if (names.isEmpty() || std::any_of(names.begin(), names.end(), [&](const QString& n) {
                    // The name must stand between spaces in the finding, so weekTitle does not
                    // also pick up a widget called weekTitleBar. Spell names exactly as the object
                    // names, since one that matches nothing filters out every finding.
                    return finding.contains(QLatin1Char(' ') + n + QLatin1Char(' '));
                }))
                findings << finding;
        return findings;
    };
}

TEST_F(ShopScreens, TheAttendanceWeekAndTheWarehouseRowsRead)
{
    QStringList findings;
    findings << check(QStringLiteral("shop_attendance_week"), [] { return logical(QStringLiteral("attendance")); },
                      shopReads({QStringLiteral("weekTitle"), QStringLiteral("todayButton")}),
                      [](QWidget& screen) {
                          // Another week, so Today is enabled (a disabled button is not judged).
                          if (auto* week = dynamic_cast<AttendanceCalendarView*>(screen.findChild<QWidget*>(QStringLiteral("attendanceCalendar"))))
                              week->nextWeek();
                      });
    findings << check(QStringLiteral("shop_warehouse_stock"), [] { return logical(QStringLiteral("warehouse_stock")); },
                      shopReads());
    findings << check(QStringLiteral("shop_warehouse_management"),
                      [] { return logical(QStringLiteral("warehouse_management")); }, shopReads());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// A weekly event's hours per day: each day's boxes show their whole time
// under the application's style and its step arrows stand out.
TEST_F(ShopScreens, PerDayTimeBoxesShowTheirWholeTime)
{
    const auto make = []() -> QWidget* {
        AttendanceEvent event;
        event.eventType = EventType::recurring;
        RecurrencePattern weekly;
        weekly.frequency = RecurrenceFrequency::weekly;
        // Two weekdays are chosen, and the count of 4 time boxes expected further down rests on
        // that. Change the days and the count has to change too.
        weekly.daysOfWeek = std::vector<int>{1, 3};
        event.recurrencePattern = weekly;
        event.recurrenceStartDate = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        CreateEventOptions options;
        options.event = event;
        options.isEmbedded = true;
        return new CreateEventPage(AppDatabase::getInstance(), std::move(options));
    };
    const auto perDay = [](QWidget& screen) {
        // A click toggles, so this counts on the switch being off when the page opens. Were it on,
        // the click would hide the editor and the inspector would report it missing. The events
        // are then processed so the boxes are laid out before they are measured.
        if (auto* page = dynamic_cast<CreateEventPage*>(&screen)) page->perDaySwitch()->click();
        QCoreApplication::processEvents();
    };
    const auto boxes = [](QWidget& screen, bool arabic) {
        QStringList findings;
        auto* page = dynamic_cast<CreateEventPage*>(&screen);
        // A page without its editor ends here as a single finding; the lines below would otherwise
        // use a null page or measure boxes that were never laid out.
        if (!page || !page->perDayEditor()->isVisible()) return QStringList{QStringLiteral("no per-day editor")};
        QWidget holder;
        int shown = 0;
        for (QTimeEdit* box : page->perDayEditor()->findChildren<QTimeEdit*>()) {
            if (!box->isVisible()) continue;
            ++shown;
            // The inner edit's area is what is left beside the step arrows, so arrows that grow
            // into the text show up here as lost width. A time 36 pixels wide needs an area of at
            // least 35.
            const QRect area = shopLineTextArea(box->findChild<QLineEdit*>());
            const int needed = QFontMetrics(box->font()).horizontalAdvance(box->text());
            if (area.width() + 1 < needed)
                findings << QStringLiteral("%1 '%2' shown in %3 of %4 px").arg(box->objectName(), box->text()).arg(area.width()).arg(needed);
        }
        // Without the count, an editor that showed no boxes would give no findings and pass.
        if (shown != 4) findings << QStringLiteral("%1 time boxes shown, not 4").arg(shown);
        // Hours first in both languages: a mirrored box showed 10:00 as 00:10.
        for (QTimeEdit* box : page->perDayEditor()->findChildren<QTimeEdit*>())
            if (box->isVisible() && box->text() != box->time().toString(QStringLiteral("HH:mm")))
                findings << QStringLiteral("%1 reads '%2' for %3 on the %4 page")
                                .arg(box->objectName(), box->text(), box->time().toString(QStringLiteral("HH:mm")),
                                     QLatin1String(arabic ? "Arabic" : "English"));
        return findings;
    };
    const QStringList findings = check(QStringLiteral("shop_event_per_day_times"), make, boxes, perDay);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// The return's reason box holds two lines of its text, and the quantity to
// receive of a purchase shows its figure, in both languages.
TEST_F(ShopScreens, TheReturnReasonAndTheQuantityToReceiveRead)
{
    QStringList findings;
    const auto twoLines = [](QWidget& screen, bool) {
        QStringList found = shopCutFields(screen);
        for (QPlainTextEdit* reason : screen.findChildren<QPlainTextEdit*>()) {
            // Stricter than the general check, which is content with one line: with a line spacing
            // of 17 pixels two lines need 34, so room for 33 passes and room for 32 is reported.
            const int room = reason->viewport()->height() - 2 * int(reason->document()->documentMargin());
            if (room + 1 < 2 * reason->fontMetrics().lineSpacing())
                found << QStringLiteral("reason box: room for %1 px, two lines need %2").arg(room).arg(2 * reason->fontMetrics().lineSpacing());
        }
        return found;
    };
    findings << check(QStringLiteral("shop_return_reason"), [] {
        // The last argument is the contact picker, answered here with no choice, so no second
        // dialog can open and wait for a click.
        return new UnreferencedReturnDialog(AppDatabase::getInstance(), std::nullopt,
                                            [](QWidget*, const std::vector<Contact>&) { return std::optional<Contact>(); });
    }, twoLines, [](QWidget& screen) {
        // The room is worked out from the viewport and the margin, so this text does not change
        // the figure; it lets the picture show a filled box.
        if (auto* reason = screen.findChild<QPlainTextEdit*>()) reason->setPlainText(QStringLiteral("Damaged in delivery, glass jar"));
    });
    findings << check(QStringLiteral("shop_receive_products"), [] {
        // The order is built in memory, not read from the file, though its line names the seeded
        // product. With 12 ordered and none received, a two-figure quantity is still to come,
        // which is the figure that has to fit.
        Invoice order;
        order.id = 3;
        order.orderType = OrderType::purchaseOrder;
        InvoiceLine line;
        line.id = 1;
        line.product.id = QStringLiteral("p-beans");
        line.product.name = QStringLiteral("Coffee Beans");
        line.quantity = 12;
        line.receivedQuantity = 0;
        order.lines.push_back(line);
        return new ReceiveProductsDialog(AppDatabase::getInstance(), order, [] {});
    }, shopReads());
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// The Purchases and Sales lists: every icon button names what it does.
TEST_F(ShopScreens, ListIconsSayWhatTheyDo)
{
    QStringList findings;
    // Also the buttons the order cards paint: a hover names each.
    const auto named = [](QWidget& screen, bool arabic) {
        QStringList findings = shopUnnamedIcons(screen);
        int buttons = 0;
        for (QListView* list : screen.findChildren<QListView*>()) {
            auto* cards = qobject_cast<OrderCardDelegate*>(list->itemDelegate());
            auto* proxy = qobject_cast<OrdersProxyModel*>(list->model());
            // Other lists on the page have neither this delegate nor this model and are skipped.
            // The casts also guard the calls below, which need both.
            if (!cards || !proxy || !list->isVisibleTo(&screen)) continue;
            for (int row = 0; row < proxy->rowCount(); ++row) {
                const Invoice* invoice = proxy->invoiceAt(row);
                if (!invoice) continue;
                const QRect rect = list->visualRect(proxy->index(row, 0));
                // These buttons are painted, not widgets, so findChildren cannot see them. Their
                // places are asked of the delegate with the row's own rectangle, state and
                // direction; in Arabic the list's direction has to be passed on, or the hover
                // would land on the unmirrored places.
                for (const auto& [button, r] : cards->layoutOf(rect, *invoice, cards->stateOf(*invoice), list->layoutDirection()).buttons) {
                    ++buttons;
                    // An item view hands a tooltip event on its viewport to the delegate, so this
                    // takes the same path as a resting mouse. The position is in viewport
                    // coordinates, as visualRect gives it, and sendEvent returns after handling,
                    // so the tip can be read at once.
                    QHelpEvent hover(QEvent::ToolTip, r.center(), list->viewport()->mapToGlobal(r.center()));
                    QCoreApplication::sendEvent(list->viewport(), &hover);
                    const QString expected = OrderCardDelegate::buttonName(button, arabic);
                    if (QToolTip::text() != expected)
                        findings << QStringLiteral("order card button %1 of row %2 says '%3', not '%4'")
                                        .arg(int(button)).arg(row).arg(QToolTip::text(), expected);
                    QToolTip::hideText();
                }
            }
        }
        // If no card was found the loops above judged nothing, which must not count as a pass. The
        // seeded orders are there to give each list its cards.
        if (buttons == 0) findings << QStringLiteral("no order card buttons to hover");
        return findings;
    };
    findings << check(QStringLiteral("shop_purchases"), [] { return logical(QStringLiteral("purchase")); }, named);
    findings << check(QStringLiteral("shop_sales"), [] { return logical(QStringLiteral("sales")); }, named);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// The rail with every module on, in a 720-pixel-high window: every entry is
// in sight without the wheel, and each names its page.
TEST_F(ShopScreens, TheRailFitsA720PixelWindowAndNamesItsEntries)
{
    // All five modules are on, which gives the longest list; the 16 entries expected below depend
    // on it. The controller is declared before the windows so that it outlives the rails that
    // point to it.
    HomeController home([] {
        HomeFeatureFlags all;
        all.nursery = all.recurring = all.expenses = all.hr = all.warehouse = true;
        return all;
    });
    for (const bool arabic : {false, true}) {
        // The language is set before the rail is built, so its texts and direction are made in it.
        // Each pass has its own window, which deletes its rail as a child when the pass ends.
        useLanguage(arabic);
        QWidget window;
        window.resize(1280, 720);
        auto* rail = new HomeNavigationRail(&home, QStringLiteral("owner"), QStringLiteral("1.0.0"), nullptr, &window);
        rail->setGeometry(0, 0, HomeNavigationRail::kWidth, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ASSERT_TRUE(rail->isCompact());
        // A page added to the rail or taken from it changes this number, and the fit has to be
        // judged again at 720 pixels.
        ASSERT_EQ(rail->listedKeys().size(), 16);
        auto* scroll = rail->findChild<QScrollArea*>(QStringLiteral("railScroll"));
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the last entries need the wheel";
        for (const QString& key : rail->listedKeys()) {
            QToolButton* entry = rail->entry(key);
            ASSERT_TRUE(entry) << key.toStdString();
            EXPECT_FALSE(entry->toolTip().trimmed().isEmpty()) << key.toStdString();
            // Screen readers get the accessible name, so it has to say the same as the tooltip.
            EXPECT_EQ(entry->accessibleName(), entry->toolTip()) << key.toStdString();
            // The entry is mapped into the viewport's coordinates and has to lie in it whole: in a
            // viewport 600 high, an entry 40 high that starts at 580 would fail.
            const QRect shown(entry->mapTo(scroll->viewport(), QPoint(0, 0)), entry->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << key.toStdString() << " out of sight";
        }
        test::grabToPng(&window, arabic ? QStringLiteral("shop_rail_720_ar") : QStringLiteral("shop_rail_720_en"));
    }
}

// The Arabic Sales list: each card's amount and its caption side by side
// (the caption was drawn over the amount), and the status words in Arabic.
TEST_F(ShopScreens, TheArabicSalesCardsShowTheirAmountBesideItsCaption)
{
    useLanguage(true);
    std::unique_ptr<QWidget> page(logical(QStringLiteral("sales")));
    ASSERT_TRUE(page);
    page->resize(1280, 720);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    test::settleCompositionLoads();
    QListView* list = nullptr;
    // The rows arrive after the page is shown, so pending loads are settled again on every try
    // until a visible card list has at least one row.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        test::settleCompositionLoads();
        for (QListView* view : page->findChildren<QListView*>())
            if (view->isVisible() && qobject_cast<OrderCardDelegate*>(view->itemDelegate()) && view->model()->rowCount() > 0) list = view;
        return list != nullptr;
    }, 30000));
    auto* cards = qobject_cast<OrderCardDelegate*>(list->itemDelegate());
    auto* proxy = qobject_cast<OrdersProxyModel*>(list->model());
    // The viewport is grabbed, not the page, so that the rectangles from visualRect and layoutOf
    // index the image directly. This takes one image pixel for each logical pixel.
    const QImage image = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const Invoice* invoice = proxy->invoiceAt(row);
        if (!invoice) continue;
        const QRect box = cards->layoutOf(list->visualRect(proxy->index(row, 0)), *invoice, cards->stateOf(*invoice),
                                          Qt::RightToLeft).amount;
        // The ink spans the figure and the caption beside it; drawn over each
        // other they span no more than the figure.
        const QRgb ground = image.pixel(box.right() - 3, box.center().y());
        // The bounds start crossed over, so the first ink pixel sets both. In a box from 100 to
        // 300 with no ink, last less first stays at -200 and the check below fails, as it should
        // for an amount that was not drawn.
        int first = box.right(), last = box.left();
        // The scan keeps off the box's edges and counts a pixel as ink once its contrast with the
        // ground passes 1.8, so the faintest smoothing around the letters is left out.
        for (int x = box.left() + 2; x < box.right() - 2; ++x)
            for (int y = box.top() + 4; y < box.bottom() - 4; ++y)
                if (test::contrastRatio(image.pixel(x, y), ground) > 1.8) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        QFont bold = list->font();
        // Size and weight have to be those the card draws the figure in, or the width it is
        // compared with means nothing. For a figure 60 pixels wide the ink must span more than 80;
        // with the caption on top of it, it would span about 60.
        bold.setPixelSize(16);
        bold.setBold(true);
        const int figure = QFontMetrics(bold).horizontalAdvance(OrderCardRules::amountText(*invoice, std::nullopt));
        EXPECT_GT(last - first, figure + 20) << "row " << row << ": the caption lies over the amount";
    }
    test::grabToPng(page.get(), QStringLiteral("shop_sales_cards_ar"));
}

// Inventory on a file with no products says what to do, not a blank panel.
TEST_F(ShopScreens, AnEmptyInventorySaysHowToAddAProduct)
{
    // Stock rows name their product, so they are deleted first.
    AppDatabase::getInstance().connection().exec("DELETE FROM warehouse_stock; DELETE FROM products;");
    const auto says = [](QWidget& screen, bool arabic) {
        // Labels and buttons are both gathered because the hint may stand on either. The same list
        // goes into the finding, so a failure shows what the screen said instead.
        QStringList shown;
        for (QLabel* label : screen.findChildren<QLabel*>())
            if (label->isVisibleTo(&screen) && !label->text().trimmed().isEmpty()) shown << label->text();
        for (QAbstractButton* button : screen.findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&screen) && !button->text().trimmed().isEmpty()) shown << button->text();
        const QString hint = arabic ? QStringLiteral("أضف منتجك الأول") : QStringLiteral("Add your first product");
        QStringList findings;
        // The hint may be part of a longer sentence, so wording around it can change without
        // breaking the test.
        if (!std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.contains(hint); }))
            findings << QStringLiteral("no '%1' on the empty inventory: ").arg(hint) + shown.join(QStringLiteral(" | "));
        return findings;
    };
    const QStringList findings = check(QStringLiteral("shop_inventory_empty"), [] { return logical(QStringLiteral("inventory")); }, says);
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

// The collapsed drawer (the program's first navigation) likewise: every page
// in sight in a 720-pixel window, each named by its tooltip.
TEST_F(ShopScreens, TheCollapsedDrawerFitsA720PixelWindow)
{
    HomeController home([] {
        HomeFeatureFlags all;
        all.nursery = all.recurring = all.expenses = all.hr = all.warehouse = true;
        return all;
    });
    for (const bool arabic : {false, true}) {
        useLanguage(arabic);
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        QWidget window;
        window.resize(1280, 720);
        auto* drawer = new HomeDrawerNavigation(&home, QStringLiteral("owner"), QStringLiteral("1.0.0"), nullptr, &window);
        drawer->move(0, 0);
        // Just the height is fixed. The width is left to the drawer, which has a wide and a
        // collapsed form.
        drawer->setFixedHeight(720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        // The skip leaves the whole test, not this pass alone, since the limits below are meant
        // for the collapsed form.
        if (drawer->isWideForm()) GTEST_SKIP() << "the drawer starts expanded here";
        ASSERT_EQ(drawer->listedKeys().size(), 16);
        auto* scroll = drawer->findChild<QScrollArea*>(QStringLiteral("drawerScroll"));
        ASSERT_TRUE(scroll);
        // No scroll range means the whole list fits the viewport, so the entries are not mapped
        // one by one as they are for the rail.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "the last entries need the wheel";
        for (const QString& key : drawer->listedKeys()) {
            QAbstractButton* entry = drawer->entry(key);
            ASSERT_TRUE(entry) << key.toStdString();
            EXPECT_FALSE(entry->toolTip().trimmed().isEmpty()) << key.toStdString();
        }
        test::grabToPng(&window, arabic ? QStringLiteral("shop_drawer_720_ar") : QStringLiteral("shop_drawer_720_en"));
    }
}

}  // namespace
}  // namespace orvo
