// The stock export's column picker and the flow the warehouse stock page runs.
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "app/features/table_export/services/export_preferences_service.h"
#include "app/features/table_export/widgets/export_field_selection_dialog.h"
#include "app/features/table_export/widgets/readable_text.h"
#include "app/features/table_export/widgets/warehouse_stock_export_flow.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/services/printing/file_opener.h"
#include "app/widgets/notification_card.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Drives the column picker and the stock export flow through their real dialogs, found by object
// name among the visible top-level windows and operated by clicking their buttons. A flow test
// starts the flow, waits for each dialog in turn (format, columns, and a warning if images are
// chosen), then judges the outcome by the recorded exporting states, the paths passed to the file
// opener and the message on the page. Stored preferences decide which columns start ticked, so a
// test that wants no image warning first saves a choice without image.
QWidget* openDialog(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
    return nullptr;
}

// Gives null when the dialog is not open or has no such child. Callers click the result at once,
// so they first wait until openDialog finds the dialog.
template <typename T>
T* childOf(const char* dialog, const char* name)
{
    QWidget* d = openDialog(dialog);
    return d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// The object name of a check box is its field key, so the result compares directly with stored
// choices and the catalogue.
QSet<QString> ticked(QWidget* dialog)
{
    QSet<QString> out;
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->isChecked()) out.insert(box->objectName());
    return out;
}

TEST(ExportFieldSelectionDialogTest, StartsFromAllOrTheStoredChoiceAndKeepsTheRequired)
{
    test::TempPreferences preferences;
    ExportFieldSelectionDialog first(nullptr, StockFieldCatalogue::groups(), StockFieldCatalogue::requiredKeys(),
                                     "Select Fields to Export", false);
    first.show();
    EXPECT_EQ(ticked(&first).size(), 25);
    auto* selectAll = first.findChild<QPushButton*>("selectAll");
    auto* deselectAll = first.findChild<QPushButton*>("deselectAll");
    // With every box ticked there is nothing left to select; each of the two buttons is enabled
    // only while it would change something.
    EXPECT_FALSE(selectAll->isEnabled());
    deselectAll->click();
    EXPECT_EQ(ticked(&first), QSet<QString>({"id", "name"}));
    EXPECT_FALSE(deselectAll->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(first.findChild<QCheckBox*>("id")->isEnabled());
    first.findChild<QCheckBox*>("price")->click();
    first.findChild<QCheckBox*>("image")->click();
    // The second click unticks image again, so what gets stored must be the final state of the
    // boxes, not every key once clicked: id, name and price.
    first.findChild<QCheckBox*>("image")->click();
    test::grabToPng(&first, "stock_fields_picker_en");
    first.findChild<QPushButton*>("fieldsExport")->click();
    EXPECT_EQ(first.result(), QDialog::Accepted);
    EXPECT_EQ(ExportPreferencesService::loadSelectedFields(), QSet<QString>({"id", "name", "price"}));

    ExportFieldSelectionDialog again(nullptr, StockFieldCatalogue::groups(), StockFieldCatalogue::requiredKeys(),
                                     QString::fromUtf8("تحديد حقول التصدير"), true);
    again.show();
    EXPECT_EQ(ticked(&again), QSet<QString>({"id", "name", "price"}));
    test::grabToPng(&again, "stock_fields_picker_ar");
}

TEST(ExportFieldSelectionDialogTest, ShowsItsTitleAndMarksOnlyTheRequiredInTheErrorColour)
{
    test::TempPreferences preferences;
    // The style sheet is searched for the adjusted colour, not the raw theme value, so the check
    // follows whatever theme is current.
    const QString error = readableOnDialog(AppTheme::current().scheme.error);
    for (const auto& [title, arabic] : {std::pair{"Select Fields to Export", false},
                                        std::pair{"تحديد حقول التصدير", true}}) {
        ExportFieldSelectionDialog dialog(nullptr, StockFieldCatalogue::groups(), StockFieldCatalogue::requiredKeys(),
                                          QString::fromUtf8(title), arabic);
        dialog.show();
        auto* heading = dialog.findChild<QLabel*>("fieldsTitle");
        ASSERT_TRUE(heading);
        EXPECT_EQ(heading->text(), QString::fromUtf8(title));
        EXPECT_TRUE(heading->isVisible());
        for (const QString& key : StockFieldCatalogue::keys()) {
            auto* box = dialog.findChild<QCheckBox*>(key);
            ASSERT_TRUE(box) << key.toStdString();
            EXPECT_EQ(box->text(), StockFieldCatalogue::label(key)) << key.toStdString();
            auto* mark = dialog.findChild<QLabel*>(QStringLiteral("requiredMark_") + key);
            // Checks both directions: a required key must have a mark, and an optional one must
            // not.
            EXPECT_EQ(mark != nullptr, StockFieldCatalogue::requiredKeys().contains(key)) << key.toStdString();
            if (!mark) continue;
            EXPECT_EQ(mark->text(), "*");
            EXPECT_TRUE(mark->styleSheet().contains(error)) << mark->styleSheet().toStdString();
            EXPECT_TRUE(mark->styleSheet().contains("font-weight: 700"));
        }
    }
}

TEST(ExportFieldSelectionDialogTest, SelectAllGivesExactlyTheOfferedKeys)
{
    test::TempPreferences preferences;
    // A key kept from an older program stays in the choice until the user picks anew.
    ExportPreferencesService::saveSelectedFields({"id", "name", "price", "retiredColumn"});
    ExportFieldSelectionDialog dialog(nullptr, StockFieldCatalogue::groups(), StockFieldCatalogue::requiredKeys(),
                                      "Select Fields to Export", false);
    dialog.show();
    // This key has no check box in the catalogue's groups, so selection() has to carry it apart
    // from the ticks. Select All then replaces the choice with exactly the catalogue's keys.
    EXPECT_TRUE(dialog.selection().contains("retiredColumn"));
    dialog.findChild<QPushButton*>("selectAll")->click();
    const QStringList keys = StockFieldCatalogue::keys();
    EXPECT_EQ(dialog.selection(), QSet<QString>(keys.begin(), keys.end()));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("selectAll")->isEnabled());
}

TEST(ExportFieldSelectionDialogTest, GroupHeadingsInBothLanguages)
{
    // The lower-case "basic info" shows that a heading may be worded differently from the text
    // displayed. A title without a translation, such as "Something Else", passes through unchanged
    // in both languages.
    const struct {
        const char* title;
        const char* english;
        const char* arabic;
    } cases[] = {
        {"Product Metadata", "Metadata", "البيانات الوصفية"},
        {"basic info", "Basic Information", "المعلومات الأساسية"},
        {"Custom Fields", "Custom Fields", "حقول مخصصة"},
        {"Something Else", "Something Else", "Something Else"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportFieldSelectionDialog::groupTitle(c.title, false), QString::fromUtf8(c.english));
        EXPECT_EQ(ExportFieldSelectionDialog::groupTitle(c.title, true), QString::fromUtf8(c.arabic));
    }
}

class WarehouseStockExportFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Takes the place of the desktop, so no file manager opens, and records only the
        // showInFolder paths. The handler captures the fixture, so TearDown must remove it before
        // the fixture is gone.
        FileOpener::setHandlerForTesting([this](FileOpener::Action action, const QString& path) {
            if (action == FileOpener::Action::showInFolder) shown_ << path;
            return true;
        });
        page_.resize(800, 600);
        page_.show();
        flow_ = new WarehouseStockExportFlow(&page_, false);
        // Records every change, so a finished export reads as {true, false} and one that never
        // began as an empty list.
        flow_->exportingChanged = [this](bool exporting) { states_ << exporting; };
    }
    void TearDown() override { FileOpener::setHandlerForTesting({}); }
    // Returns right after the click in the format dialog; the caller waits for what follows.
    // Without formatCard the preset format stays chosen. A failed ASSERT returns from this helper
    // only, not from the test that called it.
    void chooseFormatThenColumns(const char* formatAction, const char* formatCard = nullptr)
    {
        flow_->start();
        ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("formatSelectionDialog") != nullptr; }));
        if (formatCard) childOf<QPushButton>("formatSelectionDialog", formatCard)->click();
        childOf<QPushButton>("formatSelectionDialog", formatAction)->click();
    }
    // HOME and the preference folder under `home` for the test's length, so
    // the documents folder is `home`/Documents.
    void useHome(const QTemporaryDir& home)
    {
        oldHome_ = qgetenv("HOME");
        oldConfig_ = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        homeSet_ = true;
    }
    static void putBack(const char* name, const QByteArray& old)
    {
        // qgetenv gives a null array for a variable that was not set, as opposed to one set to
        // nothing, so such a variable is removed again instead of being left behind empty.
        if (old.isNull()) qunsetenv(name);
        else qputenv(name, old);
    }
    void restoreHome()
    {
        // Without a useHome call the kept values are null, and putting them back would unset the
        // real HOME.
        if (!homeSet_) return;
        putBack("HOME", oldHome_);
        putBack("XDG_CONFIG_HOME", oldConfig_);
    }

    test::TempPreferences preferences_;
    QWidget page_;
    WarehouseStockExportFlow* flow_ = nullptr;
    QList<bool> states_;
    QStringList shown_;
    QByteArray oldHome_;
    QByteArray oldConfig_;
    bool homeSet_ = false;
};

TEST_F(WarehouseStockExportFlowTest, CancellingAnyStepExportsNothing)
{
    chooseFormatThenColumns("formatCancel");
    EXPECT_TRUE(QTest::qWaitFor([] { return openDialog("formatSelectionDialog") == nullptr; }));
    EXPECT_EQ(openDialog("exportFieldSelectionDialog"), nullptr);

    // Nothing stored ticks every column, "image" included: the warning comes first.
    chooseFormatThenColumns("formatConfirm");
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("exportFieldSelectionDialog") != nullptr; }));
    childOf<QPushButton>("exportFieldSelectionDialog", "fieldsExport")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("imageExportWarning") != nullptr; }));
    test::grabToPng(openDialog("imageExportWarning"), "stock_image_warning_en");
    childOf<QPushButton>("imageExportWarning", "imageCancel")->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return openDialog("imageExportWarning") == nullptr; }));
    // Lets queued events run first, so an export that started late would be seen. An empty states_
    // is stricter than a flag that is false again: the export never began.
    QApplication::processEvents();
    EXPECT_TRUE(states_.isEmpty());
    EXPECT_FALSE(flow_->isExporting());
}

TEST_F(WarehouseStockExportFlowTest, UnwritableDocumentsFolderShowsTheFailureAndReenables)
{
    QTemporaryDir home;
    QFile blocker(home.filePath("Documents"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    useHome(home);
    // Stored after useHome, which moves the preference folder. The choice has no image, so no
    // warning comes between the column dialog and the export.
    ExportPreferencesService::saveSelectedFields({"id", "name"});

    chooseFormatThenColumns("formatConfirm");
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("exportFieldSelectionDialog") != nullptr; }));
    childOf<QPushButton>("exportFieldSelectionDialog", "fieldsExport")->click();
    // Two changes mean the export has begun and ended; their order then shows that the failure
    // lifted the exporting state again.
    EXPECT_TRUE(QTest::qWaitFor([this] { return states_.size() == 2; }));
    EXPECT_EQ(states_, QList<bool>({true, false}));
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith("Failed to export warehouse stock: "));
    EXPECT_TRUE(shown_.isEmpty());
    // Grab once the card has slid fully onto the page.
    NotificationCard* card = EnhancedSnackBar::current();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return page_.rect().contains(QRect(card->mapTo(&page_, QPoint(0, 0)), card->size()));
    }));
    test::grabToPng(&page_, "stock_export_failure_en");
    restoreHome();
}

// The whole way through with a signed-in user's file: the chosen columns in
// the file, the file shown selected in the file manager, the success message
// whose "Open Folder" shows it again, and the entry enabled once more.
TEST_F(WarehouseStockExportFlowTest, ExportWritesTheFileShowsItAndReenables)
{
    QTemporaryDir home;
    useHome(home);
    const QByteArray oldLocal = qgetenv("LOCALAPPDATA");
    // Redirected before the user's database is opened; the old value is put back at the end.
    qputenv("LOCALAPPDATA", QFile::encodeName(home.filePath("local")));
    AppDatabase::reinitializeForUser(QStringLiteral("stockflow"));
    // The flow is handed no database, so the rows go into the shared instance that it exports
    // from.
    sql::Connection& c = AppDatabase::getInstance().connection();
    c.exec("INSERT INTO products (id, name, price, cost) VALUES ('p1', 'Tea, green', 2, 1)");
    c.exec("INSERT INTO warehouses (id, name, code) VALUES ('w1', 'Main Store: East', 'E')");
    c.exec("INSERT INTO warehouse_stock (id, warehouse_id, product_id, stock_quantity, display_stock_quantity)"
           " VALUES ('s1', 'w1', 'p1', 3, 3)");
    ExportPreferencesService::saveSelectedFields({"id", "name", "stockQuantity"});

    chooseFormatThenColumns("formatConfirm", "csvCard");
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("exportFieldSelectionDialog") != nullptr; }));
    childOf<QPushButton>("exportFieldSelectionDialog", "fieldsExport")->click();
    // The whole export runs within this wait, so it gets 20 seconds instead of the default 5.
    EXPECT_TRUE(QTest::qWaitFor([this] { return states_.size() == 2; }, 20000));
    EXPECT_EQ(states_, QList<bool>({true, false}));
    EXPECT_FALSE(flow_->isExporting());

    // One path so far, shown by the flow itself without a click. It is the totals file, and the
    // warehouse file is looked up beside it.
    ASSERT_EQ(shown_.size(), 1);
    const QFileInfo totals(shown_[0]);
    EXPECT_EQ(totals.fileName(), "Total_Products.csv");
    EXPECT_TRUE(totals.absolutePath().startsWith(home.filePath("Documents/zibbo_exports/products_stock_")));
    QFile warehouse(totals.absolutePath() + "/Main_Store__East.csv");
    ASSERT_TRUE(warehouse.open(QIODevice::ReadOnly));
    // The exact bytes: CRLF between the lines, none at the end, and the name quoted for its comma.
    EXPECT_EQ(warehouse.readAll(), "Product ID,Product Name,Stock Quantity\r\np1,\"Tea, green\",3");

    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_EQ(EnhancedSnackBar::current()->message(),
              "Warehouse stock exported successfully to: " + totals.filePath());
    auto* openFolder = EnhancedSnackBar::current()->findChild<QPushButton*>("notificationAction");
    ASSERT_NE(openFolder, nullptr);
    EXPECT_EQ(openFolder->text(), "Open Folder");
    NotificationCard* card = EnhancedSnackBar::current();
    EXPECT_GE(card->durationMs(), 60 * 60 * 1000) << "the message stays until it is dismissed or used";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return page_.rect().contains(QRect(card->mapTo(&page_, QPoint(0, 0)), card->size()));
    }));
    test::grabToPng(&page_, "stock_export_success_en");
    openFolder->click();
    // The first entry comes from the finished export, the second from the button.
    EXPECT_EQ(shown_, QStringList({totals.filePath(), totals.filePath()}));

    // Closed before the variables are restored and before home is removed at the end of the scope.
    AppDatabase::closeDatabase();
    putBack("LOCALAPPDATA", oldLocal);
    restoreHome();
}

}  // namespace
}  // namespace orvo
