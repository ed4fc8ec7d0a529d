// The kitchen display board offscreen over a real file: cards and their
// buttons, selection, the filter popup, the empty and unavailable states, in
// English and in Arabic (right to left).
#include "app/features/kitchen_display/kitchen_display_registration.h"
#include "app/features/kitchen_display/pages/kitchen_display_filter_popup.h"
#include "app/features/kitchen_display/pages/kitchen_display_page.h"
#include "app/features/kitchen_display/pages/kitchen_order_list_view.h"
#include "app/features/kitchen_display/pages/kitchen_orders_model.h"
#include "app/features/kitchen_display/services/kitchen_texts.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/readable_tone.h"
#include "app/pages/page_registry.h"
#include "app/widgets/navigator.h"
#include "tests/features/kitchen_display/services/kitchen_orders_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;

namespace {

using Hit = KitchenOrderCardDelegate::Hit;

// Drives a real board page with mouse and key events and checks the result in three places: the
// statuses in the file, the controller's state and the painted pixels. A test usually fills the
// file with addKitchen, opens the page with openPage, finds its targets with pointOf and calls
// waitForInstall after a write, because the board reloads from the event loop. Orders must be
// added before the page opens if they are to be in the first load. Theme, locale and layout
// direction belong to the whole process, so they are set back between tests.
class KitchenDisplayPageTest : public test::KitchenOrdersFixture {
protected:
    void SetUp() override
    {
        KitchenOrdersFixture::SetUp();
        test::applyTheme();
    }
    void TearDown() override
    {
        // The page goes first because its default connection source reaches into the fixture's
        // `db`, which must still exist while the page does. The locale and direction would
        // otherwise carry over into the next test.
        page.reset();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        KitchenOrdersFixture::TearDown();
    }
    void useLanguage(const char* language)
    {
        // Only "ar" turns the layout round; any other code is laid out left to right. Call this
        // before openPage, so that the page is built with both settings in place.
        const bool arabic = QLatin1String(language) == QLatin1String("ar");
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    void openPage(bool inMainWindow = false, KitchenBoardController::ConnectionSource source = {})
    {
        // An empty function means the fixture's own file. The tests of the unavailable states pass
        // a source that throws.
        if (!source) source = [this]() -> sql::Connection& { return db->connection(); };
        page = std::make_unique<KitchenDisplayPage>(source, KitchenDisplayPage::Options{inMainWindow});
        // The size is fixed because some tests press at set coordinates, such as (5, 700), which
        // must lie inside the page.
        page->resize(1024, 720);
        page->show();
        // A failed ASSERT in a helper leaves only the helper, so the test body goes on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // The first load ends in the event loop. Until then there are no cards to measure, and the
        // extra round of events after it lets pending layout and paint work finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->controller().isLoading(); }));
        QCoreApplication::processEvents();
    }
    // A kitchen of four orders: new with table, customer, note and options; preparing; ready; cancelled.
    void addKitchen()
    {
        // The dates rise by 300 from order to order, and the tests count on the rows following
        // them: row 0 is ids[0], row 3 is ids[3]. Another date or a fifth order would shift the
        // rows they press.
        const Contact rana = customer(QStringLiteral("Rana Haddad"));
        const qint64 a = addOrder(kBase, "new", *rana.id, QStringLiteral("Allergy: nuts"));
        // The second option has no priceAdjustment, so the board also has to read options that
        // lack the key.
        addLine(a, QStringLiteral("Burger"), qint64(2),
                R"([{"optionId":"1","name":"Large","priceAdjustment":1},{"optionId":"2","name":"No ice"}])",
                QStringLiteral("Well done"));
        addLine(a, QStringLiteral("Fries"), qint64(1));
        addTable(a, QStringLiteral("T4"));
        const qint64 b = addOrder(kBase + 300, "preparing");
        addLine(b, QStringLiteral("Lentil soup"), qint64(3));
        const qint64 c = addOrder(kBase + 600, "ready");
        addLine(c, QStringLiteral("Tabbouleh"), qint64(1));
        const qint64 d = addOrder(kBase + 900, "cancelled");
        addLine(d, QStringLiteral("Lemonade"), qint64(4));
        ids = {a, b, c, d};
    }
    KitchenOrderListView* list() const { return page->listView(); }
    // In viewport coordinates, which is why the tests send their mouse events to the viewport and
    // not to the list itself.
    QRect cardRect(int row) const { return list()->visualRect(list()->model()->index(row, 0)); }
    // A point of `row`'s card that hits `wanted`, found by scanning the card.
    std::optional<QPoint> pointOf(int row, Hit wanted) const
    {
        const QModelIndex index = list()->model()->index(row, 0);
        const QRect rect = cardRect(row);
        auto* delegate = static_cast<KitchenOrderCardDelegate*>(list()->itemDelegate());
        // Steps of 3 pixels keep the scan short, but a target smaller than that could be stepped
        // over. Rows are scanned from the top, so the point returned lies near the target's upper
        // edge. Asking the delegate, with the list's own direction, keeps the tests free of button
        // coordinates and lets them work right to left too.
        for (int y = rect.top(); y <= rect.bottom(); y += 3)
            for (int x = rect.left(); x <= rect.right(); x += 3)
                if (delegate->hitTest(index, rect, {x, y}, list()->layoutDirection()) == wanted) return QPoint(x, y);
        // The card does not offer that target, as with the ready button on a cancelled order.
        // Callers assert on the result before they use the point.
        return std::nullopt;
    }
    // Reads "4" for four orders outside selection mode and "1 / 4" when one of them is selected.
    QString headerCount() const { return page->findChild<QToolButton*>(QStringLiteral("selection"))->text(); }
    bool waitForInstall()
    {
        // The spy counts only from here on, so an install that came before this call is missed.
        // Call it straight after the action, before anything else runs the event loop; it returns
        // false if no install comes in time.
        QSignalSpy installed(&page->controller(), &KitchenBoardController::installed);
        return QTest::qWaitFor([&] { return installed.count() > 0; });
    }

    std::unique_ptr<KitchenDisplayPage> page;
    // Filled by addKitchen in the order new, preparing, ready, cancelled.
    QList<qint64> ids;
};

TEST_F(KitchenDisplayPageTest, CardsOfferTheButtonsOfTheirStatus)
{
    // The lists are compared in order as well as content, so changing the order of a card's
    // buttons fails here too.
    const struct {
        const char* status;
        QList<Hit> actions;
    } cases[] = {
        {"new", {Hit::complete, Hit::ready, Hit::preparing}},
        {"preparing", {Hit::complete, Hit::ready}},
        {"ready", {Hit::complete}},
        {"cancelled", {Hit::complete}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KitchenOrderCardDelegate::actionsFor(QString::fromLatin1(c.status)), c.actions) << c.status;
    EXPECT_EQ(kitchen_text::statusColor(QStringLiteral("cancelled")), QColor(0x2196F3));
    EXPECT_EQ(kitchen_text::badge(QStringLiteral("cancelled")), QStringLiteral("cancelled"));
}

TEST_F(KitchenDisplayPageTest, CustomerNamesAreCutOnlyWhenTheRowIsFull)
{
    // Sixty wide letters cannot fit on a card even with no table or number beside them, so this
    // name has to be cut in each case that uses it.
    const QString longName(60, QLatin1Char('W'));
    const struct {
        QString name;
        std::optional<QString> table;
        const char* status;
        bool multiSelect;
        bool whole;
        // The default lets the cases without a document number leave the last value out.
        std::optional<QString> number = std::nullopt;
    } cases[] = {
        {QStringLiteral("Walk-in Customer"), std::nullopt, "preparing", false, true},
        {QStringLiteral("Walk-in Customer"), std::nullopt, "preparing", true, true},
        {QStringLiteral("Rana Haddad"), QStringLiteral("T4"), "new", false, true},
        {longName, QStringLiteral("T4"), "new", false, false},
        // A synced document number and a table leave the header no room: the name moves down, kept.
        {QStringLiteral("Nour Haddad"), QStringLiteral("T2"), "preparing", false, true, QStringLiteral("96B8-006")},
        {QStringLiteral("Nour Haddad"), QStringLiteral("Terrace 12"), "preparing", true, true, QStringLiteral("96B8-006")},
        {longName, QStringLiteral("T2"), "preparing", false, false, QStringLiteral("96B8-006")},
    };
    for (const auto& c : cases) {
        KitchenOrder order;
        order.id = 12;
        order.orderNumber = c.number;
        order.date = sql::SqlValue(qint64(1714572600));
        order.status = QString::fromLatin1(c.status);
        order.tableName = c.table;
        order.customerName = c.name;
        const QString shown =
            KitchenOrderCardDelegate::shownCustomerName(order, c.multiSelect, KitchenOrderCardDelegate::kCardWidth);
        // A cut name must both end in the ellipsis character and be shorter than the full one, so
        // adding an ellipsis to a whole name does not pass.
        if (c.whole) EXPECT_EQ(shown.toStdString(), c.name.toStdString()) << c.multiSelect;
        else EXPECT_TRUE(shown.endsWith(QChar(0x2026)) && shown.size() < c.name.size()) << shown.toStdString();
    }
}

TEST_F(KitchenDisplayPageTest, ACardButtonWritesTheStatus)
{
    addKitchen();
    openPage();
    ASSERT_EQ(list()->model()->rowCount(), 4);
    EXPECT_EQ(headerCount(), QStringLiteral("4"));
    // The order is new, so this also shows that a card can go straight to ready without passing
    // through preparing.
    const auto ready = pointOf(0, Hit::ready);
    ASSERT_TRUE(ready);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, *ready);
    // The file already holds the new status when the click returns. The wait after it is for the
    // board's reload, so that the next point is looked up on the cards as they then stand.
    EXPECT_EQ(statusOf(ids[0]), QStringLiteral("ready"));
    ASSERT_TRUE(waitForInstall());
    const auto complete = pointOf(3, Hit::complete);
    ASSERT_TRUE(complete);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, *complete);
    EXPECT_EQ(statusOf(ids[3]), QStringLiteral("completed"));
    ASSERT_TRUE(waitForInstall());
    // A completed order leaves the board, so four cards become three.
    EXPECT_EQ(list()->model()->rowCount(), 3);
}

TEST_F(KitchenDisplayPageTest, LongPressSelectsAndTapsToggle)
{
    addKitchen();
    openPage();
    const auto card = pointOf(1, Hit::card);
    ASSERT_TRUE(card);
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, *card);
    // The button is still held down here: the mode has to start from the press lasting long
    // enough, not from the release.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->controller().isMultiSelectMode(); }));
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, *card);
    // The release that ends a long press must not count as a tap, or it would deselect the card at
    // once and leave the selection empty.
    EXPECT_EQ(page->controller().selection(), QList<qint64>{ids[1]});
    EXPECT_EQ(headerCount(), QStringLiteral("1 / 4"));

    // Looked up only now, in selection mode, since the cards are laid out differently there.
    const auto other = pointOf(0, Hit::checkBox);
    ASSERT_TRUE(other);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, *other);
    // The selection keeps the order in which cards were picked, not the row order: ids[1] was
    // pressed first, so it comes first.
    EXPECT_EQ(page->controller().selection(), (QList<qint64>{ids[1], ids[0]}));
    page->findChild<QPushButton*>(QStringLiteral("bulk_ready"))->click();
    EXPECT_EQ(statusOf(ids[0]), QStringLiteral("ready"));
    EXPECT_EQ(statusOf(ids[1]), QStringLiteral("ready"));
    // A bulk action ends selection mode by itself, once both orders are written.
    EXPECT_FALSE(page->controller().isMultiSelectMode());
}

TEST_F(KitchenDisplayPageTest, PullingTheBoardDownReloadsIt)
{
    addKitchen();
    openPage();
    // The pulls are set from the list's own threshold: 20 pixels past it must reload and half of
    // it must not. The last case is just as long as the first but starts on the handle, where the
    // same movement means reordering.
    const struct {
        const char* what;
        Hit from;
        int pull;
        bool reloads;
    } cases[] = {
        {"a full pull from a card", Hit::card, KitchenOrderListView::kPullDistance + 20, true},
        {"a short pull", Hit::card, KitchenOrderListView::kPullDistance / 2, false},
        {"a drag by the handle", Hit::handle, KitchenOrderListView::kPullDistance + 20, false},
    };
    for (const auto& c : cases) {
        // Remembers that loading was seen at any moment. isLoading() falls back to false when the
        // reload ends, so looking at it only afterwards could not tell a finished reload from
        // none.
        bool sawLoading = false;
        const auto watch = QObject::connect(&page->controller(), &KitchenBoardController::changed, page.get(),
                                   [&] { sawLoading = sawLoading || page->controller().isLoading(); });
        const auto start = pointOf(3, c.from);
        ASSERT_TRUE(start) << c.what;
        const QPoint end = *start + QPoint(0, c.pull);
        QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, *start);
        // Built by hand so that it reports the left button as held during the move, which is what
        // makes it a drag. NoButton is right for the first of the two values, as a move is not
        // caused by a button.
        QMouseEvent move(QEvent::MouseMove, end, list()->viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(list()->viewport(), &move);
        QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, end);
        if (c.reloads) {
            // Both halves are needed: loading must have been seen and must be over, so the next
            // case starts on a settled board.
            EXPECT_TRUE(QTest::qWaitFor([&] { return sawLoading && !page->controller().isLoading(); })) << c.what;
        } else {
            QCoreApplication::processEvents();
            EXPECT_FALSE(sawLoading) << c.what;
        }
        // Neither a pull nor a drag may end up as a long press and switch selection on.
        EXPECT_FALSE(page->controller().isMultiSelectMode()) << c.what;
        // The lambda holds a reference to this round's `sawLoading`, which is gone when the round
        // ends, so the connection must not outlive it.
        QObject::disconnect(watch);
    }
    // The keyboard's refresh key does the same.
    bool sawLoading = false;
    QObject::connect(&page->controller(), &KitchenBoardController::changed, page.get(),
            [&] { sawLoading = sawLoading || page->controller().isLoading(); });
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_F5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawLoading; }));
}

TEST_F(KitchenDisplayPageTest, DraggingAHandlePlacesTheCard)
{
    addKitchen();
    openPage();
    const auto handle = pointOf(2, Hit::handle);
    ASSERT_TRUE(handle);
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, *handle);
    // A point well inside the first card, so the third card is dropped on row 0 and has to become
    // the first.
    const QPoint target = cardRect(0).topLeft() + QPoint(10, 40);
    QMouseEvent move(QEvent::MouseMove, target, list()->viewport()->mapToGlobal(target), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(list()->viewport(), &move);
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, target);
    EXPECT_TRUE(page->controller().hasCustomOrder());
    // The model gives the order's id under Qt::UserRole, which tells the cards apart whatever row
    // they are in.
    EXPECT_EQ(list()->model()->index(0, 0).data(Qt::UserRole).toLongLong(), ids[2]);
}

// The cards and their buttons are painted: without keys of their own a
// kitchen run from a keyboard could not move a single order on.
TEST_F(KitchenDisplayPageTest, KeysMoveTheRingTakeAnOrderOnSelectAndReorder)
{
    addKitchen();
    openPage();
    list()->setFocus();
    // Keys reach the list only once it has the focus, and the ring is the list's current index.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list()->hasFocus(); }));
    EXPECT_EQ(list()->currentIndex().row(), 0) << "the ring starts on the first card";
    // Looks the row up by id, since a reload or a reorder may move the card. Gives -1 when the
    // order is no longer on the board.
    const auto rowOf = [&](qint64 id) {
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            if (list()->model()->index(r, 0).data(Qt::UserRole).toLongLong() == id) return r;
        return -1;
    };
    // Enter takes the ringed order one step: new to preparing, and the ring stays on it through the reload.
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(statusOf(ids[0]), QStringLiteral("preparing"));
    ASSERT_TRUE(waitForInstall());
    // Compared with the order's row after the reload, not with 0: the ring has to follow the
    // order, wherever the new status puts it.
    EXPECT_EQ(list()->currentIndex().row(), rowOf(ids[0]));
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(statusOf(ids[0]), QStringLiteral("ready"));
    ASSERT_TRUE(waitForInstall());

    // Ctrl+Right moves the ringed card one place on, as a drag would.
    list()->setCurrentIndex(list()->model()->index(rowOf(ids[1]), 0));
    // Taken just before the key press, so the check holds wherever the card stands after the
    // reloads above: from row 1 it must go to row 2, and the ring with it.
    const int before = list()->currentIndex().row();
    QTest::keyClick(list(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(page->controller().hasCustomOrder());
    EXPECT_EQ(rowOf(ids[1]), before + 1);
    EXPECT_EQ(list()->currentIndex().row(), before + 1);

    // Space selects as a long press does, then toggles as a tap does.
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_TRUE(page->controller().isMultiSelectMode());
    EXPECT_EQ(page->controller().selection(), QList<qint64>{ids[1]});
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_FALSE(page->controller().isMultiSelectMode()) << "the last one deselected ends selection";
}

TEST_F(KitchenDisplayPageTest, FilterPopupPlacement)
{
    // The popup is 320 wide. Left to right, its right edge meets the button's: 900 + 40 - 320 =
    // 620. Right to left, the left edges meet, but 900 + 320 = 1220 passes the overlay's 1024, so
    // it is pushed back to 696, which leaves 8 free. In the last case the overlay is narrower than
    // the popup: 300 - 328 is negative, and the least left edge of 8 wins.
    const QRect button(900, 10, 40, 40);  // right edge at 940
    const struct {
        QRect button;
        int overlayWidth;
        bool rtl;
        int left;
    } cases[] = {
        {button, 1024, false, 940 - 320},
        {button, 1024, true, 1024 - 328},  // its left edge would pass the overlay
        {QRect(100, 10, 40, 40), 1024, true, 100},
        {QRect(100, 10, 40, 40), 1024, false, 8},  // never under 8
        {QRect(2, 10, 40, 40), 300, true, 8},
    };
    for (const auto& c : cases) {
        const QRect r = KitchenDisplayFilterPopup::popupGeometry(c.button, c.overlayWidth, c.rtl, 200);
        EXPECT_EQ(r.left(), c.left) << c.button.left() << " rtl " << c.rtl;
        EXPECT_EQ(r.width(), 320);
        // Adds the height to the top because QRect::bottom() is one pixel less than that sum. Here
        // it gives 10 + 40 + 4 = 54.
        EXPECT_EQ(r.top(), c.button.top() + c.button.height() + 4);
    }
}

// The most contrasting pixel of `area` of the board against `behind`: what
// the text painted there reads as.
double bestContrast(QWidget* viewport, const QRect& area, const QColor& behind)
{
    // The loops below run over the image's own size, not the area's, as a grab has more pixels
    // than the widget on a scaled screen.
    const QImage face = viewport->grab(area).toImage();
    double best = 0;
    for (int y = 0; y < face.height(); ++y) {
        // Only the strongest pixel counts, because the smoothed edges of letters blend into the
        // ground and would pull an average down. If no text is painted, just the ground is
        // compared with itself, so the result stays low and the check fails.
        for (int x = 0; x < face.width(); ++x) best = std::max(best, toneContrast(QColor(face.pixel(x, y)), behind));
    }
    return best;
}

QColor over(QColor tone, double share, const QColor& behind)
{
    tone.setAlphaF(float(share));
    return toneOver(tone, behind);
}

TEST_F(KitchenDisplayPageTest, ColouredTextsReadOnTheirTintsUnderEveryTheme)
{
    addKitchen();
    const struct {
        const char* name;
        ThemeData theme;
    } themes[] = {{"light", AppTheme::lightTheme()}, {"ocean", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    for (const auto& t : themes) {
        // Applied before the page is built, and the page is dropped at the end of the round, so
        // nothing drawn under one theme is measured under the next.
        test::applyTheme(t.theme);
        openPage();
        const QColor card = t.theme.cardColor;
        const auto* model = static_cast<const KitchenOrdersModel*>(list()->model());
        auto* delegate = static_cast<KitchenOrderCardDelegate*>(list()->itemDelegate());
        for (int row = 0; row < model->rowCount(); ++row) {
            const KitchenOrder& order = model->orderAt(row);
            const QRect rect = cardRect(row);
            const QString status = order.status;
            // The delegate gives its rectangles relative to the card's own corner, so they are
            // moved to where the card stands in the viewport before the pixels are grabbed.
            const QRect badge = KitchenOrderCardDelegate::badgeRect(order, false, rect.width()).translated(rect.topLeft());
            // Measured against the status colour laid thinly on the card, the ground the text
            // really stands on, and not against the plain card.
            EXPECT_GE(bestContrast(list()->viewport(), badge, over(kitchen_text::statusColor(status), 0.15, card)), 4.5)
                << t.name << " badge of " << status.toStdString();
            const QRect note = KitchenOrderCardDelegate::noteRect(order, false, rect.width());
            // Cards that have no note give an invalid rectangle, and there is nothing to measure.
            if (note.isValid()) {
                EXPECT_GE(bestContrast(list()->viewport(), note.translated(rect.topLeft()), over(QColor(0xFF8F00), 0.1, card)),
                          4.5)
                    << t.name << " note of " << status.toStdString();
            }
            // The outlined buttons: their label against the card.
            const QModelIndex index = model->index(row, 0);
            for (const Hit hit : {Hit::preparing, Hit::ready}) {
                // The buttons sit in the card's last 50 pixels; every other pixel is enough to find one.
                QRect button;
                // Each hit adds a 2 by 2 square, and uniting them grows `button` into the
                // rectangle around the whole button. It stays invalid when the card does not offer
                // it: a ready card has neither of the two, so the check below is passed over.
                for (int y = rect.bottom() - 50; y <= rect.bottom(); y += 2)
                    for (int x = rect.left(); x <= rect.right(); x += 2)
                        if (delegate->hitTest(index, rect, {x, y}, Qt::LeftToRight) == hit) button |= QRect(x, y, 2, 2);
                if (button.isValid()) {
                    EXPECT_GE(bestContrast(list()->viewport(), button, card), 4.5)
                        << t.name << " button " << int(hit) << " of " << status.toStdString();
                }
            }
        }
        page.reset();
    }
    // Puts back the theme that SetUp applies, since the theme outlives the page.
    test::applyTheme();
}

// The popup's active sort direction stands on a tint, the other on the
// popup's own colour, in every theme and as the choice moves; its two
// dividers are drawn in the theme's divider colour, not the text colour.
TEST_F(KitchenDisplayPageTest, TheFilterPopupTintsTheActiveDirectionAndDividesQuietly)
{
    addKitchen();
    const struct {
        const char* name;
        ThemeData theme;
    } themes[] = {{"light", AppTheme::lightTheme()}, {"ocean", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    // Compared as text such as #rrggbb, so that a failure prints the colours. Alpha is not part of
    // it, which suits pixels read from a grab.
    const auto hex = [](const QColor& c) { return c.name().toStdString(); };
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        test::applyTheme(t.theme);
        openPage();
        page->showFilterPopup();
        QCoreApplication::processEvents();
        ASSERT_TRUE(page->filterPopup());
        auto* up = page->filterPopup()->findChild<QToolButton*>(QStringLiteral("ascending"));
        auto* down = page->filterPopup()->findChild<QToolButton*>(QStringLiteral("descending"));
        ASSERT_TRUE(up && down);
        const QColor card = t.theme.cardColor;
        // A pixel of the button's face beside its glyph, as the popup draws it.
        auto* panel = page->filterPopup()->findChild<QFrame*>(QStringLiteral("kitchenFilterPopup"));
        ASSERT_TRUE(panel);
        // Grabs the whole panel and not the button alone, so a button without a ground of its own
        // shows the panel's colour behind it. The point, 4 pixels in at half height, keeps clear
        // of the glyph.
        const auto face = [panel](QWidget* part) {
            return QColor(panel->grab().toImage().pixel(part->mapTo(panel, QPoint(4, part->height() / 2))));
        };
        // True has to come first: the board opens sorted ascending, so that round checks the popup
        // as it opens, and only the second one clicks. The popup stays open through the reload, so
        // `up` and `down` remain valid.
        for (const bool ascending : {true, false}) {
            if (!ascending) {
                down->click();
                ASSERT_TRUE(waitForInstall());
                QCoreApplication::processEvents();
            }
            QToolButton* active = ascending ? up : down;
            QToolButton* other = ascending ? down : up;
            EXPECT_EQ(hex(face(other)), hex(card)) << "ascending " << ascending;
            // The tint only has to stand out from the popup's colour, hence a much lower bound
            // than the 4.5 asked of texts.
            EXPECT_GE(toneContrast(face(active), card), 1.1) << "ascending " << ascending << ": " << hex(face(active));
        }
        const auto dividers = page->filterPopup()->findChildren<QFrame*>(QStringLiteral("kitchenFilterDivider"));
        ASSERT_EQ(dividers.size(), 2);
        for (QFrame* line : dividers) {
            const QImage drawn = panel->grab().toImage();
            const QPoint middle = line->mapTo(panel, QPoint(line->width() / 2, line->height() / 2));
            // The theme's divider colour may be partly transparent, so the expected pixel is that
            // colour laid over the card colour.
            EXPECT_EQ(hex(QColor(drawn.pixel(middle))), hex(toneOver(t.theme.colors.divider, card)));
        }
        page.reset();
    }
    test::applyTheme();
}

// The selection mode's three floating buttons: each label reads on its fill
// in every theme (white on the orange, the green and the dark theme's light
// grey primary did not).
TEST_F(KitchenDisplayPageTest, TheBulkButtonsLabelsReadOnTheirFills)
{
    addKitchen();
    const struct {
        const char* name;
        ThemeData theme;
    } themes[] = {{"light", AppTheme::lightTheme()}, {"ocean", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    for (const auto& t : themes) {
        test::applyTheme(t.theme);
        openPage();
        // The bulk buttons are shown in selection mode, which the test enters through the
        // controller, as it is the colours that matter here and not the gesture.
        page->controller().enterMultiSelectMode(ids[0]);
        QCoreApplication::processEvents();
        for (const char* status : {"preparing", "ready", "completed"}) {
            auto* button = page->findChild<QPushButton*>(QStringLiteral("bulk_") + QLatin1String(status));
            ASSERT_TRUE(button && button->isVisible()) << status;
            // Taken 4 pixels below the top edge at half width, inside the button but above its
            // label, so the fill is what was really painted and not a value from the theme.
            const QColor fill(button->grab().toImage().pixel(button->width() / 2, 4));
            EXPECT_GE(bestContrast(button, button->rect(), fill), 4.5) << t.name << " " << status << " on " << fill.name().toStdString();
        }
        page.reset();
    }
    test::applyTheme();
}

TEST_F(KitchenDisplayPageTest, BoardInEnglishAndArabic)
{
    addKitchen();
    for (const char* language : {"en", "ar"}) {
        useLanguage(language);
        // Opened as in the main window, which is what gives the page its back arrow.
        openPage(true);
        const QString suffix = QLatin1String("_") + QLatin1String(language);
        EXPECT_TRUE(page->findChild<QToolButton*>(QStringLiteral("back"))) << "pushed in the main window";
        test::grabToPng(page.get(), QStringLiteral("kitchen_board") + suffix);

        page->controller().enterMultiSelectMode(ids[0]);
        page->controller().toggleOrderSelection(ids[2]);
        QCoreApplication::processEvents();
        EXPECT_EQ(headerCount(), QStringLiteral("2 / 4"));
        EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("bulkActions"))->isVisible());
        test::grabToPng(page.get(), QStringLiteral("kitchen_selection") + suffix);
        // Selection mode is left before the popup opens, so the later pictures show the plain
        // board.
        page->controller().exitMultiSelectMode();

        page->showFilterPopup();
        QCoreApplication::processEvents();
        ASSERT_TRUE(page->filterPopup());
        test::grabToPng(page.get(), QStringLiteral("kitchen_filter") + suffix);
        // Choosing a status keeps the popup open; a press outside closes it.
        page->filterPopup()->findChild<QToolButton*>(QStringLiteral("status_new"))->click();
        EXPECT_TRUE(page->filterPopup());
        // One of the four orders is new. The count is read with no wait, so the filter has to take
        // effect within the click.
        EXPECT_EQ(list()->model()->rowCount(), 1);
        // The popup widget also takes presses beside its panel. The panel's left edge is never
        // under 8, so x = 5 is outside it in both directions of layout.
        QTest::mouseClick(page->filterPopup(), Qt::LeftButton, {}, QPoint(5, 700));
        QCoreApplication::processEvents();
        EXPECT_FALSE(page->filterPopup());

        page->controller().setStatusFilter(QStringLiteral("ready"));
        // ids[2] is the only ready order, so changing it in the file leaves the filter with
        // nothing to show. No controller call follows: the board has to notice the write and
        // reload by itself.
        db->connection().execute("UPDATE invoices SET preparation_status = 'preparing' WHERE id = ?", {ids[2]});
        ASSERT_TRUE(waitForInstall());
        EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("emptyLabel"))->isVisible());
        test::grabToPng(page.get(), QStringLiteral("kitchen_empty") + suffix);
        // Puts the order back so that the Arabic round starts from the same four statuses. The
        // filter needs no reset, as it goes with the page.
        db->connection().execute("UPDATE invoices SET preparation_status = 'ready' WHERE id = ?", {ids[2]});
        page.reset();
    }
}

TEST_F(KitchenDisplayPageTest, InTheMainWindowTheBackArrowPopsTheBoard)
{
    registerKitchenDisplayPage(KitchenDisplayPorts{[this]() -> AppDatabase& { return *db; }});
    Navigator navigator;
    navigator.setRouteFactory([](const QString& name, const QVariantMap& args) {
        // Names other than the board's give no page, so the ASSERT on pushNamed also shows that
        // the route's name was matched.
        return name == routes::kitchenDisplay.name() ? PageRegistry::create(routes::kitchenDisplay, args) : nullptr;
    });
    // Something has to lie under the board for the back arrow to return to: the depth goes from 1
    // to 2 with the board and back to 1.
    navigator.push(new QWidget);
    ASSERT_TRUE(navigator.pushNamed(routes::kitchenDisplay.name()));
    ASSERT_EQ(navigator.depth(), 2);
    auto* back = navigator.currentPage()->findChild<QToolButton*>(QStringLiteral("back"));
    ASSERT_TRUE(back);
    back->click();
    EXPECT_EQ(navigator.depth(), 1);
    // The registry is shared by the whole process, and the registered port refers to this test's
    // `db`, so the page must not stay registered after the test.
    PageRegistry::unregisterPage(routes::kitchenDisplay);
}

TEST_F(KitchenDisplayPageTest, UnavailableFileStates)
{
    for (const char* language : {"en", "ar"}) {
        useLanguage(language);
        const QString suffix = QLatin1String("_") + QLatin1String(language);
        // The return type has to be written out, because a lambda that only throws would be taken
        // to return void. openPage still waits for loading to end, so a failed open must end it
        // too.
        openPage(false, []() -> sql::Connection& { throw KitchenNoUserError(); });
        EXPECT_EQ(page->controller().state(), KitchenBoardController::BoardState::noUser);
        EXPECT_TRUE(page->findChild<QLabel*>(QStringLiteral("messageLabel"))->isVisible());
        test::grabToPng(page.get(), QStringLiteral("kitchen_no_user") + suffix);
        // Any other error than KitchenNoUserError, here a plain runtime_error, must lead to the
        // other state. The new page takes the place of the first one in `page`, which is deleted
        // with that.
        openPage(false, []() -> sql::Connection& { throw std::runtime_error("locked"); });
        EXPECT_EQ(page->controller().state(), KitchenBoardController::BoardState::cannotOpen);
        test::grabToPng(page.get(), QStringLiteral("kitchen_cannot_open") + suffix);
        page.reset();
    }
}

}  // namespace
