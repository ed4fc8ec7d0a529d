// The warehouse picker and chips, the stock adjustment dialog, the
// adjustments history and the warehouse management page, offscreen on a
// real file.
#include "tests/support/readability.h"
#include "tests/features/warehouse/warehouse_ui_fixture.h"
#include "tests/support/screenshot.h"

#include "app/features/warehouse/models/stock_adjustment_list_model.h"
#include "app/features/warehouse/pages/create_warehouse_dialog.h"
#include "app/features/warehouse/pages/stock_adjustments_history_page.h"
#include "app/features/warehouse/pages/warehouse_management_page.h"
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"
#include "app/features/warehouse/widgets/warehouse_filter_chips.h"
#include "app/widgets/warehouse_selector.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "base/sqlite/wal_flusher.h"

#include <QComboBox>
#include <QDialog>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <future>
#include <stdexcept>

#include <algorithm>

namespace orvo {
namespace {

using test::WarehouseUiFixture;

// Builds widgets and pages on a real database, drives them as a user would, and checks both what
// they show and what the file holds afterwards. The selector, chips and history page report their
// load by a signal, so tests wait for it before they look at anything. The derived fixtures add
// what their screens need: a stocked product for the adjustment dialog, a ready-loaded history
// page. Language and layout direction are switched inside tests, before the widget or page they
// concern is judged. Screenshots are saved along the way and compared with nothing here.
class WarehouseWidgetsTest : public WarehouseUiFixture {
protected:
    // Collects what the selector reports, in order, with nullopt for a cleared choice. The
    // callback keeps a reference to it, so it must outlive the selector.
    struct Calls {
        std::vector<std::optional<QString>> ids;
    };

    std::unique_ptr<WarehouseSelector> selector(Calls& calls, std::optional<QString> chosen, bool required)
    {
        auto s = std::make_unique<WarehouseSelector>(
            *db, WarehouseSelector::Options{chosen, [&calls](const auto& id) { calls.ids.push_back(id); }, required,
                                            QStringLiteral("Warehouse")});
        // The spy is attached after construction and hears only later signals, so this relies on
        // the load reporting from the event loop, not from the constructor.
        QSignalSpy loaded(s.get(), &WarehouseSelector::loaded);
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(loaded.wait(5000));
        return s;
    }
};

TEST_F(WarehouseWidgetsTest, TheSelectorChoosesOnlyWhenRequiredAndEmpty)
{
    {
        // Runs before any warehouse is added: the box is disabled, a required field still fails
        // validation, and no choice is reported.
        Calls calls;
        auto none = selector(calls, std::nullopt, true);
        EXPECT_FALSE(none->comboBox()->isEnabled());
        EXPECT_EQ(none->findChild<QLabel*>(QStringLiteral("warehouseSelectorError"))->text(),
                  QStringLiteral("No warehouses available"));
        EXPECT_TRUE(calls.ids.empty());
        EXPECT_EQ(none->validate(), QStringLiteral("Please select a warehouse"));
    }
    addWarehouse(QStringLiteral("b"), QStringLiteral("Beta"));
    addWarehouse(QStringLiteral("a"), QStringLiteral("Alpha"));
    addWarehouse(QStringLiteral("z"), QStringLiteral("Zeta"), false);
    struct Case {
        const char* what;
        std::optional<QString> chosen;
        bool required;
        std::optional<QString> expected;
        size_t callbacks;
    };
    // Beta was added before Alpha, so getting "a" shows the order is by name and not by insertion.
    // In the second case the choice came from the owner, who needs no callback to learn it.
    const Case cases[] = {
        {"no default: first by name", std::nullopt, true, QStringLiteral("a"), 1},
        {"a choice is kept without a callback", QStringLiteral("b"), true, QStringLiteral("b"), 0},
        {"not required stays empty", std::nullopt, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Calls calls;
        auto s = selector(calls, c.chosen, c.required);
        EXPECT_EQ(s->selectedWarehouseId(), c.expected) << c.what;
        EXPECT_EQ(calls.ids.size(), c.callbacks) << c.what;
        EXPECT_EQ(s->comboBox()->count(), 2) << "the inactive one is not listed";
    }
    // The same empty, required selector that chose "a" above must now choose "b": a default goes
    // before the first name.
    warehouses().setDefaultWarehouse(QStringLiteral("b"));
    Calls calls;
    auto s = selector(calls, std::nullopt, true);
    ASSERT_EQ(calls.ids.size(), 1u);
    EXPECT_EQ(calls.ids.front(), QStringLiteral("b"));
    // The owner clears the choice: no callback, and the validator asks again.
    s->setSelectedWarehouseId(std::nullopt);
    // Still the one call from the automatic choice; setting the id from outside adds none.
    EXPECT_EQ(calls.ids.size(), 1u);
    EXPECT_EQ(s->validate(), QStringLiteral("Please select a warehouse"));
}

// The default warehouse wears a light-blue "Default" badge after its name,
// in the closed box and in the open list, on either reading side; its item
// text stays the plain name (typing a name's first letters finds it).
TEST_F(WarehouseWidgetsTest, TheDefaultWarehouseWearsItsBadgeInTheBoxAndTheList)
{
    addWarehouse(QStringLiteral("a"), QStringLiteral("Alpha"));
    addWarehouse(QStringLiteral("b"), QStringLiteral("Beta"), true, true);
    // The badge is found by its exact fill colour, so nothing else in the box or rows may use it.
    const QColor badge(0xE3, 0xF2, 0xFD);
    // Returns the smallest rectangle around the matching pixels. It starts null, and uniting with
    // a null rectangle gives the other one, so an empty result means no badge.
    const auto badgePixels = [&badge](const QImage& image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == badge) box |= QRect(x, y, 1, 1);
        return box;
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        Calls calls;
        auto s = selector(calls, std::nullopt, true);
        s->setLayoutDirection(direction);
        s->resize(360, s->sizeHint().height());
        QComboBox* combo = s->comboBox();
        ASSERT_EQ(combo->currentText(), QStringLiteral("Beta"));
        const QRect shown = badgePixels(combo->grab().toImage());
        ASSERT_FALSE(shown.isEmpty()) << "the chosen default shows its badge";
        // After the name: to its right left to right, to its left right to left.
        const int name = combo->fontMetrics().horizontalAdvance(QStringLiteral("Beta"));
        // The name takes at least its own text width from the reading edge, so the badge must
        // begin beyond that width from the left, or end before it from the right.
        if (direction == Qt::RightToLeft) EXPECT_LE(shown.right(), combo->width() - name);
        else EXPECT_GE(shown.left(), name);
        // Choosing Alpha must clear the badge from the closed box, which shows it belongs to the
        // default and not to whatever is chosen.
        combo->setCurrentIndex(combo->findText(QStringLiteral("Alpha")));
        EXPECT_TRUE(badgePixels(combo->grab().toImage()).isEmpty()) << "another warehouse has none";

        // The open list's rows, painted by the list's own delegate.
        QStyleOptionViewItem option;
        // Rows are painted straight into images, so the popup need not open; the view supplies the
        // palette and state a real row would get.
        option.initFrom(combo->view());
        option.direction = direction;
        option.rect = QRect(0, 0, 300, 32);
        option.font = combo->font();
        for (int row = 0; row < combo->count(); ++row) {
            QImage image(option.rect.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, which could match the badge colour by chance.
            image.fill(Qt::white);
            QPainter painter(&image);
            combo->itemDelegate()->paint(&painter, option, combo->model()->index(row, 0));
            painter.end();
            // One comparison covers both outcomes: Beta's row must have the badge and Alpha's must
            // not.
            EXPECT_EQ(!badgePixels(image).isEmpty(), combo->itemText(row) == QLatin1String("Beta")) << row;
        }
    }
    // The badge names itself in the page's language: its width is its word's.
    for (const char* locale : {"en", "ar"}) {
        // The locale is set before the selector is built, so the badge is laid out with that
        // language's word from the start.
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        Calls calls;
        auto s = selector(calls, std::nullopt, true);
        s->resize(360, s->sizeHint().height());
        QFont badgeFont = s->comboBox()->font();
        // These must match the font the badge is drawn with, since the expected width is measured
        // from it.
        badgeFont.setPixelSize(10);
        badgeFont.setBold(true);
        const QString word = QString::fromUtf8(qstrcmp(locale, "en") == 0 ? "Default" : "افتراضي");
        const int width = badgePixels(s->comboBox()->grab().toImage()).width();
        // The badge is the word's advance plus 12 pixels of room around it; a tolerance of 2
        // absorbs rounding at its edges.
        EXPECT_NEAR(width, QFontMetrics(badgeFont).horizontalAdvance(word) + 12, 2) << locale;
    }
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
}

TEST_F(WarehouseWidgetsTest, TheChipsChooseTheDefaultOnceAfterTheFirstFrame)
{
    std::vector<std::optional<QString>> ids;
    {
        // With no warehouses the chips show a status text and have nothing to choose.
        WarehouseFilterChips none(*db, std::nullopt, [&ids](const auto& id) { ids.push_back(id); });
        QSignalSpy loaded(&none, &WarehouseFilterChips::loaded);
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_EQ(none.findChild<QLabel*>(QStringLiteral("warehouseChipsStatus"))->text(),
                  QStringLiteral("No warehouses available"));
        // A choice comes after the load signal, so pending events get their turn first; without
        // this the empty list would prove little.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ids.empty());
    }
    addWarehouse(QStringLiteral("a"), QStringLiteral("Alpha"));
    addWarehouse(QStringLiteral("m"), QStringLiteral("Main Warehouse"), true, true);
    WarehouseFilterChips chips(*db, std::nullopt, [&ids](const auto& id) { ids.push_back(id); });
    QSignalSpy loaded(&chips, &WarehouseFilterChips::loaded);
    ASSERT_TRUE(loaded.wait(5000));
    // The load has been signalled, yet the default has not been reported; the callback comes from
    // a later turn of the event loop, which the next line waits for.
    EXPECT_TRUE(ids.empty()) << "told only after the frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ids.empty(); }, 5000));
    EXPECT_EQ(ids.back(), QStringLiteral("m"));
    // Clearing the filter reports nullopt at once, within the call.
    chips.tap(std::nullopt);
    EXPECT_EQ(ids.back(), std::nullopt);
    QCoreApplication::processEvents();
    // The two entries are "m" and nullopt. A third would mean the default had been chosen again
    // over the user's own clearing.
    EXPECT_EQ(ids.size(), 2u) << "no second choice by itself";
    test::grabToPng(&chips, QStringLiteral("warehouse_chips_en"));
}

// Starts each dialog test with one product, Salt, holding 10 in the default warehouse; the
// expected previews and amounts are worked out from that 10.
class StockAdjustmentDialogTest : public WarehouseWidgetsTest {
protected:
    void SetUp() override
    {
        WarehouseWidgetsTest::SetUp();
        addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"), true, true);
        salt = addProduct(QStringLiteral("Salt")).id;
        setStock(salt, QStringLiteral("main"), 10);
    }
    // Waits on the selector inside the dialog, as the dialog's stock figure depends on the chosen
    // warehouse. Passing nullopt leaves that choice to the selector.
    std::unique_ptr<StockAdjustmentDialog> open(std::optional<QString> warehouse = QStringLiteral("main"))
    {
        auto d = std::make_unique<StockAdjustmentDialog>(*db, salt, QStringLiteral("Salt"), warehouse);
        QSignalSpy loaded(d->warehouseSelector(), &WarehouseSelector::loaded);
        EXPECT_TRUE(loaded.wait(5000));
        return d;
    }
    QString salt;
};

TEST_F(StockAdjustmentDialogTest, PreviewsAndChecksInTheirOrder)
{
    // A preview of nullopt means the text gives no usable figure, and a null amountLine skips the
    // label check for that case.
    struct Case {
        bool newTotal;
        const char* quantity;
        const char* reason;
        std::optional<qint64> preview;
        const char* amountLine;
        const char* error;  // after confirming
    };
    // The order of checks shows in the rows with two faults: "10" with no reason reports no
    // change, not the missing reason. For a new total the amount is total minus stock, so -3 gives
    // -3 - 10 = -13; for a change the preview is stock plus change, so -12 gives 10 - 12 = -2.
    // That negative result gets past the number checks and stops at the reason, while a negative
    // count is refused.
    const Case cases[] = {
        {true, "10", "r", 10, "Adjustment: +0", "No change in stock quantity"},
        {true, "10", "", 10, "Adjustment: +0", "No change in stock quantity"},
        {false, "+5", " ", 15, "Adjustment: +5", "Please provide a reason for the adjustment"},
        {false, "-12", "", -2, "Adjustment: -12", "Please provide a reason for the adjustment"},
        {true, "2.5", "r", std::nullopt, nullptr, "Please enter a valid new stock quantity"},
        {false, "abc", "r", std::nullopt, nullptr, "Please enter a valid adjustment amount"},
        {true, "", "r", std::nullopt, nullptr, "Please enter a valid new stock quantity"},
        // A counted total below nothing was stored as a count of -3.
        {true, "-3", "r", -3, "Adjustment: -13", "The counted stock cannot be negative"},
        // Arabic-Indic digits are the same numbers, shown back in Western digits.
        {false, "+١٢", "", 22, "Adjustment: +12", "Please provide a reason for the adjustment"},
        {true, "۷", "", 7, "Adjustment: -3", "Please provide a reason for the adjustment"},
        // Beyond the server's 32-bit figures: stored here, never sent (and the preview's sum overflowed).
        {true, "2147483648", "r", std::nullopt, nullptr, "The quantity is too large"},
        {false, "9223372036854775807", "r", std::nullopt, nullptr, "The quantity is too large"},
        {false, "-9223372036854775808", "r", std::nullopt, nullptr, "The quantity is too large"},
        // The figure it would leave (10 + 2147483647) is past them too; said here, in the page's language.
        {false, "2147483647", "r", std::nullopt, nullptr, "The quantity is too large"},
    };
    // One dialog serves every case, because a refused confirmation leaves it open and the stock at
    // 10.
    auto dialog = open();
    ASSERT_EQ(dialog->currentStock(), 10);
    for (const Case& c : cases) {
        dialog->toggleMode(c.newTotal);
        dialog->setQuantityText(QString::fromUtf8(c.quantity));
        dialog->setReasonText(QString::fromLatin1(c.reason));
        EXPECT_EQ(dialog->previewStock(), c.preview) << c.quantity;
        if (c.amountLine) {
            const auto labels = dialog->findChildren<QLabel*>();
            // The dialog is never shown, so isVisible would be false for every label; isVisibleTo
            // asks whether the label would show along with the dialog.
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) {
                return l->text() == QString::fromLatin1(c.amountLine) && l->isVisibleTo(dialog.get());
            })) << c.amountLine;
        }
        dialog->handleAdjustment();
        EXPECT_EQ(dialog->lastError(), QString::fromLatin1(c.error)) << c.quantity;
        EXPECT_NE(dialog->result(), QDialog::Accepted);
    }
    EXPECT_EQ(stock().getWarehouseStock(salt, QStringLiteral("main")), 10) << "checks write nothing";
    dialog->toggleMode(true);
    dialog->setQuantityText(QStringLiteral("7"));
    // The 7 is a new total again, so the amount is 7 - 10 = -3.
    EXPECT_EQ(dialog->adjustmentAmount(), -3);
    test::grabToPng(dialog.get(), QStringLiteral("stock_adjustment_dialog_en"));
}

TEST_F(StockAdjustmentDialogTest, ACountConfirmedAfterASaleLeavesTheCountedStock)
{
    // Without a sale the count of 7 writes 7 - 10 = -3. With one, the dialog opened on 10 but the
    // stock is 8 when confirmed, so the line must be 7 - 8 = -1; writing the -3 worked out on
    // opening would leave 5.
    for (const bool soldBetween : {false, true}) {
        // The first pass leaves 7 in stock, so the second must be put back to 10.
        setStock(salt, QStringLiteral("main"), 10);
        auto dialog = open();
        dialog->setQuantityText(QStringLiteral("7"));
        dialog->setReasonText(QStringLiteral("  shelf count  "));
        // Changes the stock behind the open dialog, after the count was typed and before it is
        // confirmed.
        if (soldBetween) stock().addToDisplayStock(salt, QStringLiteral("main"), -2);
        dialog->handleAdjustment();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(stock().getWarehouseStock(salt, QStringLiteral("main")), 7);
        EXPECT_EQ(scalar("SELECT quantity FROM invoice_lines ORDER BY id DESC LIMIT 1"), soldBetween ? -1 : -3);
        // The file is kept between passes, so the lines add up to 1, then 2. Matching the bare
        // text also shows the spaces around the reason were trimmed before storing.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoice_lines WHERE notes = 'shelf count'"), soldBetween ? 2 : 1);
    }
    // A signed change is added as it stands.
    auto dialog = open();
    // The loop ended with 7 in stock, so +5 leaves 12.
    dialog->toggleMode(false);
    dialog->setQuantityText(QStringLiteral("+5"));
    dialog->setReasonText(QStringLiteral("found"));
    dialog->handleAdjustment();
    EXPECT_EQ(stock().getWarehouseStock(salt, QStringLiteral("main")), 12);
}

TEST_F(StockAdjustmentDialogTest, TheWarehouseIsChosenOrAskedFor)
{
    // "Annex" comes before "Main Warehouse" by name, so picking the first in the list would give
    // the wrong one.
    addWarehouse(QStringLiteral("aaa"), QStringLiteral("Annex"));
    auto all = open(std::nullopt);
    EXPECT_EQ(all->selectedWarehouseId(), QStringLiteral("main")) << "the default, not the first by name";
    EXPECT_EQ(all->currentStock(), 10);

    // Switches off every warehouse, the default too, so the next dialog finds none to choose.
    db->connection().exec("UPDATE warehouses SET is_active = 0");
    auto none = open(std::nullopt);
    // Quantity and reason are filled in so that the warehouse is what is left to complain about.
    none->setQuantityText(QStringLiteral("3"));
    none->setReasonText(QStringLiteral("r"));
    none->handleAdjustment();
    EXPECT_EQ(none->lastError(), QStringLiteral("Please select a warehouse"));
}

class HistoryPageTest : public WarehouseWidgetsTest {
protected:
    // The page comes back loaded and sized, so tests can filter and read the badge straight away.
    std::unique_ptr<StockAdjustmentsHistoryPage> open()
    {
        auto page = std::make_unique<StockAdjustmentsHistoryPage>(*db, [] {});
        page->resize(800, 500);
        QSignalSpy loaded(page.get(), &StockAdjustmentsHistoryPage::loaded);
        EXPECT_TRUE(loaded.wait(5000));
        return page;
    }
};

TEST_F(HistoryPageTest, FiltersAndSearchesTheCards)
{
    {
        // Opened before any adjustment exists and closed at the end of the scope, so the page used
        // below loads the records afresh.
        auto empty = open();
        EXPECT_EQ(empty->badgeText(), QStringLiteral("0"));
        EXPECT_TRUE(empty->showsEmptyState());
    }
    addWarehouse(QStringLiteral("main"), QStringLiteral("Main Warehouse"));
    const QString salt = addProduct(QStringLiteral("Salt")).id;
    const QString tea = addProduct(QStringLiteral("Tea")).id;
    stock().adjustStock(salt, QStringLiteral("main"), 5, QStringLiteral("Found behind shelf"));
    stock().adjustStock(tea, QStringLiteral("main"), -3, QStringLiteral("Broken"));
    // A change of zero is neither an increase nor a decrease: three records in all, but one under
    // each of the two filters.
    stock().adjustStock(tea, QStringLiteral("main"), 0, QStringLiteral("Recount"));
    // 9:07 in the morning, local time, as the card shows it.
    db->connection().execute("UPDATE invoices SET date = ?",
                             {QDateTime(QDate(2025, 3, 5), QTime(9, 7)).toSecsSinceEpoch()});
    auto page = open();
    struct Case {
        const char* filter;
        const char* search;
        int count;
    };
    // Filter and search apply together: Salt was only increased, so "salt" under "decrease" finds
    // nothing. Search matches the warehouse name in either case and the reason's words, but keeps
    // its spaces, so " salt" matches no card.
    const Case cases[] = {
        {"all", "", 3},          {"increase", "", 1},       {"decrease", "", 1},    {"all", "main", 3},
        {"all", "MAIN", 3},      {"all", "behind", 1},      {"decrease", "salt", 0}, {"all", " salt", 0},
    };
    for (const Case& c : cases) {
        page->setFilterType(QString::fromLatin1(c.filter));
        page->setSearchText(QString::fromLatin1(c.search));
        EXPECT_EQ(page->badgeText(), QString::number(c.count)) << c.filter << " " << c.search;
    }
    page->setFilterType(QStringLiteral("all"));
    page->setSearchText(QString());
    // Every invoice was given the same date, so the check does not depend on which record comes
    // first.
    EXPECT_EQ(StockAdjustmentListModel::formatDate(page->model()->recordAt(0).date), QStringLiteral("Mar 5, 2025 9:07 AM"));
    test::grabToPng(page.get(), QStringLiteral("stock_adjustments_history_en"));
    // Set before the page is built, so its texts are made in Arabic.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    auto arabic = open();
    arabic->setLayoutDirection(Qt::RightToLeft);
    // Leaves the single +5 record, which the card checks below count on.
    arabic->setFilterType(QStringLiteral("increase"));
    test::grabToPng(arabic.get(), QStringLiteral("stock_adjustments_history_ar"));
    // The Arabic page's own words (title, chip, empty state) are Arabic.
    int labels = 0;
    for (const QLabel* label : arabic->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (text.isEmpty()) continue;
        ++labels;
        // Letters below U+0250 are the Latin ones. Digits and punctuation are not letters, so they
        // pass in either language.
        EXPECT_FALSE(std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetter() && ch.unicode() < 0x250; }))
            << text.toStdString();
    }
    // Guards the loop above: with no labels found it would pass without checking anything.
    EXPECT_GE(labels, 3);

    // Its cards: the words beside the tile and icons at the start, whatever
    // the painter's direction (a painter right to left put them at the far
    // end).
    auto* list = arabic->findChild<QListView*>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->model()->rowCount(), 1);
    const QModelIndex index = list->model()->index(0, 0);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.direction = Qt::RightToLeft;
    option.font = list->font();
    option.fontMetrics = QFontMetrics(option.font);
    // The height comes from the delegate's own size hint, so the card is painted at the size the
    // list would give it.
    option.rect = QRect(QPoint(0, 0), QSize(700, list->itemDelegate()->sizeHint(option, index).height()));
    // Varies the painter's direction alone; the option stays right to left, and that is what the
    // delegate must follow.
    const auto drawn = [&](Qt::LayoutDirection painterDirection) {
        return test::paintedItem(*list->itemDelegate(), option, index, painterDirection);
    };
    const QImage card = drawn(Qt::RightToLeft);
    // Compares pixel by pixel: the painter's direction must make no difference at all.
    EXPECT_TRUE(card == drawn(Qt::LeftToRight));
    // No ink in the card's left half: the short words stand at the right, by the tile.
    const QRgb ground = card.pixel(card.width() / 4, card.height() / 2);
    int inkLeft = 0;
    // Counts pixels in the left half that differ from the card's ground, leaving out strips at the
    // left, top and bottom so that edges do not count as words.
    for (int y = 12; y < card.height() - 20; ++y)
        for (int x = 20; x < card.width() / 2; ++x) inkLeft += card.pixel(x, y) != ground;
    EXPECT_EQ(inkLeft, 0);
}

// A thin line parts the search field from the filter button inside the
// toolbar box, in either direction.
TEST_F(HistoryPageTest, AThinLinePartsTheSearchFromTheFilterButton)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        auto page = open();
        page->setLayoutDirection(direction);
        // Shown and given a turn of events so the layout settles; before that isVisible is false
        // and the geometries mean little.
        page->show();
        QCoreApplication::processEvents();
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("historySearch"));
        auto* divider = page->findChild<QFrame*>(QStringLiteral("historyDivider"));
        auto* filter = page->findChild<QWidget*>(QStringLiteral("filterButton"));
        ASSERT_TRUE(search && divider && filter);
        EXPECT_TRUE(divider->isVisible());
        // Geometry is measured from the parent, so the rectangles below can be compared only
        // because search and divider share one.
        EXPECT_EQ(divider->parentWidget(), search->parentWidget()) << "inside the toolbar box";
        const QRect s = search->geometry();
        const QRect line = divider->geometry();
        const QRect f = filter->geometry();
        if (direction == Qt::LeftToRight) {
            // QRect::right is the last pixel inside the rectangle, so neighbours that touch still
            // pass while overlapping ones fail.
            EXPECT_LE(s.right(), line.left());
            EXPECT_LE(line.right(), f.left());
        } else {
            // Mirrored: from left to right the order is now filter button, line, search field.
            EXPECT_LE(line.right(), s.left());
            EXPECT_LE(f.right(), line.left());
        }
        EXPECT_LE(line.width(), 2);
    }
}

class ManagementPageTest : public WarehouseWidgetsTest {};

// A warehouse's name typed as markup shows as typed on its card and its chip.
TEST_F(ManagementPageTest, ANameTypedAsMarkupShowsAsTyped)
{
    const QString name = QStringLiteral("<b>Shop</b>");
    addWarehouse(QStringLiteral("shop"), name);
    // Written by SQL before the page is built, so the page reads it with its first load.
    db->connection().exec("UPDATE warehouses SET address = '<i>Quay</i> 4'");
    WarehouseManagementPage page(*db);
    page.resize(800, 500);
    page.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.badgeText() == QLatin1String("1"); }, 5000));
    WarehouseFilterChips chips(*db, std::nullopt, [](const auto&) {});
    QSignalSpy loaded(&chips, &WarehouseFilterChips::loaded);
    ASSERT_TRUE(loaded.wait(5000));
    for (const QWidget* shown : {static_cast<QWidget*>(&page), static_cast<QWidget*>(&chips)}) {
        const auto labels = shown->findChildren<QLabel*>();
        // Looks for the text exactly as typed, tags included, so a label with escaped or stripped
        // text would not be found.
        const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == name; });
        ASSERT_NE(label, labels.end());
        // A QLabel left on its automatic format draws text that looks like markup as rich text, so
        // text() alone would not show the difference.
        EXPECT_EQ((*label)->textFormat(), Qt::PlainText) << "drawn as bold \"Shop\", not as typed";
    }
    const auto labels = page.findChildren<QLabel*>();
    // Searches by part of the text, as the label may carry more than the address.
    const auto address = std::find_if(labels.begin(), labels.end(),
                                      [](QLabel* l) { return l->text().contains(QLatin1String("<i>Quay</i>")); });
    ASSERT_NE(address, labels.end());
    EXPECT_EQ((*address)->textFormat(), Qt::PlainText);
    // And in the warehouse's details.
    auto* card = page.findChild<QFrame*>(QStringLiteral("warehouseCard_shop"));
    ASSERT_TRUE(card);
    // The handler must return with the details open: a dialog run in its own event loop would hold
    // the test at this click.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(60, 10));
    auto* details = page.findChild<QDialog*>(QStringLiteral("warehouseDetails"));
    ASSERT_TRUE(details);
    for (const char* field : {"warehouseDetail_Name", "warehouseDetail_Address"}) {
        const auto* shown = details->findChild<QLabel*>(QString::fromLatin1(field));
        ASSERT_TRUE(shown) << field;
        EXPECT_EQ(shown->textFormat(), Qt::PlainText) << field;
    }
    details->close();
}

// A warehouse made or switched off elsewhere (another device's pull, the
// settings) shows on the open page without a reload by hand.
TEST_F(ManagementPageTest, WarehousesChangedElsewhereShowAtOnce)
{
    WarehouseManagementPage page(*db);
    page.resize(800, 500);
    page.show();
    // The page is open and empty before the warehouse is made, so what appears next comes from the
    // change and not from the first load.
    EXPECT_TRUE(page.showsEmptyState());
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.badgeText() == QLatin1String("1"); }, 5000));
    EXPECT_FALSE(page.showsEmptyState());
    // Carries the id and the one field to change.
    db::WarehousesCompanion off;
    off.id = QStringLiteral("shop");
    off.isActive = false;
    warehouses().updateWarehouse(off);
    // A switched-off warehouse stays on the page. The size is checked first so that front is not
    // called on an empty list while the page reloads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.warehouses().size() == 1 && !page.warehouses().front().isActive; }, 5000));
}

TEST_F(ManagementPageTest, ListsActsAndSetsTheOrdersWarehouse)
{
    // Counts the calls to the owner, which are due when the default warehouse changes and not for
    // other actions.
    int changed = 0;
    WarehouseManagementPage page(*db, [&changed] { ++changed; });
    page.resize(800, 500);
    EXPECT_TRUE(page.showsEmptyState());
    EXPECT_EQ(page.badgeText(), QStringLiteral("0"));

    const QString main = warehouses().ensureDefaultWarehouse().id;
    addWarehouse(QStringLiteral("shop"), QStringLiteral("Shop"));
    addWarehouse(QStringLiteral("old"), QStringLiteral("Old Store"), false);
    // Loads directly, so the counts below hold at once without waiting for the page to notice the
    // new rows.
    page.loadWarehouses();
    EXPECT_EQ(page.badgeText(), QStringLiteral("3"));
    // The buttons follow the warehouse's state: an inactive one can be activated, an active one
    // has an actions menu, and the default has neither.
    EXPECT_NE(page.findChild<QToolButton*>(QStringLiteral("activate_old")), nullptr);
    EXPECT_NE(page.findChild<QToolButton*>(QStringLiteral("actions_shop")), nullptr);
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("actions_") + main), nullptr) << "the default has none";
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("activate_") + main), nullptr);
    // The built-in warehouse shows its readable code, not the id its stored code carries.
    const auto* card = page.findChild<QFrame*>(QStringLiteral("warehouseCard_") + main);
    ASSERT_TRUE(card);
    QStringList lines;
    // Read from the tooltips, not from the labels' visible text.
    for (const QLabel* l : card->findChildren<QLabel*>()) lines << l->toolTip();
    EXPECT_TRUE(lines.contains(QStringLiteral("Code: DEFAULT_WAREHOUSE"))) << lines.join('|').toStdString();
    // A click on the card opens the warehouse: its details and what it holds.
    setStock(addProduct(QStringLiteral("Salt")).id, main, 6);
    // The click lands after the stock is set, so the details can count it: one product with 6
    // units.
    QTest::mouseClick(const_cast<QFrame*>(card), Qt::LeftButton, {}, QPoint(60, 10));
    auto* details = page.findChild<QDialog*>(QStringLiteral("warehouseDetails"));
    ASSERT_TRUE(details) << "the card opens on click";
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("warehouseDetail_Code"))->text(), QStringLiteral("DEFAULT_WAREHOUSE"));
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("warehouseDetail_Stock"))->text(),
              QStringLiteral("1 products, 6 units"));
    details->close();
    test::grabToPng(&page, QStringLiteral("warehouse_management_en"));

    // The create form refuses blanks and keeps what was typed.
    CreateWarehouseDialog form;
    // A name of spaces counts as blank, and the refusal must leave the typed code in the form.
    form.setValues({QStringLiteral("  "), QStringLiteral("X1"), {}, {}});
    form.tryAccept();
    EXPECT_EQ(form.lastError(), QStringLiteral("Name and code are required"));
    EXPECT_EQ(form.values().code, QStringLiteral("X1"));
    // Stands in for the dialog, which would otherwise wait for a user. The form lives on the
    // stack, so the callback may use it only during the call.
    page.setCreatePrompt([](QWidget*, std::function<void(CreateWarehouseDialog&)> created) {
        CreateWarehouseDialog d;
        // "SHOP" is the code addWarehouse gave "shop", so the service refuses it and the page must
        // pass the reason on.
        d.setValues({QStringLiteral(" Annex "), QStringLiteral("SHOP"), QStringLiteral("  "), {}});
        created(d);
    });
    page.showCreateWarehouseDialog();
    EXPECT_EQ(page.lastMessage(), QStringLiteral("Failed to create warehouse: Warehouse code already exists"));

    // The second argument is the state the warehouse is in now, not the wanted one: false means
    // inactive, so this activates it.
    page.toggleActive(QStringLiteral("old"), false);
    EXPECT_EQ(page.lastMessage(), QStringLiteral("Warehouse activated"));
    EXPECT_EQ(changed, 0) << "only a default change tells the owner";

    // With the table emptied, the one row counted below must have been made by setAsDefault, still
    // marked as not pushed.
    db->connection().exec("DELETE FROM settings");
    page.setAsDefault(QStringLiteral("shop"));
    EXPECT_EQ(page.lastMessage(), QStringLiteral("Default warehouse updated"));
    EXPECT_EQ(changed, 1);
    // Exactly one default: the old flag is cleared as the new one is set.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM warehouses WHERE is_default = 1"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE default_warehouse_id = 'shop' AND is_pushed = 0"), 1);
    // The former default is an ordinary warehouse now, so it gains the actions menu it lacked
    // before.
    EXPECT_NE(page.findChild<QToolButton*>(QStringLiteral("actions_") + main), nullptr);

    // It can be switched off because it is no longer the default. Making it the default again is
    // then refused, and the owner is not told.
    page.toggleActive(main, true);
    page.setAsDefault(main);
    EXPECT_EQ(page.lastMessage(), QStringLiteral("Cannot set inactive warehouse as default. Please activate it first."));
    EXPECT_EQ(changed, 1);
}

// The signed-in user's file commits without waiting for the disk: a change
// is only called done once the disk confirmed it, and a refused flush says
// so instead of claiming success (the change stays written).
TEST_F(WarehouseWidgetsTest, ManagementSaysDoneOnlyOnceTheDiskConfirmedTheChange)
{
    struct Case {
        const char* name;
        bool wasActive;
        const char* refusal;  // what the disk says, or null
        QString shown;
    };
    // The order matters, as both cases act on the same row: the first activates "old", and the
    // second finds it active and switches it off.
    const Case cases[] = {
        {"confirmed", false, nullptr, QStringLiteral("Warehouse activated")},
        {"refused", true, "disk full", QStringLiteral("Written, but the disk did not confirm it was saved: disk full")},
    };
    // Lets go of the fixture's connection before the same file is opened another way.
    db.reset();
    db = AppDatabase::open(path, true);  // as the signed-in user's file is opened
    db->connection().open();
    // Without a flusher there would be nothing to hold back, and the cases below would prove
    // nothing.
    ASSERT_NE(db->connection().walFlusher(), nullptr);
    addWarehouse(QStringLiteral("old"), QStringLiteral("Old Store"), false);
    WarehouseManagementPage page(*db, [] {});
    page.resize(800, 500);
    page.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets earlier flushes finish, so the hook set below meets this case's change and not one
        // left over.
        db->connection().whenDurable().waitForFinished();
        // A notice from the case before would be taken for this one's.
        if (NotificationCard* card = EnhancedSnackBar::current()) card->dismiss();
        std::promise<void> release;
        // The hook is copied into the flusher, so it needs a future that can be copied; a plain
        // std::future can only be moved.
        std::shared_future<void> released = release.get_future().share();
        const char* refusal = c.refusal;
        // Holds the flush until the test releases it, then throws if the case wants a refusal; the
        // thrown text becomes the end of the message shown.
        db->connection().walFlusher()->setBeforeFlushForTesting([released, refusal] {
            released.wait();
            if (refusal) throw std::runtime_error(refusal);
        });
        page.toggleActive(QStringLiteral("old"), c.wasActive);
        // Gives a notice sent too early the chance to appear; without it the check below could
        // pass merely because nothing had been drawn yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(EnhancedSnackBar::current(), nullptr) << "done before the disk confirmed it";
        release.set_value();
        ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }, 30000));
        // Removed before the checks, so later flushes are neither held nor refused.
        db->connection().walFlusher()->setBeforeFlushForTesting({});
        EXPECT_EQ(EnhancedSnackBar::current()->message(), c.shown);
        // Holds in both cases: the refused flush does not undo the write, so "old" is inactive
        // even though the disk did not confirm it.
        EXPECT_EQ(scalar("SELECT is_active FROM warehouses WHERE id = 'old'"), c.wasActive ? 0 : 1);
    }
}

}  // namespace
}  // namespace orvo
