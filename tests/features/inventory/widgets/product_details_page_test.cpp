// The product page on a real business file, offscreen: a product created with
// category, vendor, package, custom field and attribute reads back as saved;
// previous and next ask before dropping edits; a switch never carries the last
// product's values; archive and restore. Each tab is grabbed to PNG when
// ORVO_SCREENSHOTS names a folder.
#include "app/features/inventory/services/product_attribute_service.h"
#include "app/features/inventory/services/product_editor_service.h"
#include "app/features/inventory/widgets/attribute_group_detail_page.h"
#include "app/features/inventory/widgets/product_attributes_tab.h"
#include "app/features/inventory/widgets/product_details_dialogs.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/features/inventory/widgets/product_details_page.h"
#include "app/features/inventory/widgets/product_information_tab.h"
#include "app/features/inventory/widgets/product_packaging_tab.h"
#include "app/features/inventory/widgets/recurring_price_dialog.h"
#include "app/features/inventory/widgets/recurring_settings_dialog.h"
#include "app/services/money/currency_service.h"
#include "app/services/money/tax_service.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/data/tables/stock_tables.h"
#include "app/features/warehouse/services/warehouse_stock_service.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/features/inventory/widgets/product_page_fixture.h"
#include "tests/support/screenshot.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/info_tile.h"
#include "app/widgets/notification_card.h"
#include "app/widgets/product_image_cache.h"
#include "base/sqlite/wal_flusher.h"
#include "tests/support/try_wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>

using namespace orvo;

namespace {

using ProductPageTest = orvo::test::ProductPageFixture;

// Drives one product through the page as a user would, then opens a second page on the id the
// first one stored. The second half therefore compares what came back from the database, not what
// the first page still held in memory.
TEST_F(ProductPageTest, ANewProductWithEverythingItCarriesReadsBackAsSaved)
{
    // The figures expected later come from this row: 2.50 x 12 gives the package price 30.00, 24
    // bottles divided by 12 give a stock of 2, and the cost of 15.00 for 12 means 1.25 a bottle,
    // half the price, as with the 12.00 kettle further down that costs 6.00.
    const QString water = addProductRow(QStringLiteral("Water"), 2.5, QStringLiteral("W1"), 24);
    AttributeGroupFormData size;
    size.name = QStringLiteral("Size");
    const QString sizeGroup = ProductAttributeService(*db).createAttributeGroup(size);

    // No product is set, so the page starts from a blank one whose id stays empty until the first
    // save. The category list is handed over by the opener, which is why it has to name "Drinks"
    // here.
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.categories = {QStringLiteral("Drinks")};
    auto page = open(options);
    ASSERT_TRUE(page->state().hasSnapshot()) << "a blank product in edit mode has its snapshot once loaded";
    EXPECT_FALSE(page->hasUnsavedChanges());

    type(*page, "product_name_textfield", QStringLiteral("Water 12-pack"));
    // The blanks around the barcode are deliberate: the reopened page must show "W12", so the
    // value has to be trimmed on its way to the row.
    type(*page, "product_barcode", QStringLiteral("  W12 "));
    auto* category = page->findChild<QComboBox*>(QStringLiteral("product_category"));
    category->lineEdit()->clear();
    // Real key events are sent to the combo box's inner line edit, and Enter is not pressed. The
    // reopened page showing "Drinks" therefore also covers a category that was typed but never
    // confirmed.
    QTest::keyClicks(category->lineEdit(), QStringLiteral("Drinks"));
    // Answers are put into the prompts object before the action that asks for them, because they
    // are used up while the click or key press is still running. No contact of this name exists
    // yet, so Return has to go through the add-contact question, which this form answers.
    prompts->contact.name = QStringLiteral("Nadia Supplies");
    type(*page, "product_vendor_search", QStringLiteral("Nadia Supplies"));
    QTest::keyClick(page->findChild<QLineEdit*>(QStringLiteral("product_vendor_search")), Qt::Key_Return);
    // The vendor ids and their types are two parallel lists, so an addition has to grow both. This
    // is an ASSERT because the later comparison with the reopened page is pointless without a
    // vendor here.
    ASSERT_EQ(page->state().vendorIds_.size(), 1);
    EXPECT_EQ(page->state().vendorIdTypes_, QStringList{QStringLiteral("local")});
    prompts->base = BaseProductChoice{water, 12};
    click(*page, "product_select_base");
    // Choosing the base product fills price and cost from the base amounts times the quantity:
    // 2.50 x 12 = 30.00 and 1.25 x 12 = 15.00. Both are kept as text with two decimals, so the
    // comparison is on strings.
    EXPECT_EQ(page->state().texts_.price, QStringLiteral("30.00")) << "2.50 x 12 in the main currency";
    EXPECT_EQ(page->state().texts_.cost, QStringLiteral("15.00"));
    // Each custom field row names its inputs by position, so the first row answers to the suffix
    // 0. The row has to exist before the two lines that type into it, hence the ASSERT on the
    // count.
    click(*page, "product_add_custom_field");
    ASSERT_EQ(page->state().customFields_.size(), 1u);
    type(*page, "custom_field_name_0", QStringLiteral("Origin"));
    type(*page, "custom_field_value_0", QStringLiteral("Spring"));
    EXPECT_TRUE(page->hasUnsavedChanges());
    grabTabs(*page, QStringLiteral("product_new"));

    click(*page, "product_save_or_edit");
    // A refused save shows up as a message from the prompts object, so an empty list is the sign
    // that the save went through. Printing the messages gives the reason when it did not.
    ASSERT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(QLatin1Char('\n')).toStdString();
    // The id is assigned by the save. It is the key for everything below: the direct row counts,
    // the attribute assignment and the second page.
    const QString id = page->state().currentProduct_.id;
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(page->state().isEditing_);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(scalar("SELECT is_vendor FROM contacts WHERE name = 'Nadia Supplies'"), 1)
        << "a contact created as a vendor is flagged as one";

    // The attributes tab offers assignment once the product exists.
    prompts->group = sizeGroup;
    click(*page, "attribute_add");
    // The assignment appears in the tab some time after the click, so the event loop has to run
    // while waiting. The 30 seconds are only an upper limit; the wait ends as soon as one group is
    // listed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->findChild<ProductAttributesTab*>()->assignedGroups().size() == 1; },
                                30000));

    // The product is read again through the service rather than copied from the first page's
    // state, so a value that lived only in that page would be missing here.
    const Product stored = *ProductEditorService(*db).loadProduct(id);
    ProductDetailsOptions reopen;
    reopen.product = stored;
    auto again = open(reopen);
    const ProductDetailsState& s = again->state();
    EXPECT_EQ(s.texts_.name, QStringLiteral("Water 12-pack"));
    EXPECT_EQ(s.texts_.sku, QStringLiteral("W12"));
    EXPECT_EQ(s.texts_.category, QStringLiteral("Drinks"));
    EXPECT_EQ(s.texts_.price, QStringLiteral("30.00"));
    EXPECT_EQ(s.texts_.cost, QStringLiteral("15.00"));
    // Removed vendor links stay in the table with deleted_at set, so the count has to leave those
    // rows out to give the number of vendors in force.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE product_id = ? AND deleted_at IS NULL", {id}), 1);
    ASSERT_EQ(s.vendorIds_.size(), 1);
    // The contact's id was generated when it was created, so there is no literal to compare with.
    // The first page's list serves as the expected value, after its size has been checked above.
    EXPECT_EQ(s.vendorIds_, page->state().vendorIds_);
    ASSERT_EQ(s.customFields_.size(), 1u);
    EXPECT_EQ(s.customFields_[0].name, QStringLiteral("Origin"));
    EXPECT_EQ(s.customFields_[0].value, QStringLiteral("Spring"));
    ASSERT_TRUE(s.packageRelation_);
    EXPECT_EQ(s.packageRelation_->baseProductId, water);
    EXPECT_EQ(s.packageRelation_->quantity, 12);
    EXPECT_EQ(stored.stockQuantity, 2) << "24 bottles fill two packages";
    EXPECT_TRUE(again->findChild<QWidget*>(QStringLiteral("base_product_card")));
    // isVisibleTo asks whether the button would show if the page did. It gives the right answer
    // even though the button sits on a tab that is not the current one only when its own hidden
    // state is set, so the check is about the button and the page together.
    EXPECT_FALSE(again->findChild<QPushButton*>(QStringLiteral("product_create_package"))->isVisibleTo(again.get()))
        << "a package product gets no packages of its own";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return again->findChild<ProductAttributesTab*>()->assignedGroups().size() == 1; }, 30000));
    // Loading fills many fields, some of them after the page has opened. None of that may count as
    // an edit, otherwise merely looking at a product would raise the unsaved changes question on
    // leaving.
    EXPECT_FALSE(again->hasUnsavedChanges());
    grabTabs(*again, QStringLiteral("product_reopened"));
}

// The page opens in view mode and no save follows the click, so the rows found in the database
// were written by the package action itself. Deleting works the same way and takes effect without
// a save.
TEST_F(ProductPageTest, PackagesOfAStoredProductAreCreatedAndDeletedAtOnce)
{
    // With 1.25 a piece and 30 in stock, a package of 6 must cost 7.50 and have a stock of 30 / 6
    // = 5. The query below looks for exactly these figures.
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    prompts->package = NewPackageForm{QStringLiteral("Cola 6"), 6, QStringLiteral("C6")};
    click(*page, "product_create_package");
    // The question carries a suggested name made from the product, "Cola Pack", while the scripted
    // answer is "Cola 6". Finding the row under "Cola 6" shows that the answered name is used and
    // not the suggestion.
    EXPECT_TRUE(prompts->asked.contains(QStringLiteral("Create Package: Cola Pack")));
    ASSERT_EQ(page->state().packages_.size(), 1u);
    // The price is a floating point column, so it is compared within a tiny tolerance instead of
    // with an equals sign. Name, price and stock are tested in one query, so one and the same row
    // has to satisfy them.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE name = 'Cola 6' AND ABS(price - 7.5) < 1e-9 AND "
                     "stock_qty = 5"),
              1);
    page->tabs()->setCurrentIndex(2);
    orvo::test::grabToPng(page.get(), QStringLiteral("product_packages"));
    // The tab's method is called directly with the id the page holds, which leaves the mouse out
    // of it. The list is read right afterwards without waiting, so the deletion has to update the
    // page's state before it returns.
    page->findChild<ProductPackagingTab*>()->deletePackage(page->state().packages_.front().id);
    EXPECT_TRUE(page->state().packages_.empty());
    // A deleted package relation remains as a row with deleted_at set. Counting such rows proves
    // that the deletion marked the row and did not remove it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_packages WHERE deleted_at IS NOT NULL"), 1);
}

// "Adjust Stock" in the stock dialog hands the product and the warehouse to
// the page's port, and the stock is read again only after a saved
// adjustment; a page without the port offers none.
TEST_F(ProductPageTest, TheStockDialogAdjustsThroughItsPortAndReadsTheStockAgainAfterASave)
{
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    db->warehouses().insert(db::WarehousesCompanion::insert(QStringLiteral("w-front"), QStringLiteral("Front"),
                                                            QStringLiteral("FRONT")));
    // The warehouse starts at 4, a figure that differs both from the product's 30 and from the 11
    // written later. Whichever number the page shows then tells which reading it came from.
    WarehouseStockService(*db).updateDisplayStockQuantity(cola, QStringLiteral("w-front"), 4);
    QStringList asked;
    // The port's completion callback is kept here instead of being called at once. The test can
    // then change the stock first and decide when, and with which result, the adjustment ends.
    std::function<void(bool)> answer;
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    options.adjustStock = [&](QWidget*, AppDatabase& file, const QString& productId, const QString& name,
                              const QString& warehouseId, std::function<void(bool)> done) {
        // Addresses are compared, not contents: the port must be given the very database object
        // the page works on, because an adjustment made through another one would go past the
        // page's own connection.
        EXPECT_EQ(&file, &*db);
        asked << productId << name << warehouseId;
        answer = std::move(done);
    };
    auto page = open(options);
    // The stock per warehouse arrives after the page has opened. front() on an empty list is
    // undefined, so the wait has to come before the first access below.
    ORVO_TRY_VERIFY(!page->warehouseStock().empty());
    const QString warehouse = QStringLiteral("w-front");
    ASSERT_EQ(page->warehouseStock().front().warehouseId, warehouse);
    // Opens the stock dialog and looks for the adjust button in it. A null result stands for "not
    // offered"; in that case the lambda closes the dialog itself, because the caller has nothing
    // left to click that would do it.
    const auto adjustButton = [&](ProductDetailsPage& shown) -> QToolButton* {
        shown.showWarehouseStockDialog();
        auto* dialog = shown.findChild<QDialog*>(QStringLiteral("warehouse_stock_dialog"));
        if (!dialog) return nullptr;
        auto* button = dialog->findChild<QToolButton*>(QStringLiteral("adjustStock"));
        if (!button) dialog->close();
        return button;
    };
    QToolButton* adjust = adjustButton(*page);
    ASSERT_TRUE(adjust);
    adjust->click();
    // The port receives the product's id, its name and the warehouse's id in this order. Comparing
    // the whole list also proves that one click called the port exactly once.
    EXPECT_EQ(asked, (QStringList{cola, QStringLiteral("Cola"), warehouse}));
    ASSERT_TRUE(answer);

    // The stored stock goes from 4 to 11 behind the page's back. From here on, the page can know
    // about 11 only by reading again, which is what the two answers below tell apart.
    WarehouseStockService(*db).updateDisplayStockQuantity(cola, warehouse, 11);
    answer(false);
    // Queued work gets a chance to run before the negative check. Without this, a reading started
    // by the answer false could still be waiting in the event queue when the figure is compared.
    QCoreApplication::processEvents();
    EXPECT_NE(page->warehouseStock().front().displayStockQuantity, 11) << "nothing saved: nothing read again";
    // The same callback is called a second time, now reporting a saved adjustment. The new reading
    // comes back later, so the comparison is repeated until it holds and not made once.
    answer(true);
    ORVO_TRY_COMPARE(page->warehouseStock().front().displayStockQuantity, 11);

    // The second page differs from the first only in its missing adjustStock, so a missing button
    // can be put down to the port and not to the product or its stock.
    ProductDetailsOptions without;
    without.product = options.product;
    auto plain = open(without);
    ORVO_TRY_VERIFY(!plain->warehouseStock().empty());
    EXPECT_EQ(adjustButton(*plain), nullptr);
}

// Walks one page through a list of three products and gives a different answer to the unsaved
// changes question at each step. The current index tells whether the page moved, and direct counts
// in the products table tell whether it saved.
TEST_F(ProductPageTest, PreviousAndNextAskBeforeDroppingEdits)
{
    // The page gets its own copy of this list, so a save has to renew the entry in that copy as
    // well. The step back to Beta near the end reads its name from there.
    std::vector<Product> list;
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        list.push_back(*ProductEditorService(*db).loadProduct(addProductRow(QString::fromLatin1(name), 1.0)));
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product = list[0];
    options.products = list;
    options.productIndex = 0;
    auto page = open(options);
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("product_position"))->text(), QStringLiteral("1 / 3"));
    // Position 1 of 3 is index 0, the start of the list, so there is nothing before it and the
    // button is disabled instead of wrapping to Gamma.
    EXPECT_FALSE(page->findChild<QToolButton*>(QStringLiteral("product_previous"))->isEnabled());

    type(*page, "product_name_textfield", QStringLiteral("Alpha changed"));
    prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::cancel};
    page->navigateToNextProduct();
    // The recorded question holds the title and the label of the save button. The label shows
    // which way out is being asked about: "Save and Continue" on a move in the list, "Save and
    // Exit" on the way back.
    EXPECT_EQ(prompts->asked.last(), QStringLiteral("Unsaved Changes: Save and Continue"));
    EXPECT_EQ(page->state().currentIndex_, 0) << "cancel stays";

    // Tapping beside the question is no answer: the product and its edits stay.
    prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::dismissed};
    page->navigateToNextProduct();
    EXPECT_EQ(page->state().currentIndex_, 0) << "a dismissed question stays";
    EXPECT_EQ(page->state().texts_.name, QStringLiteral("Alpha changed"));
    EXPECT_TRUE(page->hasUnsavedChanges());

    prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::discard};
    page->navigateToNextProduct();
    EXPECT_EQ(page->state().currentIndex_, 1) << "discard moves on without saving";
    EXPECT_EQ(page->state().texts_.name, QStringLiteral("Beta"));
    EXPECT_TRUE(page->state().isEditing_) << "a switch keeps edit mode";
    // The typed name must appear in no row. Checking the page alone would not do, since it shows
    // Beta by now whether or not Alpha had been written on the way.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE name = 'Alpha changed'"), 0);
    // Edits are measured against the snapshot, and the one for Beta is taken once its details have
    // loaded. Typing waits for it, so that the new name counts as a change to Beta.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));

    type(*page, "product_name_textfield", QStringLiteral("Beta saved"));
    prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::save};
    page->navigateToNextProduct();
    // The save and the move both finish inside the call, so index and row can be checked without
    // waiting. The index goes from 1 to 2 only because the save was accepted.
    EXPECT_EQ(page->state().currentIndex_, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE name = 'Beta saved'"), 1);

    EXPECT_FALSE(page->state().isEditing_) << "a save before moving leaves edit mode";
    // The number of questions so far is remembered, because what matters for the next two moves is
    // that it does not grow. The page is in view mode now and has nothing to lose.
    const int asked = int(prompts->asked.size());
    page->navigateToNextProduct();
    EXPECT_EQ(page->state().currentIndex_, 2) << "no wrap-around";
    page->navigateToPreviousProduct();
    // Going back from Gamma shows the new name, although the list handed over at the start said
    // "Beta". The save must therefore have replaced the entry in the page's list.
    EXPECT_EQ(page->state().texts_.name, QStringLiteral("Beta saved")) << "the list holds the stored product";
    EXPECT_EQ(int(prompts->asked.size()), asked) << "nothing changed: nothing asked";

    // Back from edit mode with changes: Save and Exit hands the stored product to the opener.
    page->enableEditing();
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
    type(*page, "product_name_textfield", QStringLiteral("Beta final"));
    prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::save};
    page->handleBackPress();
    EXPECT_EQ(prompts->asked.last(), QStringLiteral("Unsaved Changes: Save and Exit"));
    // closes counts how often the page asked its opener to close, and closedWith is what it handed
    // over. The ASSERT on the optional is needed before its name is read.
    ASSERT_EQ(closes, 1);
    ASSERT_TRUE(closedWith);
    EXPECT_EQ(closedWith->name, QStringLiteral("Beta final"));
}

// A picture picked and then saved by any of the three ways is stored with the product.
TEST_F(ProductPageTest, APickedPictureIsStoredByEverySavePath)
{
    // A tiny picture keeps all three rounds quick and stays far below the limits that the next
    // test is about. Its content does not matter, only that it is a real file that can be decoded.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString file = dir.filePath(QStringLiteral("picked.png"));
    ASSERT_TRUE(picture.save(file));
    // The size on disk is the expected value for length(image), which counts bytes for a blob.
    // Equal numbers mean that the file's bytes were stored as they are, since encoding the picture
    // again would in general change the length.
    const qint64 bytes = QFileInfo(file).size();

    // Three ways lead to a save: the save button, a move to the next product and the back action.
    // The picture has to be stored by each, so the same steps run once per way, on a fresh pair of
    // products.
    enum class Path { saveOrEdit, saveAndContinue, saveAndExit };
    const std::pair<Path, const char*> paths[] = {{Path::saveOrEdit, "Save"},
                                                   {Path::saveAndContinue, "Save and Continue"},
                                                   {Path::saveAndExit, "Save and Exit"}};
    for (const auto& [path, label] : paths) {
        SCOPED_TRACE(label);
        const QString id = addProductRow(QString::fromLatin1(label), 1.0);
        // Moving on needs a product to move to. The second row exists for that way alone, but it
        // is added in each round so that the rounds differ only in how they save.
        const QString next = addProductRow(QString::fromLatin1(label) + QStringLiteral(" next"), 1.0);
        ProductDetailsOptions options;
        options.startInEditMode = true;
        options.product = *ProductEditorService(*db).loadProduct(id);
        options.products = std::vector<Product>{options.product, *ProductEditorService(*db).loadProduct(next)};
        options.productIndex = 0;
        auto page = open(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
        // Takes the place of the file chooser: the page is told the path directly. From then on
        // the picture alone must count as an unsaved change, otherwise the two ways that ask first
        // would leave without saving.
        page->markImagePicked(file);
        ASSERT_TRUE(page->hasUnsavedChanges());
        // Set for each way, though only the move and the back action ask the question. The save
        // button stores at once and leaves this answer unused.
        prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::save};
        switch (path) {
        case Path::saveOrEdit: click(*page, "product_save_or_edit"); break;
        case Path::saveAndContinue: page->navigateToNextProduct(); break;
        case Path::saveAndExit: page->handleBackPress(); break;
        }
        EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(scalar("SELECT length(image) FROM products WHERE id = ?", {id}), bytes);
    }
}

// A picked file that is no picture, or a picture too large for the lists to
// show (the image cache refuses it unread), is refused with a message: the
// page stays unchanged and the stored picture is kept.
TEST_F(ProductPageTest, APickedFileThatIsNoPictureOrTooLargeIsRefused)
{
    // This local folder hides the fixture's member of the same name, so the large test files land
    // in a folder of their own that is removed when the test ends.
    QTemporaryDir dir;
    // Writes the bytes and returns the full path, so that it can be used right inside the table of
    // cases. The file object closes when the lambda returns, which puts the content on disk before
    // the page reads it.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    // A bitmap header declaring 8000 x 6000 pixels; the reader sizes it unread.
    QByteArray huge(54, '\0');
    // Bitmap headers store numbers with the lowest byte first. 8000 is 0x1F40, so the loop writes
    // 40, 1F, 00, 00 from the given offset on; the shift picks the byte and the mask cuts the rest
    // off.
    const auto put32 = [&huge](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) huge[at + i] = char((v >> (8 * i)) & 0xff);
    };
    huge[0] = 'B';
    huge[1] = 'M';
    // Fills in the standard bitmap header: file size at 2, start of the pixels at 10, length of
    // the info header at 14, width at 18 and height at 22. The pixels start at 54 because the two
    // headers take 14 + 40 bytes.
    put32(2, 54 + 8000u * 6000u * 3u);
    put32(10, 54);
    put32(14, 40);
    put32(18, 8000);
    put32(22, 6000);
    // One colour plane and 24 bits per pixel, both 16-bit fields whose high byte is already zero.
    // 8000 x 6000 makes 48 million pixels, over the limit of 40 million.
    huge[26] = 1;
    huge[28] = 24;
    // Some pixel bytes follow, but the file ends at 54 + 4096 = 4150 bytes. It is thus tiny on
    // disk, and only the declared dimensions can be the reason for its refusal.
    huge.append(QByteArray(4096, '\x7f'));
    // The opposite case: 2700 x 2700 is only 7.29 million pixels, but at 3 bytes each the
    // uncompressed bitmap takes 21,870,000 bytes, more than the 20 MB limit of 20,971,520.
    QImage wide(2700, 2700, QImage::Format_RGB888);
    wide.fill(Qt::blue);
    const QString heavy = dir.filePath(QStringLiteral("heavy.bmp"));
    ASSERT_TRUE(wide.save(heavy, "BMP"));
    // Checks the test's own premise against the cache's constant. If that limit were raised above
    // this file's size, the test stops here with a clear cause instead of failing later on a
    // missing message.
    ASSERT_GT(QFileInfo(heavy).size(), ProductImageCache::kMaxBytes);
    struct Case {
        const char* what;
        QString path;
        const char* message;
    };
    // One case for each reason to refuse. The first file carries a picture's extension but no
    // picture's content, so it is the bytes and not the name that decide; the other two each break
    // exactly one of the limits.
    const Case cases[] = {
        {"no picture", write("broken.png", QByteArray(2000, 'x')), "not a picture"},
        {"over 20 MB", heavy, "too large"},
        {"over 40 million pixels", write("huge.bmp", huge), "too large"},
    };
    const QString id = addProductRow(QStringLiteral("Cola"), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The prompts object lives as long as the test and collects messages, so it is emptied in
        // each round; otherwise the count of exactly one would fail from the second case on.
        prompts->messages.clear();
        ProductDetailsOptions options;
        options.startInEditMode = true;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
        page->markImagePicked(c.path);
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_TRUE(prompts->messages[0].contains(QString::fromLatin1(c.message))) << prompts->messages[0].toStdString();
        // A refusal must leave no trace of the picked file in the state. If the path stayed
        // selected, a later save for another reason would try to store it.
        EXPECT_FALSE(page->state().selectedImage_);
        EXPECT_FALSE(page->hasUnsavedChanges());
    }
}

// A field name given to one product is copied to every product: a field left
// without a name would put an unnamed field on the whole catalogue, so the
// save is refused until it has one.
TEST_F(ProductPageTest, ACustomFieldWithoutANameIsRefused)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 1.0);
    // The second product is never opened. It is there to show that a field name accepted on the
    // first one reaches the rest of the catalogue.
    const QString other = addProductRow(QStringLiteral("Milk"), 1.0);
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product = *ProductEditorService(*db).loadProduct(id);
    auto page = open(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
    click(*page, "product_add_custom_field");
    ASSERT_EQ(page->state().customFields_.size(), 1u);
    // The value is filled in, so the row is not simply an unused blank one that a save might drop.
    // Only the missing name is left as the reason for the refusal.
    type(*page, "custom_field_value_0", QStringLiteral("Green"));
    // A name made of blanks has to be treated like an empty one, because it would look just as
    // unnamed on each product it is copied to.
    for (const char* name : {"", "   "}) {
        SCOPED_TRACE(std::string("name \"") + name + "\"");
        type(*page, "custom_field_name_0", QString::fromLatin1(name));
        prompts->messages.clear();
        page->handleSaveOrEdit();
        ASSERT_EQ(prompts->messages.size(), 1);
        EXPECT_EQ(prompts->messages[0], QStringLiteral("Every custom field needs a name."));
        EXPECT_TRUE(page->state().isEditing_);
        // The count covers the whole table and not only this product. It has to be zero because
        // the refusal must come before anything is copied to the other products.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_custom_fields"), 0);
    }
    type(*page, "custom_field_name_0", QStringLiteral("Leaf"));
    prompts->messages.clear();
    page->handleSaveOrEdit();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_custom_fields WHERE product_id = ? AND field_value = 'Green'", {id}), 1);
    // Only the name is looked for on the second product. The value "Green" is tied to the first
    // product in the check before, since values belong to one product while names are shared.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_custom_fields WHERE product_id = ? AND field_name = 'Leaf'", {other}),
              1);
}

// A product whose custom fields or vendors could not be read when the page
// opened: a later save leaves their rows as stored, and an edit of what could
// not be read is refused rather than written over the unseen rows.
TEST_F(ProductPageTest, ASaveAfterAFailedReadLeavesCustomFieldsAndVendorsAsStored)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 1.0);
    const QString nadia = *customer(QStringLiteral("Nadia")).id;
    // Vendor and custom field are stored through the data layer and not through the page, so that
    // the page meets rows it has not seen before when it opens.
    ds().catalogue().addProductVendor(id, nadia);
    CustomField origin;
    origin.name = QStringLiteral("Origin");
    origin.value = QStringLiteral("Assam");
    ds().catalogue().saveProductCustomFields(id, {origin});
    // Returns two counts, the live custom field with its original value and the live vendor link.
    // Both are 1 as long as nothing has overwritten or removed them, so the pair (1, 1) means "as
    // stored".
    const auto rows = [&] {
        return std::pair{scalar("SELECT COUNT(*) FROM product_custom_fields WHERE product_id = ? AND field_value = 'Assam'",
                                {id}),
                         scalar("SELECT COUNT(*) FROM product_vendors WHERE product_id = ? AND deleted_at IS NULL", {id})};
    };
    // Makes reading fail for real by renaming the two tables, and with false gives them their
    // names back. The rows themselves are untouched by this, which is what makes the later
    // comparison meaningful.
    const auto hide = [&](bool hidden) {
        for (const char* table : {"product_custom_fields", "product_vendors"})
            db->connection().execute((hidden ? std::string("ALTER TABLE ") + table + " RENAME TO " + table + "_away"
                                             : std::string("ALTER TABLE ") + table + "_away RENAME TO " + table));
    };
    for (const bool editTheUnread : {false, true}) {
        SCOPED_TRACE(editTheUnread ? "a custom field added to what could not be read" : "only the price edited");
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        // The tables are away only while the page opens. They are back before the save, so a save
        // could well write to them, and what holds it back has to be the page's own memory of the
        // failed read.
        hide(true);
        auto page = open(options);
        hide(false);
        page->handleSaveOrEdit();  // edit
        // The second round types a different price from the first. After its refused save the row
        // must still hold the 2.00 of the first round, which would not be visible if both rounds
        // typed the same.
        type(*page, "product_price", editTheUnread ? QStringLiteral("3") : QStringLiteral("2"));
        if (editTheUnread) {
            click(*page, "product_add_custom_field");
            type(*page, "custom_field_name_0", QStringLiteral("Leaf"));
        }
        prompts->messages.clear();
        page->handleSaveOrEdit();  // save
        EXPECT_EQ(rows(), std::pair(qint64(1), qint64(1))) << "the rows the page could not read are kept";
        // Counts without looking at the value. Together with the pair above it shows that no
        // "Leaf" row was added beside the kept one, for that would make the count 2.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_custom_fields WHERE product_id = ?", {id}), 1);
        if (editTheUnread) {
            ASSERT_EQ(prompts->messages.size(), 1);
            EXPECT_TRUE(prompts->messages[0].contains(QStringLiteral("could not be read"))) << prompts->messages[0].toStdString();
            EXPECT_TRUE(page->state().isEditing_);
            EXPECT_DOUBLE_EQ(ProductEditorService(*db).loadProduct(id)->price, 2.0) << "nothing is stored then";
        } else {
            EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_DOUBLE_EQ(ProductEditorService(*db).loadProduct(id)->price, 2.0);
            // The page opened without these lists and was not reopened, so the field and the
            // vendor can only have come from a new reading that followed the successful save.
            EXPECT_EQ(page->state().customFields_.size(), 1u) << "the save read the stored fields back";
            EXPECT_EQ(page->state().vendorIds_, QStringList{nadia});
        }
    }
}

// A list that could not be read says so where it stands, rather than showing
// "No vendors assigned" or an empty list the user learns of only at an edit.
TEST_F(ProductPageTest, AListThatCouldNotBeReadSaysSoOnThePage)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 1.0);
    // One table is made unreadable at a time and the case says which of the two notices must then
    // appear. The other list has to look as usual, so one failed read is not reported for both.
    struct Case {
        const char* table;
        bool fieldsUnread;
        bool vendorsUnread;
    };
    for (const Case& c : {Case{"product_custom_fields", true, false}, Case{"product_vendors", false, true}}) {
        SCOPED_TRACE(c.table);
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        db->connection().execute(std::string("ALTER TABLE ") + c.table + " RENAME TO " + c.table + "_away");
        auto page = open(options);
        db->connection().execute(std::string("ALTER TABLE ") + c.table + "_away RENAME TO " + c.table);
        auto* fields = page->findChild<QLabel*>(QStringLiteral("product_custom_fields_unread"));
        auto* vendors = page->findChild<QLabel*>(QStringLiteral("product_vendor_state"));
        ASSERT_TRUE(fields && vendors);
        // isHidden reports the label's own hidden flag, whichever tab is on top at the moment.
        // isVisible would also be false merely because the label is on a tab that is not shown.
        EXPECT_EQ(!fields->isHidden(), c.fieldsUnread);
        EXPECT_EQ(vendors->text().contains(QStringLiteral("could not be read")), c.vendorsUnread)
            << vendors->text().toStdString();
        if (c.fieldsUnread) EXPECT_TRUE(fields->text().contains(QStringLiteral("could not be read")));
        if (!c.vendorsUnread) EXPECT_EQ(vendors->text(), QStringLiteral("No vendors assigned"));
    }
}

// Only a service can be recurring, whichever way the product is saved.
TEST_F(ProductPageTest, ARecurringProductThatIsNoServiceIsRefusedOnEverySavePath)
{
    const QString id = addProductRow(QStringLiteral("Gloves"), 1.0);
    for (const char* way : {"Save", "Save and Continue", "Save and Exit"}) {
        SCOPED_TRACE(way);
        ProductDetailsOptions options;
        options.startInEditMode = true;
        options.product = *ProductEditorService(*db).loadProduct(id);
        // The product stands in the list twice, so that the move to the next one has a target
        // without a second row being needed. The index separates the two entries.
        options.products = std::vector<Product>{options.product, options.product};
        options.productIndex = 0;
        auto page = open(options);
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().hasSnapshot(); }, 30000));
        // The combination is written straight into the state, because the type dialog would clear
        // the recurring flag on a change away from service. The save itself has to catch it.
        page->state().productType_ = ProductType::consumable;
        page->state().isRecurring_ = true;
        // The changed name makes sure there is an unsaved change. Without one, the move and the
        // back action would not ask, and so would not reach the save that has to be refused.
        type(*page, "product_name_textfield", QStringLiteral("Gloves recurring"));
        prompts->messages.clear();
        prompts->unsavedAnswers = {ProductDetailsPrompts::Unsaved::save};
        if (QLatin1String(way) == QLatin1String("Save")) click(*page, "product_save_or_edit");
        else if (QLatin1String(way) == QLatin1String("Save and Continue")) page->navigateToNextProduct();
        else page->handleBackPress();
        ASSERT_FALSE(prompts->messages.isEmpty());
        EXPECT_TRUE(prompts->messages.last().contains(QStringLiteral("Only service type products can be recurring")))
            << prompts->messages.last().toStdString();
        // The stored flag is read from the database because the page keeps showing the refused
        // values. It has to be 0 after each of the three ways.
        EXPECT_EQ(scalar("SELECT is_recurring FROM products WHERE id = ?", {id}), 0);
    }
}

// "Create new group" offers the group's options page; options added there
// are the product's to offer.
TEST_F(ProductPageTest, ANewGroupOffersItsOptionsPageAndItsOptionsReachTheProduct)
{
    const QString id = addProductRow(QStringLiteral("Pizza"), 8.0);
    // The first round answers "Later" and the second "OK", each with a group of its own name. Both
    // groups stay assigned to the same product, so the second round finds "Crust" there as well.
    for (const bool now : {false, true}) {
        SCOPED_TRACE(now ? "OK" : "Later");
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        auto* tab = page->findChild<ProductAttributesTab*>();
        ASSERT_TRUE(tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().currentProduct_.id.isEmpty(); }, 30000));
        AttributeGroupFormData form;
        form.name = now ? QStringLiteral("Size") : QStringLiteral("Crust");
        prompts->groupForm = form;
        prompts->confirmAnswer = now;
        // Plays the part of the user on the options page: adds one option through the service,
        // then opens the real page on the group to see it listed. It is called only when the
        // question before was answered with yes.
        prompts->onGroupOptions = [](AppDatabase& base, const QString& groupId) {
            AttributeGroupDetailPage optionsPage(base, groupId, QStringLiteral("Size"));
            ProductAttributeOption large;
            large.name = QStringLiteral("Large");
            large.priceAdjustment = 2.0;
            (void)ProductAttributeService(base).addOption(groupId, large);
            // The page object does not read on its own before this call as far as the check relies
            // on it: the option was added after the page was built, so it must be loaded now to be
            // listed.
            optionsPage.load();
            EXPECT_EQ(optionsPage.options().size(), 1u) << "the options page shows what was added";
        };
        prompts->asked.clear();
        click(*page, "attribute_create_group");
        EXPECT_TRUE(prompts->asked.contains(QStringLiteral("New attribute group")));
        EXPECT_EQ(prompts->lastConfirmText, QStringLiteral("Add options to this group now?"));
        EXPECT_EQ(prompts->lastRejectLabel, QStringLiteral("Later"));
        EXPECT_EQ(prompts->asked.contains(QStringLiteral("Options page: ") + form.name), now);
        const auto& groups = tab->assignedGroups();
        // The group is looked up by name because its id is generated when it is created, and
        // because from the second round on the product has more than one group.
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.name == form.name; });
        ASSERT_NE(group, groups.end());
        // The tab has to count again after the options page has closed. A summary taken when the
        // group was created would still say 0 in the second round.
        EXPECT_EQ(group->optionCount, now ? 1 : 0) << "the tab counts the options added on the page";
    }
    // Asks the service directly, apart from the tab, what the product offers. The start value 0
    // also stands for a missing group, so the check covers both the assignment and its option.
    int offered = 0;
    for (const auto& g : ProductAttributeService(*db).getAttributeGroupsForProduct(id))
        if (g.name == QStringLiteral("Size")) offered = int(g.options.size());
    EXPECT_EQ(offered, 1) << "the product offers the option";
}

// The hint under the price follows the tax settings and the typed price.
TEST_F(ProductPageTest, TheTaxHintUnderThePrice)
{
    // An absent hint means that the line is not shown. It is kept apart from an empty text, so
    // that the label can be hidden instead of taking up room with nothing in it.
    struct Case {
        double percentage;
        bool included;
        const char* price;
        std::optional<QString> hint;
    };
    // The percentage is rounded for display only: 12.5 is shown as 13%, while the amount uses the
    // exact rate, 10 x 1.125 = 11.25. Text that is no number counts as 0. The last price reads
    // 12.5 in Arabic digits, and 12.5 x 1.10 = 13.75.
    const Case cases[] = {
        {0, false, "10", std::nullopt},
        {11, true, "10", QStringLiteral("Tax included in price")},
        {12.5, false, "10", QStringLiteral("With 13% tax: $11.25")},
        {10, false, "abc", QStringLiteral("With 10% tax: $0.00")},
        {10, false, "\u0661\u0662\u066B\u0665", QStringLiteral("With 10% tax: $13.75")},  // typed in Arabic-Indic digits
    };
    const QString id = addProductRow(QStringLiteral("Tea"), 10.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        // The tax settings are static and shared by the whole process, not part of the test's
        // database. Each case therefore sets both of them and takes nothing over from the case
        // before.
        TaxService::updateTaxPercentage(c.percentage);
        TaxService::updateTaxIncluded(c.included);
        EXPECT_EQ(ProductInformationTab::taxHintText(QString::fromUtf8(c.price)), c.hint);
    }
    TaxService::updateTaxPercentage(12.5);
    TaxService::updateTaxIncluded(false);
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product = *ProductEditorService(*db).loadProduct(id);
    auto page = open(options);
    auto* hint = page->findChild<QLabel*>(QStringLiteral("product_tax_hint_text"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("With 13% tax: $11.25"));
    // The typed 20 is not saved, so the hint must be following the input itself: 20 x 1.125 =
    // 22.50.
    type(*page, "product_price", QStringLiteral("20"));
    EXPECT_EQ(hint->text(), QStringLiteral("With 13% tax: $22.50")) << "follows the typed price";
    // Sets the shared rate back to none, so that later tests in the same process show no hint. The
    // included flag is already false at this point.
    TaxService::updateTaxPercentage(0);
}

// The information tab's values are tiles: in view mode a tap on one starts
// editing and gives that tile's field the keyboard; a recurring product's
// price tile (its price lives in its plans) starts nothing.
TEST_F(ProductPageTest, ATapOnAnInformationTileStartsEditingInThatTile)
{
    struct Case {
        const char* tile;
        bool recurring;
        bool startsEditing;
    };
    const Case cases[] = {{"product_cost", false, true}, {"product_barcode", false, true},
                          {"product_price", false, true}, {"product_price", true, false}};
    const QString id = addProductRow(QStringLiteral("Kettle"), 12.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tile) + (c.recurring ? " (recurring)" : ""));
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        ASSERT_FALSE(page->state().isEditing_);
        // Only the page's state is marked as recurring, after opening. The click therefore has to
        // look at the flag at that moment and cannot rely on something set up when the page was
        // built.
        page->state().isRecurring_ = c.recurring;
        auto* field = page->findChild<QLineEdit*>(QString::fromLatin1(c.tile));
        ASSERT_TRUE(field);
        auto* tile = qobject_cast<InfoTile*>(field->parentWidget());
        // The line edit may sit several layouts deep, so the search climbs from parent to parent
        // until a tile turns up. It ends with null at the top of the page, which the ASSERT below
        // reports.
        for (QWidget* up = field->parentWidget(); !tile && up; up = up->parentWidget()) tile = qobject_cast<InfoTile*>(up);
        ASSERT_TRUE(tile);
        EXPECT_FALSE(tile->isEditing());
        if (QLatin1String(c.tile) == QLatin1String("product_price")) {
            EXPECT_TRUE(page->state().texts_.price.startsWith(QStringLiteral("12")));
            // The tile shows the amount formatted as currency, while the text behind it is the
            // plain number that editing starts from. The two are therefore checked in different
            // ways.
            EXPECT_EQ(tile->shownValue(), CurrencyService::formatMainCurrency(12.0));
        }

        // The click lands near the tile's top left corner and not on the field, because the whole
        // tile has to react, its label and padding included.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 10));
        if (!c.startsEditing) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(page->state().isEditing_);
            continue;
        }
        // The page's edit mode alone is not enough. The tapped tile must itself have switched to
        // its input, and only then can the field take the focus that is checked next.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().isEditing_ && tile->isEditing(); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000)) << "the tapped tile takes the keyboard";
    }
}

TEST_F(ProductPageTest, ASwitchNeverCarriesTheLastProductsValues)
{
    const QString a = addProductRow(QStringLiteral("Apple"), 1.0, std::nullopt, 10);
    const QString b = addProductRow(QStringLiteral("Bread"), 2.0);
    CustomField colour;
    colour.name = QStringLiteral("Colour");
    colour.value = QStringLiteral("Red");
    // Apple gets both a field value and a vendor, the two things that are loaded apart from the
    // product itself. If a late answer for Apple were taken in after the switch, one of them would
    // show up on Bread.
    ds().catalogue().saveProductCustomFields(a, {colour});
    ds().catalogue().addProductVendor(a, customer(QStringLiteral("Orchard")).id.value());
    std::vector<Product> list{*ProductEditorService(*db).loadProduct(a), *ProductEditorService(*db).loadProduct(b)};

    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product = list[0];
    options.products = list;
    options.productIndex = 0;
    // The page is built directly, so that the switch can follow without the event loop running in
    // between. The lambda that is called on the spot sets the two flags before the options are
    // handed to the constructor.
    ProductDetailsPage page(*db, [&] {
        options.packagingEnabled = true;
        options.attributesEnabled = true;
        return options;
    }(), prompts);
    // Switched before any load of Apple has come back: Apple's results are dropped.
    page.switchToProduct(list[1], 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.state().hasSnapshot(); }, 30000));
    // Bread got the field name, empty, when Apple's field was made.
    ASSERT_EQ(page.state().customFields_.size(), 1u);
    // The name "Colour" exists on Bread because field names are shared by the catalogue. The value
    // is what must be empty here; "Red" would have come from Apple.
    EXPECT_EQ(page.state().customFields_[0].value, QString());
    EXPECT_TRUE(page.state().vendorIds_.isEmpty());
    EXPECT_FALSE(page.hasUnsavedChanges());

    // Editing Bread and saving stores nothing of Apple on it.
    page.state().texts_.name = QStringLiteral("Bread loaf");
    page.handleSaveOrEdit();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_custom_fields WHERE product_id = ? AND field_value != ''",
                     {b}),
              0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM product_vendors WHERE product_id = ?", {b}), 0);

    // A save keeps the stock a sale wrote after the page read it.
    page.switchToProduct(list[0], 0);
    // Waits for the custom fields and not for a snapshot, because the page left edit mode with the
    // save above and a snapshot belongs to editing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.state().isLoadingCustomFields_; }, 30000));
    page.enableEditing();
    // Plays a sale that happens between reading and saving: the stock falls from 10 to 3 while the
    // page still holds the 10. Writing the whole product back would undo the sale.
    db->connection().execute("UPDATE products SET stock_qty = 3, display_stock_qty = 3 WHERE id = ?", {a});
    page.state().texts_.name = QStringLiteral("Green apple");
    page.handleSaveOrEdit();
    // One query asks for both halves at once. It returns 3 only if the new name was stored and the
    // stock was left alone in the same row.
    EXPECT_EQ(scalar("SELECT stock_qty FROM products WHERE id = ? AND name = 'Green apple'", {a}), 3);
}

TEST_F(ProductPageTest, ArchiveTellsWhatGoesWithItAndRestoreBringsOnlyTheProductBack)
{
    const QString base = addProductRow(QStringLiteral("Milk"), 1.0, std::nullopt, 12);
    const QString pack = addProductRow(QStringLiteral("Milk 6"), 6.0);
    // Milk is the base and "Milk 6" the package made of it. Archiving the base has to take the
    // package along, which is why the question must mention one relationship.
    PackagingService(*db).createPackage(pack, base, 6);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(base);
    auto page = open(options);

    prompts->confirmAnswer = false;
    page->handleArchiveProduct();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE deleted_at IS NOT NULL"), 0) << "cancel changes nothing";
    // The whole text is compared, since it is what the user decides on. The number in it is
    // counted from the database for this product: one package uses Milk as its base.
    EXPECT_EQ(prompts->lastConfirmText,
              QStringLiteral("Are you sure you want to archive \"Milk\"?\n\nThis will also:\n• Archive 1 package "
                             "relationship(s) where this is the base product\n\nThis action can be undone by "
                             "unarchiving the product."));
    prompts->confirmAnswer = true;
    page->handleArchiveProduct();
    EXPECT_EQ(closes, 1);
    ASSERT_FALSE(saved.empty());
    // The opener is told about the archived product as well, with its deletion time set, so that a
    // list behind the page can drop or mark the entry.
    EXPECT_TRUE(saved.back().deletedAt);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE deleted_at IS NOT NULL"), 2) << "the package goes too";

    ProductDetailsOptions archived;
    // Loading by id also returns an archived product; the page could not be opened for a restore
    // otherwise. The ASSERT that follows makes sure the restore has something to undo.
    archived.product = *ProductEditorService(*db).loadProduct(base);
    ASSERT_TRUE(archived.product.deletedAt);
    auto again = open(archived);
    again->handleRestoreProduct();
    EXPECT_FALSE(again->state().currentProduct_.deletedAt);
    EXPECT_FALSE(saved.back().deletedAt);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE deleted_at IS NULL AND id = ?", {base}), 1);
    // Only the base comes back, so exactly the package row is still marked. The restore does not
    // reverse everything the archiving did.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE deleted_at IS NOT NULL AND id = ?", {pack}), 1)
        << "its package stays archived";
    EXPECT_EQ(closes, 1) << "restore keeps the page open";
}

// A new product's opening stock is its first stock, in the default
// warehouse; a stored product's stock moves only by counts and sales, so the
// field is no longer offered once it is saved.
TEST_F(ProductPageTest, ANewProductsOpeningStockIsItsFirstStockInTheDefaultWarehouse)
{
    db->connection().exec("INSERT INTO warehouses (id, name, code, is_default) VALUES ('w1', 'Main', 'M', 1)");
    ProductDetailsOptions options;
    options.startInEditMode = true;
    auto page = open(options);
    // Starts at the field and climbs to the tile around it, because the tile with its label has to
    // disappear later. The pointer is used again at the end, after the save.
    QWidget* opening = page->findChild<QLineEdit*>(QStringLiteral("product_opening_stock"));
    while (opening && opening->objectName() != QLatin1String("infoTile")) opening = opening->parentWidget();
    ASSERT_TRUE(opening) << "the field stands in its tile";
    EXPECT_TRUE(opening->isVisibleTo(page.get()));
    type(*page, "product_name_textfield", QStringLiteral("Lentils"));
    type(*page, "product_barcode", QStringLiteral("L1"));
    type(*page, "product_opening_stock", QStringLiteral("1.5"));
    page->handleSaveOrEdit();
    ASSERT_FALSE(prompts->messages.isEmpty());
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("Opening stock must be a whole number."));
    EXPECT_TRUE(page->state().currentProduct_.id.isEmpty()) << "nothing stored";
    // Beyond what the server's stock column holds, it could never be sent.
    type(*page, "product_opening_stock", QStringLiteral("3000000000"));
    // The number is whole and so passes the first check, but it lies above 2,147,483,647, the
    // largest value of a signed 32-bit integer. It has to be refused for its size with a message
    // of its own.
    page->handleSaveOrEdit();
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("Opening stock is too large."));
    EXPECT_TRUE(page->state().currentProduct_.id.isEmpty()) << "nothing stored";
    // Arabic-Indic digits, as an Arabic keyboard types them (and as the price accepts them).
    typeScript(*page, "product_opening_stock", QStringLiteral("١٫٥"));
    page->handleSaveOrEdit();
    // The typed text reads 1.5 with the Arabic decimal separator. Getting the message about whole
    // numbers shows that it was understood as a number with a fraction, just as its Latin form
    // was.
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("Opening stock must be a whole number."));
    typeScript(*page, "product_opening_stock", QStringLiteral("٤٠"));
    page->handleSaveOrEdit();
    const QString id = page->state().currentProduct_.id;
    ASSERT_FALSE(id.isEmpty()) << prompts->messages.join(QLatin1Char('\n')).toStdString();
    // The text before read 40. It has to arrive in two places, as the stock row of the default
    // warehouse and as the total on the product, because the page and the lists read the stock
    // from both.
    EXPECT_EQ(scalar("SELECT display_stock_quantity FROM warehouse_stock WHERE warehouse_id = 'w1' AND product_id = ? "
                     "AND deleted_at IS NULL", {id}),
              40);
    EXPECT_EQ(scalar("SELECT display_stock_qty FROM products WHERE id = ?", {id}), 40);
    QCoreApplication::processEvents();
    // The same tile that was offered above must be gone on the same page without reopening it. The
    // events are processed first so that a pending update of the page can take effect.
    EXPECT_FALSE(opening->isVisibleTo(page.get()));
}

TEST_F(ProductPageTest, SaveRefusesWhatTheStoreWouldRefuse)
{
    // This row holds the barcode that the new product will ask for. Its name has to appear in the
    // refusal, so that the user knows which product to look at.
    addProductRow(QStringLiteral("Taken"), 1.0, QStringLiteral("111"));
    ProductDetailsOptions options;
    options.startInEditMode = true;
    auto page = open(options);
    type(*page, "product_name_textfield", QStringLiteral("   "));
    page->handleSaveOrEdit();
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("Product name is required."));
    type(*page, "product_name_textfield", QStringLiteral("Fresh"));
    type(*page, "product_barcode", QStringLiteral("111"));
    page->handleSaveOrEdit();
    EXPECT_EQ(prompts->messages.last(), QStringLiteral("Barcode \"111\" is already used by product: \"Taken\""));
    // Staying in edit mode is part of refusing: the user can correct the one wrong value and save
    // again without typing the others once more.
    EXPECT_TRUE(page->state().isEditing_);
    EXPECT_EQ(page->state().texts_.name, QStringLiteral("Fresh")) << "the user's values stay";
}

// The UI thread's file commits without waiting for the disk: "Product saved"
// used to show before the disk confirmed the save.
TEST_F(ProductPageTest, SavedShowsOnlyOnceTheDiskConfirmedTheSave)
{
    // The fixture's database is closed first, because the same file is opened again with other
    // settings and only one of the two objects should hold it.
    db.reset();
    db = AppDatabase::open(path, true);  // as the signed-in user's file is opened
    db->connection().open();
    // The background flusher is what this test hooks into. If the file had been opened without one
    // there would be nothing to hold back, so the test stops here.
    ASSERT_NE(db->connection().walFlusher(), nullptr);
    const QString tea = addProductRow(QStringLiteral("Tea"), 2.0);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(tea);
    options.startInEditMode = true;
    auto page = open(options);
    // Lets earlier writes reach the disk first. The hook set below then holds back only the flush
    // that belongs to the save, and no notice of an older change can appear in between.
    db->connection().whenDurable().waitForFinished();
    if (NotificationCard* card = EnhancedSnackBar::current()) card->dismiss();

    // A gate for the flusher: its thread waits on the future until the test sets the promise. A
    // shared future is used because the hook is stored as a copyable function, which a plain
    // future would not allow.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    db->connection().walFlusher()->setBeforeFlushForTesting([released] { released.wait(); });
    type(*page, "product_name_textfield", QStringLiteral("Green tea"));
    page->handleSaveOrEdit();
    // The save itself is finished while the disk is still being held back: the page has left edit
    // mode. Only the notice to the user has to wait.
    ASSERT_FALSE(page->state().isEditing_) << prompts->messages.join(QLatin1Char('\n')).toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(EnhancedSnackBar::current(), nullptr) << "saved before the disk confirmed it";

    // Opens the gate, after which the flush goes on and reports the save as durable. The notice
    // then arrives through the event loop, so the test has to wait for it.
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([] { return EnhancedSnackBar::current() != nullptr; }, 30000));
    EXPECT_EQ(EnhancedSnackBar::current()->message(), QStringLiteral("Product saved"));
    // Takes the hook away, so that flushes made while the database is being closed no longer go
    // through the test's function.
    db->connection().walFlusher()->setBeforeFlushForTesting({});
}

// A product changed elsewhere while its page is open (a sync, another page):
// the page shows it unless the user is editing; a save writes only what the
// user changed and asks when both changed one field.
TEST_F(ProductPageTest, AnOpenPageFollowsItsProductAndASaveKeepsWhatChangedElsewhere)
{
    // The price has three decimals on purpose. The page shows it with two, so writing the shown
    // text back would change the stored value even though the user never touched it.
    const QString id = addProductRow(QStringLiteral("Tea"), 1.335);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(id);
    auto page = open(options);
    // Changes the row directly and marks it as pushed, the way a change looks that came in from
    // elsewhere and does not need to be sent again. The page's own save path is not involved.
    const auto elsewhere = [&](double price) {
        db->connection().execute("UPDATE products SET price = ?, is_pushed = 1 WHERE id = ?", {price, id});
    };
    const auto stored = [&] { return *ProductEditorService(*db).loadProduct(id); };

    elsewhere(2.5);
    // Nothing tells the page to reload. It has to notice the change in the table on its own, which
    // takes a moment, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().texts_.price == QStringLiteral("2.50"); }, 5000));

    page->handleSaveOrEdit();  // edit
    type(*page, "product_name_textfield", QStringLiteral("Green tea"));
    elsewhere(1.335);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->state().texts_.name, QStringLiteral("Green tea")) << "an edit in progress stays as typed";
    page->handleSaveOrEdit();  // save
    // The user changed the name and the other side changed the price. Two different fields can be
    // merged without a loss, so no question may be asked.
    EXPECT_FALSE(prompts->asked.contains(QStringLiteral("Changed on another device")));
    EXPECT_EQ(stored().name, QStringLiteral("Green tea"));
    EXPECT_DOUBLE_EQ(stored().price, 1.335) << "the price shown rounded is not written back";

    page->handleSaveOrEdit();
    // Now both sides change the same field, the user to 4 and the other side to 5. This cannot be
    // merged, so the save has to ask, and it names the field in question.
    type(*page, "product_price", QStringLiteral("4"));
    elsewhere(5.0);
    prompts->changedElsewhereAnswer = ChangedElsewhere::ask;
    page->handleSaveOrEdit();
    EXPECT_EQ(prompts->changedElsewhereFields, QStringList{QStringLiteral("Price")});
    EXPECT_DOUBLE_EQ(stored().price, 5.0) << "cancel stores nothing";
    EXPECT_TRUE(page->state().isEditing_);
    // The same save is repeated with another answer, without typing again. The 4 must still be in
    // the field from before, and it now replaces the 5.
    prompts->changedElsewhereAnswer = ChangedElsewhere::keepMine;
    page->handleSaveOrEdit();
    EXPECT_DOUBLE_EQ(stored().price, 4.0);
    EXPECT_FALSE(page->state().isEditing_);
}

// A field of this product changed on two devices: the page says which value
// was kept and which replaced, from which device, until dismissed.
TEST_F(ProductPageTest, ANoticeTellsOfAnEditReplacedOnAnotherDevice)
{
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        // Decides which of the two expected wordings applies. The values and device names are the
        // same in both languages, so only the sentence around them changes.
        const bool english = std::string(locale) == "en";
        const QString id = addProductRow(QStringLiteral("Tea ") + QString::fromLatin1(locale), 3.0);
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        auto* notice = page->findChild<QFrame*>(QStringLiteral("product_sync_conflict_notice"));
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->isHidden());

        // Describes one conflict on the price of this product: 3 was kept and 2.5 was lost. Table
        // and row id have to match the open product, for that is how the page knows that the
        // notice is its own.
        SyncConflict c;
        c.id = QStringLiteral("c-") + QString::fromLatin1(locale);
        c.table = QStringLiteral("products");
        c.rowId = id;
        c.column = QStringLiteral("price");
        c.keptValue = QStringLiteral("3");
        c.lostValue = QStringLiteral("2.5");
        c.keptDevice = QStringLiteral("till-2 (ab12)");
        c.lostDevice = QStringLiteral("till-1 (cd34)");
        c.keptAt = QDateTime::currentDateTimeUtc();
        SyncConflictStore(db->connection()).record(c);  // as a sync stores it
        // The notice appears on a page that is already open, so it must be reacting to the stored
        // record and not only checking for one when it opens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notice->isHidden(); }, 5000));
        const QString text = page->findChild<QLabel*>(QStringLiteral("product_sync_conflict_text"))->text();
        // Without the direction marks that keep each value whole in an Arabic sentence.
        QString plain = text;
        // Removes the characters U+2068 and U+2069, which set off a value from the text direction
        // around it. They are invisible, but they would break the plain comparisons below.
        plain.remove(QChar(0x2068)).remove(QChar(0x2069));
        EXPECT_TRUE(plain.startsWith(english ? QStringLiteral("Price was changed") : QStringLiteral("تم تغيير السعر")))
            << plain.toStdString();
        EXPECT_TRUE(plain.contains(QStringLiteral("\"3\" ") + (english ? QStringLiteral("from") : QStringLiteral("من")) +
                                   QStringLiteral(" till-2 (ab12)")))
            << plain.toStdString();
        EXPECT_TRUE(plain.contains(english ? QStringLiteral("replaced \"2.5\" from till-1 (cd34)")
                                           : QStringLiteral("حلّ محل \"2.5\" من till-1 (cd34)")))
            << plain.toStdString();
        orvo::test::grabToPng(page.get(), QStringLiteral("product_conflict_notice_%1").arg(QString::fromLatin1(locale)));

        click(*page, "product_sync_conflict_dismiss");
        EXPECT_TRUE(notice->isHidden());
        // Dismissing does more than hide the frame: the record is marked as seen, so the notice
        // does not return when the product is opened again.
        EXPECT_EQ(SyncConflictStore(db->connection()).unseenCount(), 0);
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace

// A window shorter than the information tab (a laptop screen) scrolls the tab:
// every tile keeps its full height, its label whole and the stored product's
// value shown, in view mode and while editing.
TEST_F(ProductPageTest, InformationTilesKeepTheirLabelsAndValuesInAShortWindow)
{
    const QString id = addProductRow(QStringLiteral("Kettle"), 12.0, QStringLiteral("4006381333931"));
    db->connection().execute("UPDATE products SET qr_code = 'QR-KETTLE' WHERE id = ?", {id});
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(id);
    auto page = open(options);
    // The height of 560 is less than the tab needs. The wait that follows succeeds only if the
    // page lets itself be made that small, that is, if the tab's content scrolls and does not
    // force a minimum height on the window.
    page->resize(1000, 560);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->height() == 560; }, 5000))
        << "the page's minimum height follows its tallest tab";
    // Each field has two expected texts, since an amount is edited as a plain number but shown as
    // currency. For the codes the two are the same.
    struct Case {
        const char* field;
        const char* label;
        QString value;
        QString shown;  // in view mode
    };
    const Case cases[] = {
        {"product_barcode", "Barcode", QStringLiteral("4006381333931"), QStringLiteral("4006381333931")},
        {"product_qr", "QR Code", QStringLiteral("QR-KETTLE"), QStringLiteral("QR-KETTLE")},
        {"product_price", "Price", page->state().texts_.price, CurrencyService::formatMainCurrency(12.0)},
        {"product_cost", "Cost", page->state().texts_.cost, CurrencyService::formatMainCurrency(6.0)}};
    EXPECT_TRUE(page->state().texts_.price.startsWith(QStringLiteral("12")));
    EXPECT_TRUE(page->state().texts_.cost.startsWith(QStringLiteral("6")));
    // The same page is checked twice, first as opened and then after switching to edit mode. The
    // switch swaps labels for inputs, which changes the heights the tiles need.
    for (const bool editing : {false, true}) {
        if (editing) page->enableEditing();
        QCoreApplication::processEvents();
        orvo::test::grabToPng(page.get(), QStringLiteral("product_information_short_%1").arg(editing));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (editing ? " (editing)" : ""));
            auto* field = page->findChild<QLineEdit*>(QString::fromLatin1(c.field));
            ASSERT_TRUE(field);
            InfoTile* tile = nullptr;
            for (QWidget* up = field->parentWidget(); !tile && up; up = up->parentWidget())
                tile = qobject_cast<InfoTile*>(up);
            ASSERT_TRUE(tile);
            EXPECT_GE(tile->height(), tile->minimumSizeHint().height());
            auto* label = tile->findChild<QLabel*>(QStringLiteral("infoTileLabel"));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), QString::fromLatin1(c.label));
            // The width of the text in the label's own font is the least the label needs. A
            // narrower label would cut the word off while text() still returned all of it.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_GE(label->height(), label->sizeHint().height());
            // Which widget carries the value depends on the mode: the input while editing, the
            // tile's value label otherwise. Height and visibility are checked on the one that the
            // user sees.
            QWidget* shown = editing ? static_cast<QWidget*>(field)
                                     : tile->findChild<QLabel*>(QStringLiteral("infoTileValue"));
            ASSERT_TRUE(shown);
            EXPECT_TRUE(shown->isVisibleTo(page.get()));
            EXPECT_GE(shown->height(), shown->sizeHint().height());
            // The formatted value is expected in both modes. The tile keeps it up to date behind
            // the input, so that it is right as soon as editing ends.
            EXPECT_EQ(tile->shownValue(), c.shown);
            if (editing) EXPECT_EQ(field->text(), c.value);
            else EXPECT_EQ(qobject_cast<QLabel*>(shown)->text(), c.shown);
        }
    }
}

// The category and subcategory pickers: Enter accepts the first listed name
// (the stored letter case wins), or a new trimmed name that joins the choices;
// choosing a category offers its products' subcategories; a subcategory needs
// a category. In view mode an empty picker says so and amounts show formatted.
TEST_F(ProductPageTest, CategoryPickersAcceptTheNameEnterNames)
{
    const QString bread = addProductRow(QStringLiteral("Bread"), 2.0);
    // The stored row is what ties "Bakery" to "Food". The page is given category names only, so
    // the subcategories on offer have to come from the products.
    db->connection().execute("UPDATE products SET category_name = 'Food', subcategory_name = 'Bakery' WHERE id = ?",
                             {bread});
    struct Case {
        const char* typed;
        QString accepted;
        QStringList subcategories;
    };
    // "foo" is contained in both "Food" and "Seafood"; "Food" comes first in alphabetical order
    // and is taken. "FOOD" finds the same name and keeps its stored spelling. "Drinks" and "Tea"
    // are new, so they are accepted as typed without outer blanks and have no subcategories yet.
    const Case cases[] = {
        {"foo", QStringLiteral("Food"), {QStringLiteral("Bakery")}},
        {"FOOD", QStringLiteral("Food"), {QStringLiteral("Bakery")}},
        {"Drinks", QStringLiteral("Drinks"), {}},
        {"  Tea  ", QStringLiteral("Tea"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ProductDetailsOptions options;
        options.startInEditMode = true;
        options.categories = {QStringLiteral("Seafood"), QStringLiteral("Food")};
        auto page = open(options);
        auto* category = page->findChild<QComboBox*>(QStringLiteral("product_category"));
        auto* subcategory = page->findChild<QComboBox*>(QStringLiteral("product_subcategory"));
        ASSERT_TRUE(category && subcategory);
        ASSERT_GE(category->count(), 2);
        EXPECT_EQ(category->itemText(0), QStringLiteral("Food")) << "choices are listed in alphabetical order";
        EXPECT_EQ(category->lineEdit()->placeholderText(), QStringLiteral("Type to search or select category"));

        // Without a category, Enter in the subcategory takes nothing.
        subcategory->lineEdit()->setFocus();
        QTest::keyClicks(subcategory->lineEdit(), QStringLiteral("Loose"));
        QTest::keyClick(subcategory->lineEdit(), Qt::Key_Return);
        // The refused name must not have been added to the choices either. The field is cleared
        // afterwards, so that its leftover text does not mix with the steps below.
        for (int i = 0; i < subcategory->count(); ++i) EXPECT_NE(subcategory->itemText(i), QStringLiteral("Loose"));
        subcategory->lineEdit()->clear();

        category->lineEdit()->setFocus();
        QTest::keyClicks(category->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(category->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page->state().texts_.category == c.accepted; }, 5000))
            << page->state().texts_.category.toStdString();
        EXPECT_EQ(category->currentText(), c.accepted);
        EXPECT_TRUE(page->categories().contains(c.accepted));
        // This matters for the first two cases: "foo" and "FOOD" both resolve to a name that is
        // already listed, and adding what was typed would put a second spelling beside it.
        EXPECT_EQ(page->categories().count(c.accepted), 1) << "a known name is not added twice";
        QStringList offered;
        for (int i = 0; i < subcategory->count(); ++i) offered << subcategory->itemText(i);
        // The list is compared as a whole, so subcategories left from another category would show
        // up. For a new category it has to be empty.
        EXPECT_EQ(offered, c.subcategories);

        // With a category chosen, a new subcategory joins the choices.
        subcategory->lineEdit()->setFocus();
        QTest::keyClicks(subcategory->lineEdit(), QStringLiteral(" Loose "));
        QTest::keyClick(subcategory->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(page->state().texts_.subcategory, QStringLiteral("Loose"));
        EXPECT_GE(subcategory->findText(QStringLiteral("Loose")), 0);
    }
}

TEST_F(ProductPageTest, InformationTabViewModeShowsFormattedAmountsAndEmptyPickers)
{
    struct Case {
        QString typed;
        double shownAmount;
    };
    // A decimal comma is no number here: the tile shows 0 rather than a wrong figure.
    const Case cases[] = {{QStringLiteral(" 7.5 "), 7.5}, {QStringLiteral("12,5"), 0}, {QString(), 0}};
    const QString id = addProductRow(QStringLiteral("Kettle"), 12.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        // The texts are set in the state and then drawn with refresh, without entering edit mode.
        // This is how a value that is no clean number reaches the view mode of a tile.
        page->state().texts_.price = c.typed;
        page->state().texts_.cost = c.typed;
        page->refresh();
        for (const char* name : {"product_price", "product_cost"}) {
            auto* field = page->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_TRUE(field);
            InfoTile* tile = nullptr;
            for (QWidget* up = field->parentWidget(); !tile && up; up = up->parentWidget())
                tile = qobject_cast<InfoTile*>(up);
            ASSERT_TRUE(tile);
            // Price and cost have to treat the text alike: " 7.5 " is read as 7.5 despite its
            // blanks, while "12,5" and an empty text both show as zero in currency format.
            EXPECT_EQ(tile->shownValue(), CurrencyService::formatMainCurrency(c.shownAmount)) << name;
        }
        auto* category = page->findChild<QComboBox*>(QStringLiteral("product_category"));
        auto* subcategory = page->findChild<QComboBox*>(QStringLiteral("product_subcategory"));
        EXPECT_EQ(category->lineEdit()->placeholderText(), QStringLiteral("No category"));
        EXPECT_EQ(subcategory->lineEdit()->placeholderText(), QStringLiteral("No subcategory"));
        auto* header = page->findChild<QLabel*>(QStringLiteral("product_basic_details_title"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->text(), QStringLiteral("BASIC DETAILS"));
        InfoTile* barcode = nullptr;
        for (QWidget* up = page->findChild<QLineEdit*>(QStringLiteral("product_barcode")); !barcode && up;
             up = up->parentWidget())
            barcode = qobject_cast<InfoTile*>(up);
        ASSERT_TRUE(barcode);
        EXPECT_EQ(barcode->toolTip(), QStringLiteral("Click to edit barcode"));
    }
}

// Tests the two static functions behind the pickers without a page. One gives the names listed for
// a typed text, the other the name that Enter takes, and the second has to agree with the first
// entry of the first.
TEST(ProductPickerChoices, ListAndAcceptNamesAsTyped)
{
    const QStringList choices{QStringLiteral("Seafood"), QStringLiteral("drinks"), QStringLiteral("Food")};
    struct Case {
        const char* typed;
        QStringList listed;
        QString accepted;
    };
    // Names are sorted without regard to case, so "drinks" comes before "Food". A blank text lists
    // everything but accepts nothing. "foo" is found inside "Seafood" too, and "Drinks" returns
    // the stored "drinks". "Tea" is listed nowhere and is accepted as a new name, trimmed.
    const Case cases[] = {
        {"", {QStringLiteral("drinks"), QStringLiteral("Food"), QStringLiteral("Seafood")}, QString()},
        {"   ", {QStringLiteral("drinks"), QStringLiteral("Food"), QStringLiteral("Seafood")}, QString()},
        {"foo", {QStringLiteral("Food"), QStringLiteral("Seafood")}, QStringLiteral("Food")},
        {" SEA", {QStringLiteral("Seafood")}, QStringLiteral("Seafood")},
        {"Drinks", {QStringLiteral("drinks")}, QStringLiteral("drinks")},
        {"  Tea  ", {}, QStringLiteral("Tea")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(ProductInformationTab::pickerOptions(choices, QString::fromLatin1(c.typed)), c.listed);
        EXPECT_EQ(ProductInformationTab::submittedName(choices, QString::fromLatin1(c.typed)), c.accepted);
    }
}

// The tab's own texts follow the interface language; the picker texts that
// the product list shares stay English in both.
TEST_F(ProductPageTest, InformationTabTextsFollowTheLanguage)
{
    struct Case {
        const char* locale;
        QString header;
        QString barcodeTip;
        QString categoryLabel;
        QString noCategory;
    };
    const Case cases[] = {
        {"en", QStringLiteral("BASIC DETAILS"), QStringLiteral("Click to edit barcode"), QStringLiteral("Category"),
         QStringLiteral("No category")},
        {"ar", QStringLiteral("التفاصيل الأساسية"), QStringLiteral("انقر لتعديل الباركود"), QStringLiteral("الفئة"),
         QStringLiteral("بدون فئة")},
    };
    const QString id = addProductRow(QStringLiteral("Kettle"), 12.0, QStringLiteral("4006381333931"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // The language is set before the page is built, because the labels get their texts then.
        // It is shared by the whole process, so it is put back to English after the loop.
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        auto page = open(options);
        auto* header = page->findChild<QLabel*>(QStringLiteral("product_basic_details_title"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->text(), c.header);
        InfoTile* barcode = nullptr;
        for (QWidget* up = page->findChild<QLineEdit*>(QStringLiteral("product_barcode")); !barcode && up;
             up = up->parentWidget())
            barcode = qobject_cast<InfoTile*>(up);
        ASSERT_TRUE(barcode);
        EXPECT_EQ(barcode->toolTip(), c.barcodeTip);
        auto* label = page->findChild<QLabel*>(QStringLiteral("product_category_label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.categoryLabel);
        // A translated word can be wider than the English one. Measuring the text in the label's
        // font shows whether it fits, which the text alone would not tell.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << "the label is whole";
        EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("product_category"))->lineEdit()->placeholderText(),
                  c.noCategory);
        orvo::test::grabToPng(page.get(), QStringLiteral("product_information_%1").arg(QString::fromLatin1(c.locale)));
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// What a user reads on the page in Arabic: every label, button, placeholder,
// tooltip, tab and column title of the page, its tabs and the dialogs it opens,
// in each state that shows its own texts. Product, warehouse and list names are
// Arabic here, so any Latin word left is an untranslated text.
QStringList shownTexts(QWidget* root)
{
    // Collects what can be read under one window, widget by widget. Empty strings are kept, which
    // does no harm: the callers look for Latin words or for one certain text.
    QStringList texts{root->windowTitle()};
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // findChildren does not include the widget it is called on, so the root is put in front to
    // have its own tooltip and text read as well.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        // Another window (a dialog over the page) is read on its own.
        if (w->window() != root || (w != root && !w->isVisibleTo(root))) continue;
        texts << w->toolTip();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* field = qobject_cast<QLineEdit*>(w)) texts << field->placeholderText();
        // The items of a closed combo box are not shown at the moment, but the user reads them on
        // opening it, so they are taken along with the placeholder.
        if (auto* box = qobject_cast<QComboBox*>(w)) {
            texts << box->placeholderText();
            for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
        }
        // Tab titles and column headings are drawn by their widgets and are no labels, so the
        // search for labels misses them. They have to be asked for one at a time.
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (auto* table = qobject_cast<QTableWidget*>(w))
            for (int i = 0; i < table->columnCount(); ++i)
                if (table->horizontalHeaderItem(i)) texts << table->horizontalHeaderItem(i)->text();
    }
    return texts;
}

bool hasLatinWord(const QString& text)
{
    // Three Latin letters in a row count as a word. Shorter runs such as "QR" or a unit pass, as
    // do digits and currency signs, which are correct in an Arabic text too. The expression is
    // compiled once and reused.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{3,}"));
    return text.contains(latinWord);
}

QStringList englishTexts(QWidget* root)
{
    QStringList english;
    for (const QString& text : shownTexts(root))
        if (hasLatinWord(text)) english << text;
    english.removeDuplicates();
    return english;
}

// Every tab of the page, in the mode it is in.
QStringList englishOnEveryTab(ProductDetailsPage& page)
{
    // A tab that is not the current one is hidden, and hidden widgets are skipped when the texts
    // are collected. Each tab is therefore brought to the front first, and the first one is
    // restored at the end.
    QStringList english;
    for (int i = 0; i < page.tabs()->count(); ++i) {
        page.tabs()->setCurrentIndex(i);
        QCoreApplication::processEvents();
        english << englishTexts(&page);
    }
    page.tabs()->setCurrentIndex(0);
    // The header and the tab strip are read again on each tab, so an English text there would be
    // reported several times. One mention of each is enough for the message.
    english.removeDuplicates();
    return english;
}

QString shownText(ProductDetailsPage& page, const char* objectName)
{
    QWidget* w = page.findChild<QWidget*>(QString::fromLatin1(objectName));
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    // A missing widget gives a text that names it, for example "<no product_stock_chip>". The
    // comparison then fails with a readable cause instead of a crash on a null pointer.
    return QStringLiteral("<no %1>").arg(QString::fromLatin1(objectName));
}

TEST_F(ProductPageTest, EveryTextOfThePageReadsInArabic)
{
    const QString tea = addProductRow(QStringLiteral("شاي"), 10.0, QStringLiteral("4006381333931"), 7);
    const QString pack = addProductRow(QStringLiteral("شاي ستة"), 60.0);
    PackagingService(*db).createPackage(pack, tea, 6);
    const QString plan = addProductRow(QStringLiteral("اشتراك"), 30.0);
    // One case for each state of the page that brings texts of its own: a new product, one with
    // stock, a package and a recurring service. The tax settings belong to the case because they
    // decide which hint is shown.
    struct Case {
        const char* state;
        QString productId;  // empty: a new product
        bool recurring;
        double tax;
        bool taxIncluded;
        // Exact texts by object name; an empty text: hidden.
        std::vector<std::pair<const char*, QString>> shown;
        QString stockTip;
    };
    // These two characters enclose a figure that is to be read from left to right inside an Arabic
    // line. They are part of the expected texts, so a figure without them fails the comparison.
    const QString lri = QStringLiteral("\u2066"), pdi = QStringLiteral("\u2069");
    const Case cases[] = {
        {"new product, tax on",
         {},
         false,
         10,
         false,
         {{"product_stock_chip", QStringLiteral("كمية المخزون: ") + lri + QStringLiteral("0") + pdi},
          {"product_tax_hint_text", QStringLiteral("مع ضريبة ") + lri + QStringLiteral("10%") + pdi +
                                        QStringLiteral(": ") + lri + QStringLiteral("$0.00") + pdi}},
         QStringLiteral("مخزون المستودع: ") + lri + QStringLiteral("0") + pdi},
        {"stored product with stock, tax included",
         tea,
         false,
         11,
         true,
         {{"product_stock_chip", QStringLiteral("كمية المخزون: ") + lri + QStringLiteral("7") + pdi},
          {"product_tax_hint_text", QStringLiteral("الضريبة مشمولة في السعر")}},
         QStringLiteral("مخزون المستودع: ") + lri + QStringLiteral("7") + pdi},
        {"package product", pack, false, 0, false, {}, QStringLiteral("يتم حساب كمية منتج العبوة تلقائياً")},
        {"recurring service",
         plan,
         true,
         0,
         false,
         {{"recurring_price_note", QStringLiteral("منتج متكرر - يُدار السعر في أسعار التكرار")},
          {"product_recurring_caption", QStringLiteral("منتج متكرر")}},
         {}},
    };
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TaxService::updateTaxPercentage(c.tax);
        TaxService::updateTaxIncluded(c.taxIncluded);
        ProductDetailsOptions options;
        options.startInEditMode = c.productId.isEmpty();
        if (!c.productId.isEmpty()) {
            options.product = *ProductEditorService(*db).loadProduct(c.productId);
            if (c.recurring) {
                // Type and recurring flag are set on the loaded copy only. The page takes its
                // state from the product it is handed, so the row does not need to be changed.
                options.product.type = ProductType::service;
                options.product.isRecurring = true;
            }
        }
        auto page = open(options);
        for (const auto& [name, text] : c.shown) EXPECT_EQ(shownText(*page, name), text) << name;
        auto* stock = page->findChild<QToolButton*>(QStringLiteral("product_stock_chip"));
        ASSERT_TRUE(stock);
        // Only the beginning is compared, since the tooltip may go on after the figure. A case
        // without an expected tip leaves the check out.
        if (!c.stockTip.isEmpty()) EXPECT_TRUE(stock->toolTip().startsWith(c.stockTip)) << stock->toolTip().toStdString();
        const QStringList viewing = englishOnEveryTab(*page);
        EXPECT_TRUE(viewing.isEmpty()) << "viewing: " << viewing.join(QStringLiteral(" | ")).toStdString();
        // A new product is in edit mode from the start, so only the others need the switch. After
        // it the texts are collected again, because inputs, placeholders and buttons replace the
        // view.
        if (!page->state().isEditing_) page->enableEditing();
        EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("product_category"))->lineEdit()->placeholderText(),
                  QStringLiteral("اكتب للبحث أو اختر الفئة"));
        const QStringList editing = englishOnEveryTab(*page);
        EXPECT_TRUE(editing.isEmpty()) << "editing: " << editing.join(QStringLiteral(" | ")).toStdString();
        if (c.productId == tea) {
            // What archiving takes with it, asked before anything changes.
            prompts->confirmAnswer = false;
            page->handleArchiveProduct();
            EXPECT_TRUE(prompts->lastConfirmText.startsWith(
                QStringLiteral("هل أنت متأكد أنك تريد أرشفة \"\u2068شاي\u2069\"؟")))
                << prompts->lastConfirmText.toStdString();
            EXPECT_FALSE(hasLatinWord(prompts->lastConfirmText)) << prompts->lastConfirmText.toStdString();
        }
        if (c.recurring) {
            // The settings dialog is a window of its own, which the collection of the page's texts
            // skips. It is therefore opened and read separately, then closed before the picture of
            // the page is taken.
            RecurringSettingsDialog* settings = page->showRecurringSettings(false);
            ASSERT_TRUE(settings);
            ORVO_TRY_VERIFY_WITH_TIMEOUT(settings->isVisible(), 10000);
            const QStringList english = englishTexts(settings);
            EXPECT_TRUE(english.isEmpty()) << "recurring settings: " << english.join(QStringLiteral(" | ")).toStdString();
            settings->reject();
        }
        // The difference between the two addresses is the index of the case, so each picture gets
        // its own number and none replaces another.
        orvo::test::grabToPng(page.get(), QStringLiteral("product_arabic_%1").arg(&c - cases));
    }
    TaxService::updateTaxPercentage(0);
    TaxService::updateTaxIncluded(false);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The page's own dialogs in Arabic: titles, fields, hints, buttons and the
// figures inside an Arabic line kept in their reading order.
TEST_F(ProductPageTest, ThePagesDialogsReadInArabic)
{
    // This product exists only in memory, since the base product dialog is given its list
    // directly. The recurring price dialog is different: it gets the database and an id, so its
    // product is a stored row.
    Product tea;
    tea.id = QStringLiteral("p-tea");
    tea.name = QStringLiteral("شاي");
    tea.barcode = QStringLiteral("4006381333931");
    const QString lri = QStringLiteral("\u2066"), pdi = QStringLiteral("\u2069");
    const QString planProduct = addProductRow(QStringLiteral("اشتراك"), 30.0);
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    TaxService::updateTaxPercentage(10);
    TaxService::updateTaxIncluded(false);
    ProductDetailsDialogs dialogs;
    // Each case opens one dialog on the window it is given and names one text that must be found
    // there. Checking only for the absence of English words would let an empty dialog pass.
    struct Case {
        const char* dialog;
        std::function<void(QWidget*)> show;
        QString expected;  // one label the dialog must show, figures isolated
    };
    // The callbacks do nothing because no dialog is answered here. The figures in the expected
    // texts are the 7 pieces passed in and a price of 10 with 10% tax, which makes 11.00.
    const Case cases[] = {
        {"warehouse stock",
         [&](QWidget* w) {
             dialogs.showWarehouseStock(
                 w, {WarehouseStockInfo{QStringLiteral("w1"), QStringLiteral("المستودع الرئيسي"), 7, 7}}, false,
                 [](const QString&) {});
         },
         QStringLiteral("إجمالي المخزون: ") + lri + QStringLiteral("7") + pdi},
        {"warehouse stock, none", [&](QWidget* w) { dialogs.showWarehouseStock(w, {}, false, {}); },
         QStringLiteral("لا توجد بيانات مخزون للمستودعات")},
        {"add contact",
         [&](QWidget* w) { dialogs.addContact(w, QString(), [](const NewContactForm&) { return false; }); },
         QStringLiteral("الهاتف (اختياري)")},
        {"create package",
         [&](QWidget* w) { dialogs.createPackage(w, QStringLiteral("شاي ستة"), [](NewPackageForm) {}); },
         QStringLiteral("الكمية في العبوة")},
        {"base product",
         [&](QWidget* w) { dialogs.selectBaseProduct(w, {tea}, std::nullopt, [](BaseProductChoice) {}); },
         QStringLiteral("الكمية في العبوة")},
        {"recurring price",
         [&](QWidget* w) {
             auto* dialog = new RecurringPriceDialog(*db, planProduct, {QStringLiteral("قياسي")}, std::nullopt, w);
             dialog->findChild<QLineEdit*>(QStringLiteral("plan_price"))->setText(QStringLiteral("10"));
             dialog->open();
         },
         QStringLiteral("مع ضريبة ") + lri + QStringLiteral("10%") + pdi + QStringLiteral(": ") + lri +
             QStringLiteral("$11.00") + pdi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Each case gets a window of its own. The dialog is its child, so findChild can find only
        // the one just opened, and it goes away together with the window.
        QWidget window;
        window.resize(800, 600);
        window.show();
        c.show(&window);
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        const QStringList english = englishTexts(dialog);
        EXPECT_TRUE(english.isEmpty()) << english.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(shownTexts(dialog).contains(c.expected))
            << shownTexts(dialog).join(QStringLiteral(" | ")).toStdString();
        dialog->reject();
    }
    TaxService::updateTaxPercentage(0);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// "Add Contact" as the page shows it: its title drawn inside, the four fields,
// then "Cancel" as a text button before the filled "Add"; Add hands the form
// over and closes only once it is stored.
TEST(ProductAddContactDialog, ReadsItsTitleAndAnswersCancelThenAdd)
{
    std::vector<NewContactForm> handed;
    // Decides what the callback reports back to the dialog. It starts as false, a contact that was
    // not stored, and is turned to true for the second press.
    bool stores = false;
    ProductDetailsDialogs dialogs;
    QWidget window;
    window.resize(800, 600);
    window.show();
    dialogs.addContact(&window, QStringLiteral("Acme"), [&](const NewContactForm& f) {
        handed.push_back(f);
        return stores;
    });
    auto* dialog = window.findChild<QDialog*>();
    ASSERT_TRUE(dialog);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("product_question_title"));
    ASSERT_TRUE(title) << "the title shows only in a window frame";
    EXPECT_EQ(title->text(), QStringLiteral("Add Contact"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("add_contact_cancel"));
    auto* add = dialog->findChild<QPushButton*>(QStringLiteral("add_contact_add"));
    ASSERT_TRUE(cancel && add);
    EXPECT_EQ(cancel->property("variant").toString(), QStringLiteral("text")) << "Cancel is filled like Add";
    EXPECT_TRUE(add->isDefault());
    // Both positions are converted to the dialog's coordinates before they are compared, because
    // x() alone is relative to whatever container a button sits in.
    EXPECT_LT(cancel->mapTo(dialog, QPoint()).x(), add->mapTo(dialog, QPoint()).x()) << "Add before Cancel";
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("add_contact_name"))->text(), QStringLiteral("Acme"));
    add->click();
    ASSERT_EQ(handed.size(), 1u);
    // The press reached the callback, as the count shows, but the dialog stays open with the form
    // still in it, so that the user can correct it and press again.
    EXPECT_TRUE(dialog->isVisible()) << "closed though nothing was stored";
    stores = true;
    // The dialog may be deleted once it has closed. The guarded pointer becomes null in that case,
    // so the last check can accept both a hidden and a deleted dialog without touching freed
    // memory.
    const QPointer<QDialog> guard(dialog);
    add->click();
    EXPECT_EQ(handed.size(), 2u);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isVisible(), 10000);
}

// The type and status dialogs the page really shows: a title row inside the
// dialog, each option named, described and with its icon in a bordered box,
// the current one chosen and painted in its own colour; Update hands back the
// chosen one, Cancel (a plain text button) hands back nothing.
TEST(ProductChoiceDialogs, DescribeEachOptionAndAnswerOnUpdateOnly)
{
    // The colours compared below come from the application's theme. It has to be applied first, as
    // the buttons and rows would otherwise be painted in the style's own colours.
    orvo::test::applyTheme();
    // current is the option chosen when the dialog opens and pick is the one clicked. Both are
    // positions in the list of names, and update says which button ends the dialog.
    struct Case {
        const char* what;
        QString title;
        QStringList names;
        QStringList descriptions;
        int current;
        int pick;
        bool update;
        QColor chosenFill;
        QColor chosenInk;
    };
    const AppColors& colors = appColors();
    const QStringList typeNames{QStringLiteral("Product"), QStringLiteral("Service"), QStringLiteral("Consumable")};
    const QStringList typeDescriptions{QStringLiteral("Physical products that can be stocked and sold"),
                                       QStringLiteral("Services provided to customers (can be recurring)"),
                                       QStringLiteral("Consumable items that are used up")};
    const QStringList statusNames{QStringLiteral("Active"), QStringLiteral("Inactive")};
    const QStringList statusDescriptions{QStringLiteral("Product is available for sale"),
                                         QStringLiteral("Product is not available for sale")};
    const QString typeTitle = QStringLiteral("Change Product Type");
    const QString statusTitle = QStringLiteral("Change Product Status");
    // Each option is the current one once, so each fill and ink colour gets checked. The last case
    // clicks the option that is already chosen, and Update has to answer with it all the same.
    const Case cases[] = {
        {"type", typeTitle, typeNames, typeDescriptions, 0, 1, true, colors.info, Qt::white},
        {"type", typeTitle, typeNames, typeDescriptions, 1, 0, false, colors.accentPurple, Qt::white},
        {"type", typeTitle, typeNames, typeDescriptions, 2, 0, false, colors.warningDark, Qt::white},
        {"status", statusTitle, statusNames, statusDescriptions, 0, 1, true, colors.successBackground,
         colors.success.darker(160)},
        {"status", statusTitle, statusNames, statusDescriptions, 1, 1, true, colors.errorBackground, colors.errorDark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " current " + std::to_string(c.current) + " pick " +
                     std::to_string(c.pick) + (c.update ? " update" : " cancel"));
        QWidget window;
        window.show();
        ProductDetailsDialogs dialogs;
        std::optional<int> answer;
        // Both dialogs are brought to the same form: the answer is the position of the option. For
        // the status, active is position 0 and inactive is 1, so the boolean is translated both on
        // the way in and on the way out.
        if (QLatin1String(c.what) == QLatin1String("type"))
            dialogs.chooseType(&window, ProductType(c.current), [&](ProductType t) { answer = int(t); });
        else
            dialogs.chooseStatus(&window, c.current == 0, [&](bool active) { answer = active ? 0 : 1; });
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 10000);
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("choiceTitle"));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), c.title);
        EXPECT_GE(title->font().weight(), QFont::DemiBold);
        auto* titleIcon = dialog->findChild<QLabel*>(QStringLiteral("choiceTitleIcon"));
        ASSERT_TRUE(titleIcon);
        EXPECT_FALSE(titleIcon->pixmap().isNull());
        ASSERT_TRUE(dialog->findChild<QFrame*>(QStringLiteral("choiceBox")));
        const auto rows = dialog->findChildren<QFrame*>(QStringLiteral("choiceRow"));
        const auto radios = dialog->findChildren<QRadioButton*>();
        ASSERT_EQ(rows.size(), c.names.size());
        ASSERT_EQ(radios.size(), c.names.size());
        // Dividers stand between the rows and not around them, so there is one fewer than there
        // are options: two for the three types and one for the two states.
        EXPECT_EQ(dialog->findChildren<QFrame*>(QStringLiteral("choiceDivider")).size(), c.names.size() - 1);
        for (int i = 0; i < rows.size(); ++i) {
            auto* name = rows[i]->findChild<QLabel*>(QStringLiteral("choiceName"));
            auto* description = rows[i]->findChild<QLabel*>(QStringLiteral("choiceDescription"));
            auto* icon = rows[i]->findChild<QLabel*>(QStringLiteral("choiceIcon"));
            ASSERT_TRUE(name && description && icon);
            EXPECT_EQ(name->text(), c.names[i]);
            EXPECT_EQ(description->text(), c.descriptions[i]);
            EXPECT_FALSE(icon->pixmap().isNull());
            EXPECT_EQ(radios[i]->isChecked(), i == c.current);
        }
        // The chosen row is filled in its option's colour, its name in the option's ink.
        const QImage chosen = rows[c.current]->grab().toImage();
        // A fill with transparency mixes with what lies beneath, so its colour on screen cannot be
        // taken from the theme. In that case the row's own corner pixel is used, and the check
        // shows only that the fill is even.
        const QColor fill = c.chosenFill.alpha() == 255 ? c.chosenFill : QColor(chosen.pixelColor(4, 4));
        EXPECT_EQ(QColor(chosen.pixelColor(chosen.width() / 2, 3)).rgb(), fill.rgb());
        // The comparison row is one that is not chosen: the second if the first is current,
        // otherwise the first. Its corner must differ, or the choice could not be seen.
        EXPECT_NE(QColor(rows[c.current == 0 ? 1 : 0]->grab().toImage().pixelColor(4, 4)).rgb(), fill.rgb());
        auto* chosenName = rows[c.current]->findChild<QLabel*>(QStringLiteral("choiceName"));
        EXPECT_EQ(chosenName->palette().color(QPalette::WindowText).rgb(), c.chosenInk.rgb());
        orvo::test::grabToPng(dialog, QStringLiteral("product_choice_%1_%2").arg(QString::fromLatin1(c.what)).arg(c.current));
        // A press anywhere on a row picks it.
        QTest::mouseClick(rows[c.pick], Qt::LeftButton, {}, QPoint(rows[c.pick]->width() - 8, 8));
        EXPECT_TRUE(radios[c.pick]->isChecked());
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("choiceCancel"));
        auto* update = dialog->findChild<QPushButton*>(QStringLiteral("choiceUpdate"));
        ASSERT_TRUE(cancel && update);
        const QImage shot = dialog->grab().toImage();
        // Reads the colour 6 pixels in from a button's left edge at half its height. That point is
        // inside the border but before the centred text, so it gives the fill.
        const auto fillOf = [&](QWidget* b) { return shot.pixelColor(b->mapTo(dialog, QPoint(6, b->height() / 2))).rgb(); };
        EXPECT_EQ(fillOf(update), AppTheme::current().scheme.primary.rgb()) << "Update is filled";
        EXPECT_NE(fillOf(cancel), AppTheme::current().scheme.primary.rgb()) << "Cancel is plain";
        EXPECT_LT(cancel->x(), update->x()) << "Cancel, then Update at the end";
        (c.update ? update : cancel)->click();
        // The answer stays empty after Cancel even though another row had been clicked before, so
        // a click on a row alone must not report anything.
        EXPECT_EQ(answer, c.update ? std::optional<int>(c.pick) : std::nullopt);
    }
}

// The page's side of the two dialogs: an answer turns edit mode on, a type
// other than service clears the recurring flag, and Cancel changes nothing.
TEST_F(ProductPageTest, TypeAndStatusAnswersStartEditingAndClearRecurringOffAService)
{
    const QString id = addProductRow(QStringLiteral("Lessons"), 20.0);
    // An absent answer leaves the page as it was, still recurring and in view mode. The case that
    // keeps service shows that an answer starts editing even when the type does not change.
    struct Case {
        const char* what;
        std::optional<ProductType> typeAnswer;  // absent: Cancel
        bool recurringAfter;
        bool editingAfter;
    };
    const Case cases[] = {
        {"service kept", ProductType::service, true, true},
        {"to consumable", ProductType::consumable, false, true},
        {"to product", ProductType::product, false, true},
        {"cancelled", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(id);
        // The page is handed a recurring service that exists only in this copy. It is loaded anew
        // in each round, so a round does not inherit what the one before changed.
        options.product.type = ProductType::service;
        options.product.isRecurring = true;
        auto page = open(options);
        ASSERT_FALSE(page->state().isEditing_);
        prompts->typeAnswer = c.typeAnswer;
        page->showProductTypeDialog();
        EXPECT_EQ(page->state().isEditing_, c.editingAfter);
        EXPECT_EQ(page->state().isRecurring_, c.recurringAfter);
        EXPECT_EQ(page->state().productType_, c.typeAnswer.value_or(ProductType::service));
        if (c.typeAnswer == ProductType::consumable) {
            // A second dialog back to service does not make it recurring again.
            prompts->typeAnswer = ProductType::service;
            // The flag was cleared when the type became consumable. Going back to service has to
            // leave it cleared, so recurring must be chosen again on purpose.
            page->showProductTypeDialog();
            EXPECT_FALSE(page->state().isRecurring_);
        }
    }
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(id);
    auto page = open(options);
    ASSERT_TRUE(page->state().statusActive_);
    // The prompts object answers with the opposite of the current status, as the two calls show:
    // the first makes the product inactive, the second active again.
    page->showStatusChangeDialog();
    EXPECT_TRUE(page->state().isEditing_);
    EXPECT_FALSE(page->state().statusActive_);
    EXPECT_TRUE(page->hasUnsavedChanges());
    page->showStatusChangeDialog();
    EXPECT_TRUE(page->state().statusActive_);
    // Unsaved changes are found by comparing values with the snapshot and not by remembering that
    // something was touched. Two changes that cancel out therefore leave nothing to save.
    EXPECT_FALSE(page->hasUnsavedChanges()) << "picked back to what it was";
}

// The base-product dialog never shows a bare empty list: it says whether
// nothing is on offer or nothing matches the search.
TEST(BaseProductDialog, SaysWhyItsListIsEmpty)
{
    Product water;
    water.id = QStringLiteral("p-water");
    water.name = QStringLiteral("Water");
    water.barcode = QStringLiteral("W1");
    // The dialog can be empty for two reasons and the text tells them apart: nothing was offered
    // at all, or the search left nothing over and is quoted in the message.
    struct Case {
        std::vector<Product> offered;
        const char* search;
        QString emptyText;  // empty: the list shows
    };
    // "w1" finds the product by its barcode "W1", so the search ignores case and does not look at
    // names only. "zz" is in neither of the two.
    const Case cases[] = {
        {{}, "", QStringLiteral("No products available")},
        {{water}, "", QString()},
        {{water}, "w1", QString()},
        {{water}, "zz", QStringLiteral("No products found matching \"zz\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offered.size()) + " offered, search " + c.search);
        QWidget window;
        window.resize(800, 600);
        window.show();
        ProductDetailsDialogs dialogs;
        dialogs.selectBaseProduct(&window, c.offered, std::nullopt, [](BaseProductChoice) {});
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        auto* search = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(search);
        QTest::keyClicks(search, QString::fromLatin1(c.search));
        auto* empty = dialog->findChild<QLabel*>(QStringLiteral("base_product_empty"));
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_TRUE(empty && list);
        // Message and list take turns: whenever one of them shows, the other is hidden. Both are
        // checked, so an empty list under the message would be noticed.
        EXPECT_EQ(empty->isVisibleTo(dialog), !c.emptyText.isEmpty());
        EXPECT_EQ(list->isVisibleTo(dialog), c.emptyText.isEmpty());
        if (!c.emptyText.isEmpty()) EXPECT_EQ(empty->text(), c.emptyText);
        dialog->reject();
    }
}

// The attribute group choice: its title inside with a close button that
// answers nothing, and one row per group with its type's symbol (a variant's
// box, a modifier's add-box), its name over its option count and a chevron;
// a row answers its group.
TEST(ProductQuestionDialogs, TheAttributeGroupChoiceShowsItsHeadAndEachGroupsSymbols)
{
    // The first group keeps the default type and counts as a variant, the second is set to
    // modifier. Without this difference the comparison of the two symbols would prove nothing.
    std::vector<ProductAttributeGroupSummary> groups(2);
    groups[0].id = QStringLiteral("g1");
    groups[0].name = QStringLiteral("Size");
    groups[0].optionCount = 3;
    groups[1].id = QStringLiteral("g2");
    groups[1].name = QStringLiteral("Extras");
    groups[1].type = QStringLiteral("modifier");
    for (const bool pickRow : {false, true}) {
        SCOPED_TRACE(pickRow ? "a row" : "close");
        QWidget window;
        window.resize(800, 600);
        window.show();
        ProductDetailsDialogs dialogs;
        QStringList answers;
        dialogs.chooseAttributeGroup(&window, groups, [&](const QString& id) { answers << id; });
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* heading = dialog->findChild<QLabel*>(QStringLiteral("product_question_title"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QStringLiteral("Select attribute group"));
        EXPECT_LE(dialog->width(), 360);
        const QList<QLabel*> symbols = dialog->findChildren<QLabel*>(QStringLiteral("attribute_group_choice_icon"));
        const QList<QLabel*> chevrons = dialog->findChildren<QLabel*>(QStringLiteral("attribute_group_choice_chevron"));
        ASSERT_EQ(symbols.size(), 2);
        EXPECT_EQ(chevrons.size(), 2);
        EXPECT_NE(symbols[0]->pixmap().toImage(), symbols[1]->pixmap().toImage()) << "a variant and a modifier look alike";
        bool counted = false;
        // The count is searched among the texts of all labels, because it only matters that the
        // row shows it. It comes from the optionCount of 3 set on the first group.
        for (QLabel* l : dialog->findChildren<QLabel*>()) counted = counted || l->text() == QStringLiteral("3 options");
        EXPECT_TRUE(counted);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("attribute_group_choices"));
        ASSERT_TRUE(list);
        if (pickRow) {
            // In Arabic a Latin name still starts on the reading side.
            window.setLayoutDirection(Qt::RightToLeft);
            QStringList rtlAnswers;
            // A second dialog is opened while the first is still there, after the window's
            // direction has been turned. It has an answer list of its own, so that closing it
            // cannot disturb the answer checked at the end.
            dialogs.chooseAttributeGroup(&window, groups, [&](const QString& id) { rtlAnswers << id; });
            QDialog* arabic = nullptr;
            // Both dialogs are children of the same window, so the new one is found by leaving out
            // the one already known.
            for (QDialog* d : window.findChildren<QDialog*>())
                if (d != dialog) arabic = d;
            ASSERT_TRUE(arabic);
            auto* name = arabic->findChild<QLabel*>(QStringLiteral("attribute_group_choice_name"));
            ASSERT_TRUE(name);
            EXPECT_TRUE(name->alignment() & Qt::AlignRight) << "the Latin name starts at the left of an Arabic row";
            arabic->reject();
            // The list's signal is sent directly instead of clicking on a row. What is tested is
            // that the dialog turns the first item into the id "g1", not where the row lies on the
            // screen.
            emit list->itemClicked(list->item(0));
            EXPECT_EQ(answers, QStringList{QStringLiteral("g1")});
        } else {
            dialog->findChild<QToolButton*>(QStringLiteral("attribute_group_choice_close"))->click();
            EXPECT_TRUE(answers.isEmpty());
            EXPECT_FALSE(dialog->isVisible());
        }
    }
}

// A confirmation (archive, unarchive) draws its title inside, as no window
// frame draws it here; Cancel is a text button on the dialog, the answer
// filled (in the colour asked for, else the primary one).
TEST(ProductQuestionDialogs, AConfirmationShowsItsTitleAndAnUnfilledCancel)
{
    const QString sheet = qApp->styleSheet();
    // Puts the application's style sheet back at the end of the test, also when an ASSERT leaves
    // it early. The sheet belongs to the whole process and would otherwise colour the tests that
    // follow.
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(sheet); });
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    // An invalid colour means that none was asked for, in which case the accepting button takes
    // the theme's primary one. The two rounds cover both ways of choosing the fill.
    for (const QColor fill : {appColors().warning, QColor()}) {
        SCOPED_TRACE(fill.isValid() ? "warning" : "plain");
        QWidget window;
        window.resize(800, 600);
        window.show();
        ProductDetailsDialogs dialogs;
        std::optional<bool> answer;
        dialogs.confirm(&window, QStringLiteral("Archive Product"), QStringLiteral("Are you sure?"),
                        QStringLiteral("Archive"), fill, [&](bool yes) { answer = yes; });
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        bool titled = false;
        // The label has to be visible as well as carry the right text, because a title that is
        // only set on the window is not seen where no frame is drawn.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            titled = titled || (label->isVisible() && label->text() == QStringLiteral("Archive Product"));
        EXPECT_TRUE(titled) << "the title is only in the window's frame";
        QPushButton *cancel = nullptr, *yes = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Cancel")) cancel = button;
            if (button->text() == QStringLiteral("Archive")) yes = button;
        }
        ASSERT_TRUE(cancel && yes);
        const QImage shot = dialog->grab().toImage();
        const auto inside = [&](QPushButton* b) { return shot.pixelColor(b->mapTo(dialog, QPoint(6, b->height() / 2))); };
        // The corner of the dialog serves as the reference for its bare background. A button
        // without a fill must show exactly this colour, and one with a fill must not.
        const QColor ground = shot.pixelColor(4, 4);
        EXPECT_EQ(inside(cancel), ground) << "Cancel is filled: " << inside(cancel).name().toStdString();
        EXPECT_EQ(inside(yes), fill.isValid() ? fill : AppTheme::current().scheme.primary) << inside(yes).name().toStdString();
        cancel->click();
        EXPECT_EQ(answer, std::optional<bool>(false));
    }
}

// The unsaved-changes question keeps its order on every platform (Cancel,
// the filled save, a red Discard) and each way out gives its own answer;
// Escape answers nothing.
TEST(ProductQuestionDialogs, UnsavedChangesButtonsInOrderEachWithItsAnswer)
{
    using Unsaved = ProductDetailsPrompts::Unsaved;
    struct Case {
        const char* press;  // a button's name, or "" for Escape
        Unsaved answer;
    };
    // Escape is told apart from Cancel here: it gives dismissed. The page treats both as staying
    // on the product, but the dialog reports which of them it was.
    const Case cases[] = {{"unsaved_cancel", Unsaved::cancel},
                          {"unsaved_save", Unsaved::save},
                          {"unsaved_discard", Unsaved::discard},
                          {"", Unsaved::dismissed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        QWidget window;
        window.resize(600, 400);
        window.show();
        ProductDetailsDialogs dialogs;
        std::optional<Unsaved> answer;
        dialogs.askUnsavedChanges(&window, QStringLiteral("Save and Continue"), [&](Unsaved a) { answer = a; });
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Unsaved Changes"));
        // Drawn inside too: no window frame draws the title here.
        auto* heading = dialog->findChild<QLabel*>(QStringLiteral("product_question_title"));
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QStringLiteral("Unsaved Changes"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("unsaved_cancel"));
        auto* save = dialog->findChild<QPushButton*>(QStringLiteral("unsaved_save"));
        auto* discard = dialog->findChild<QPushButton*>(QStringLiteral("unsaved_discard"));
        ASSERT_TRUE(cancel && save && discard);
        ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(save->text(), QStringLiteral("Save and Continue"));
        EXPECT_EQ(discard->text(), QStringLiteral("Discard"));
        EXPECT_LT(cancel->x(), save->x());
        EXPECT_LT(save->x(), discard->x());
        EXPECT_EQ(cancel->property("variant").toString(), QStringLiteral("text"));
        // The filled look is the default, so the save button has no variant set at all. An invalid
        // property therefore means filled, while "text" marks the two plain buttons.
        EXPECT_FALSE(save->property("variant").isValid()) << "the save is the filled one";
        EXPECT_EQ(discard->property("variant").toString(), QStringLiteral("text"));
        EXPECT_TRUE(discard->styleSheet().contains(appColors().error.name())) << discard->styleSheet().toStdString();
        if (*c.press)
            dialog->findChild<QPushButton*>(QString::fromLatin1(c.press))->click();
        else
            QTest::keyClick(dialog, Qt::Key_Escape);
        // The answer may come only after the dialog has finished closing, so the test waits for
        // it. Reading the optional before it is set would be undefined.
        ORVO_TRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 5000);
        EXPECT_EQ(*answer, c.answer);
    }
}

// Cancel is a plain text button; the accepting one is filled with the colour
// asked for (the warning colour for Archive) and answers true; Cancel and
// Escape answer false.
TEST(ProductQuestionDialogs, ConfirmFillsItsAcceptWithTheAskedColour)
{
    struct Case {
        QColor fill;
        bool accept;
        bool escape;
        QString rejectLabel;  // empty: Cancel
    };
    // The cases pair two ways of filling with the ways to answer: accept and cancel with the
    // warning colour, accept and Escape without one. An empty reject label stands for the usual
    // "Cancel".
    const Case cases[] = {{appColors().warning, true, false, {}},
                          {appColors().warning, false, false, {}},
                          {QColor(), true, false, QStringLiteral("Later")},
                          {QColor(), false, true, QStringLiteral("Later")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fill.isValid() ? "warning" : "primary") + (c.accept ? " accept" : " cancel"));
        QWidget window;
        window.show();
        ProductDetailsDialogs dialogs;
        std::optional<bool> answer;
        dialogs.confirm(&window, QStringLiteral("Archive Product"), QStringLiteral("Sure?"), QStringLiteral("Archive"),
                        c.fill, [&](bool yes) { answer = yes; }, c.rejectLabel);
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        auto* accept = dialog->findChild<QAbstractButton*>(QStringLiteral("product_question_accept"));
        auto* reject = dialog->findChild<QAbstractButton*>(QStringLiteral("product_question_cancel"));
        ASSERT_TRUE(accept && reject);
        EXPECT_EQ(reject->text(), c.rejectLabel.isEmpty() ? QStringLiteral("Cancel") : c.rejectLabel);
        EXPECT_EQ(reject->property("variant").toString(), QStringLiteral("text"));
        EXPECT_FALSE(accept->property("variant").isValid());
        if (c.fill.isValid())
            EXPECT_TRUE(accept->styleSheet().contains(c.fill.name())) << accept->styleSheet().toStdString();
        else
            EXPECT_TRUE(accept->styleSheet().isEmpty()) << "the program-wide primary fill";
        ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        // Cancel first, then the answer, whatever order the desktop's style prefers.
        const int cancelAt = reject->mapTo(dialog, QPoint()).x(), acceptAt = accept->mapTo(dialog, QPoint()).x();
        // "First" depends on the reading direction. From right to left Cancel has to lie further
        // right, so the comparison is turned round instead of assuming one direction.
        const bool rtl = dialog->layoutDirection() == Qt::RightToLeft;
        EXPECT_TRUE(rtl ? cancelAt > acceptAt : cancelAt < acceptAt)
            << "Cancel at " << cancelAt << ", the answer at " << acceptAt << (rtl ? ", right to left" : "");
        if (c.escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            (c.accept ? accept : reject)->click();
        }
        ORVO_TRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 5000);
        // Only pressing the accepting button gives true. Escape always arrives as false, so a
        // question that was merely closed is never taken for a yes.
        EXPECT_EQ(*answer, c.accept && !c.escape);
    }
}

// Enter on a question whose answer archives or deletes (filled) is Cancel;
// on a plain one (OK) it is the answer.
TEST(ProductQuestionDialogs, EnterOnAnArchiveOrDeleteQuestionIsCancel)
{
    // A valid fill marks a question with consequences. For those the keyboard's Enter must not
    // confirm, so the answer is false; without a fill it is true.
    for (const QColor& fill : {appColors().error, appColors().warning, QColor()}) {
        SCOPED_TRACE(fill.isValid() ? fill.name().toStdString() : std::string("plain"));
        QWidget window;
        window.show();
        ProductDetailsDialogs dialogs;
        std::optional<bool> answer;
        dialogs.confirm(&window, QStringLiteral("Delete Package"), QStringLiteral("Sure?"), QStringLiteral("Delete"), fill,
                        [&](bool yes) { answer = yes; });
        auto* dialog = window.findChild<QDialog*>();
        ASSERT_TRUE(dialog);
        ORVO_TRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 5000);
        QTest::keyClick(dialog, Qt::Key_Return);
        ORVO_TRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 5000);
        EXPECT_EQ(*answer, !fill.isValid());
    }
}

namespace {

// Reads the texts of the list in their shown order, so that content and sorting can be compared in
// one step.
QStringList suggestionTexts(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
}

}  // namespace

// The vendor tile: a tap on its box from view mode edits and focuses the
// search, whose focus alone lists every contact not yet a vendor by name
// regardless of case; an exact name is marked and hides the create row; a
// row becomes a chip (initial avatar, count badge) and leaves the list; the
// chip's remove button takes it out again.
// A vendor chip keeps the avatar close to its rounded end and more room after
// the name, on whichever side the page reads from.
TEST_F(ProductPageTest, AVendorChipLeavesRoomAfterItsNameInBothDirections)
{
    Contact acme;
    acme.name = QStringLiteral("Acme Supplies");
    acme.type = QStringLiteral("individual");
    DataService(*db).contacts().addContact(acme);
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    const test::KeptTheme kept;
    for (const char* locale : {"en", "ar"}) {
        SCOPED_TRACE(locale);
        LocaleService::instance().setLocale(QString::fromLatin1(locale), false);
        QApplication::setLayoutDirection(LocaleService::instance().layoutDirection());
        ProductDetailsOptions options;
        options.product = *ProductEditorService(*db).loadProduct(cola);
        options.startInEditMode = true;
        auto page = open(options);
        page->tabs()->setCurrentIndex(1);
        auto* search = page->findChild<QLineEdit*>(QStringLiteral("product_vendor_search"));
        ASSERT_TRUE(search);
        // The name matches a stored contact exactly, so Return takes that contact and no form has
        // to be answered.
        search->setText(acme.name);
        QTest::keyClick(search, Qt::Key_Return);
        QCoreApplication::processEvents();
        auto* chip = page->findChild<QFrame*>(QStringLiteral("vendor_chip"));
        ASSERT_TRUE(chip);
        auto* avatar = chip->findChild<QLabel*>(QStringLiteral("vendor_chip_avatar"));
        auto* remove = chip->findChild<QToolButton*>(QStringLiteral("vendor_chip_remove"));
        ASSERT_TRUE(avatar && remove);
        const bool rtl = QLatin1String(locale) == QLatin1String("ar");
        ASSERT_EQ(chip->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QRect a = avatar->geometry(), r = remove->geometry();
        // QRect's right() is the last pixel inside the rectangle, hence the extra 1. With a chip
        // 100 wide and an avatar ending at pixel 96, the gap is 100 - 96 - 1 = 3. In Arabic the
        // avatar sits on the right, so the two sides swap.
        const int avatarGap = rtl ? chip->width() - a.right() - 1 : a.left();
        const int endGap = rtl ? r.left() : chip->width() - r.right() - 1;
        EXPECT_LE(avatarGap, 4);
        EXPECT_GE(endGap, avatarGap + 4) << "the cross sits against the chip's rounded end";
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

TEST_F(ProductPageTest, VendorTileListsOnFocusAddsFromRowsAndRemovesByItsButton)
{
    for (const char* name : {"beta traders", "Alpha Foods", "gamma"}) {
        Contact c;
        c.name = QString::fromUtf8(name);
        c.type = QStringLiteral("individual");
        DataService(*db).contacts().addContact(c);
    }
    const QString cola = addProductRow(QStringLiteral("Cola"), 1.25, QStringLiteral("C1"), 30);
    ProductDetailsOptions options;
    options.product = *ProductEditorService(*db).loadProduct(cola);
    auto page = open(options);
    page->tabs()->setCurrentIndex(1);
    // Keyboard focus is given only to widgets in the active window. The checks of hasFocus below
    // depend on it, so the test stops here if the window does not become active.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    auto* box = page->findChild<QFrame*>(QStringLiteral("product_vendor_box"));
    auto* state = page->findChild<QLabel*>(QStringLiteral("product_vendor_state"));
    auto* count = page->findChild<QLabel*>(QStringLiteral("product_vendor_count"));
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("product_vendor_search"));
    auto* list = page->findChild<QListWidget*>(QStringLiteral("product_vendor_suggestions"));
    ASSERT_TRUE(box && state && count && search && list);
    EXPECT_EQ(state->text(), QStringLiteral("No vendors assigned"));
    // In view mode without vendors the tile shows only its sentence. Badge and search field are
    // there but hidden, which is why they are found above and tested for visibility here.
    EXPECT_FALSE(count->isVisibleTo(page.get())) << "no badge without vendors";
    EXPECT_FALSE(search->isVisibleTo(page.get()));

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
    EXPECT_TRUE(page->state().isEditing_);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(search->hasFocus(), 10000);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
    EXPECT_EQ(suggestionTexts(list),
              (QStringList{QStringLiteral("Alpha Foods"), QStringLiteral("beta traders"), QStringLiteral("gamma")}));

    QTest::keyClicks(search, QStringLiteral("ALPHA FOODS"));
    ASSERT_EQ(suggestionTexts(list), QStringList{QStringLiteral("Alpha Foods")}) << "an exact name: no create row";
    EXPECT_TRUE(list->item(0)->font().weight() >= QFont::DemiBold);
    search->clear();
    // The blanks are ignored for matching, so " ta " finds "beta traders". The create row quotes
    // the text as it was typed, blanks included, and is offered because no contact has exactly
    // this name.
    QTest::keyClicks(search, QStringLiteral(" ta "));
    EXPECT_EQ(suggestionTexts(list), (QStringList{QStringLiteral("beta traders"), QStringLiteral("Create: \" ta \"")}));
    search->clear();

    ORVO_TRY_VERIFY_WITH_TIMEOUT(list->isVisible() && list->count() == 3, 10000);
    QListWidgetItem* alpha = list->item(0);
    // The click goes to the viewport, since item positions are given in its coordinates and it is
    // the widget that receives the mouse in a scrolling list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(alpha).center());
    ASSERT_EQ(page->state().vendorIds_.size(), 1);
    EXPECT_EQ(page->state().vendorIdTypes_, QStringList{QStringLiteral("local")});
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_TRUE(count->isVisibleTo(page.get()));
    auto* chip = page->findChild<QFrame*>(QStringLiteral("vendor_chip"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->findChild<QLabel*>(QStringLiteral("vendor_chip_avatar"))->text(), QStringLiteral("A"));
    EXPECT_EQ(chip->findChild<QLabel*>(QStringLiteral("vendor_chip_name"))->text(), QStringLiteral("Alpha Foods"));
    ORVO_TRY_VERIFY_WITH_TIMEOUT(search->hasFocus(), 10000);
    // The chosen contact must be gone from the suggestions, for a vendor can be added only once.
    // The list is refilled after the search has its focus back, so the comparison is repeated
    // until it holds.
    ORVO_TRY_COMPARE_WITH_TIMEOUT(suggestionTexts(list),
                              (QStringList{QStringLiteral("beta traders"), QStringLiteral("gamma")}), 10000);
    EXPECT_TRUE(page->hasUnsavedChanges());
    orvo::test::grabToPng(page.get(), QStringLiteral("product_vendor_chip"));

    // A tap on the chip's name does not remove it; its button does.
    QTest::mouseClick(chip->findChild<QLabel*>(QStringLiteral("vendor_chip_name")), Qt::LeftButton);
    EXPECT_EQ(page->state().vendorIds_.size(), 1);
    auto* remove = chip->findChild<QToolButton*>(QStringLiteral("vendor_chip_remove"));
    ASSERT_TRUE(remove);
    remove->click();
    EXPECT_TRUE(page->state().vendorIds_.isEmpty());
    EXPECT_TRUE(page->state().vendorIdTypes_.isEmpty());
    // The state is empty at once, but the chip's widget may be deleted only when the event loop
    // runs again. This is necessary where a button removes the chip that it sits in.
    ORVO_TRY_VERIFY_WITH_TIMEOUT(!page->findChild<QFrame*>(QStringLiteral("vendor_chip")), 10000);
    EXPECT_FALSE(count->isVisibleTo(page.get()));
    EXPECT_TRUE(state->text().isEmpty()) << "in edit mode the empty box says nothing";
    grabTabs(*page, QStringLiteral("product_vendors_editing"));
}

// The tab strip: every tab carries its symbol and the tabs share the strip's
// width equally, in both reading directions.
TEST_F(ProductPageTest, TabStripButtonsShareTheWidthEachWithItsSymbol)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "ltr" : "rtl");
        // A blank product is enough, since the strip does not depend on one. A new page is opened
        // for each direction, so no layout is carried over.
        auto page = open(ProductDetailsOptions{});
        page->setLayoutDirection(direction);
        QCoreApplication::processEvents();
        QTabBar* bar = page->tabs()->tabBar();
        ASSERT_EQ(bar->count(), 4);
        int total = 0;
        for (int i = 0; i < bar->count(); ++i) {
            EXPECT_FALSE(bar->tabIcon(i).isNull()) << i;
            // Two pixels of tolerance cover the rounding when the width cannot be divided by four
            // without a remainder: 998 gives tabs of 249 and 250.
            EXPECT_NEAR(bar->tabRect(i).width(), bar->tabRect(0).width(), 2) << i;
            total += bar->tabRect(i).width();
        }
        EXPECT_GE(total, page->tabs()->width() - 8) << "the strip spans the tab view";
        const bool rtl = direction == Qt::RightToLeft;
        // With the direction reversed, the first tab stands on the right and so has the larger x.
        // The comparison has to come out true from left to right and false from right to left.
        EXPECT_EQ(bar->tabRect(0).x() < bar->tabRect(3).x(), !rtl) << "the first tab at the start edge";
        orvo::test::grabToPng(page.get(), QStringLiteral("product_tab_strip_%1").arg(rtl ? QStringLiteral("rtl")
                                                                                         : QStringLiteral("ltr")));
    }
}

// A price or cost the page cannot store as typed is refused with its reason
// and the page stays in edit mode; before, "abc" kept the old amount, and a
// negative or infinite one was stored, while the save said it was done.
TEST_F(ProductPageTest, APriceOrCostThatIsNotAnAmountIsRefused)
{
    const QString id = addProductRow(QStringLiteral("Tea"), 10.0);
    const auto stored = [&] { return *ProductEditorService(*db).loadProduct(id); };
    ProductDetailsOptions options;
    options.startInEditMode = true;
    options.product = stored();
    auto page = open(options);
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
    };
    // Each case breaks one field in one way. "inf" and "nan" are understood as numbers by many
    // parsers and must be refused all the same, and the limit itself is already too large: 1e12
    // and its written-out form both fail.
    const Case cases[] = {
        {"product_price", "abc", "Price must be a number."},
        {"product_price", "-5", "Price cannot be negative."},
        {"product_price", "inf", "Price must be a number."},
        {"product_price", "nan", "Price must be a number."},
        {"product_price", "1e300", "Price is too large."},
        // The server keeps amounts under a million million.
        {"product_price", "1e12", "Price is too large."},
        {"product_cost", "1000000000000", "Cost is too large."},
        {"product_cost", "12,5x", "Cost must be a number."},
        {"product_cost", "-0.01", "Cost cannot be negative."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Both fields are set to good values before one of them is spoiled, so the message can
        // only be about the field of this case and not about one left over from the case before.
        type(*page, "product_price", QStringLiteral("10.00"));
        type(*page, "product_cost", QStringLiteral("5.00"));
        type(*page, c.field, QString::fromLatin1(c.typed));
        prompts->messages.clear();
        page->handleSaveOrEdit();
        ASSERT_FALSE(prompts->messages.isEmpty());
        EXPECT_EQ(prompts->messages.last(), QString::fromLatin1(c.message));
        EXPECT_TRUE(page->state().isEditing_);
        // Both stored amounts are checked in each case. A refusal must not write the good one of
        // the two either, so the save has to examine both before it stores anything.
        EXPECT_DOUBLE_EQ(stored().price, 10.0);
        EXPECT_DOUBLE_EQ(stored().cost, 5.0);
    }
    // An emptied field keeps the stored amount; a plain amount is stored.
    type(*page, "product_price", QString());
    // The cost is changed in the same save, which proves that the save really ran. The price
    // staying at 10.00 is then the result of the emptied field and not of a refusal.
    type(*page, "product_cost", QStringLiteral("6"));
    prompts->messages.clear();
    page->handleSaveOrEdit();
    EXPECT_TRUE(prompts->messages.isEmpty()) << prompts->messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_DOUBLE_EQ(stored().price, 10.0);
    EXPECT_DOUBLE_EQ(stored().cost, 6.0);
}

