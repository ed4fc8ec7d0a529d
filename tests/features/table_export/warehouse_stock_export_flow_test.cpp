// The stock export's column picker and the flow the warehouse stock page runs.
#include "app/features/table_export/services/export_preferences_service.h"
#include "app/features/table_export/widgets/export_field_selection_dialog.h"
#include "app/features/table_export/widgets/warehouse_stock_export_flow.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

QWidget* openDialog(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
    return nullptr;
}

template <typename T>
T* childOf(const char* dialog, const char* name)
{
    QWidget* d = openDialog(dialog);
    return d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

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
    EXPECT_FALSE(selectAll->isEnabled());
    deselectAll->click();
    EXPECT_EQ(ticked(&first), QSet<QString>({"id", "name"}));
    EXPECT_FALSE(deselectAll->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(first.findChild<QCheckBox*>("id")->isEnabled());
    first.findChild<QCheckBox*>("price")->click();
    first.findChild<QCheckBox*>("image")->click();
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

TEST(ExportFieldSelectionDialogTest, GroupHeadingsInBothLanguages)
{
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
        page_.resize(800, 600);
        page_.show();
        flow_ = new WarehouseStockExportFlow(&page_, false, [this](const QString& path) { opened_ << path; });
        flow_->exportingChanged = [this](bool exporting) { states_ << exporting; };
    }
    void chooseFormatThenColumns(const char* formatAction)
    {
        flow_->start();
        ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("formatSelectionDialog") != nullptr; }));
        childOf<QPushButton>("formatSelectionDialog", formatAction)->click();
    }

    test::TempPreferences preferences_;
    QWidget page_;
    WarehouseStockExportFlow* flow_ = nullptr;
    QList<bool> states_;
    QStringList opened_;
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
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    ExportPreferencesService::saveSelectedFields({"id", "name"});

    chooseFormatThenColumns("formatConfirm");
    ASSERT_TRUE(QTest::qWaitFor([] { return openDialog("exportFieldSelectionDialog") != nullptr; }));
    childOf<QPushButton>("exportFieldSelectionDialog", "fieldsExport")->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return states_.size() == 2; }));
    EXPECT_EQ(states_, QList<bool>({true, false}));
    ASSERT_NE(EnhancedSnackBar::current(), nullptr);
    EXPECT_TRUE(EnhancedSnackBar::current()->message().startsWith("Failed to export warehouse stock: "));
    EXPECT_TRUE(opened_.isEmpty());
    // Grab once the card has slid fully onto the page.
    NotificationCard* card = EnhancedSnackBar::current();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return page_.rect().contains(QRect(card->mapTo(&page_, QPoint(0, 0)), card->size()));
    }));
    test::grabToPng(&page_, "stock_export_failure_en");
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
}  // namespace orvo
