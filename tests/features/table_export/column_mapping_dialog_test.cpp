// The column choice on screen: what it starts from, what the lists offer,
// and "Import" held back until every required field has a column.
#include "app/features/table_export/widgets/column_mapping_dialog.h"
#include "tests/support/screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

QComboBox* box(const ColumnMappingDialog& dialog, const char* key)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("field_") + QLatin1String(key));
}

TEST(ColumnMappingDialogTest, ImportWaitsForEveryRequiredField)
{
    ColumnMappingDialog dialog(nullptr, ImportKind::products, {"Product Name", "name", "Cost Price", "Qty"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Map CSV Columns to Product Fields");
    EXPECT_EQ(box(dialog, "name")->currentText(), "name");
    EXPECT_EQ(box(dialog, "price")->currentText(), "Cost Price");
    EXPECT_EQ(box(dialog, "barcode")->currentIndex(), -1);
    EXPECT_EQ(box(dialog, "barcode")->placeholderText(), "Select CSV column...");
    ASSERT_EQ(box(dialog, "barcode")->count(), 5);
    EXPECT_EQ(box(dialog, "barcode")->itemText(0), "Skip this field");

    auto* import = dialog.findChild<QPushButton*>("mappingImport");
    auto* error = dialog.findChild<QLabel*>("mappingError");
    import->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Please map all required fields: Barcode *");
    test::grabToPng(&dialog, "column_mapping_missing_en");

    emit box(dialog, "name")->activated(0);  // "Skip this field" on a required field
    EXPECT_EQ(box(dialog, "name")->currentIndex(), -1);
    EXPECT_EQ(error->text(), "Please map all required fields: Product Name *, Barcode *");

    emit box(dialog, "name")->activated(1);
    emit box(dialog, "barcode")->activated(4);
    EXPECT_FALSE(error->isVisible());
    import->click();
    ASSERT_TRUE(dialog.choice().has_value());
    EXPECT_EQ(*dialog.choice(), ColumnMapping::Mapping({{"name", "Product Name"}, {"barcode", "Qty"},
                                                        {"price", "Cost Price"}}));
}

TEST(ColumnMappingDialogTest, EqualHeadersShowTheFirstAndCancelGivesNothing)
{
    ColumnMappingDialog dialog(nullptr, ImportKind::contacts, {"Name", "Phone Number", "Name"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Map CSV Columns to Contact Fields");
    EXPECT_EQ(dialog.mapping(), ColumnMapping::Mapping({{"name", "Name"}}));
    EXPECT_EQ(box(dialog, "name")->currentIndex(), 1);
    EXPECT_EQ(box(dialog, "phonenumber")->currentIndex(), -1);
    emit box(dialog, "name")->activated(3);  // the second "Name" still reads the first column
    EXPECT_EQ(box(dialog, "name")->currentIndex(), 1);
    test::grabToPng(&dialog, "column_mapping_contacts_en");
    dialog.findChild<QPushButton*>("mappingCancel")->click();
    EXPECT_FALSE(dialog.choice().has_value());
}

}  // namespace
}  // namespace orvo
