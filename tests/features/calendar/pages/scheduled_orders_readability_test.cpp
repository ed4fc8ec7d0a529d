// The scheduled orders page under the program's own theme, light and dark,
// in English and Arabic: the list with its headers and the details panel of
// an order read whole (contrast, nothing cut).
#include "app/features/calendar/pages/scheduled_orders_page.h"
#include "app/features/calendar/pages/scheduled_order_card_delegate.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/features/calendar/pages/scheduled_order_customer_dialog.h"
#include "app/features/calendar/pages/scheduled_orders_prompts.h"
#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/pos/services/calendar_service.h"
#include "app/l10n/app_localizations.h"
#include "tests/support/app_look_guard.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "app/widgets/theme_change.h"

#include <QLabel>
#include <QLineEdit>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <climits>
#include <QPushButton>
#include <QToolButton>

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>
#include <QHash>
#include <tuple>

namespace orvo {
namespace {

class ScheduledOrdersReadability : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        look_.emplace();
    }
    void TearDown() override
    {
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QApplication::setLayoutDirection(Qt::LeftToRight);
        look_.reset();
        DataServiceFixture::TearDown();
    }
    qint64 store(const QString& name, const QDateTime& when, std::optional<QString> note = std::nullopt)
    {
        Product tea;
        tea.id = addProductRow(QStringLiteral("tea %1").arg(++number), 4.5, std::nullopt, 20);
        tea.name = QStringLiteral("tea");
        tea.price = 4.5;
        Contact who;
        who.name = name;
        who.phoneNumber = QStringLiteral("+961 3 123 %1").arg(number, 3, 10, QLatin1Char('0'));
        who.id = ds().contacts().addContact(who);
        OrderEvent o;
        o.title = QStringLiteral("Sales Order #%1 - %2").arg(number, 3, 10, QLatin1Char('0')).arg(name);
        o.dateTime = when;
        o.items = {CartItem::make(tea, 2)};
        o.items[0]->discountPercent = 10.0;
        o.customer = who;
        o.orderType = OrderType::salesOrder;
        o.notes = note;
        return CalendarService(*db).addOrderEvent(o).id;
    }
    // The page at `size` with its first load done; null when it did not come up.
    std::unique_ptr<ScheduledOrdersPage> shownPage(QSize size)
    {
        auto page = std::make_unique<ScheduledOrdersPage>(
            *db, ScheduledOrdersPageOptions{.openSessionId = [] { return std::optional<QString>(); },
                                            .onOrdersChanged = [] { return QtFuture::makeReadyFuture(); }});
        page->resize(size);
        page->show();
        const bool up = QTest::qWaitForWindowExposed(page.get()) && QTest::qWaitFor([&] { return !page->isLoading(); }, 20000);
        return up ? std::move(page) : nullptr;
    }
    int number = 0;
    std::optional<test::AppLookGuard> look_;
};

TEST_F(ScheduledOrdersReadability, ListAndPanelReadInBothThemesAndLanguages)
{
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 first = store(QStringLiteral("Sara Haddad"), now.addSecs(-3 * 3600), QStringLiteral("Call before"));
    store(QStringLiteral("Omar"), now.addSecs(2 * 3600));
    store(QStringLiteral("Lina"), now.addDays(1));
    const auto& looks = orvo::test::kLightAndDark;
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            AppLocalizations::setActiveLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            ScheduledOrdersPage page(*db, {.openSessionId = [] { return std::optional<QString>(); },
                                           .onOrdersChanged = [] { return QtFuture::makeReadyFuture(); }});
            page.resize(1280, 760);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 20000));
            std::optional<OrderEvent> order;
            for (const OrderEvent& o : page.proxy().orders())
                if (o.id == QString::number(first)) order = o;
            ASSERT_TRUE(order.has_value());
            page.openOrder(*order);
            QApplication::processEvents();
            const QString shot = QStringLiteral("scheduled_orders_read_%1_%2")
                                     .arg(QLatin1String(look.name), arabic ? QStringLiteral("ar") : QStringLiteral("en"));
            test::grabToPng(&page, shot);
            // The day's header is painted by the list: its date and total read on its band.
            QListView* list = page.listView();
            const QRect header = list->visualRect(list->model()->index(0, 0));
            const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const double contrast = test::textContrast(rows, header.adjusted(40, 4, -140, -4));
            if (contrast < 4.5) all << shot + QStringLiteral(": day header contrast %1").arg(contrast, 0, 'f', 2);
            for (const QString& finding : test::unreadableTexts(&page))
                if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
            // The filter popup reads on its own card in either theme.
            page.showFilterPopup();
            QApplication::processEvents();
            if (QWidget* popup = page.findChild<QWidget*>(QStringLiteral("filterPopup"))) {
                test::grabToPng(popup, shot + QStringLiteral("_popup"));
                for (const QString& finding : test::unreadableTexts(popup)) all << shot + QStringLiteral(" popup: ") + finding;
                popup->close();
            } else {
                all << shot + QStringLiteral(": no filter popup");
            }
            // Each status chip, once chosen, reads on its own fill.
            for (const char* key : {"overdue", "complete", "cancelled", "all"}) {
                page.setStatusKey(QString::fromLatin1(key));
                QApplication::processEvents();
                for (const QString& finding : test::unreadableTexts(&page))
                    if (finding.contains(QLatin1String("chip_"))) all << shot + QStringLiteral(": ") + finding;
            }
            // No cancelled order: the empty view reads on the page.
            page.setStatusKey(QStringLiteral("cancelled"));
            QApplication::processEvents();
            for (const QString& finding : test::unreadableTexts(&page))
                if (finding.contains(QLatin1String("empty"))) all << shot + QStringLiteral(" empty: ") + finding;
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// Opening the search leaves the header as high as it was, so the chips and the
// list stay put, and a typed word reads whole in the field; the program's full
// field was taller than the header and pushed them down by 15 px.
TEST_F(ScheduledOrdersReadability, OpeningTheSearchKeepsTheHeadersHeight)
{
    for (const auto& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        const auto page = shownPage(QSize(1100, 700));
        ASSERT_TRUE(page);
        QApplication::processEvents();
        auto* header = page->findChild<QWidget*>(QStringLiteral("headerRow"));
        auto* chips = page->findChild<QWidget*>(QStringLiteral("chipStrip"));
        auto* field = page->findChild<QLineEdit*>(QStringLiteral("searchField"));
        ASSERT_TRUE(header && chips && field);
        const int closed = header->height();
        const int chipsTop = chips->y();
        page->findChild<QToolButton*>(QStringLiteral("searchToggle"))->click();
        QTest::keyClicks(field, QStringLiteral("Sara"));
        QApplication::processEvents();
        ASSERT_TRUE(field->isVisible());
        EXPECT_EQ(header->height(), closed);
        EXPECT_EQ(chips->y(), chipsTop);
        const QStringList cut = test::unreadableTexts(field);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

// Each section of the details panel carries an icon that stands out from its
// tile in either theme; the schedule's icon takes the POS order's dark grey,
// which on the dark panel was 1.4:1.
TEST_F(ScheduledOrdersReadability, ThePanelsSectionIconsStandOutInBothThemes)
{
    const qint64 id = store(QStringLiteral("Sara Haddad"), QDateTime::currentDateTime().addSecs(4 * 3600));
    for (const auto& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        const auto page = shownPage(QSize(1280, 760));
        ASSERT_TRUE(page);
        for (OrderEvent o : page->proxy().orders()) {
            // A POS order: its type's colour is the darkest of them.
            o.orderType = OrderType::posOrder;
            o.title = QStringLiteral("POS Order #%1 - Sara Haddad").arg(id);
            if (o.id == QString::number(id)) page->openOrder(o);
        }
        QApplication::processEvents();
        const QList<QLabel*> icons = page->findChildren<QLabel*>(QStringLiteral("sectionIcon"));
        ASSERT_GE(icons.size(), 4);
        for (QLabel* icon : icons) {
            const QImage tile = page->grab(QRect(icon->mapTo(page.get(), QPoint()), icon->size())).toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_GE(test::inkContrast(tile, tile.rect()), 3.0) << "section icon " << icons.indexOf(icon);
        }
    }
}

// The header's search and filter are drawn icons, the empty view shows its
// symbol, and the grouping chip is a tint of the page it stands on, also
// after a theme switch on the open page-> The search was a typed emoji and
// the filter a typed "☰" at the text's size, the empty view had no symbol,
// and the chip stayed a fixed pale blue on the dark page->
TEST_F(ScheduledOrdersReadability, TheHeadersIconsTheEmptySymbolAndTheGroupingChipFollowTheTheme)
{
    test::applyTheme(AppTheme::oceanBlueTheme());
    ScheduledOrdersPage page(*db, {.openSessionId = [] { return std::optional<QString>(); },
                                   .onOrdersChanged = [] { return QtFuture::makeReadyFuture(); }});
    page.resize(1100, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 20000));
    const auto luminance = [](const QColor& c) { return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF(); };
    const struct {
        ThemeData (*theme)();
        const char* name;
    } looks[] = {{&AppTheme::oceanBlueTheme, "light"}, {&AppTheme::darkTheme, "dark"}, {&AppTheme::oceanBlueTheme, "light again"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        ThemeChange::apply(look.theme());
        QApplication::processEvents();
        auto* search = page.findChild<QToolButton*>(QStringLiteral("searchToggle"));
        auto* filter = page.findChild<QToolButton*>(QStringLiteral("filterButton"));
        ASSERT_TRUE(search && filter);
        for (QToolButton* button : {search, filter}) {
            EXPECT_TRUE(button->text().isEmpty()) << button->objectName().toStdString();
            EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        }
        // The icon's ink is the theme's text colour: it reads on the page.
        const QImage drawn = search->icon().pixmap(22, 22).toImage();
        QColor darkest = Qt::white, lightest = Qt::black;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.alphaF() < 0.9) continue;
                if (luminance(c) < luminance(darkest)) darkest = c;
                if (luminance(c) > luminance(lightest)) lightest = c;
            }
        const bool dark = AppTheme::current().isDark();
        EXPECT_LT(std::abs(luminance(dark ? lightest : darkest) - luminance(AppTheme::current().scheme.onSurface)), 0.05);
        const qint64 closed = search->icon().cacheKey();
        search->click();
        QApplication::processEvents();
        EXPECT_NE(search->icon().cacheKey(), closed) << "the open search shows its close symbol";
        search->click();
        QApplication::processEvents();

        auto* symbol = page.findChild<QLabel*>(QStringLiteral("emptyIcon"));
        ASSERT_TRUE(symbol);
        EXPECT_TRUE(symbol->isVisible());
        EXPECT_FALSE(symbol->pixmap().isNull());

        auto* chip = page.findChild<QPushButton*>(QStringLiteral("groupingChip"));
        ASSERT_TRUE(chip) << "the page groups by date at start";
        const QImage shot = chip->grab().toImage();
        const QColor fill = shot.pixelColor(int(6 * shot.devicePixelRatio()), shot.height() / 2);
        const QColor ground = page.palette().color(QPalette::Window);
        EXPECT_LT(std::abs(luminance(fill) - luminance(ground)), 0.15)
            << "chip " << fill.name().toStdString() << " on page " << ground.name().toStdString();
        EXPECT_TRUE(test::unreadableTexts(chip).isEmpty()) << test::unreadableTexts(chip).join(QLatin1Char(' ')).toStdString();
    }
}

// The open card is shaded and the details panel's sections are filled with
// the theme's colours, the summary's divider is a line in its border colour,
// and a theme switch on the open page reaches them at once. They had stayed
// white on the dark page (the divider the toolkit's bright sunken line), and
// the panel's sheets kept the theme they were built in.
TEST_F(ScheduledOrdersReadability, TheCardsAndThePanelTakeTheThemesCardFillOnALiveSwitch)
{
    test::applyTheme(AppTheme::oceanBlueTheme());
    const qint64 first = store(QStringLiteral("Sara Haddad"), QDateTime::currentDateTime().addSecs(3 * 3600), QStringLiteral("Call before"));
    ScheduledOrdersPage page(*db, {.openSessionId = [] { return std::optional<QString>(); },
                                   .onOrdersChanged = [] { return QtFuture::makeReadyFuture(); }});
    page.resize(1280, 760);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 20000));
    for (const OrderEvent& o : page.proxy().orders())
        if (o.id == QString::number(first)) page.openOrder(o);
    QApplication::processEvents();
    auto* panel = page.findChild<QWidget*>(QStringLiteral("scheduledOrderDetailsPanel"));
    ASSERT_TRUE(panel && panel->isVisible());
    // The colour most of an image's pixels have: a card's or a section's fill.
    const auto fillOf = [](const QImage& image) {
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
        QRgb most = 0;
        int seen = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > seen) std::tie(most, seen) = std::pair{it.key(), it.value()};
        return QColor::fromRgb(most);
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    const struct {
        ThemeData (*theme)();
        const char* name;
    } looks[] = {{&AppTheme::darkTheme, "dark"}, {&AppTheme::oceanBlueTheme, "light"}, {&AppTheme::darkTheme, "dark again"}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        ThemeChange::apply(look.theme());
        QApplication::processEvents();
        const QColor card = AppTheme::current().cardColor;
        QListView* list = page.listView();
        ASSERT_GE(list->model()->rowCount(), 2) << "a day's header and its card";
        const QRect cardRect = list->visualRect(list->model()->index(1, 0)).adjusted(12, 12, -12, -12);
        const QImage rows = list->viewport()->grab(cardRect).toImage().convertToFormat(QImage::Format_RGB32);
        // The card the panel shows is shaded with the theme's divider colour.
        const QColor cardFill = fillOf(rows), shade = AppTheme::current().colors.divider;
        EXPECT_TRUE(near(cardFill, shade)) << "card " << cardFill.name().toStdString() << ", theme's " << shade.name().toStdString();
        const QList<QFrame*> sections = panel->findChildren<QFrame*>(QStringLiteral("detailSection"));
        ASSERT_FALSE(sections.isEmpty());
        for (QFrame* section : sections) {
            const QColor fill = fillOf(section->grab().toImage().convertToFormat(QImage::Format_RGB32));
            EXPECT_TRUE(near(fill, card)) << "section " << fill.name().toStdString() << ", theme's " << card.name().toStdString();
        }
        // The summary's divider is a line in the theme's border colour.
        auto* divider = panel->findChild<QFrame*>(QStringLiteral("summaryDivider"));
        ASSERT_TRUE(divider);
        const QColor line = fillOf(divider->grab().toImage().convertToFormat(QImage::Format_RGB32));
        EXPECT_TRUE(near(line, AppTheme::current().colors.border)) << "divider " << line.name().toStdString();
        QStringList unread;
        (void)QTest::qWaitFor([&] { return (unread = test::unreadableTexts(panel)).isEmpty(); }, 3000);
        EXPECT_TRUE(unread.isEmpty()) << unread.join(QLatin1Char('\n')).toStdString();
    }
}

// On the Arabic page the card's title and note stand beside the date block
// at the card's reading start, the day's header reads its date from the right
// with the total at the far end, the total's sign stays before its figure, and
// the details panel's item name stands at its row's start. The title and the
// note had been mirrored to the middle column's far end, the header's date and
// total had changed places, and a Latin item name stood at the row's far end.
TEST_F(ScheduledOrdersReadability, TheArabicCardsAndHeadersReadFromTheRight)
{
    test::applyTheme(AppTheme::oceanBlueTheme());
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    store(QStringLiteral("Sara Haddad"), QDateTime::currentDateTime().addSecs(3 * 3600), QStringLiteral("Call before"));
    ScheduledOrdersPage page(*db, {.openSessionId = [] { return std::optional<QString>(); },
                                   .onOrdersChanged = [] { return QtFuture::makeReadyFuture(); }});
    page.resize(1100, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isLoading(); }, 20000));
    QApplication::processEvents();
    QListView* list = page.listView();
    ASSERT_GE(list->model()->rowCount(), 2) << "a day's header and its card";
    const QImage rows = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = rows.devicePixelRatio();
    // The span of the dark ink (the title's, the header's date) in a band.
    const auto inkSpan = [&](const QRect& band) {
        int from = INT_MAX, to = -1;
        for (int y = int(band.top() * dpr); y <= int(band.bottom() * dpr); ++y)
            for (int x = int(band.left() * dpr); x <= int(band.right() * dpr); ++x)
                if (qGray(rows.pixel(x, y)) < 60) {
                    from = std::min(from, x);
                    to = std::max(to, x);
                }
        return std::pair{int(from / dpr), int(to / dpr)};
    };
    const QRect header = list->visualRect(list->model()->index(0, 0));
    const QRect card = list->visualRect(list->model()->index(1, 0));
    const auto [dateFrom, dateTo] = inkSpan(header.adjusted(0, 2, -40, -2));
    ASSERT_GE(dateTo, 0) << "the header's date is drawn";
    EXPECT_GT(dateFrom, header.center().x()) << "the date from " << dateFrom << " to " << dateTo;
    // The title's line, between the date block and the total's chip.
    const auto [titleFrom, titleTo] = inkSpan(QRect(card.left() + 200, card.top() + 16, card.width() - 310, 22));
    ASSERT_GE(titleTo, 0) << "the title is drawn";
    EXPECT_GT(titleFrom, card.center().x()) << "the title from " << titleFrom << " to " << titleTo;
    EXPECT_GT(titleTo, card.right() - 260) << "beside the date block";
    // The total's chip: the sign's glyph left of the figure's, by the card's own text.
    const QString total = ScheduledOrderCardDelegate::totalText(9.0, true);
    QTextLayout layout(total, list->font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Where the glyphs of "$" and "9" are drawn.
    const auto drawnAt = [&](QChar c) {
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QList<quint32> wanted = run.rawFont().glyphIndexesForString(QString(c));
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> at = run.positions();
            for (int i = 0; i < glyphs.size(); ++i)
                if (!wanted.isEmpty() && glyphs[i] == wanted.first()) return at[i].x();
        }
        return -1.0;
    };
    const double sign = drawnAt(QLatin1Char('$'));
    const double figure = drawnAt(QLatin1Char('9'));
    ASSERT_GE(sign, 0);
    ASSERT_GE(figure, 0);
    EXPECT_LT(sign, figure) << total.toStdString();
    // The details panel's item name ("tea") stands at its row's reading start.
    page.openOrder(page.proxy().orders().front());
    QApplication::processEvents();
    auto* name = page.findChild<QLabel*>(QStringLiteral("itemName"));
    ASSERT_TRUE(name && name->isVisible());
    const QImage drawn = name->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int leftmost = INT_MAX;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 90) leftmost = std::min(leftmost, x);
    EXPECT_GT(leftmost, drawn.width() / 2) << "the name's ink from " << leftmost << " of " << drawn.width();
}

// The page's own dialogs (a confirmation with its framed line and two
// confirming buttons, a note, the customer card) read in both themes.
TEST_F(ScheduledOrdersReadability, ItsDialogsReadInBothThemes)
{
    QWidget host;
    host.resize(800, 600);
    host.show();
    ScheduledOrdersPrompts prompts;
    QStringList all;
    // Reads the modal dialog a prompt opened, then closes it.
    const auto readModal = [&](const QString& name) {
        QTimer::singleShot(0, &host, [&, name] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) {
                all << name + QStringLiteral(": no dialog");
                return;
            }
            for (const QString& finding : test::unreadableTexts(dialog))
                if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << name + QStringLiteral(": ") + finding;
            dialog->close();
        });
    };
    for (const auto& [theme, look] : {std::pair{&AppTheme::oceanBlueTheme, "light"}, std::pair{&AppTheme::darkTheme, "dark"}}) {
        test::applyTheme(theme());
        const QString name = QString::fromLatin1(look);
        ScheduledOrdersPrompts::Confirmation q;
        q.title = QStringLiteral("Complete Scheduled Order");
        q.message = QStringLiteral("Are you sure you want to complete the scheduled pos order \"POS Order #001\"?");
        q.detail = QStringLiteral("Payment Method: Cash");
        q.cancelLabel = QStringLiteral("Cancel");
        q.secondConfirmLabel = QStringLiteral("Print & Complete");
        q.confirmLabel = QStringLiteral("Complete Order");
        for (const QColor& colour : {scheduled_palette::success(), scheduled_palette::warning(), scheduled_palette::info()}) {
            q.confirmColor = colour;
            readModal(name + QStringLiteral(" confirm ") + colour.name());
            prompts.confirm(&host, q, [](int) {});
        }
        readModal(name + QStringLiteral(" note"));
        prompts.noteText(&host, QStringLiteral("Item Note"), QStringLiteral("tea"), QStringLiteral("Enter item note..."),
                         QStringLiteral("no sugar"), [](std::optional<QString>) {});
        Contact who;
        who.name = QStringLiteral("Sara Haddad");
        who.phoneNumber = QStringLiteral("+961 3 123 456");
        ScheduledOrderCustomerDialog customer(who, false, &host);
        customer.show();
        QApplication::processEvents();
        for (const QString& finding : test::unreadableTexts(&customer)) all << name + QStringLiteral(" customer: ") + finding;
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
